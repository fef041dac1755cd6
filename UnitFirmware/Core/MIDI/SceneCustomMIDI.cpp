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

bool cSceneCustomMIDI::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(1);
    record.Byte(mLength);
    for (UBYTE k = 0; k < mLength; ++k)
        record.Byte(mBytes[k]);
    return true;
}

bool cSceneCustomMIDI::SetStatus(cTWNetMessage const& message, bool)
{
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != 1) {
        TRACE_ERR("Mismatched version numbers: %d", message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0);
        return true;
    }
    if (UnpackMessageData(message, 1))
        SendMIDIStringMessage();
    return true;
}
