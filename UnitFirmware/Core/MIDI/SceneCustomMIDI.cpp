#include "UnitFirmware/Core/MIDI/SceneCustomMIDI.h"

#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <cstring>

cSceneCustomMIDI::cSceneCustomMIDI(char const* name, char const* midiManagerName) : cUnitStandInObject(name, 1)
{
    if (midiManagerName)
        QueueLink(GetName(), PARAMETER_BASE, midiManagerName, PARAMETER_BASE, false);
}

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
    Inform(0, GetMIDIString());
}

void cSceneCustomMIDI::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == SET_STRING) {
        UnpackMessageData(message, 0);
        return;
    }
    cUnitStandInObject::EntrypointMessage(message);
}

void cSceneCustomMIDI::StatusMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_ALL_GET_CURRENT_STORE) {
        QByteArray record;
        record.append(char(1));
        record.append(char(mLength));
        record.append(GetMIDIString());
        SendReply(message, M_REPLY_OK, record);
        return;
    }
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != 1) {
        TRACE_ERR("Mismatched version numbers: %d", message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0);
        return;
    }
    if (UnpackMessageData(message, 1))
        SendMIDIStringMessage();
}
