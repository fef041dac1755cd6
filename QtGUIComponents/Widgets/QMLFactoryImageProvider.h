#pragma once
// The "graphicsfactory" image provider: "image://graphicsfactory/" followed by a style text
// gives the painted image of that style at the requesting item's source size. Images come
// from the image cache; the provider itself keeps no state. Registered with forced
// asynchronous loading, so every request runs on the engine's image-loading thread.
#include <QQuickImageProvider>

class cQMLFactoryImageProvider : public QQuickImageProvider
{
public:
    cQMLFactoryImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
