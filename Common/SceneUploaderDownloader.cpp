/*
 * Receives a scene as a series of replies and sends one as a matching series of messages. On
 * reception a step counter picks the handler for each reply, while the running offset and the
 * announced length decide when the data is complete. A failure is sticky: later replies are still
 * consumed in step, but no chunk is stored. NewScene must run before each further download, since
 * the counter otherwise stays in the data phase.
 */
#include "SceneUploaderDownloader.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

cSceneUploaderDownloader::cSceneUploaderDownloader(cUnitScene& scene) : mScene(scene) {}

cSceneUploaderDownloader::~cSceneUploaderDownloader() = default;

void cSceneUploaderDownloader::NewScene()
{
    mReplyStep = 0;
    mDataOffset = 0;
    mExpectedLength = 0;
    mFailed = false;
}

void cSceneUploaderDownloader::Fail()
{
    // Only the data is emptied; the scene's header and filter keep whatever they hold at this
    // point.
    mFailed = true;
    mScene.mSceneData.Reset();
}

bool cSceneUploaderDownloader::SceneGotInfo(cTWNetMessage& reply)
{
    switch (mReplyStep) {
    case 0:
        ExtractSceneHeader(reply);
        mReplyStep = 1;
        return false;
    case 1:
        ExtractSceneFilters(reply);
        mReplyStep = 2;
        return false;
    case 2:
        mReplyStep = 3;
        return ExtractSceneDataLength(reply);
    default:
        // The counter stops at 255 because an 8-bit wrap to 0 would make a later chunk be parsed
        // as a header.
        if (mReplyStep < 0xFF)
            ++mReplyStep;
        return ExtractSceneData(reply);
    }
}

void cSceneUploaderDownloader::ExtractSceneHeader(cTWNetMessage& reply)
{
    mDataOffset = 0;
    if (!mScene.mSceneHeader.UnpackTWNetMessage(reply))
        Fail();
}

void cSceneUploaderDownloader::ExtractSceneFilters(cTWNetMessage& reply)
{
    int offset = 0;
    if (!mScene.mSceneSafesOrRecallFilter.GetSceneSafesOrRecallFilterFromTWNetMessage(reply, offset))
        Fail();
}

bool cSceneUploaderDownloader::ExtractSceneDataLength(cTWNetMessage& reply)
{
    if (!reply.HasBytes(0, 4)) {
        TRACE_ERR("Scene data length reply too short: %d bytes", reply.GetLength());
        Fail();
        mExpectedLength = 0;
        return true;
    }
    mExpectedLength = reply.GetDataBufferULONG(0);
    if (!mScene.mSceneData.SetUsedLength(mExpectedLength))
        Fail();
    // An earlier header or filter failure does not stop SetUsedLength above, so the data is
    // emptied again here.
    if (mFailed)
        mScene.mSceneData.Reset();
    return mExpectedLength == 0;
}

bool cSceneUploaderDownloader::ExtractSceneData(cTWNetMessage& reply)
{
    ULONG const length = reply.GetLength();
    if (!mFailed) {
        // Comparing with the remaining space avoids overflow in a sum, and the first test keeps
        // the subtraction from wrapping. With 1000 expected and 900 received, a 200-byte chunk
        // exceeds the remaining 100 and is refused.
        if (mDataOffset > mExpectedLength || length > mExpectedLength - mDataOffset) {
            TRACE_ERR("Scene data chunk of %u bytes at offset %u passes the scene's length %u; scene emptied",
                      static_cast<unsigned>(length), static_cast<unsigned>(mDataOffset),
                      static_cast<unsigned>(mExpectedLength));
            Fail();
            mDataOffset += length;
        } else if (!mScene.mSceneData.UnpackTWNetMessage(reply, mDataOffset)) {
            Fail();
        }
    } else {
        mDataOffset += length;
    }
    // Refused chunks can carry the offset past the length, so equality would not be enough.
    return mDataOffset >= mExpectedLength;
}

void cSceneUploaderDownloader::SendScene(UWORD connectionId, UWORD handle, UWORD scene)
{
    mMessage.mConnectionId = connectionId;
    mMessage.mDestination = handle;
    mMessage.mSource = mSourceHandle;

    mMessage.mMethod = SCENE_MANAGER_UPLOAD_START;
    mMessage.SetLength(2);
    mMessage.SetDataBufferUWORD(scene, 0);
    SyscallSendMessage(mMessage);

    // The addresses set above stay in the message and serve every part.
    mMessage.mMethod = SCENE_MANAGER_UPLOAD_PART;
    SendSceneParts(mMessage, mScene);
}

void cSceneUploaderDownloader::SendSceneParts(cTWNetMessage& message, cUnitScene const& scene)
{
    scene.mSceneHeader.CreateTWNetMessage(message);
    SyscallSendMessage(message);

    message.SetLength(static_cast<UWORD>(scene.mSceneSafesOrRecallFilter.GetMessageLength()));
    int filterOffset = 0;
    scene.mSceneSafesOrRecallFilter.AddSceneSafesOrRecallFilterToTWNetMessage(message, filterOffset);
    SyscallSendMessage(message);

    ULONG const used = scene.mSceneData.GetUsedLength();
    message.SetLength(4);
    message.SetDataBufferULONG(used, 0);
    SyscallSendMessage(message);

    ULONG offset = 0;
    // CreateTWNetMessage has to advance offset for this loop to end; an empty scene sends no
    // chunks.
    while (offset < used) {
        scene.mSceneData.CreateTWNetMessage(message, offset);
        SyscallSendMessage(message);
    }
}
