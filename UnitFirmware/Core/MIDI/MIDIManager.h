#pragma once
// A network object that understands a MIDI byte stream. Bytes from its port are assembled into
// messages (running status, system exclusive, system common and real-time bytes) and offered to
// the virtual handlers; what no handler consumes is off-node MIDI, informed on parameter 4096
// to every linked object. MIDI that linked objects send to 4096 or 4097 is walked message by
// message, offered to the same handlers, and what is not consumed goes out of the port. The
// base consumes nothing: the unit's mapping derives from it, and plain objects of this class
// relay the TCP MIDI connections.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/Trace.h"

#include <QByteArray>

// A MIDI port. GetData copies what has arrived since the last call (at most BUFFER_SIZE
// bytes); SendData transmits. A port fed from another thread guards its buffers itself.
class cAbstractMIDISendReceiver
{
public:
    static constexpr UWORD BUFFER_SIZE = 1024;

    virtual ~cAbstractMIDISendReceiver() = default;
    virtual UWORD GetData(UBYTE* buffer) = 0;
    virtual void SendData(UBYTE* bytes, UWORD length) = 0;
};

inline UBYTE GetMIDIChannel(UBYTE status) { return status & 0x0F; }

class cMIDIManager : public cNetObject
{
public:
    static constexpr UWORD BUFFER_SIZE = 1024;
    static constexpr UWORD MIDI_PARAMETER = 0;          // 4096: MIDI from and to linked objects
    static constexpr UWORD MIDI_IN_PARAMETER = 1;       // 4097: MIDI from linked objects
    static constexpr UWORD OFF_NODE_RESERVE = 2048;
    // Off-node MIDI collected between two flushes never grows beyond this.
    static constexpr int MAX_OFF_NODE = 40000;

    // The port may be null; it is not owned.
    cMIDIManager(char const* name, cAbstractMIDISendReceiver* port, UWORD numberOfParameters = 2);
    ~cMIDIManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    // MIDI is a stream, not a value: a new link has nothing to catch up on.
    void UpdateNewObject(UWORD, UWORD, UWORD, UWORD) override {}

    // The parser: one byte from the port.
    virtual bool ProcessMessage(UBYTE byte);
    virtual bool ProcessNoteOff(UBYTE channel, UBYTE note, UBYTE velocity);
    virtual bool ProcessNoteOn(UBYTE channel, UBYTE note, UBYTE velocity);
    virtual bool ProcessPolyphonicKeyPressure(UBYTE channel, UBYTE note, UBYTE pressure);
    // fromNetwork picks the controller state kept for network MIDI rather than port MIDI.
    virtual bool ProcessControlChange(UBYTE channel, UBYTE controller, UBYTE value, bool fromNetwork);
    virtual bool ProcessProgramChange(UBYTE program);
    virtual bool ProcessChannelPressure(UBYTE channel, UBYTE pressure);
    virtual bool ProcessPitchChange(UBYTE channel, UBYTE lsb, UBYTE msb);
    virtual bool ProcessMTCQFrame(UBYTE data);
    virtual bool ProcessSongPositionPointer(UBYTE lsb, UBYTE msb);
    virtual bool ProcessSongSelect(UBYTE song);
    virtual bool TuneRequest();
    virtual bool SystemRealtime(UBYTE status);
    // Reads the system exclusive buffer (GetSysex).
    virtual bool ProcessSysex();
    virtual bool ProcessSysCommon();
    virtual void TxMIDIData(UBYTE* bytes, UWORD length);
    // Walks MIDI received from a linked object.
    virtual void OffNodeMessage(cTWNetMessage& message);
    virtual bool MIDIChannelIsValid(UBYTE status);

    // Informs the bytes at once on 4096 to every linked object.
    void SendOffNodeMessage(UBYTE const* bytes, UWORD length);
    // Appends the message being collected to the off-node MIDI.
    void EchoOffNodeMessage();
    static UBYTE GetExpectedSysCommonLength(UBYTE status);

    void SetPaused(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }
    cAbstractMIDISendReceiver* GetPort() const { return mPort; }
    // A port given after construction (or taken away with null); not owned.
    void SetPort(cAbstractMIDISendReceiver* port) { mPort = port; }
    UBYTE GetBaseChannel() const { return mBaseChannel; }
    // The complete system exclusive message offered to ProcessSysex, F0 to F7.
    UBYTE const* GetSysex() const { return mSysexBuffer; }
    UWORD GetSysexLength() const { return mSysexLength; }

protected:
    // Bytes appended since the last flush, and their flush (nothing when none).
    void AppendOffNode(UBYTE const* bytes, int length);
    void FlushOffNode();
    // Offers a complete channel message; fromNetwork as for ProcessControlChange.
    bool OfferChannelMessage(UBYTE const* bytes, bool fromNetwork);
    static int ChannelMessageLength(UBYTE status);
    // An error filed as an explicit error event.
    static void ReportExplicitError(char const* format, int value);

    UBYTE mBaseChannel = 0;
    UBYTE mMessageBuffer[BUFFER_SIZE] = {};
    UBYTE mSysexBuffer[BUFFER_SIZE] = {};
    UBYTE mReceiveBuffer[BUFFER_SIZE] = {};
    bool mInSysex = false;
    UWORD mCount = 0;
    cAbstractMIDISendReceiver* mPort;
    // Off-node MIDI waiting for the tick's flush; it grows keeping what it holds.
    QByteArray mOffNode;
    bool mInSysCommon = false;
    UBYTE mExpectedLength = 0;
    bool mPaused = false;
    UWORD mSysexLength = 0;
    cTWNetMessage mOutgoing;
};
