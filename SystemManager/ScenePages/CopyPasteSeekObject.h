#pragma once
// Copies the complete status of one unit object onto other objects of the same kind: the
// source's status is read once (11) and written unchanged to every destination (10), the last
// queued first, without waiting for acknowledgements. Names are full object paths.
//
// Every copy ends idle: a source or destination that is not found, a source that refuses its
// status, and a step that gets no answer within the time-out all end it (reported), so the
// next start is taken. A start while a copy runs is refused. StartCopyPaste is called from the
// GUI thread under the message-poll lock; the steps run on the message-poll thread.
#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QMutex>
#include <atomic>
#include <string>
#include <vector>

class cCopyPasteSeekObject : public cSeekObject
{
public:
    enum eState : int { SEEKING_SOURCE = 0, AWAITING_STATUS = 1, PASTING = 2, IDLE = 3 };
    // 5 s of 20 ms ticks for a lookup or the source's status.
    static constexpr int TIMEOUT_TICKS = 250;

    explicit cCopyPasteSeekObject(char const* name);
    ~cCopyPasteSeekObject() override;

    // False (nothing changed) while a copy runs or without a source.
    bool StartCopyPaste(char const* source, char const* destination);
    bool StartCopyPaste(char const* source, std::vector<std::string>& destinations);

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void ProcessPastQueue();

    eState State();
    // Destinations written, and copies that ended early, since construction.
    int Pasted() const { return mPasted; }
    int Failures() const { return mFailures; }

private:
    bool Start(char const* source, std::vector<std::string> const& destinations);
    void SendGetStatusMessage();
    void SendSetStatusMessage();
    void CopyMessageDataBuffer(cTWNetMessage const& message);
    void Abandon(char const* why);

    UWORD mFoundConnectionId = INVALID_CONNECTION_ID;
    UWORD mFoundHandle = INVALID_HANDLE;
    bool mFound = false;
    eState mState = IDLE;
    cTWNetMessage mHeldMessage;
    std::vector<std::string> mPasteQueue;
    std::string mSource;
    int mWaitTicks = 0;
    // Read by other threads than the message-poll thread that counts them.
    std::atomic<int> mPasted{0};
    std::atomic<int> mFailures{0};
    QMutex mMutex;
};
