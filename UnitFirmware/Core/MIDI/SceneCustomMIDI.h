#pragma once
// "Scene Custom MIDI": one MIDI string of at most 49 bytes that every scene stores (its status
// record) and that a recall sends into the MIDI manager, where the unit acts on what it
// understands and passes the rest on to the MIDI connections. The scene page sets the string
// of the scene being edited with method 256.
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cSceneCustomMIDI : public cNetObject
{
public:
    static constexpr int MAX_MIDI_STRING_LENGTH = 49;
    static constexpr UWORD SET_STRING = 256;
    static constexpr UBYTE CURRENT_VERSION = 1;

    // Links its parameter 4096 to the MIDI manager's 4096 (one way, no sync).
    cSceneCustomMIDI(char const* name, char const* midiManagerName);
    ~cSceneCustomMIDI() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    // Informs the string on 4096 when it is not empty.
    void SendMIDIStringMessage();
    QByteArray GetMIDIString() const { return QByteArray(reinterpret_cast<char const*>(mBytes), mLength); }

private:
    // A length byte and the bytes at the offset; false (nothing taken) when they do not fit
    // in the message or exceed the maximum.
    bool UnpackMessageData(cTWNetMessage const& message, int offset);

    UBYTE mLength = 0;
    UBYTE mBytes[MAX_MIDI_STRING_LENGTH] = {};
};
