#include "UnitFirmware/Core/Metering/ChromaticMeter.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QByteArray>
#include <cstring>
#include <vector>

cChromaticMeter::cChromaticMeter(char const* name, cNonVolatileStorageManager& storage)
    : cStandInNetObject(name, 16)
{
    struct sStep {
        SWORD level;
        UBYTE red, green, blue;
    };
    static sStep const defaults[STEPS] = {
        {-1536, 255, 102, 0}, {-3840, 210, 159, 0}, {-9728, 0, 210, 0}, {-14848, 0, 153, 99}, {-17408, 0, 153, 99},
    };
    std::vector<sStandInBinding> bindings;
    for (UWORD k = 0; k < STEPS; ++k) {
        UWORD const at = static_cast<UWORD>(STEP_BYTES * k);
        bindings.push_back({k, 0, at, STANDIN_GAIN, defaults[k].level});
        bindings.push_back({STANDIN_NO_PARAMETER, 0, UWORD(at + 2), STANDIN_BYTE, defaults[k].red});
        bindings.push_back({STANDIN_NO_PARAMETER, 0, UWORD(at + 3), STANDIN_BYTE, defaults[k].green});
        bindings.push_back({STANDIN_NO_PARAMETER, 0, UWORD(at + 4), STANDIN_BYTE, defaults[k].blue});
        bindings.push_back({UWORD(10 + k), 0, UWORD(at + 8), STANDIN_LONG, 2});
    }
    BindParameters(bindings);
    AllocateGroup(storage, 26293, {STEPS * STEP_BYTES}, 26295, name);
    // The colours travel as three bytes; they are kept in the step records.
    for (UWORD k = 0; k < STEPS; ++k) {
        SetParameterKind(static_cast<UWORD>(5 + k), STANDIN_BLOCK, 3);
        SetParameterPayload(static_cast<UWORD>(5 + k),
                            QByteArray(reinterpret_cast<char const*>(Cell(1) + STEP_BYTES * k + 2), 3), false);
    }
    SetParameterKind(15, STANDIN_BLOCK, 3);
}

void cChromaticMeter::ParameterChanged(UWORD parameter)
{
    if (parameter < 5 || parameter >= 10)
        return;
    QByteArray const colour = GetParameterPayload(parameter);
    std::memcpy(Cell(1) + STEP_BYTES * (parameter - 5) + 2, colour.constData(), 3);
}

void cChromaticMeter::OtherMessage(cTWNetMessage& message)
{
    if (message.mMethod == 256)
        return;   // a meter level
    cStandInNetObject::OtherMessage(message);
}

cChromaticMeter::~cChromaticMeter() = default;
