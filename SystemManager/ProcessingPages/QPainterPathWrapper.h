#pragma once
// A painter path handed to QML as an object, for the path elements that draw it (meter
// histories, response curves).
#include <QObject>
#include <QPainterPath>
#include <QVariantList>

class QPainterPathWrapper : public QObject
{
    Q_OBJECT
public:
    explicit QPainterPathWrapper(QObject* parent = nullptr);
    ~QPainterPathWrapper() override;
    QPainterPath path() const { return mPath; }
    void setPath(QPainterPath const& path);
    // The path as its closed subpaths' corner points (a list of lists of points), for QML that
    // draws it without the painter-path element.
    Q_INVOKABLE QVariantList polygons() const;

signals:
    void pathChanged();

private:
    QPainterPath mPath;
};
