#pragma once
// Senders of files to a receiving network object (cTWNetFileReceiver, or any object that
// unpacks with cTWNetFileTransfer). One message is in flight at a time: the next piece goes
// out only when the receiver has answered the previous one with M_REPLY_OK.
//
// The GUI thread queues paths, cancels and reads the properties; ticks and answers run on
// the message-poll thread. The mutex (recursive, so that directly connected slots may call
// back) guards the queue, the flags and the current transfer between them. It is taken
// under the message-poll lock, and CancelSend sends while holding it, so it comes after
// the message-poll lock and before the connection table's mutex.
#include "TWNetFileTransfer.h"

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/SeekObject.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

class cTWNetFileSenderBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float fileProgress READ fileProgress NOTIFY fileProgressChanged)
    Q_PROPERTY(UBYTE filesRemaining READ filesRemaining NOTIFY filesRemainingChanged)
public:
    // Action ticks to wait for an answer: 35 s at the 20 ms tick.
    static constexpr int REPLY_TIMEOUT_TICKS = 1750;

    explicit cTWNetFileSenderBase(UWORD method, UWORD receiverConnectionId = INVALID_CONNECTION_ID,
                                  UWORD receiverHandle = INVALID_HANDLE, bool receiverReady = false);
    ~cTWNetFileSenderBase() override;

    virtual void UnregisterAndDeleteLater() = 0;
    virtual void EntrypointMessage(cTWNetMessage& message);
    virtual void ActionTick();

    // Appends to the queue; the next action tick starts sending when the sender is idle.
    void SendFiles(QStringList paths);
    void SetFileTransferParameter(UWORD method);
    // The header message of each file goes with first, every further message with second.
    void SetDualFileTransferParameter(UWORD first, UWORD second);

    bool uploadingFiles();
    float fileProgress();
    UBYTE filesRemaining();
    QStringList FilePathsRemaining();

    // Clears the queue, drops the current file and tells the receiver (an empty message).
    // Nothing when already cancelled or in error, or when there is nothing to cancel.
    void CancelSend();

    bool IsCancelled();
    bool IsInError();
    bool IsReceiverReady();

    // The reply time-out in action ticks; a test may shorten it.
    void SetReplyTimeoutTicks(int ticks);

signals:
    void fileProgressChanged();
    void filesRemainingChanged();
    void errorEncountered();
    void Finished();

protected:
    // With the mutex held.
    bool SendNextMessage(cTWNetMessage& message);
    void ActionTickBase();
    void SendMessage(cTWNetMessage& message);
    // True when the message was an answer of the receiver (handled here); false when it is
    // for the network object's own handling.
    bool HandleAnswer(cTWNetMessage& message);
    void ReceiverFound(UWORD connectionId, UWORD handle);
    // The handle of the network object that sends (the source of every message).
    virtual UWORD SenderHandle() const = 0;

    QMutex mMutex{QMutex::Recursive};
    bool mReceiverReady;
    bool mError = false;
    UWORD mFirstMethod;
    UWORD mFollowOnMethod;
    UWORD mReceiverConnectionId;
    UWORD mReceiverHandle;
    QStringList mQueue;
    bool mStarted = false;
    bool mCancelled = false;
    int mReplyTimeout = 0;
    int mReplyTimeoutTicks = REPLY_TIMEOUT_TICKS;
    cTWNetFileTransfer* mTransfer = nullptr;
    // A message has gone out and its answer has not come yet.
    bool mAwaitingAnswer = false;
    // The last message of a file has gone out; Finished follows its M_REPLY_OK.
    bool mAwaitingLastAnswer = false;
    cTWNetMessage mMessage;

private:
    void Fail();
};

// Finds its receiver by name ("name", or "host/name" in another program) first.
class cTWNetFileSender : public cTWNetFileSenderBase, public cSeekObject
{
    Q_OBJECT
public:
    cTWNetFileSender(char const* name, char const* receiverName, UWORD method);
    ~cTWNetFileSender() override;

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UnregisterAndDeleteLater() override;

protected:
    UWORD SenderHandle() const override { return GetHandle(); }
};

// Given the receiver's connection id and handle: ready from construction.
class cTWNetFileSenderWithoutSeek : public cTWNetFileSenderBase, public cNetObject
{
    Q_OBJECT
public:
    cTWNetFileSenderWithoutSeek(char const* name, UWORD receiverConnectionId, UWORD receiverHandle, UWORD method);
    ~cTWNetFileSenderWithoutSeek() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UnregisterAndDeleteLater() override;

protected:
    UWORD SenderHandle() const override { return GetHandle(); }
};
