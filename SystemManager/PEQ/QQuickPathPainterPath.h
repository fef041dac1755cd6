#pragma once
// A Qt Quick path element that adds a whole QPainterPath to the path it sits in, so that a
// ShapePath can draw curves computed in C++ (response curves, meter histories). The painter
// path comes from a QPainterPathWrapper; each new shape the wrapper signals is taken over and
// the enclosing path is told to rebuild.
#include <QPainterPath>
#include <QPointer>
#include <private/qquickpath_p.h>

class QPainterPathWrapper;

class QQuickPathPainterPath : public QQuickCurve
{
    Q_OBJECT
    Q_PROPERTY(QPainterPathWrapper* path READ path WRITE setPath NOTIFY pathChanged)
public:
    explicit QQuickPathPainterPath(QObject* parent = nullptr);
    ~QQuickPathPainterPath() override;

    QPainterPathWrapper* path() const { return mSource; }
    void setPath(QPainterPathWrapper* source);
    // Takes a path without a wrapper.
    void setPathInternal(QPainterPath const& path);
    QPainterPath const& PainterPath() const { return mPath; }

    void addToPath(QPainterPath& path, QQuickPathData const& data) override;

public slots:
    void updatePathFromWrapper();

signals:
    void pathChanged();

private:
    QPainterPath mPath;
    QPointer<QPainterPathWrapper> mSource;
};
