#pragma once
// Scene names and numbered labels by scene index, for every page that names scenes (the top
// bar, the scheduled events, the source selectors, the scene pickers).
#include "SystemManager/QObjectCppOwned.h"

#include <QString>

class cSceneManagerBackend;

class cSceneNameBackend : public cQObjectCppOwned
{
    Q_OBJECT
public:
    cSceneNameBackend(cSceneManagerBackend& manager, QObject* parent);
    // "%1: " with the 1-based number, then the scene's name (whether it holds data or not);
    // the number part alone for an index outside 0-499.
    Q_INVOKABLE QString sceneLabelForIndex(int index) const;
    // The scene's name when it holds data, else empty.
    Q_INVOKABLE QString sceneNameForIndex(int index) const;

private:
    cSceneManagerBackend& mManager;
};
