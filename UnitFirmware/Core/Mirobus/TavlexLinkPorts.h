#pragma once
// The audio objects of one expander link's ports, which both link drivers build alike: an
// analogue input per input port, a digital input and a digital output per pair, and the
// digital trim each input port gives the unit's router.
#include "UnitFirmware/Core/Expanders/TavlexPortSettings.h"

#include "TWNet/Core/TWNetTypes.h"

class cAnalogueInput;
class cDigitalInput;
class cDigitalOutput;
class cInputDriverBase;
class cNonVolatileStorageManager;
class cOutputDriverBase;

class cTavlexLinkPorts
{
public:
    static constexpr UWORD INPUT_PORTS = sTavlexPortSettings::INPUT_PORTS;
    static constexpr UWORD PAIRS = sTavlexPortSettings::PAIRS;

    cTavlexLinkPorts();
    ~cTavlexLinkPorts();
    cTavlexLinkPorts(cTavlexLinkPorts const&) = delete;
    cTavlexLinkPorts& operator=(cTavlexLinkPorts const&) = delete;

    // Port by port, the analogue input and, at each even port, the pair's digital input and
    // output, so that their cells follow one another in that order. Names from the formats
    // with numbers from 1.
    void Build(cNonVolatileStorageManager& storage, cInputDriverBase* inputs, cOutputDriverBase* outputs,
               char const* analogueFormat, char const* digitalInputFormat, char const* digitalOutputFormat);

    // Null with "Invalid Port Number %d" outside the tables.
    cAnalogueInput* GetAnalogueInput(UWORD port) const;
    cDigitalInput* GetDigitalInput(UWORD pair) const;
    cDigitalOutput* GetDigitalOutput(UWORD pair) const;

    SWORD GetTrim(UWORD port) const { return port < INPUT_PORTS ? mTrims[port] : SWORD(0); }
    void SetTrim(UWORD port, SWORD trim)
    {
        if (port < INPUT_PORTS)
            mTrims[port] = trim;
    }

private:
    cAnalogueInput* mAnalogueInputs[INPUT_PORTS] = {};
    cDigitalInput* mDigitalInputs[PAIRS] = {};
    cDigitalOutput* mDigitalOutputs[PAIRS] = {};
    SWORD mTrims[INPUT_PORTS];
};
