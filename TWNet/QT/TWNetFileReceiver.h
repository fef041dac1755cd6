#pragma once
// A network object that writes every file sent to it (method 256) into one folder and
// answers each message with M_REPLY_OK, or M_REPLY_FAIL when it did not accept it. The file
// name comes from the sender but the folder does not: a name with a folder in it, or one
// that is empty, "." or "..", is refused.
#include "TWNetFileTransfer.h"

#include "TWNet/Core/NetObject.h"

#include <QDir>

class cTWNetFileReceiver : public cNetObject
{
public:
    static constexpr UWORD FILE_TRANSFER_METHOD = 256;

    cTWNetFileReceiver(char const* name, QString folder);
    ~cTWNetFileReceiver() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    // A file from a connection that has ended cannot be completed: it is dropped.
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;
    void SendReply(cTWNetMessage& answered, bool ok);

    QDir Folder() const { return mFolder; }
    bool LastResult() const { return mLastResult; }
    bool IsReceiving() const { return mTransfer != nullptr && mTransfer->IsHeaderDone(); }
    // The share of the current file received, 0 to 1; 0 between files.
    float TransferProgress() const { return IsReceiving() ? mTransfer->Progress() : 0.0f; }

private:
    void DropTransfer();

    QDir mFolder;
    cTWNetFileTransfer* mTransfer = nullptr;
    bool mLastResult = false;
    // Who sent the current file's header: messages of one file come from one sender.
    UWORD mSenderConnectionId = INVALID_CONNECTION_ID;
    UWORD mSenderHandle = INVALID_HANDLE;
};
