#pragma once
// The Qt Quick Shape of the graphs (response curves, dynamics graphs, meter histories), safe
// when its scene graph node is made anew. Qt's software renderer for shapes keeps a pointer to
// the node it last drew into and takes a node at that same address for the old one: when the
// item leaves its window and comes back, or the scene graph is cleared, and the new node is
// allocated where the old one was, the renderer writes its paths into the new node's empty list
// (a crash) or draws nothing. Before each new node the renderer is told its list has changed.
// Its node is also wrapped so that a shape wholly outside its clip draws nothing.
#include <private/qquickshape_p.h>

class cGraphShape : public QQuickShape
{
    Q_OBJECT
public:
    explicit cGraphShape(QQuickItem* parent = nullptr);

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
};
