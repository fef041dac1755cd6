#pragma once
// The 32- and 16-channel units' top object. The hardware is reached through the Zynq's
// memory-mapped programmable-logic registers (none are mapped on the desktop, so every Zynq
// driver stays inert) and the unit has a front panel with its LCD, buttons and LEDs.
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/VBBox.h"

#include <memory>

class cAXIToSPIVideoController;
class cApplicationBase;
class cFrontPanel;
class cFrontPanelBrightness;
class cZynqClockControl;
class cZynqStatusMonitor;

class cVBBoxTovemark : public cVBBox
{
public:
    static constexpr UBYTE HEARTBEAT_TICKS = 25;

    // application: not used (this program passes none).
    cVBBoxTovemark(cApplicationBase* application, bool rescanScenes, nZRXUnitType::eZRXUnitType unitType);
    ~cVBBoxTovemark() override;

    void Initialise(const char* unitName) override;
    void MixerConfigChanged(bool keepSettings) override;
    void StereosChanged() override;
    void TickEvent() override;
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter& filter) override;

    cLinuxMemoryMapper& GetMemoryMapper() { return mMemoryMapper; }
    cAXIToSPIVideoController* GetVideoController() const { return mVideoController; }
    cFrontPanel* GetFrontPanel() const { return mFrontPanel; }
    cZynqClockControl* GetClockControl() const { return mClockControl; }
    cZynqStatusMonitor* GetStatusMonitor() const { return mStatusMonitor; }
    cFrontPanelBrightness* GetFrontPanelBrightness() const { return mFrontPanelBrightness; }
    UBYTE GetHeartbeatTickCount() const { return mHeartbeatTickCount; }
    bool GetHeartbeatState() const { return mHeartbeatState; }

private:
    cLinuxMemoryMapper mMemoryMapper;
    cAXIToSPIVideoController* mVideoController = nullptr;
    cFrontPanel* mFrontPanel = nullptr;
    cZynqClockControl* mClockControl = nullptr;
    cZynqStatusMonitor* mStatusMonitor = nullptr;
    cFrontPanelBrightness* mFrontPanelBrightness = nullptr;
    UBYTE mHeartbeatTickCount = 0;
    bool mHeartbeatState = false;
};
