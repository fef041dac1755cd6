#pragma once
// Where a scene engine keeps its scenes: whole scenes and their headers saved, loaded and
// deleted by scene number. The engine reads headers and deletes; its unit class does the rest.
#include "TWNet/Core/TWNetTypes.h"

class cScene;
class cSceneHeader;

class cSceneStorageManagerBase
{
public:
    virtual ~cSceneStorageManagerBase() = default;

    // True when the scene is now held by the store.
    virtual bool SaveScene(UWORD scene, cScene& data) = 0;
    // True when the scene was read whole; otherwise the scene is empty.
    virtual bool LoadScene(UWORD scene, cScene& data) = 0;
    // True when the header was read whole; otherwise the header is the default one.
    virtual bool LoadSceneHeader(UWORD scene, cSceneHeader& header) = 0;
    // True when the scene is gone (also when there was none).
    virtual bool DeleteScene(UWORD scene) = 0;
};
