/*
 * Forwards recall-filter and MIDI requests for a port to the analogue input behind it. Each method
 * first asks the derived driver's GetAnalogueInput; a null answer turns a setter into a no-op and
 * gives a getter its fallback.
 */
#include "UnitFirmware/Core/Inputs/InputDriverBase.h"

#include "UnitFirmware/Core/Inputs/AnalogueInput.h"

#include "TWNet/Core/ValueConversions.h"

cInputDriverBase::~cInputDriverBase() = default;

void cInputDriverBase::SetAnalogueInputRecallFilter(UWORD port, bool filter)
{
    if (cAnalogueInput* input = GetAnalogueInput(port))
        input->SetRecallFilter(filter);
}

void cInputDriverBase::MIDISetGain(UWORD port, SWORD gain)
{
    if (cAnalogueInput* input = GetAnalogueInput(port))
        input->MIDISetGain(gain);
}

void cInputDriverBase::MIDISetPad(UWORD port, bool on)
{
    if (cAnalogueInput* input = GetAnalogueInput(port))
        input->MIDISetPad(on);
}

void cInputDriverBase::MIDISetPhPwr(UWORD port, bool on)
{
    if (cAnalogueInput* input = GetAnalogueInput(port))
        input->MIDISetPhPwr(on);
}

// The signed gain is converted to a gain word. The fallback is 0x8001, one above the 0 dB word
// 0x8000, so a missing input does not read as silence.
UWORD cInputDriverBase::MIDIGetGain(UWORD port) const
{
    cAnalogueInput const* input = GetAnalogueInput(port);
    return input ? GainToUWORD(input->GetGain()) : NO_INPUT_GAIN_WORD;
}

bool cInputDriverBase::MIDIGetPad(UWORD port) const
{
    cAnalogueInput const* input = GetAnalogueInput(port);
    return input ? input->GetPad() : false;
}

bool cInputDriverBase::MIDIGetPhantomPower(UWORD port) const
{
    cAnalogueInput const* input = GetAnalogueInput(port);
    return input ? input->GetPhantomPower() : false;
}
