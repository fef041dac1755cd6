#pragma once
// "Custom Controller Scene Names": the names of the unit's 500 scenes as parameters, for the
// custom control surfaces. Parameter 0x1001 + s carries the name of scene s as a NUL-terminated
// text, sent to a surface when it links with sync; parameter 0x1000 takes the scene manager's
// header-changed inform (0x1004), after which a name that a surface has read and that has
// changed is sent to the surfaces linked to it. Names are looked up only when asked for.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <functional>
#include <map>

class cUnitSceneManager;

namespace CustomController {

class cSceneNames : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Custom Controller Scene Names";
    static constexpr char const* SCENE_MANAGER_NAME = "Unit Scene Manager";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 501;
    static constexpr UWORD HEADER_CHANGED_PARAMETER = 0;
    static constexpr UWORD FIRST_NAME_PARAMETER = 1;
    static constexpr UWORD SCENE_MANAGER_HEADER_CHANGED_METHOD = PARAMETER_BASE + 4;

    // The name of a scene (UTF-8, without its NUL).
    using tNameLookup = std::function<QByteArray(UWORD scene)>;

    // Names read from the unit's scene store.
    explicit cSceneNames(cUnitSceneManager* sceneManager);
    explicit cSceneNames(tNameLookup lookup);
    ~cSceneNames() override;

    // Links the scene manager's header-changed parameter to this object's (no sync).
    void ConnectToSceneManager();

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    void SceneHeaderChanged(cTWNetMessage const& message);

    bool IsCached(UWORD scene) const { return mNames.count(scene) != 0; }
    cUnitSceneManager* GetSceneManager() const { return mSceneManager; }

    // The name as the scene store holds it.
    static QByteArray StoredSceneName(UWORD scene);

private:
    QByteArray const& CachedName(UWORD scene);
    void SendName(UWORD connectionId, UWORD handle, UWORD method, QByteArray const& name);

    cUnitSceneManager* mSceneManager = nullptr;
    tNameLookup mLookup;
    std::map<UWORD, QByteArray> mNames;
    cTWNetMessage mOutgoing;
};

} // namespace CustomController
