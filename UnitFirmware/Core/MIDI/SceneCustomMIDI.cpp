/*
 * Keeps one short MIDI string, replaces it by message, sends it to linked objects on a recall and
 * packs it for whoever asks for the stored state. Setting and recalling share one unpacker, which
 * alters the string after a message has passed its checks. A recall then sends the string just
 * taken, while a plain set sends nothing.
 */
#include "UnitFirmware/Core/MIDI/SceneCustomMIDI.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <cstring>

cSceneCustomMIDI::cSceneCustomMIDI(char const* name, char const* midiManagerName) : cNetObject(name, 1)
{
    if (midiManagerName && gSystemBuilder)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(GetName(), PARAMETER_BASE, midiManagerName, PARAMETER_BASE, false), false);
}

cSceneCustomMIDI::~cSceneCustomMIDI()
{
    if (IsRegistered())
        Unregister();
}

// The checks come before the first write, so a refused message leaves the former string whole.
// With offset 1 and the bytes 1, 3, a, b, c the length is 3 and a, b, c are copied.
bool cSceneCustomMIDI::UnpackMessageData(cTWNetMessage const& message, int offset)
{
    if (!message.HasBytes(offset, 1)) {
        TRACE_ERR("%s: message without a length byte ignored", GetName());
        return false;
    }
    int const length = message.GetDataBufferUBYTE(offset);
    if (length > MAX_MIDI_STRING_LENGTH) {
        TRACE_ERR("Length %d greater max allowed MIDI string length", length);
        return false;
    }
    if (!message.HasBytes(offset + 1, length)) {
        TRACE_ERR("%s: MIDI string of %d bytes cut short; ignored", GetName(), length);
        return false;
    }
    mLength = UBYTE(length);
    std::memset(mBytes, 0, sizeof(mBytes));
    if (length > 0)
        std::memcpy(mBytes, message.GetDataBuffer() + offset + 1, size_t(length));
    return true;
}

void cSceneCustomMIDI::SendMIDIStringMessage()
{
    if (mLength == 0)
        return;
    cTWNetMessage m(mLength);
    std::memcpy(m.GetDataBuffer(), mBytes, mLength);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = PARAMETER_BASE;
    InformOtherObjects(m);
}

void cSceneCustomMIDI::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    // This message has no version byte, so its length byte stands at offset 0.
    case SET_STRING:
        UnpackMessageData(message, 0);
        return;
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != CURRENT_VERSION) {
            TRACE_ERR("Mismatched version numbers: %d", message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0);
            return;
        }
        if (UnpackMessageData(message, 1))
            SendMIDIStringMessage();
        return;
    case M_ALL_GET_CURRENT_STORE: {
        // The version and length bytes precede the string, the same layout a recall reads back: 3
        // string bytes make a reply of 5.
        cTWNetMessage reply{UWORD(mLength + 2)};
        reply.SetDataBufferUBYTE(CURRENT_VERSION, 0);
        reply.SetDataBufferUBYTE(mLength, 1);
        std::memcpy(reply.GetDataBuffer() + 2, mBytes, mLength);
        reply.mConnectionId = message.mConnectionId;
        reply.mDestination = message.mSource;
        reply.mSource = GetHandle();
        reply.mMethod = M_REPLY_OK;
        SyscallSendMessage(reply);
        return;
    }
    default:
        cNetObject::EntrypointMessage(message);
    }
}
