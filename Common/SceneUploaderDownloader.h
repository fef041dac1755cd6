#pragma once
// Moves one scene between this program and a unit's scene manager. A download arrives as
// replies in a fixed order: the 329-byte header message, the 33,139-byte recall filter
// block, a ULONG data length, then data chunks until the length has arrived (a length of 0
// ends the scene after the third reply). An upload is method 263 with the scene number,
// then method 264 with the same parts in the same order.
//
// Every reply is checked before it is read: a short header, filter or length reply, a
// length above the scene data's capacity, or a chunk that would pass the length marks the
// transfer failed (reported) and leaves the scene with no data; the chunks of a failed
// transfer are still counted, so the transfer ends where the peer's sequence ends.
#include "Scene.h"

constexpr UWORD SCENE_MANAGER_DELETE_SCENE = 259;
constexpr UWORD SCENE_MANAGER_DOWNLOAD_SCENE = 261;
constexpr UWORD SCENE_MANAGER_UPLOAD_START = 263;
constexpr UWORD SCENE_MANAGER_UPLOAD_PART = 264;

class cSceneUploaderDownloader
{
public:
    explicit cSceneUploaderDownloader(cUnitScene& scene);
    virtual ~cSceneUploaderDownloader();
    cSceneUploaderDownloader(cSceneUploaderDownloader const&) = delete;
    cSceneUploaderDownloader& operator=(cSceneUploaderDownloader const&) = delete;

    // Restarts reception: the next reply is a header.
    void NewScene();
    // Takes the next reply of a download; true when the scene is complete (or the
    // transfer has ended in failure, see TransferFailed).
    bool SceneGotInfo(cTWNetMessage& reply);
    // Sends the bound scene to that object as scene number scene.
    void SendScene(UWORD connectionId, UWORD handle, UWORD scene);
    // Sends the parts of scene in transfer order (header, recall filter block, data length,
    // data chunks), each with message's addresses and method.
    static void SendSceneParts(cTWNetMessage& message, cUnitScene const& scene);

    // The four steps of SceneGotInfo without the step counter.
    void ExtractSceneHeader(cTWNetMessage& reply);
    void ExtractSceneFilters(cTWNetMessage& reply);
    bool ExtractSceneDataLength(cTWNetMessage& reply);
    bool ExtractSceneData(cTWNetMessage& reply);

    // Whether the current download has been refused; its scene holds no data then.
    bool TransferFailed() const { return mFailed; }
    // Bytes of scene data received so far by the current download (of a refused one too).
    ULONG ReceivedLength() const { return mDataOffset; }
    // Source handle of the messages SendScene sends.
    void SetSourceHandle(UWORD handle) { mSourceHandle = handle; }

private:
    void Fail();

    cUnitScene& mScene;
    UBYTE mReplyStep = 0;
    ULONG mDataOffset = 0;
    ULONG mExpectedLength = 0;
    bool mFailed = false;
    UWORD mSourceHandle = 0;
    cTWNetMessage mMessage;
};
