#include "SystemManager/PEQ/QQuickPathPainterPath.h"

#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"

QQuickPathPainterPath::QQuickPathPainterPath(QObject* parent) : QQuickCurve(parent) {}

QQuickPathPainterPath::~QQuickPathPainterPath() = default;

void QQuickPathPainterPath::setPath(QPainterPathWrapper* source)
{
    if (source == mSource)
        return;
    if (mSource)
        disconnect(mSource, &QPainterPathWrapper::pathChanged, this, &QQuickPathPainterPath::updatePathFromWrapper);
    mSource = source;
    if (mSource) {
        connect(mSource, &QPainterPathWrapper::pathChanged, this, &QQuickPathPainterPath::updatePathFromWrapper);
        mPath = mSource->path();
    } else {
        mPath = QPainterPath();
    }
    emit pathChanged();
    emit changed();
}

void QQuickPathPainterPath::updatePathFromWrapper()
{
    if (mSource)
        setPathInternal(mSource->path());
}

void QQuickPathPainterPath::setPathInternal(QPainterPath const& path)
{
    if (path == mPath)
        return;
    mPath = path;
    emit changed();
}

void QQuickPathPainterPath::addToPath(QPainterPath& path, QQuickPathData const&)
{
    // A path that holds only its start point would gain a line from that point to the start of
    // ours: ours then begins a subpath of its own.
    if (path.elementCount() <= 1)
        path.addPath(mPath);
    else
        path.connectPath(mPath);
}
