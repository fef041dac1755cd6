#include "SystemManager/PEQ/GraphShape.h"

#include <private/qquickshape_p_p.h>
#include <private/qsgrendernode_p.h>

namespace
{
// The software renderer's node of a shape, wrapped. A shape wholly outside its clip (a graph of
// a list row below the visible rows) is handed an empty clip region, which the shape's own node
// takes for no clip at all: it then painted its curves over whatever lay there (the status bar)
// and nothing repainted them. Nothing is drawn for an empty region.
class cClippedShapeNode : public QSGRenderNode
{
public:
    explicit cClippedShapeNode(QSGRenderNode* shapeNode) : mShapeNode(shapeNode) {}
    ~cClippedShapeNode() override { delete mShapeNode; }

    QSGRenderNode* ShapeNode() const { return mShapeNode; }

    void render(RenderState const* state) override
    {
        QRegion const* clip = state->clipRegion();
        if (clip && clip->isEmpty())
            return;
        QSGRenderNodePrivate const* own = QSGRenderNodePrivate::get(this);
        QSGRenderNodePrivate* shape = QSGRenderNodePrivate::get(mShapeNode);
        shape->m_matrix = own->m_matrix;
        shape->m_clip_list = own->m_clip_list;
        shape->m_opacity = own->m_opacity;
        mShapeNode->render(state);
    }
    void releaseResources() override { mShapeNode->releaseResources(); }
    StateFlags changedStates() const override { return mShapeNode->changedStates(); }
    RenderingFlags flags() const override { return mShapeNode->flags(); }
    QRectF rect() const override { return mShapeNode->rect(); }

private:
    QSGRenderNode* mShapeNode;
};
}

cGraphShape::cGraphShape(QQuickItem* parent) : QQuickShape(parent) {}

// Qt's private data of the shape has no type information outside Qt's library: the sanitizer's
// dynamic type check, which would need it, is left out here.
#if defined(__clang__)
__attribute__((no_sanitize("vptr")))
#endif
QSGNode* cGraphShape::updatePaintNode(QSGNode* node, UpdatePaintNodeData* data)
{
    QQuickShapePrivate* d = QQuickShapePrivate::get(this);
    if (!d->renderer || d->rendererType != QQuickShape::SoftwareRenderer)
        return QQuickShape::updatePaintNode(node, data);
    auto* wrapper = static_cast<cClippedShapeNode*>(node);
    if (!wrapper) {
        // Its list of paths resized and back leaves every path as it is and marks the list
        // changed: the renderer then sizes the new node's list and hands it every path.
        int const paths = d->sp.count();
        d->renderer->beginSync(paths + 1);
        d->renderer->beginSync(paths);
    }
    QSGNode* shapeNode = QQuickShape::updatePaintNode(wrapper ? wrapper->ShapeNode() : nullptr, data);
    if (!wrapper && shapeNode)
        wrapper = new cClippedShapeNode(static_cast<QSGRenderNode*>(shapeNode));
    // The shape's renderer marks its own node, which is not in the scene: the wrapper carries it.
    if (wrapper)
        wrapper->markDirty(QSGNode::DirtyMaterial);
    return wrapper;
}
