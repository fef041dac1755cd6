#pragma once
// Keeps the headers of a unit's 500 scenes for the surfaces that show scene names: it finds
// the unit's "Unit Scene Manager" (the unit path, a slash and that name; the bare name for this
// unit), links the manager's header-changed parameter (0x1004) to its own 0x1000, asks for the
// headers of scenes 0-499 one at a time (260), then for every header that changes, and calls
// SceneHeaderRxed after each. With the limited flag only name, description and the first three
// flags are taken from a header.
//
// Header replies carry no scene number: one request is outstanding at a time and its reply is
// the one from the scene manager that comes next. A request that gets no answer is given up
// after a while, so that one lost reply does not stop the others.
#include "Common/Scene.h"
#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <deque>
#include <memory>

class cSarnelSceneHeaderGetter : public cSeekObject
{
public:
    static constexpr char const* SCENE_MANAGER_NAME = "Unit Scene Manager";
    static constexpr UWORD GET_SCENE_HEADER = 260;
    static constexpr UWORD SCENE_MANAGER_HEADER_CHANGED_METHOD = PARAMETER_BASE + 4;
    // Ticks an outstanding request waits for its answer, and between lookups of a scene
    // manager not found.
    static constexpr int REPLY_TICKS = 100;
    static constexpr int SEEK_AGAIN_TICKS = 50;

    cSarnelSceneHeaderGetter(char const* name, char const* unitPath, bool limited);
    ~cSarnelSceneHeaderGetter() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;

    // The kept header of a scene below 500 (the default header before it arrived).
    cSceneHeader const& GetSceneHeader(UWORD scene) const;
    bool IsSceneManagerFound() const { return mSceneManagerHandle != INVALID_HANDLE; }
    // Whether the first sweep over scenes 0-499 has ended.
    bool HasAllHeaders() const { return mNextScene >= NUMBER_OF_USER_SCENES; }

protected:
    // A header has arrived (or changed) and is kept.
    virtual void SceneHeaderRxed(UWORD scene);

private:
    void SeekSceneManager();
    void RequestNext();
    void HeaderReply(cTWNetMessage const& message);
    void HeaderChanged(cTWNetMessage const& message);

    QByteArray mSceneManagerPath;
    bool mLimited;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
    UWORD mNextScene = 0;                 // of the first sweep
    std::deque<UWORD> mChangedScenes;     // waiting to be asked for again
    UWORD mOutstanding = 0xFFFF;          // the scene whose header is asked for
    int mWaitTicks = 0;
    int mSeekAgainIn = 0;
    std::unique_ptr<cSceneHeader[]> mHeaders;
};
