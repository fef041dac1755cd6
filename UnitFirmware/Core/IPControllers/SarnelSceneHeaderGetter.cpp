/*
 * Looks up a unit's scene manager, collects its scene headers by message and keeps them for
 * callers of GetSceneHeader(). FoundObject() links to the manager and starts a sweep through
 * RequestNext(); HeaderReply() stores the answer and calls RequestNext() again, so the replies
 * themselves drive the sweep. HeaderChanged() queues further scenes behind it, and ActionTick()
 * gets things moving after a silent request or a failed lookup. They share mOutstanding, the one
 * scene being waited for, which must be cleared before RequestNext() will send again.
 */
#include "UnitFirmware/Core/IPControllers/SarnelSceneHeaderGetter.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

namespace {
// Lies outside the scene numbers 0-499, so it can stand for "nothing asked for" without hiding a
// scene.
constexpr UWORD NO_SCENE = 0xFFFF;
} // namespace

cSarnelSceneHeaderGetter::cSarnelSceneHeaderGetter(char const* name, char const* unitPath, bool limited)
    : cSeekObject(name, 1, true, 0), mLimited(limited), mHeaders(new cSceneHeader[NUMBER_OF_USER_SCENES])
{
    // A null and an empty path both leave the bare name; a path of "Rack" gives "Rack/Unit Scene
    // Manager".
    if (unitPath && *unitPath)
        mSceneManagerPath = QByteArray(unitPath) + '/';
    mSceneManagerPath += SCENE_MANAGER_NAME;
    SeekSceneManager();
}

cSarnelSceneHeaderGetter::~cSarnelSceneHeaderGetter() { Unregister(); }

void cSarnelSceneHeaderGetter::SeekSceneManager() { SeekObject(mSceneManagerPath.constData()); }

void cSarnelSceneHeaderGetter::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    if (handle == INVALID_HANDLE) {
        TRACE("%s: \"%s\" not found; looked for again shortly", GetName(), name);
        mSeekAgainIn = SEEK_AGAIN_TICKS;
        return;
    }
    mSceneManagerConnectionId = connectionId;
    mSceneManagerHandle = handle;
    if (gSystemBuilder)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(mSceneManagerPath.constData(),
                                                                      SCENE_MANAGER_HEADER_CHANGED_METHOD, GetName(),
                                                                      PARAMETER_BASE, false),
                                             false);
    // A fresh find restarts the sweep from scene 0, as headers may have changed while the manager
    // was away. Those kept from before stay readable until they are replaced.
    mNextScene = 0;
    mOutstanding = NO_SCENE;
    RequestNext();
}

void cSarnelSceneHeaderGetter::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cSeekObject::ConnectionTerminated(connectionId, lostComms);
    if (mSceneManagerHandle == INVALID_HANDLE || connectionId != mSceneManagerConnectionId)
        return;
    // Found again when the unit comes back; its headers are then asked for anew.
    mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    // While this handle is invalid RequestNext() sends nothing, and a late reply no longer passes
    // the sender check in EntrypointMessage().
    mSceneManagerHandle = INVALID_HANDLE;
    mOutstanding = NO_SCENE;
    mChangedScenes.clear();
    mSeekAgainIn = SEEK_AGAIN_TICKS;
}

void cSarnelSceneHeaderGetter::RequestNext()
{
    if (mOutstanding != NO_SCENE || mSceneManagerHandle == INVALID_HANDLE)
        return;
    UWORD scene = NO_SCENE;
    if (mNextScene < NUMBER_OF_USER_SCENES) {
        scene = mNextScene++;
    } else if (!mChangedScenes.empty()) {
        scene = mChangedScenes.front();
        mChangedScenes.pop_front();
    }
    if (scene == NO_SCENE)
        return;
    mOutstanding = scene;
    mWaitTicks = 0;
    mSystemMessage.mConnectionId = mSceneManagerConnectionId;
    mSystemMessage.mDestination = mSceneManagerHandle;
    mSystemMessage.mMethod = GET_SCENE_HEADER;
    mSystemMessage.SetLength(2);
    mSystemMessage.SetDataBufferUWORD(scene, 0);
    SyscallSendMessage(mSystemMessage);
}

void cSarnelSceneHeaderGetter::EntrypointMessage(cTWNetMessage& message)
{
    bool const fromSceneManager = mSceneManagerHandle != INVALID_HANDLE &&
                                  message.mConnectionId == mSceneManagerConnectionId &&
                                  message.mSource == mSceneManagerHandle;
    if (fromSceneManager && mOutstanding != NO_SCENE &&
        (message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL)) {
        HeaderReply(message);
        return;
    }
    if (message.mMethod == PARAMETER_BASE) {
        HeaderChanged(message);
        return;
    }
    cSeekObject::EntrypointMessage(message);
}

void cSarnelSceneHeaderGetter::HeaderReply(cTWNetMessage const& message)
{
    UWORD const scene = mOutstanding;
    // Cleared first, because RequestNext() at the end returns without sending while a scene is
    // outstanding.
    mOutstanding = NO_SCENE;
    if (message.mMethod == M_REPLY_OK) {
        // Unpacking into a copy leaves the kept header whole when the message is refused. With the
        // limited flag, the fields that are not taken keep their earlier values.
        cSceneHeader header = mHeaders[scene];
        bool const taken = mLimited ? header.UnpackTWNetMessageLimited(message) : header.UnpackTWNetMessage(message);
        if (taken) {
            mHeaders[scene] = header;
            SceneHeaderRxed(scene);
        } else {
            TRACE_ERR("%s: header of scene %d of %d bytes ignored", GetName(), int(scene) + 1, int(message.GetLength()));
        }
    } else {
        TRACE("%s: no header of scene %d", GetName(), int(scene) + 1);
    }
    RequestNext();
}

void cSarnelSceneHeaderGetter::HeaderChanged(cTWNetMessage const& message)
{
    if (message.GetLength() != 2) {
        TRACE_ERR("%s: header change of %d bytes, 2 expected; ignored", GetName(), int(message.GetLength()));
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    if (!IsUserScene(scene)) {
        TRACE_ERR("SceneHeaderChanged invalid Scene: %d", int(scene));
        return;
    }
    // Every change is asked for in its turn, after the sweep: a header swept or asked for
    // before the change may be the old one.
    mChangedScenes.push_back(scene);
    RequestNext();
}

void cSarnelSceneHeaderGetter::ActionTick()
{
    if (mSceneManagerHandle == INVALID_HANDLE) {
        // Zero means that no lookup is due. Set to 50, the count reaches zero on the fiftieth tick
        // and seeks once; another failure reported to FoundObject() sets it again.
        if (mSeekAgainIn > 0 && --mSeekAgainIn == 0)
            SeekSceneManager();
        return;
    }
    if (mOutstanding != NO_SCENE && ++mWaitTicks >= REPLY_TICKS) {
        TRACE_ERR("%s: no answer for the header of scene %d; going on", GetName(), int(mOutstanding) + 1);
        // The unanswered scene is not queued again: its kept header stands until a change is
        // reported or the manager is found anew.
        mOutstanding = NO_SCENE;
        RequestNext();
    }
}

cSceneHeader const& cSarnelSceneHeaderGetter::GetSceneHeader(UWORD scene) const
{
    // Scene numbers of 500 and above share this one default header, so the returned reference
    // stays valid for them too.
    static cSceneHeader const none;
    return IsUserScene(scene) ? mHeaders[scene] : none;
}

void cSarnelSceneHeaderGetter::SceneHeaderRxed(UWORD) {}
