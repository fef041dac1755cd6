#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"

#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelDriver.h"
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

cFrontPanel::cFrontPanel(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                         UBYTE numberOfSlots, cAXIToSPIVideoController& videoController, cVBBoxTovemark* box,
                         cHWGPIODriverBase* gpio, cLinuxMemoryMapper& mapper)
    : cSoftControlRecordsStandIn(OBJECT_NAME, {45, SENTINEL_BEGINNING, SENTINEL_END, 8, true, true, 21, true},
                                 storage, mixerConfiguration),
      mVideoController(videoController), mBox(box), mGPIO(gpio), mDriver(new cFrontPanelDriver(mapper))
{
    // The parameters and the status record are laid out for eight slots whatever is given.
    (void)numberOfSlots;
}

cFrontPanel::~cFrontPanel() { delete mDriver; }

void cFrontPanel::SetSceneFilters(bool const* switchFlags, bool const* ledFlags)
{
    for (int i = 0; i < 8; ++i) {
        if (switchFlags)
            SetSwitchRecallSafe(i, switchFlags[i]);
        if (ledFlags)
            SetLEDRecallSafe(i, ledFlags[i]);
    }
}

void cFrontPanel::SetRGBLED(UBYTE red, UBYTE green, UBYTE blue)
{
    mRGB[0] = red;
    mRGB[1] = green;
    mRGB[2] = blue;
}
