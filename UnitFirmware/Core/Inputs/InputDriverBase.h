#pragma once
// The interface of every driver that owns analogue input sockets (the unit's own mic pres,
// the expander links): gain, pad and phantom power per port, the short mute around a pad or
// phantom switch, and the MIDI echo. The MIDI manager and the audio core find an input by
// its port number through it.
#include "TWNet/Core/TWNetTypes.h"

class cAnalogueInput;
class cDigitalInput;

class cInputDriverBase
{
public:
    // The word MIDIGetGain answers for a port without an input.
    static constexpr UWORD NO_INPUT_GAIN_WORD = 32769;

    virtual ~cInputDriverBase();

    virtual void SetGain(UWORD port, SWORD gain) = 0;
    virtual void SetPad(UWORD port, bool on) = 0;
    virtual void SetPhPwr(UWORD port, bool on) = 0;
    virtual void MuteInput(UWORD port) { (void)port; }
    virtual void UnMuteInput(UWORD port) { (void)port; }
    virtual void SendMIDIPad(UWORD port, bool on) = 0;
    virtual void SendMIDIPhPwr(UWORD port, bool on) = 0;
    virtual void SetSRCBypass(UWORD port, bool on)
    {
        (void)port;
        (void)on;
    }
    virtual cAnalogueInput* GetAnalogueInput(UWORD port) const = 0;
    virtual cDigitalInput* GetDigitalInput(UWORD port) const
    {
        (void)port;
        return nullptr;
    }

    // Sets whether a scene recall may change one input; nothing when the port has no input.
    void SetAnalogueInputRecallFilter(UWORD port, bool filter);

    // MIDI control of one analogue input; nothing when the port has no input.
    void MIDISetGain(UWORD port, SWORD gain);
    void MIDISetPad(UWORD port, bool on);
    void MIDISetPhPwr(UWORD port, bool on);
    // The input's gain word, pad and phantom power; 32769 and false without an input.
    UWORD MIDIGetGain(UWORD port) const;
    bool MIDIGetPad(UWORD port) const;
    bool MIDIGetPhantomPower(UWORD port) const;
};
