#pragma once
// A painter path handed to QML as an object, for the path elements that draw it (meter
// histories, response curves).
#include <QObject>
#include <QPainterPath>

class QPainterPathWrapper : public QObject
{
    Q_OBJECT
public:
    explicit QPainterPathWrapper(QObject* parent = nullptr);
    ~QPainterPathWrapper() override;
    QPainterPath path() const { return mPath; }
    void setPath(QPainterPath const& path);

signals:
    void pathChanged();

private:
    QPainterPath mPath;
};
