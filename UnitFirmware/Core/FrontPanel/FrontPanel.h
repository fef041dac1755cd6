#pragma once
// "Unit Front Panel" (32/16-channel units): eight soft-key slots. The LCD pages, the keys'
// drivers and the splash animation are not part of this build.
// stand-in: the full front panel, with its keys, LCD pages and splash, replaces it.

#include "UnitFirmware/Core/SoftControls/SoftControlRecordsStandIn.h"

#include "TWNet/Core/TWNetTypes.h"

class cAXIToSPIVideoController;
class cFrontPanelDriver;
class cHWGPIODriverBase;
class cLinuxMemoryMapper;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cVBBoxTovemark;

class cFrontPanel : public cSoftControlRecordsStandIn
{
public:
    static constexpr char const* OBJECT_NAME = "Unit Front Panel";
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;

    cFrontPanel(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration, UBYTE numberOfSlots,
                cAXIToSPIVideoController& videoController, cVBBoxTovemark* box, cHWGPIODriverBase* gpio,
                cLinuxMemoryMapper& mapper);
    ~cFrontPanel() override;

    cFrontPanelDriver* GetFrontPanelDriver() const { return mDriver; }
    // Eight switch flags and eight LED flags.
    void SetSceneFilters(bool const* switchFlags, bool const* ledFlags);
    void SetRGBLED(UBYTE red, UBYTE green, UBYTE blue);
    void ShowIPSettingsScreen() {}
    UBYTE GetRGBLED(int colour) const { return colour >= 0 && colour < 3 ? mRGB[colour] : 0; }
    cAXIToSPIVideoController& GetVideoController() const { return mVideoController; }
    cVBBoxTovemark* GetBox() const { return mBox; }
    cHWGPIODriverBase* GetHWGPIODriver() const { return mGPIO; }

private:
    cAXIToSPIVideoController& mVideoController;
    cVBBoxTovemark* mBox;
    cHWGPIODriverBase* mGPIO;
    cFrontPanelDriver* mDriver;
    UBYTE mRGB[3] = {0, 0, 0};
};
