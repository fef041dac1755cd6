// Scene names and labels by index, read from the scene list.
#include "SystemManager/ScenePages/SceneNameBackend.h"

#include "SystemManager/ScenePages/SceneManagerBackend.h"

cSceneNameBackend::cSceneNameBackend(cSceneManagerBackend& manager, QObject* parent)
    : cQObjectCppOwned(parent), mManager(manager)
{
}

QString cSceneNameBackend::sceneLabelForIndex(int index) const
{
    QString label = QStringLiteral("%1: ").arg(index + 1);
    // The bounds test keeps a bad index away from the list, so index -1 yields just "0: ".
    if (index >= 0 && index < mManager.sceneBackends()->count())
        label += mManager.sceneBackends()->at(index)->name();
    return label;
}

QString cSceneNameBackend::sceneNameForIndex(int index) const
{
    if (index < 0 || index >= mManager.sceneBackends()->count())
        return QString();
    cSceneBackend const* scene = mManager.sceneBackends()->at(index);
    // A scene without data gives the same empty string as a bad index; SceneDescription then shows
    // the bare preset number.
    return scene->hasData() ? scene->name() : QString();
}
