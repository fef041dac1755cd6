#include "SystemManager/PEQ/GraphShape.h"

#include <private/qquickshape_p_p.h>

cGraphShape::cGraphShape(QQuickItem* parent) : QQuickShape(parent) {}

// Qt's private data of the shape has no type information outside Qt's library: the sanitizer's
// dynamic type check, which would need it, is left out here.
#if defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
QSGNode* cGraphShape::updatePaintNode(QSGNode* node, UpdatePaintNodeData* data)
{
    QQuickShapePrivate* d = QQuickShapePrivate::get(this);
    if (!node && d->renderer && d->rendererType == QQuickShape::SoftwareRenderer) {
        // Its list of paths resized and back leaves every path as it is and marks the list
        // changed: the renderer then sizes the new node's list and hands it every path.
        int const paths = d->sp.count();
        d->renderer->beginSync(paths + 1);
        d->renderer->beginSync(paths);
    }
    return QQuickShape::updatePaintNode(node, data);
}
