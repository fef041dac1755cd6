#pragma once
// "Scene Custom MIDI": one MIDI string of at most 49 bytes that scenes store and a recall
// sends into the MIDI manager.
// stand-in: the full object, which sends the string out of the unit's MIDI ports, replaces it.

#include "UnitFirmware/Core/UnitStandInObject.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cTWNetMessage;

class cSceneCustomMIDI : public cUnitStandInObject
{
public:
    static constexpr int MAX_MIDI_STRING_LENGTH = 49;
    static constexpr UWORD SET_STRING = 256;

    cSceneCustomMIDI(char const* name, char const* midiManagerName);

    void EntrypointMessage(cTWNetMessage& message) override;
    void SendMIDIStringMessage();
    QByteArray GetMIDIString() const { return QByteArray(reinterpret_cast<char const*>(mBytes), mLength); }

protected:
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    // A length byte and the bytes at the offset; false (nothing taken) when they do not fit
    // in the message or exceed the maximum.
    bool UnpackMessageData(cTWNetMessage const& message, int offset);

    UBYTE mLength = 0;
    UBYTE mBytes[MAX_MIDI_STRING_LENGTH] = {};
};
