#pragma once
// What the message fuzz targets share: fuzz data decoded into a short run of messages for
// registered objects, each delivered as a peer's message arrives (prepared as the receiving
// connection prepares it, queued on the registry router, the queue then drained on this
// thread), with action ticks between them where the data asks; and a transport that takes
// what goes back to the peers, reading every byte of it so that a reply longer than its
// buffer shows.
//
// One message of the input:
//   UWORD  target    index into the targets (modulo their count)
//   UBYTE  kind      bits 0-1 the method: 0, 1 a parameter, 2 a status or system method,
//                    3 a raw method; bit 2 a tick after it; bits 3-4 the sender's handle;
//                    bit 5 the second connection; bit 6 from this program itself (a local
//                    message, as an object of the same process sends it)
//   UWORD  parameter (kinds 0, 1: modulo the target's parameter count)
//   UBYTE  method    (kind 2: index into the status and system methods)
//   UWORD  method    (kind 3)
//   UBYTE  length    0xFF: a UWORD length follows
//   bytes            the data (cut short where the input ends)
#include "tests/fixtures/TempHome.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/NetworkTransport.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/ConnectionBase.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

class cPeerMessageDecoder
{
public:
    struct sTarget {
        UWORD handle;
        UWORD parameters;
    };

    // The two connections the peers' messages arrive on.
    static constexpr UWORD FIRST_CONNECTION = 1;
    static constexpr UWORD SECOND_CONNECTION = 2;
    static constexpr int MAX_MESSAGES = 24;

    // Every registered object the filter accepts, in handle order.
    static std::vector<sTarget> Targets(std::function<bool(UWORD handle)> const& accept)
    {
        std::vector<sTarget> targets;
        cSyscallMessagesPollLocker lock;
        for (u32 handle = 1; handle <= MAX_HANDLES; ++handle)
            if (cNetObject* object = gRegistryRouter->GetObject(UWORD(handle)))
                if (accept(UWORD(handle)))
                    targets.push_back({UWORD(handle), object->GetNumberOfParameters()});
        return targets;
    }

    // Local senders, for messages of kind bit 6: handles of this process's own objects.
    cPeerMessageDecoder(uint8_t const* data, size_t size, std::vector<sTarget> const& targets,
                        std::vector<UWORD> localSenders = {})
        : mData(data), mSize(size), mTargets(targets), mLocalSenders(std::move(localSenders))
    {
    }

    // Decodes and delivers every message of the input; tick runs one action tick. False
    // when a target was found gone (the caller reads the targets afresh).
    bool DeliverAll(std::function<void()> const& tick)
    {
        for (int n = 0; n < MAX_MESSAGES && !mTargets.empty() && mAt + 3 <= mSize; ++n) {
            bool tickAfter = false;
            cTWNetMessage message;
            if (!Next(message, tickAfter))
                break;
            if (!gRegistryRouter->GetObject(message.mDestination))
                return false;
            if (message.mMethod == M_OBJECT_ADD_TO_INFORM_LIST || message.mMethod == M_OBJECT_ADD_TO_DELETE_LIST)
                mSubscribed = true;
            Deliver(message);
            if (tickAfter)
                tick();
        }
        return true;
    }

    // Whether a peer asked to be told of something (then its leaving has something to end).
    bool Subscribed() const { return mSubscribed; }

    // The connection ids used (as the peers leave, each is reported terminated). Every
    // object looks through all its inform lists, which takes a while on a whole unit.
    static void EndConnections()
    {
        for (UWORD id : {FIRST_CONNECTION, SECOND_CONNECTION}) {
            SyscallMessagesPollLock();
            gRegistryRouter->ConnectionTerminated(id, false);
            SyscallMessagesPollUnLock();
        }
        Pump();
    }

    static void Pump()
    {
        SyscallMessagesPollLock();
        gRegistryRouter->SyscallPoll();
        SyscallMessagesPollUnLock();
    }

    // One action tick as the tick driver gives it: the registry ticks every scanned object
    // and queues the tock, delivered in the same drain.
    static void Tick()
    {
        cTWNetMessage tick(0);
        tick.mConnectionId = LOCAL_CONNECTION_ID;
        tick.mDestination = REGISTRY_HANDLE;
        tick.mSource = INVALID_HANDLE;
        tick.mMethod = M_REG_TICK;
        gRegistryRouter->AddMessageToMessageBuffer(tick);
        Pump();
    }

    // One visit of the two peers to the objects the filter accepts: their messages with the
    // ticks they ask for, a tick, their connections ended when they subscribed, then the links
    // they left queued made. The targets are kept between visits and read afresh once one is
    // found gone (the messages may make and retire objects). A target may give its own tick.
    static void Visit(uint8_t const* data, size_t size, std::vector<sTarget>& targets,
                      std::function<bool(UWORD handle)> const& accept,
                      std::function<void()> const& tick = &cPeerMessageDecoder::Tick)
    {
        if (targets.empty())
            targets = Targets(accept);
        cPeerMessageDecoder peers(data, size, targets);
        if (!peers.DeliverAll(tick))
            targets.clear();
        tick();
        if (peers.Subscribed())
            EndConnections();
        if (gSystemBuilder && gSystemBuilder->IsBusy())
            PumpUntilLinked();
    }

    // Delivers until the system builder has made the links asked for (bounded).
    static void PumpUntilLinked()
    {
        for (int i = 0; i < 1000; ++i) {
            Pump();
            if (!gSystemBuilder || !gSystemBuilder->IsBusy())
                break;
        }
        Pump();
    }

private:
    // The status methods the unit's objects take, the lists of cNetObject and the replies
    // an object gets to its own requests.
    static constexpr UWORD STATUS_AND_SYSTEM_METHODS[] = {
        M_ALL_SET_CURRENT_STORE,
        M_ALL_GET_CURRENT_STORE,
        M_ALL_COPY_DEFAULT_TO_CURRENT_STORE,
        M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED,
        M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE,
        M_CURRENT_STORE_TRACKING_CHANGES,
        M_ALL_RELATIVE_UPDATE_CURRENT_STORE,
        M_OBJECT_ADD_TO_INFORM_LIST,
        M_OBJECT_REMOVE_FROM_INFORM_LIST,
        M_OBJECT_ADD_TO_DELETE_LIST,
        M_OBJECT_DELETED,
        M_OBJECT_REMOVE_FROM_DELETE_LIST,
        M_REPLY_OK,
        M_REPLY_FAIL,
    };
    // Handles the peers send from: low ones, a high one, and the invalid handle.
    static constexpr UWORD PEER_SOURCES[] = {0x0001, 0x0123, 0xEA5F, INVALID_HANDLE};

    static bool IsListMethod(UWORD method)
    {
        return method == M_OBJECT_ADD_TO_INFORM_LIST || method == M_OBJECT_REMOVE_FROM_INFORM_LIST ||
               method == M_OBJECT_ADD_TO_DELETE_LIST || method == M_OBJECT_DELETED ||
               method == M_OBJECT_REMOVE_FROM_DELETE_LIST;
    }

    UBYTE Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    UWORD Word()
    {
        UWORD const high = Byte();
        return static_cast<UWORD>((high << 8) | Byte());
    }

    bool Next(cTWNetMessage& message, bool& tickAfter)
    {
        sTarget const& target = mTargets[Word() % mTargets.size()];
        UBYTE const kind = Byte();
        UWORD method;
        switch (kind & 3) {
        case 0:
        case 1: {
            UWORD const n = Word();
            if (target.parameters > 0) {
                method = static_cast<UWORD>(PARAMETER_BASE + n % target.parameters);
                break;
            }
            method = STATUS_AND_SYSTEM_METHODS[n % std::size(STATUS_AND_SYSTEM_METHODS)];
            break;
        }
        case 2: method = STATUS_AND_SYSTEM_METHODS[Byte() % std::size(STATUS_AND_SYSTEM_METHODS)]; break;
        default: method = Word(); break;
        }
        size_t length = Byte();
        if (length == 0xFF)
            length = Word();
        if (mAt > mSize)
            return false;
        length = std::min(length, mSize - mAt);
        message.SetLength(static_cast<UWORD>(length));
        if (length)
            memcpy(message.GetDataBuffer(), mData + mAt, length);
        mAt += length;

        message.mDestination = target.handle;
        message.mMethod = method;
        // Subscriptions come from the peers only: a local one would name any connection.
        bool const local = (kind & 0x40) && !mLocalSenders.empty() && !IsListMethod(method);
        if (local) {
            message.mConnectionId = LOCAL_CONNECTION_ID;
            message.mSource = mLocalSenders[((kind >> 3) & 3) % mLocalSenders.size()];
        } else {
            message.mConnectionId = (kind & 0x20) ? SECOND_CONNECTION : FIRST_CONNECTION;
            message.mSource = PEER_SOURCES[(kind >> 3) & 3];
        }
        tickAfter = (kind & 4) != 0;
        return true;
    }

    // As the receiving connection does: prepared, refused or queued, then the queue drained.
    static void Deliver(cTWNetMessage& message)
    {
        if (message.mConnectionId == LOCAL_CONNECTION_ID) {
            gRegistryRouter->AddMessageToMessageBuffer(message);
        } else {
            cTWNetMessage failReply;
            bool failReplyWanted = false;
            if (PrepareReceivedTWNetMessage(message, message.mConnectionId, failReply, failReplyWanted))
                gRegistryRouter->AddMessagesToMessageBuffer(&message, 1);
            else if (failReplyWanted)
                SendNetworkMessage(failReply);
        }
        Pump();
    }

    uint8_t const* mData;
    size_t mSize;
    size_t mAt = 0;
    bool mSubscribed = false;
    std::vector<sTarget> const& mTargets;
    std::vector<UWORD> const mLocalSenders;
};

// The peers' side of the connections: what the program sends them is read and dropped.
class cPeerTransport : public cNetworkTransport
{
public:
    void SendNetworkMessage(cTWNetMessage const& message) override { Read(message); }
    void SendNetworkDatagramMessage(cTWNetMessage const& message) override { Read(message); }
    UWORD GetConnectionIDFromHostName(char const*) override { return INVALID_CONNECTION_ID; }
    UWORD OutgoingRemoteConnection(char const*) override { return INVALID_CONNECTION_ID; }
    QString GetHostNameFromConnId(UWORD connectionId) override
    {
        return connectionId == cPeerMessageDecoder::FIRST_CONNECTION ||
                       connectionId == cPeerMessageDecoder::SECOND_CONNECTION
                   ? QStringLiteral("127.0.0.1")
                   : QString();
    }
    unsigned Sum() const { return mSum; }

private:
    void Read(cTWNetMessage const& message)
    {
        if (message.GetLength() > message.GetCapacity())
            abort();
        UBYTE const* bytes = message.GetDataBuffer();
        for (UWORD i = 0; i < message.GetLength(); ++i)
            mSum += bytes[i];
    }
    unsigned mSum = 0;
};

// What both peer-message targets set up first: no log output, everything the program and the
// unit write (their temporary files too) inside a temporary home, the unit type's file
// locations, and the network side with the peers' connections on the transport given (the
// connection table is not made; the fuzzer's own thread delivers every message).
inline void SetUpPeerFuzzing(nZRXUnitType::eZRXUnitType type, cNetworkTransport* peers)
{
    static cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);
    QString const home = cTempHome::Path();
    QDir().mkpath(home + "/tmp");
    qputenv("TMPDIR", QFile::encodeName(home + "/tmp"));
    cFileLocations::ConfigureForUnitType(type);
    SetNetworkTransport(peers);
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    gRegistryRouter->SetSyscallPollCanRun(true);
}
