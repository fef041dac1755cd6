// stand-in: the embedded recall popup's backend; the real form replaces this file.
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"

cEmbeddedRecallFormBackend::cEmbeddedRecallFormBackend(cSystemManager&, cSceneManagerBackend&, QObject* parent)
    : QObject(parent)
{
}

void cEmbeddedRecallFormBackend::UnregisterAndDeleteLater() { deleteLater(); }
