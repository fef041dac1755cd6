/*
 * Carries out the recalls that a recalled scene asks for, on this unit or another. A status
 * message is checked and its target text classified: a reachable target gets a worker at once, an
 * address without a connection gets a test first and a worker only if that connects. A worker
 * looks for the scene manager while it counts its delay, sends one recall and marks itself done.
 * The object's own action tick deletes finished workers and then collects the address tests. The
 * settings that GetStatus reports are kept apart from the records that start recalls.
 */
#include "UnitFirmware/Core/Services/EmbeddedPatchRecall.h"

#include "UnitFirmware/Core/VBBox.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include "Common/Scene.h"
#include "TWNet/Core/NetworkTransport.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/QT/TestDottedIPAddress.h"
#include "TWNet/QT/UnitFinder.h"

#include <QHostAddress>
#include <QString>
#include <cstdio>
#include <cstring>

namespace {
constexpr char const* SCENE_MANAGER_NAME = "Unit Scene Manager";
// An address test that has not ended in this many ticks is given up (its own limit is 4 s).
constexpr int ADDRESS_TEST_TICK_LIMIT = 400;
} // namespace

// ---------------------------------------------------------------------------------------
// cEmbeddedPatchRecallWorker

cEmbeddedPatchRecallWorker::cEmbeddedPatchRecallWorker(char const* name, char const* address, eBoxType type,
                                                       UWORD scene, UWORD delay)
    : cSeekObject(name, 0, true, 0), mType(type), mScene(scene),
      // 50 ticks of 20 ms per second; the delay is in 1/256 s.
      mDelayTicks(static_cast<UWORD>(ULONG(delay) * 50 / 256))
{
    // Cut to 16 characters and a NUL; a null address becomes an empty text.
    std::snprintf(mAddress, sizeof(mAddress), "%s", address ? address : "");
    switch (mType) {
    case LOCAL_UNIT:
        SeekObject(SCENE_MANAGER_NAME);
        break;
    case UNIT_BY_NAME:
    case UNIT_BY_ADDRESS: {
        char path[MAX_PATH_LENGTH + 1];
        // The path form is the same for a name and for a dotted address; only the text before the
        // slash differs.
        std::snprintf(path, sizeof(path), "%s/%s", mAddress, SCENE_MANAGER_NAME);
        SeekObject(path);
        break;
    }
    default:
        TRACE_ERR("Unknown Box Type");
        // Nothing is sought, so no answer would ever end this worker; marking it done lets the
        // owner delete it on its next tick.
        mDone = true;
    }
}

cEmbeddedPatchRecallWorker::~cEmbeddedPatchRecallWorker() { Unregister(); }

void cEmbeddedPatchRecallWorker::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    // An invalid handle is the answer for "not found". The worker ends here even if its delay is
    // still running.
    if (handle == INVALID_HANDLE) {
        TRACE("%s: \"%s\" not found; no recall of scene %d", GetName(), name, int(mScene) + 1);
        mDone = true;
        return;
    }
    mSceneManagerConnectionId = connectionId;
    mSceneManagerHandle = handle;
}

void cEmbeddedPatchRecallWorker::ActionTick()
{
    // Keeps the recall to one message: a finished worker may still be ticked before its owner
    // deletes it.
    if (mDone)
        return;
    // The delay runs whether or not the scene manager has been found, so the search does not add
    // to it unless it takes longer. A delay of 384 (1.5 s) became 384 * 50 / 256 = 75 ticks;
    // values below 6 round down to none.
    if (mDelayTicks > 0) {
        --mDelayTicks;
        return;
    }
    // The delay is over but no answer has come; the recall goes out on the first tick after
    // FoundObject stores a handle.
    if (mSceneManagerHandle == INVALID_HANDLE)
        return;   // still looking
    mSystemMessage.mConnectionId = mSceneManagerConnectionId;
    mSystemMessage.mDestination = mSceneManagerHandle;
    mSystemMessage.mMethod = cEmbeddedPatchRecall::RECALL_PARAMETER_METHOD;
    mSystemMessage.SetLength(2);
    mSystemMessage.SetDataBufferUWORD(mScene, 0);
    SyscallSendMessage(mSystemMessage);
    mDone = true;
}

// ---------------------------------------------------------------------------------------
// cEmbeddedPatchRecall

cEmbeddedPatchRecall::cEmbeddedPatchRecall(cVBIdentification* identification)
    : cNetObject(OBJECT_NAME, 0, true), mIdentification(identification)
{
}

cEmbeddedPatchRecall::~cEmbeddedPatchRecall()
{
    // Unregisters before the workers and tests go, while the object is still complete.
    Unregister();
    // Slots of finished workers may be null here, which delete accepts.
    for (cEmbeddedPatchRecallWorker* worker : mWorkers)
        delete worker;
    mWorkers.clear();
    mAddressTests.clear();   // each test's thread ends with it
}

void cEmbeddedPatchRecall::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case SET_RECALL_SETTINGS:
        SetSettings(message);
        return;
    case M_ALL_GET_CURRENT_STORE:
        GetStatus(message);
        return;
    // Both ways of giving the record back start the recall alike; this object makes no difference
    // between them.
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        SetStatus(message);
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

bool cEmbeddedPatchRecall::ReadTarget(cTWNetMessage const& message, int offset,
                                      char (&target)[MAX_TARGET_LENGTH + 1])
{
    // An empty text passes, since its NUL is the one byte asked for. A longer text is not refused
    // but cut to 16 characters.
    if (!message.HasBytes(offset, 1) || !message.IsStringTerminated(offset))
        return false;
    std::snprintf(target, sizeof(target), "%s", message.GetDataBufferString(offset));
    return true;
}

void cEmbeddedPatchRecall::SetSettings(cTWNetMessage const& message)
{
    // Layout: scene at 0, delay at 2, text at 4, with no version byte, unlike the status record.
    // Members are written only after every check, so a refused message leaves the earlier settings
    // whole. No recall is started here.
    char target[MAX_TARGET_LENGTH + 1];
    if (!message.HasBytes(0, 4) || !ReadTarget(message, 4, target)) {
        TRACE_ERR("%s: recall settings of %d bytes without a terminated unit text; ignored", GetName(),
                  int(message.GetLength()));
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    if (!IsUserScene(scene)) {
        TRACE_ERR("%s: recall settings for scene %d refused: no such scene", GetName(), int(scene));
        return;
    }
    mScene = scene;
    mDelay = message.GetDataBufferUWORD(2);
    std::memcpy(mTarget, target, sizeof(mTarget));
}

void cEmbeddedPatchRecall::GetStatus(cTWNetMessage const& request)
{
    // Without a valid connection and source handle there is nobody to answer.
    if (request.mConnectionId >= INVALID_CONNECTION_ID || request.mSource >= INVALID_HANDLE)
        return;
    int const textLength = int(std::strlen(mTarget));
    // Five bytes stand before the text and one NUL after it: "Local Unit" has 10 characters and
    // gives a record of 16 bytes.
    mReply.SetLength(static_cast<UWORD>(textLength + 6));
    mReply.SetDataBufferUBYTE(VERSION, 0);
    mReply.SetDataBufferUWORD(mScene, 1);
    mReply.SetDataBufferUWORD(mDelay, 3);
    mReply.SetDataBufferString(mTarget, 5);
    mReply.mConnectionId = request.mConnectionId;
    mReply.mDestination = request.mSource;
    mReply.mSource = GetHandle();
    mReply.mMethod = M_REPLY_OK;
    SyscallSendMessage(mReply);
}

void cEmbeddedPatchRecall::SetStatus(cTWNetMessage const& message)
{
    // Works on locals only: a record given back starts a recall but leaves mScene, mDelay and
    // mTarget as SetSettings left them.
    char target[MAX_TARGET_LENGTH + 1];
    // The length comes first because the fixed fields are read straight from the buffer below.
    if (!message.HasBytes(0, MIN_STATUS_LENGTH)) {
        TRACE_ERR("%s: status of %d bytes, at least %d expected; ignored", GetName(), int(message.GetLength()),
                  MIN_STATUS_LENGTH);
        return;
    }
    if (message.GetDataBufferUBYTE(0) != VERSION) {
        TRACE_ERR("Mismatched version numbers");
        return;
    }
    if (!ReadTarget(message, 5, target)) {
        TRACE_ERR("%s: status without a terminated unit text; ignored", GetName());
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(1);
    UWORD const delay = message.GetDataBufferUWORD(3);
    if (!IsUserScene(scene)) {
        TRACE_ERR("%s: recall of scene %d refused: no such scene", GetName(), int(scene));
        return;
    }
    // A unit does not recall itself by its name: "Local Unit" is the way to do that.
    if (mIdentification && std::strcmp(target, mIdentification->GetUnitName()) == 0)
        return;

    bool testNeeded = false;
    cEmbeddedPatchRecallWorker::eBoxType const type = GetBoxTypeFromAddress(target, testNeeded);
    // Must be looked at before the type, which is NOT_REACHABLE for an address still to be tested.
    if (testNeeded) {
        StartAddressTest(target, scene, delay);
        return;
    }
    if (type == cEmbeddedPatchRecallWorker::NOT_REACHABLE) {
        TRACE("%s: \"%s\" is not a unit found on the network; no recall of scene %d", GetName(), target,
              int(scene) + 1);
        return;
    }
    CreateWorker(type == cEmbeddedPatchRecallWorker::LOCAL_UNIT ? "" : target, type, scene, delay);
}

bool cEmbeddedPatchRecall::IsDottedAddress(char const* text)
{
    QString const address = QString::fromLatin1(text);
    if (address.count('.') != 3)
        return false;
    QHostAddress host;
    return host.setAddress(address) && host.protocol() == QAbstractSocket::IPv4Protocol;
}

cEmbeddedPatchRecallWorker::eBoxType cEmbeddedPatchRecall::GetBoxTypeFromAddress(char const* text, bool& testNeeded)
{
    testNeeded = false;
    // A dotted text is settled in this branch and is never looked up as a unit name.
    if (IsDottedAddress(text)) {
        cNetworkTransport* transport = NetworkTransport();
        if (transport && transport->GetConnectionIDFromHostName(text) != INVALID_CONNECTION_ID)
            return cEmbeddedPatchRecallWorker::UNIT_BY_ADDRESS;
        // Only the connection table's own way out is tried: a program without it, or with a
        // transport of its own, could not connect to the address anyway.
        cNetworkConnection* table = cNetworkConnection::ExistingInstance();
        testNeeded = table && transport == static_cast<cNetworkTransport*>(table);
        return cEmbeddedPatchRecallWorker::NOT_REACHABLE;
    }
    if (std::strcmp(text, LOCAL_UNIT_TEXT) == 0)
        return cEmbeddedPatchRecallWorker::LOCAL_UNIT;
    cMultiUnitFinder* finder = ConnectionUnitFinder();
    if (!finder)
        return cEmbeddedPatchRecallWorker::NOT_REACHABLE;
    QString const name = QString::fromLatin1(text);
    // Only a full match counts, upper and lower case included.
    for (sUnit const& unit : finder->GetFoundUnitsOfFindString(QString::fromLatin1(cVBBox::FIND_STRING)))
        if (unit.Name == name)
            return cEmbeddedPatchRecallWorker::UNIT_BY_NAME;
    return cEmbeddedPatchRecallWorker::NOT_REACHABLE;
}

void cEmbeddedPatchRecall::StartAddressTest(char const* address, UWORD scene, UWORD delay)
{
    // Tests under way are not compared with the new one, so the same address asked for twice takes
    // two places and can give two recalls.
    if (int(mAddressTests.size()) >= MAX_ADDRESS_TESTS) {
        TRACE_ERR("%s: %d address tests under way; recall of scene %d at %s refused", GetName(),
                  int(mAddressTests.size()), int(scene) + 1, address);
        return;
    }
    auto test = std::make_unique<sAddressTest>();
    // The test outlives the caller's buffer, so it keeps its own copy of the address.
    std::snprintf(test->mAddress, sizeof(test->mAddress), "%s", address);
    test->mScene = scene;
    test->mDelay = delay;
    test->mTicks = 0;
    test->mTest = std::make_unique<cTestDottedIPAddress>(nullptr, std::string(address));
    test->mTest->Start();
    mAddressTests.push_back(std::move(test));
}

void cEmbeddedPatchRecall::FinishAddressTests()
{
    for (auto it = mAddressTests.begin(); it != mAddressTests.end();) {
        sAddressTest& test = **it;
        // Read once, so that both checks below judge the same state although the test runs on
        // another thread.
        cTestDottedIPAddress::eState const state = test.mTest->GetState();
        // Ticks count only while the test is undecided. One still undecided at its 400th tick (8 s
        // at 20 ms) falls through and is dropped like a failed one. For a test that connects, the
        // recall delay starts only now, with its worker.
        if (state == cTestDottedIPAddress::eTesting && ++test.mTicks < ADDRESS_TEST_TICK_LIMIT) {
            ++it;
            continue;
        }
        if (state == cTestDottedIPAddress::eConnected)
            CreateWorker(test.mAddress, cEmbeddedPatchRecallWorker::UNIT_BY_ADDRESS, test.mScene, test.mDelay);
        else
            TRACE("%s: no unit answers at %s; no recall of scene %d", GetName(), test.mAddress, int(test.mScene) + 1);
        // The reference test is dead after this; erase gives the next element, so the iterator is
        // not advanced again.
        it = mAddressTests.erase(it);
    }
}

void cEmbeddedPatchRecall::CreateWorker(char const* address, cEmbeddedPatchRecallWorker::eBoxType type, UWORD scene,
                                        UWORD delay)
{
    // Numbered after the slots in use, so that the name never meets a running worker's.
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    std::snprintf(name, sizeof(name), "Embedded Scene Recall Worker %02d", int(mWorkers.size()) + 1);
    // The vector owns the worker until ActionTick or the destructor deletes it.
    mWorkers.push_back(new cEmbeddedPatchRecallWorker(name, address, type, scene, delay));
}

void cEmbeddedPatchRecall::ActionTick()
{
    // Finished slots are emptied but not closed up, since new names are numbered by the vector's
    // size. With 01 done and 02 running, the size stays 2 and the next worker is 03; closing the
    // gap would give 02 twice.
    for (cEmbeddedPatchRecallWorker*& worker : mWorkers) {
        if (worker && worker->IsDone()) {
            delete worker;
            worker = nullptr;
        }
    }
    // Only empty slots at the end may go; once no worker runs, numbering starts at 01 again.
    while (!mWorkers.empty() && mWorkers.back() == nullptr)
        mWorkers.pop_back();
    if (!mAddressTests.empty())
        FinishAddressTests();
}
