#include "TWNetFileReceiver.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

cTWNetFileReceiver::cTWNetFileReceiver(char const* name, QString folder) : cNetObject(name, 0), mFolder(folder) {}

cTWNetFileReceiver::~cTWNetFileReceiver()
{
    Unregister();
    DropTransfer();
}

void cTWNetFileReceiver::DropTransfer()
{
    delete mTransfer; // an unfinished file is discarded with it
    mTransfer = nullptr;
    mSenderConnectionId = INVALID_CONNECTION_ID;
    mSenderHandle = INVALID_HANDLE;
}

void cTWNetFileReceiver::SendReply(cTWNetMessage& answered, bool ok)
{
    SendSystemMessage(answered.mConnectionId, answered.mSource, ok ? M_REPLY_OK : M_REPLY_FAIL);
}

void cTWNetFileReceiver::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != FILE_TRANSFER_METHOD) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // A message from another sender while a file is under way would be taken as that
    // file's next piece. The unfinished file is dropped instead (its sender, a stale one
    // or a second one, gets M_REPLY_FAIL for its next message) and this message is taken
    // as the start of a new file.
    if (mTransfer && mTransfer->IsHeaderDone() &&
        (message.mConnectionId != mSenderConnectionId || message.mSource != mSenderHandle)) {
        TRACE_ERR("File transfer from connection %u, handle %u dropped: a message came from connection %u, handle %u",
                  static_cast<unsigned>(mSenderConnectionId), static_cast<unsigned>(mSenderHandle),
                  static_cast<unsigned>(message.mConnectionId), static_cast<unsigned>(message.mSource));
        DropTransfer();
    }
    if (!mTransfer)
        mTransfer = cTWNetFileTransfer::Construct();
    bool wasHeaderDone = mTransfer->IsHeaderDone();
    mLastResult = mTransfer->UnpackMessage(message, mFolder, QString(), nullptr);
    if (!wasHeaderDone && mTransfer->IsHeaderDone()) {
        mSenderConnectionId = message.mConnectionId;
        mSenderHandle = message.mSource;
    }
    SendReply(message, mLastResult);
    if (mTransfer->IsDone())
        DropTransfer();
}

void cTWNetFileReceiver::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cNetObject::ConnectionTerminated(connectionId, lostComms);
    if (mTransfer && mTransfer->IsHeaderDone() && mSenderConnectionId == connectionId) {
        TRACE_ERR("File transfer dropped: connection %u ended", static_cast<unsigned>(connectionId));
        DropTransfer();
    }
}
