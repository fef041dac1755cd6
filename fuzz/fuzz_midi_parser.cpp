// fuzz-links: UnitFirmware_Core
// The MIDI byte parser and the walker of network MIDI: whatever arrives, from the port in
// pieces of up to a port's buffer per tick or as one network message, no buffer is written
// past, a system exclusive message offered is whole (F0 ... F7, at most the buffer's size),
// and no off-node message grows beyond its limit.
//
// Input: byte 0 bit 0 chooses the way in (0 the port, 1 the network), bits 1-7 which kinds of
// message the handlers consume; the rest are the MIDI bytes.
#include "UnitFirmware/Core/MIDI/MIDIManager.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class cFuzzPort : public cAbstractMIDISendReceiver
{
public:
    UWORD GetData(UBYTE* buffer) override
    {
        size_t const n = std::min<size_t>(mSize - mTaken, BUFFER_SIZE);
        if (n == 0)
            return 0;
        std::memcpy(buffer, mData + mTaken, n);
        mTaken += n;
        return UWORD(n);
    }
    void SendData(UBYTE* bytes, UWORD length) override
    {
        if (length == 0 || !bytes)
            abort();
        volatile UBYTE sink = bytes[length - 1];   // every byte given is readable
        (void)sink;
    }
    uint8_t const* mData = nullptr;
    size_t mSize = 0;
    size_t mTaken = 0;
};

class cFuzzManager : public cMIDIManager
{
public:
    explicit cFuzzManager(cAbstractMIDISendReceiver* port) : cMIDIManager("Fuzz MIDI Manager", port) {}
    ~cFuzzManager() override { Unregister(); }

    bool Take(int kind) const { return (mConsume >> kind) & 1; }
    bool ProcessNoteOn(UBYTE, UBYTE, UBYTE) override { return Take(1); }
    bool ProcessControlChange(UBYTE, UBYTE, UBYTE, bool) override { return Take(2); }
    bool ProcessProgramChange(UBYTE) override { return Take(3); }
    bool SystemRealtime(UBYTE) override { return Take(4); }
    bool ProcessSongPositionPointer(UBYTE, UBYTE) override { return Take(5); }
    bool ProcessSysex() override
    {
        UWORD const n = GetSysexLength();
        if (n < 2 || n > BUFFER_SIZE || GetSysex()[0] != 0xF0 || GetSysex()[n - 1] != 0xF7)
            abort();
        return Take(6);
    }

    UBYTE mConsume = 0;
};

// Takes the off-node messages and checks their size.
class cListener : public cNetObject
{
public:
    cListener() : cNetObject("Fuzz MIDI Listener", 1) {}
    ~cListener() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& message) override
    {
        if (message.mMethod == PARAMETER_BASE && message.GetLength() > cMIDIManager::MAX_OFF_NODE)
            abort();
        if (message.mMethod != PARAMETER_BASE)
            cNetObject::EntrypointMessage(message);
    }
};

cNullEventLogger gLogger;
cFuzzPort gPort;
cFuzzManager* gManager = nullptr;
cListener* gListener = nullptr;

void Deliver()
{
    SyscallMessagesPollLock();
    gRegistryRouter->SyscallPoll();
    SyscallMessagesPollUnLock();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    cEventLogger::SetInstance(&gLogger);
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    gRegistryRouter->SetSyscallPollCanRun(true);
    SyscallMessagesPollLock();
    gManager = new cFuzzManager(&gPort);
    gListener = new cListener();
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Fuzz MIDI Manager", PARAMETER_BASE, "Fuzz MIDI Listener", PARAMETER_BASE), false);
    SyscallMessagesPollUnLock();
    for (int k = 0; k < 50 && gSystemBuilder->IsBusy(); ++k)
        Deliver();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1 || size > 0xFFFF)
        return 0;
    gManager->mConsume = UBYTE(data[0] >> 1);
    gManager->SetPaused(false);
    if (data[0] & 1) {
        // A network message, sent from the listener as a relay would.
        cTWNetMessage m(UWORD(size - 1));
        if (size > 1)
            std::memcpy(m.GetDataBuffer(), data + 1, size - 1);
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = gManager->GetHandle();
        m.mSource = gListener->GetHandle();
        m.mMethod = PARAMETER_BASE + ((size & 1) ? 1 : 0);
        SyscallMessagesPollLock();
        SyscallSendMessage(m);
        SyscallMessagesPollUnLock();
        Deliver();
    } else {
        gPort.mData = data + 1;
        gPort.mSize = size - 1;
        gPort.mTaken = 0;
        do {
            SyscallMessagesPollLock();
            gManager->ActionTick();
            SyscallMessagesPollUnLock();
            Deliver();
        } while (gPort.mTaken < gPort.mSize);
    }
    // Whatever was being collected ends here, so that one input does not carry into the next.
    SyscallMessagesPollLock();
    gManager->ProcessMessage(0xF6);
    gManager->ActionTick();
    SyscallMessagesPollUnLock();
    Deliver();
    return 0;
}
