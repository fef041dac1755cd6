#pragma once
// The 32- and 16-channel units' audio core: the mix FPGA's processors behind the Zynq's
// memory-mapped registers. The board id chooses the unit type, the channel count and the
// 16-channel flag; these units have no expander port of their own.
#include "UnitFirmware/Core/AudioCoreDM.h"

class cLinuxMemoryMapper;

class cAudioCoreDMTovemark : public cAudioCoreDM
{
public:
    cAudioCoreDMTovemark(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                         cSPIMasterBase* spi, cHWGPIODriverBase* gpio, cUnitMicPreInputDriver* micPreDriver,
                         cLinuxMemoryMapper& mapper);
    ~cAudioCoreDMTovemark() override;

    bool IsSixteenChannel() const { return mSixteenChannel; }

    // Unit type, channel count and 16-channel flag of a board id; an unexpected board is
    // logged ("Wrong BoardID!" or "Unknown Board ID").
    struct sBoardLayout {
        SLONG mUnitType;
        UBYTE mChannels;
        bool mSixteenChannel;
    };
    static sBoardLayout LayoutForBoard(UBYTE boardId);

protected:
    void CreateAudioCoreObjects(cEthernetSwitchSetup* ethernetSwitch) override;

private:
    cLinuxMemoryMapper& mMapper;
    bool mSixteenChannel = false;
};
