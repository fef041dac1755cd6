#pragma once
// The unit's scene files: scene n is "Scene <n + 1>.dat" in the scenes folder, replaced only by
// a complete new one.

#include "UnitFirmware/Core/Services/SceneStorageManagerBase.h"

#include <QString>

// The scene file store: scene n is "Scene <n + 1>.dat" in the scenes folder. Scenes 0-499,
// 501 (loopback test) and 65532 (copy buffer) have files; the other internal scenes live in
// memory only. A file is replaced only by a complete new one.
class cUnitSceneStorageManager : public cSceneStorageManagerBase
{
public:
    cUnitSceneStorageManager();
    static QString SceneFilePath(UWORD scene);
    static bool HasSceneFile(UWORD scene);

    // True when the scene was written; false (traced) on a failure or a number without a
    // file (65531, 65533 and 65534 without a trace).
    bool SaveScene(UWORD scene, cScene& data) override;
    // False with an empty scene when there is no file, and (traced) when the file cannot be
    // opened or read whole: never part of a file, never what the scene held before.
    bool LoadScene(UWORD scene, cScene& data) override;
    // As LoadScene, the header only.
    bool LoadSceneHeader(UWORD scene, cSceneHeader& header) override;
    // Removes the file; a missing file is no error.
    bool DeleteScene(UWORD scene) override;
};
