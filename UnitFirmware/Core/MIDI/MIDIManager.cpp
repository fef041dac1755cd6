// The MIDI byte parser (port side), the walker of MIDI received from linked objects (network
// side) and the off-node MIDI that both pass on.
#include "UnitFirmware/Core/MIDI/MIDIManager.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>
#include <cstring>

namespace {
bool IsStatus(UBYTE b) { return b >= 0x80; }
} // namespace

// A smaller parameter count is raised to two, because both MIDI parameters must exist for links to
// reach this object.
cMIDIManager::cMIDIManager(char const* name, cAbstractMIDISendReceiver* port, UWORD numberOfParameters)
    : cNetObject(name, numberOfParameters < 2 ? 2 : numberOfParameters, true), mPort(port)
{
    mOffNode.reserve(OFF_NODE_RESERVE);
}

cMIDIManager::~cMIDIManager()
{
    if (IsRegistered())
        Unregister();
}

void cMIDIManager::ReportExplicitError(char const* format, int value)
{
    char text[TRACE_BUFFER_SIZE];
    std::snprintf(text, sizeof(text), format, value);
    if (cEventLogger* logger = cEventLogger::Instance())
        logger->EventLoggerReportExplicitErrorEvent(text);
}

void cMIDIManager::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == PARAMETER_BASE + MIDI_PARAMETER || message.mMethod == PARAMETER_BASE + MIDI_IN_PARAMETER) {
        // The message goes to the handlers and the port first, then on to the other linked
        // objects. Pausing stops only the first step, since the pause is tested inside
        // OffNodeMessage.
        OffNodeMessage(message);
        InformOtherObjects(message);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

// Takes one buffer of port bytes per tick and flushes once at the end, so the messages gathered in
// a tick normally leave as one network message. While paused or without a port, nothing is read
// and nothing is flushed.
void cMIDIManager::ActionTick()
{
    if (mPaused || !mPort)
        return;
    UWORD n = mPort->GetData(mReceiveBuffer);
    if (n > BUFFER_SIZE)
        n = BUFFER_SIZE;   // a port that claims more than it may copy is not believed
    // The parser keeps its state between ticks, so a message split over two reads is completed by
    // the second.
    for (UWORD k = 0; k < n; ++k)
        ProcessMessage(mReceiveBuffer[k]);
    FlushOffNode();
}

void cMIDIManager::TxMIDIData(UBYTE* bytes, UWORD length)
{
    if (mPort && length > 0)
        mPort->SendData(bytes, length);
}

// Bypasses the gathered off-node bytes: what is sent here overtakes messages still waiting for the
// tick's flush.
void cMIDIManager::SendOffNodeMessage(UBYTE const* bytes, UWORD length)
{
    mOutgoing.SetLength(length);
    if (length > 0)
        std::memcpy(mOutgoing.GetDataBuffer(), bytes, length);
    mOutgoing.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoing.mSource = INVALID_HANDLE;
    mOutgoing.mMethod = PARAMETER_BASE + MIDI_PARAMETER;
    InformOtherObjects(mOutgoing);
}

void cMIDIManager::AppendOffNode(UBYTE const* bytes, int length)
{
    // Flushing before the append keeps each message whole and the size within the UWORD length
    // used by the flush. With 39000 bytes held and 1000 to add, the sum reaches 40000, so the
    // 39000 go out first and the buffer restarts with 1000.
    if (mOffNode.size() + length >= MAX_OFF_NODE)
        FlushOffNode();
    mOffNode.append(reinterpret_cast<char const*>(bytes), length);
}

void cMIDIManager::FlushOffNode()
{
    if (mOffNode.isEmpty())
        return;
    SendOffNodeMessage(reinterpret_cast<UBYTE const*>(mOffNode.constData()), UWORD(mOffNode.size()));
    mOffNode.clear();
}

void cMIDIManager::EchoOffNodeMessage() { AppendOffNode(mMessageBuffer, mCount); }

// The length includes the status byte, so it compares directly with mCount. Zero stands for a
// status with no defined length.
UBYTE cMIDIManager::GetExpectedSysCommonLength(UBYTE status)
{
    switch (status) {
    case 0xF1: return 2;
    case 0xF2: return 3;
    case 0xF3: return 2;
    case 0xF6: return 1;
    default: return 0;
    }
}

// Includes the status byte: program change and channel pressure carry one data byte, the other
// channel messages two.
int cMIDIManager::ChannelMessageLength(UBYTE status)
{
    UBYTE const kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

// Returns true when a handler consumed the message; on false the caller passes it on. The caller
// must supply a full message, as the data bytes are read without a length check.
bool cMIDIManager::OfferChannelMessage(UBYTE const* bytes, bool fromNetwork)
{
    UBYTE const status = bytes[0];
    UBYTE const channel = GetMIDIChannel(status);
    UBYTE const kind = status & 0xF0;
    // Program changes are compared with the base channel directly, so an override of
    // MIDIChannelIsValid that admits more channels does not affect them.
    if (kind == 0xC0)
        return channel == mBaseChannel && ProcessProgramChange(bytes[1]);
    if (!MIDIChannelIsValid(status))
        return false;
    switch (kind) {
    case 0x80: return ProcessNoteOff(channel, bytes[1], bytes[2]);
    case 0x90: return ProcessNoteOn(channel, bytes[1], bytes[2]);
    case 0xA0: return ProcessPolyphonicKeyPressure(channel, bytes[1], bytes[2]);
    case 0xB0: return ProcessControlChange(channel, bytes[1], bytes[2], fromNetwork);
    case 0xD0: return ProcessChannelPressure(channel, bytes[1]);
    case 0xE0: return ProcessPitchChange(channel, bytes[1], bytes[2]);
    default: return false;
    }
}

// mMessageBuffer[0] holds the current status, or 0 when there is none, and mCount counts the bytes
// collected including that status. The result tells whether the byte was accepted, not whether a
// handler consumed the message.
bool cMIDIManager::ProcessMessage(UBYTE byte)
{
    if (byte >= 0xF8) {
        // Real-time bytes may come between any two bytes; collection goes on around them.
        if (!SystemRealtime(byte))
            SendOffNodeMessage(&byte, 1);
        return true;
    }
    if (byte == 0xF7) {
        if (!mInSysex) {
            // Outside a system exclusive message (or after an abandoned one) there is nothing
            // to end: dropped.
            return false;
        }
        mMessageBuffer[mCount++] = byte;   // the data bytes stop at BUFFER_SIZE - 1
        // Handlers read system exclusive data from this separate buffer, which the network walk
        // also fills. The collecting buffer stays intact, both for the echo below and for a port
        // message that is only partly received.
        std::memcpy(mSysexBuffer, mMessageBuffer, mCount);
        mSysexLength = mCount;
        // The echo reads mMessageBuffer and mCount, so both are reset only after it.
        if (!ProcessSysex())
            EchoOffNodeMessage();
        mInSysex = false;
        mMessageBuffer[0] = 0;   // data bytes after it have no status
        mCount = 0;
        return true;
    }
    // Starting a system exclusive message drops whatever was being collected and ends running
    // status.
    if (byte == 0xF0) {
        mInSysex = true;
        mInSysCommon = false;
        mMessageBuffer[0] = byte;
        mCount = 1;
        return true;
    }
    if (byte >= 0xF1) {
        mInSysex = false;
        mMessageBuffer[0] = byte;
        mCount = 1;
        mExpectedLength = GetExpectedSysCommonLength(byte);
        mInSysCommon = true;
        if (mExpectedLength <= 1) {
            EchoOffNodeMessage();
            mInSysCommon = false;
            mMessageBuffer[0] = 0;
            mCount = 0;
        }
        return true;
    }
    // A channel status replaces an unfinished message, which is neither offered nor echoed.
    if (IsStatus(byte)) {
        mMessageBuffer[0] = byte;
        mCount = 1;
        mInSysex = false;
        mInSysCommon = false;
        return true;
    }

    // A data byte.
    if (mMessageBuffer[0] == 0 || mCount == 0)
        return false;
    if (mInSysex) {
        mMessageBuffer[mCount++] = byte;
        // Giving up at this count keeps one place free for F7. F0 with 1022 data bytes makes 1023,
        // and F7 then fills the buffer to 1024; one more data byte reaches 1024 here and the
        // message is abandoned. Its F7 is later dropped as stray.
        if (mCount >= BUFFER_SIZE) {
            // Too long to hold: abandoned whole; its remaining bytes have no status.
            mInSysex = false;
            mMessageBuffer[0] = 0;
            mCount = 0;
        }
        return true;
    }
    if (mInSysCommon) {
        mMessageBuffer[mCount++] = byte;
        // For F2 10 20 the expected length is 3: the count goes from 1 to 2 on 10 and to 3 on 20,
        // and the message is then offered.
        if (mCount >= mExpectedLength) {
            if (!ProcessSysCommon())
                EchoOffNodeMessage();
            mInSysCommon = false;
            mMessageBuffer[0] = 0;
            mCount = 0;
        }
        return true;
    }
    if (mMessageBuffer[0] >= 0xF0)
        return false;   // after a completed system message
    mMessageBuffer[mCount++] = byte;
    // With 90 3C 40 3E 40, the count reaches 3 at the first 40 and a note-on is offered; it falls
    // back to 1, so 3E 40 completes a second note-on under the same 90. An echo includes the kept
    // status, so each echoed message stands on its own.
    if (mCount >= ChannelMessageLength(mMessageBuffer[0])) {
        if (!OfferChannelMessage(mMessageBuffer, false))
            EchoOffNodeMessage();
        mCount = 1;   // running status: the next data bytes form the next message
    }
    return true;
}

// Walks one network message from start to end, offering each MIDI message to the handlers and
// sending the unconsumed ones to the port. Unlike the port parser it keeps no running status
// between calls, so each network message must bring its own status. Malformed input that ends the
// walk early does not undo what was already handled.
void cMIDIManager::OffNodeMessage(cTWNetMessage& message)
{
    if (mPaused)
        return;
    int const length = message.GetLength();
    if (length == 0 || !message.GetDataBuffer())
        return;
    UBYTE* const data = message.GetDataBuffer();
    UBYTE running = 0;
    int i = 0;
    while (i < length) {
        UBYTE const b = data[i];
        int start = i;   // where the bytes passed on begin (the status only when written)
        if (!IsStatus(b)) {
            if (running == 0 || running >= 0xF0)
                return;   // a data byte with no channel status to continue
        } else if (b < 0xF0) {
            running = b;
            ++i;
        }

        if (!IsStatus(b) || b < 0xF0) {
            // Here i stands on the first data byte, whether a status was just read or running
            // status applies.
            int const dataBytes = ChannelMessageLength(running) - 1;
            // A channel message cut off by the end of the data is dropped; its bytes are not kept
            // for the next call.
            if (i + dataBytes > length)
                return;
            bool complete = true;
            for (int k = 0; k < dataBytes; ++k)
                complete = complete && !IsStatus(data[i + k]);
            if (!complete) {
                // A status byte where a data byte should be: the message is cut short and
                // dropped; the walk goes on at that status byte.
                while (i < length && !IsStatus(data[i]))
                    ++i;
                continue;
            }
            // The handlers get a full three-byte form even under running status. The third byte is
            // 0 for program change and channel pressure, which do not use it.
            UBYTE bytes[3] = {running, data[i], UBYTE(dataBytes > 1 ? data[i + 1] : 0)};
            i += dataBytes;
            if (!OfferChannelMessage(bytes, true))
                TxMIDIData(data + start, UWORD(i - start));
            continue;
        }

        switch (b) {
        case 0xF0: {
            int j = i + 1;
            while (j < length && !IsStatus(data[j]))
                ++j;
            // System exclusive ends running status, so data bytes after it need a new channel
            // status.
            running = 0;
            if (j < length && data[j] == 0xF7) {
                // The count includes both F0 and F7: for F0 01 02 F7 starting at i = 0, j is 3 and
                // n is 4. Up to 1024 bytes fit the buffer that is filled below.
                int const n = j - i + 1;
                if (n > BUFFER_SIZE) {
                    TRACE_ERR("%s: system exclusive message of %d bytes is over %d: dropped", GetName(), n,
                              int(BUFFER_SIZE));
                    i = j + 1;
                    break;
                }
                std::memcpy(mSysexBuffer, data + i, size_t(n));
                mSysexLength = UWORD(n);
                if (!ProcessSysex())
                    TxMIDIData(data + i, UWORD(n));
                i = j + 1;
            } else if (j < length) {
                i = j;   // another status byte first: what was gathered is dropped
            } else {
                // The message ends first: passed on as it stands (the rest may follow).
                TxMIDIData(data + i, UWORD(j - i));
                i = j;
            }
            break;
        }
        case 0xF1:
        case 0xF3: {
            // A missing data byte, or a status in its place, ends the whole walk, so the handler
            // below always gets a real data byte.
            if (i + 1 >= length || IsStatus(data[i + 1]))
                return;
            bool const consumed = b == 0xF1 ? ProcessMTCQFrame(data[i + 1]) : ProcessSongSelect(data[i + 1]);
            if (!consumed)
                TxMIDIData(data + i, 2);
            running = 0;
            i += 2;
            break;
        }
        case 0xF2: {
            if (i + 2 >= length || IsStatus(data[i + 1]) || IsStatus(data[i + 2]))
                return;
            if (!ProcessSongPositionPointer(data[i + 1], data[i + 2]))
                TxMIDIData(data + i, 3);
            running = 0;
            i += 3;
            break;
        }
        case 0xF6:
            if (!TuneRequest())
                TxMIDIData(data + i, 1);
            running = 0;
            ++i;
            break;
        case 0xF7:
            ++i;   // stray: passed over
            break;
        // Real-time bytes leave the running status alone, so channel data after them can continue
        // under the earlier status.
        case 0xF8:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFE:
        case 0xFF:
            if (!SystemRealtime(b))
                TxMIDIData(data + i, 1);
            ++i;
            break;
        // Reached by F4, F5, F9 and FD. Their length is unknown, so the rest of the network
        // message is given up.
        default:
            ReportExplicitError("Invalid MIDI status byte: 0x%X", b);
            return;
        }
    }
}

// Called once the expected number of bytes is collected, so the data bytes read for each status
// are present.
bool cMIDIManager::ProcessSysCommon()
{
    switch (mMessageBuffer[0]) {
    case 0xF1: return ProcessMTCQFrame(mMessageBuffer[1]);
    case 0xF2: return ProcessSongPositionPointer(mMessageBuffer[1], mMessageBuffer[2]);
    case 0xF3: return ProcessSongSelect(mMessageBuffer[1]);
    case 0xF6: return TuneRequest();
    default: return false;
    }
}

bool cMIDIManager::MIDIChannelIsValid(UBYTE status) { return GetMIDIChannel(status) == mBaseChannel; }

// These defaults return false, meaning not consumed. An override that returns true keeps the
// message from being passed on: to linked objects if it came from the port, out of the port if it
// came from the network.
bool cMIDIManager::ProcessNoteOff(UBYTE, UBYTE, UBYTE) { return false; }
bool cMIDIManager::ProcessNoteOn(UBYTE, UBYTE, UBYTE) { return false; }
bool cMIDIManager::ProcessPolyphonicKeyPressure(UBYTE, UBYTE, UBYTE) { return false; }
bool cMIDIManager::ProcessControlChange(UBYTE, UBYTE, UBYTE, bool) { return false; }
bool cMIDIManager::ProcessProgramChange(UBYTE) { return false; }
bool cMIDIManager::ProcessChannelPressure(UBYTE, UBYTE) { return false; }
bool cMIDIManager::ProcessPitchChange(UBYTE, UBYTE, UBYTE) { return false; }
bool cMIDIManager::ProcessMTCQFrame(UBYTE) { return false; }
bool cMIDIManager::ProcessSongPositionPointer(UBYTE, UBYTE) { return false; }
bool cMIDIManager::ProcessSongSelect(UBYTE) { return false; }
bool cMIDIManager::TuneRequest() { return false; }
bool cMIDIManager::SystemRealtime(UBYTE) { return false; }
bool cMIDIManager::ProcessSysex() { return false; }
