/*
 * Creates, owns and hands out the audio objects of a link's ports, and gives each port's digital
 * trim its starting value. The constructor sets only the trims; the object tables stay null until
 * Build fills them, so the getters return null before that as well as for numbers out of range.
 */
#include "UnitFirmware/Core/Mirobus/TavlexLinkPorts.h"

#include "UnitFirmware/Core/Inputs/AnalogueInput.h"
#include "UnitFirmware/Core/Mirobus/DigitalInput.h"
#include "UnitFirmware/Core/Mirobus/DigitalOutput.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include "TWNet/Core/Trace.h"

#include <cstdio>

cTavlexLinkPorts::cTavlexLinkPorts()
{
    // Row 0 of the Tavlex lookup: what a port at 0 dB is trimmed by.
    SWORD const trim = MicPreLookupTableB()[0].Trim();
    for (SWORD& t : mTrims)
        t = trim;
}

// Also correct if Build was never called: the tables then hold null pointers, which delete
// accepts.
cTavlexLinkPorts::~cTavlexLinkPorts()
{
    for (auto*& input : mAnalogueInputs) {
        delete input;
        input = nullptr;
    }
    for (auto*& input : mDigitalInputs) {
        delete input;
        input = nullptr;
    }
    for (auto*& output : mDigitalOutputs) {
        delete output;
        output = nullptr;
    }
}

// To be called once, because a second call would overwrite the pointers without deleting the first
// objects. Each format takes one int; a null one falls back to a bare number, "01" for port 0 and
// "128" for port 127. Names are cut to 95 characters.
void cTavlexLinkPorts::Build(cNonVolatileStorageManager& storage, cInputDriverBase* inputs,
                             cOutputDriverBase* outputs, char const* analogueFormat, char const* digitalInputFormat,
                             char const* digitalOutputFormat)
{
    char name[96];
    for (UWORD p = 0; p < INPUT_PORTS; ++p) {
        std::snprintf(name, sizeof name, analogueFormat ? analogueFormat : "%02d", p + 1);
        mAnalogueInputs[p] = new cAnalogueInput(storage, inputs, p, name);
        if (p % 2 != 0)
            continue;
        // Only even ports get here, so each pair is built once: port 6 gives pair 3, numbered 4 in
        // its names.
        UWORD const pair = UWORD(p / 2);
        std::snprintf(name, sizeof name, digitalInputFormat ? digitalInputFormat : "%02d", pair + 1);
        mDigitalInputs[pair] = new cDigitalInput(storage, inputs, pair, name);
        std::snprintf(name, sizeof name, digitalOutputFormat ? digitalOutputFormat : "%02d", pair + 1);
        mDigitalOutputs[pair] = new cDigitalOutput(storage, outputs, pair, name);
    }
}

cAnalogueInput* cTavlexLinkPorts::GetAnalogueInput(UWORD port) const
{
    if (port >= INPUT_PORTS) {
        TRACE_ERR("Invalid Port Number %d", port);
        return nullptr;
    }
    return mAnalogueInputs[port];
}

cDigitalInput* cTavlexLinkPorts::GetDigitalInput(UWORD pair) const
{
    if (pair >= PAIRS) {
        TRACE_ERR("Invalid Port Number %d", pair);
        return nullptr;
    }
    return mDigitalInputs[pair];
}

cDigitalOutput* cTavlexLinkPorts::GetDigitalOutput(UWORD pair) const
{
    if (pair >= PAIRS) {
        TRACE_ERR("Invalid Port Number %d", pair);
        return nullptr;
    }
    return mDigitalOutputs[pair];
}
