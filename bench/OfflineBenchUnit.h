#pragma once
// An offline unit built in the timing program as the application builds one, with a peer
// object here that posts messages to the unit's objects through the registry router (as a
// peer's messages reach them) and keeps the last reply; the action tick and the message poll
// are run by hand. Every recall filter of the inputs, mixes and groups is open, so that a
// scene recall (14) reaches every object.
// Run such a program inside scripts/netns-run.sh: the unit's servers bind the system's ports.
#include "tests/fixtures/OfflineUnit.h"
#include "tests/fixtures/TempHome.h"

#include "Common/FileLocations.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QByteArray>
#include <algorithm>
#include <memory>

namespace nBench
{

// A network object that posts messages and collects the replies it is sent.
class cBenchPeer : public cNetObject
{
public:
    explicit cBenchPeer(char const* name) : cNetObject(name, 1) {}
    ~cBenchPeer() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& message) override
    {
        if (message.mMethod == M_REPLY_OK)
            mReply = QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
    }
    void Post(UWORD destination, UWORD method, QByteArray const& data)
    {
        cTWNetMessage m(UWORD(data.size()));
        for (int i = 0; i < data.size(); ++i)
            m.SetDataBufferUBYTE(UBYTE(data[i]), i);
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = destination;
        m.mSource = GetHandle();
        m.mMethod = method;
        SyscallSendMessage(m);
    }
    QByteArray mReply;
};

// Delivers every queued message.
inline void Pump()
{
    SyscallMessagesPollLock();
    gRegistryRouter->SyscallPoll();
    SyscallMessagesPollUnLock();
}

// One action tick and what it queued.
inline void Tick()
{
    SyscallMessagesPollLock();
    gRegistryRouter->RegistryTick();
    gRegistryRouter->SyscallPoll();
    SyscallMessagesPollUnLock();
}

inline QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

class cOfflineBenchUnit
{
public:
    cOfflineBenchUnit(nZRXUnitType::eZRXUnitType type, char const* peerName)
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(type);
        cEventLogger::SetInstance(&mLogger);
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
        gRegistryRouter->SetSyscallPollCanRun(true);
        mUnit = nOfflineUnit::Build(type);
        for (int round = 0; round < 100000 && gSystemBuilder->IsBusy(); ++round)
            Pump();
        cSyscallMessagesPollLocker lock;
        mPeer = std::make_unique<cBenchPeer>(peerName);
        mFilter = std::make_unique<cUnitSceneSafesOrRecallFilter>();
        for (auto& a : mFilter->mInputs)
            std::fill(std::begin(a.mFlags), std::end(a.mFlags), false);
        for (auto& a : mFilter->mMixes)
            std::fill(std::begin(a.mFlags), std::end(a.mFlags), false);
        for (auto& a : mFilter->mGroups)
            std::fill(std::begin(a.mFlags), std::end(a.mFlags), false);
        mUnit->SetRecallFilters(*mFilter);
    }
    ~cOfflineBenchUnit()
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
        }
        nOfflineUnit::TearDown(mUnit);
        UninitialiseSyscall();
        cEventLogger::SetInstance(nullptr);
    }
    cOfflineBenchUnit(cOfflineBenchUnit const&) = delete;
    cOfflineBenchUnit& operator=(cOfflineBenchUnit const&) = delete;

    // Posts a message from the peer (delivered by the next Pump).
    void Post(UWORD handle, UWORD method, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        mPeer->Post(handle, method, data);
    }
    // Posts and delivers.
    void Send(UWORD handle, UWORD method, QByteArray const& data)
    {
        Post(handle, method, data);
        Pump();
    }
    // An object's status record (method 11), empty without one.
    QByteArray Status(UWORD handle)
    {
        mPeer->mReply.clear();
        Send(handle, M_ALL_GET_CURRENT_STORE, QByteArray());
        return mPeer->mReply;
    }
    cVBBox* GetUnit() const { return mUnit; }

private:
    cNullEventLogger mLogger;
    cVBBox* mUnit = nullptr;
    std::unique_ptr<cBenchPeer> mPeer;
    std::unique_ptr<cUnitSceneSafesOrRecallFilter> mFilter;
};

} // namespace nBench
