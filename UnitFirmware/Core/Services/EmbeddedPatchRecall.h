#pragma once
// "Embedded Scene Recall": a scene object that makes a recalled scene recall a scene of its
// own unit after a delay, or a scene of another unit found by its announced name or by its
// dotted IPv4 address. Its status record (version 1, UWORD scene, UWORD delay in 1/256 s, the
// target as a NUL-terminated text of at most 16 characters) is stored into scenes like any
// other object's; when a scene gives it back (10 or 14) a worker finds the target's "Unit
// Scene Manager", waits the delay in 20 ms ticks and sends it the recall on parameter 0x1002.
//
// A dotted address nobody is connected to yet is tried first (a TCP connection to the unit
// port on a thread of its own); the recall waits for the answer on the action tick instead of
// holding the message-poll thread, so that a silent address never stalls the unit. Without the
// connection table (a program with no network, or a transport of its own) nothing is tried.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/SeekObject.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <memory>
#include <vector>

class cTestDottedIPAddress;
class cVBIdentification;

// Finds the target's scene manager, counts the delay down and sends the recall once.
class cEmbeddedPatchRecallWorker : public cSeekObject
{
public:
    enum eBoxType : UBYTE { LOCAL_UNIT = 0, UNIT_BY_NAME = 1, UNIT_BY_ADDRESS = 2, NOT_REACHABLE = 3 };

    // delay in 1/256 second; address is ignored for the local unit.
    cEmbeddedPatchRecallWorker(char const* name, char const* address, eBoxType type, UWORD scene, UWORD delay);
    ~cEmbeddedPatchRecallWorker() override;

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void ActionTick() override;

    bool IsDone() const { return mDone; }
    UWORD GetRemainingTicks() const { return mDelayTicks; }
    UWORD GetScene() const { return mScene; }
    eBoxType GetBoxType() const { return mType; }
    char const* GetAddress() const { return mAddress; }

private:
    char mAddress[17] = {0};
    eBoxType mType;
    UWORD mScene;
    UWORD mDelayTicks;
    bool mDone = false;
    UWORD mSceneManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mSceneManagerHandle = INVALID_HANDLE;
};

class cEmbeddedPatchRecall : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Embedded Scene Recall";
    static constexpr char const* LOCAL_UNIT_TEXT = "Local Unit";
    static constexpr UWORD SET_RECALL_SETTINGS = 256;
    static constexpr UWORD RECALL_PARAMETER_METHOD = PARAMETER_BASE + 2;   // of "Unit Scene Manager"
    static constexpr UBYTE VERSION = 1;
    static constexpr int MAX_TARGET_LENGTH = 16;
    // Version, scene, delay and at least the NUL of the target text.
    static constexpr int MIN_STATUS_LENGTH = 6;
    // Address tests under way at one time; a recall beyond them is refused.
    static constexpr int MAX_ADDRESS_TESTS = 8;

    explicit cEmbeddedPatchRecall(cVBIdentification* identification);
    ~cEmbeddedPatchRecall() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;

    cVBIdentification* GetIdentification() const { return mIdentification; }
    UWORD GetScene() const { return mScene; }
    UWORD GetDelay() const { return mDelay; }
    char const* GetTarget() const { return mTarget; }
    // Worker slots as they stand (empty slots of finished workers included).
    std::vector<cEmbeddedPatchRecallWorker*> const& GetWorkers() const { return mWorkers; }
    int GetAddressTestCount() const { return int(mAddressTests.size()); }

    // The target kind of a recall's unit text; a dotted address that needs testing gives
    // NOT_REACHABLE with testNeeded set.
    static cEmbeddedPatchRecallWorker::eBoxType GetBoxTypeFromAddress(char const* text, bool& testNeeded);
    static bool IsDottedAddress(char const* text);

private:
    struct sAddressTest {
        std::unique_ptr<cTestDottedIPAddress> mTest;
        char mAddress[MAX_TARGET_LENGTH + 1];
        UWORD mScene;
        UWORD mDelay;
        int mTicks;
    };

    void SetSettings(cTWNetMessage const& message);
    void GetStatus(cTWNetMessage const& request);
    void SetStatus(cTWNetMessage const& message);
    void StartAddressTest(char const* address, UWORD scene, UWORD delay);
    void FinishAddressTests();
    void CreateWorker(char const* address, cEmbeddedPatchRecallWorker::eBoxType type, UWORD scene, UWORD delay);
    // Reads a NUL-terminated target text at offset into target (at most 16 characters kept);
    // false when no NUL lies within the message.
    static bool ReadTarget(cTWNetMessage const& message, int offset, char (&target)[MAX_TARGET_LENGTH + 1]);

    cVBIdentification* mIdentification;
    std::vector<cEmbeddedPatchRecallWorker*> mWorkers;
    std::vector<std::unique_ptr<sAddressTest>> mAddressTests;
    UWORD mScene = 0;
    UWORD mDelay = 0;
    char mTarget[MAX_TARGET_LENGTH + 1] = {0};
    cTWNetMessage mReply;
};
