#include "UnitFirmware/Core/Processing/AutoMicMixer.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/MeteringDriver.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

// The object has the same parameters (4096-4700) whatever the unit's input count.
static constexpr UWORD NUMBER_OF_AMM_PARAMETERS = 605;

cAutoMicMixer::cAutoMicMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                             cFPGAInputProc* inputProcessor, UBYTE inputs, cMeteringDriverBase* meteringDriver)
    : cStandInNetObject("Automatic Mic Mixer", NUMBER_OF_AMM_PARAMETERS), mConfiguration(configuration),
      mInputs(inputs)
{
    // Its stored settings are laid out by the full object.
    (void)storage;
    (void)inputProcessor;
    (void)meteringDriver;
}

cAutoMicMixer::~cAutoMicMixer() = default;
