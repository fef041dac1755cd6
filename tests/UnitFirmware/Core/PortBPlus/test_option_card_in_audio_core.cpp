// The option-card slot as the audio core builds it, with the simulated slot behind the unit's
// SPI master: the slot's presence reaches the high-speed link status, a card whose FPGA does
// not program is logged with its failure code, the card's object is created with the core's
// net objects, and the core's hardware tick reaches the card.
#include "OptionCardFixture.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/FPGADelayUnit.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"
#include "UnitFirmware/Core/Routing/ChannelMapperDriver.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include "Common/MixerConfiguration.h"
#include "HardwareFakes.h"
#include "TWNet/Core/RegistryRouter.h"

namespace test_option_card_in_audio_core {

namespace {

// A 16-channel audio core on the given SPI master and board outputs.
class cSlotAudioCore : public cAudioCoreDM
{
public:
    cSlotAudioCore(cSPIMasterBase* spi, cHWGPIODriverBase* gpio, cNonVolatileStorageManager& storage,
                   cMixerConfigurationBase& configuration)
        : cAudioCoreDM(spi, gpio, storage, configuration, nullptr)
    {
    }
    cMixFPGAHSLinkStatusDriverBase* GetLinkStatusDriver() const { return mHSLinkStatusDriver; }

protected:
    // Fills in the members and drivers first and calls the base version last, so the base code
    // finds them already set. The FDSP driver has to exist before the delay unit, whose
    // constructor takes its pointer, and the link status driver made here is the one the test
    // later asks for the slot's presence.
    void CreateAudioCoreObjects(cEthernetSwitchSetup* ethernetSwitch) override
    {
        mUnitType = 3;
        mNumberOfInputs = 16;
        mNumberOfMixes = 16;
        mChannelMapperDriver = new cZynqChannelMapperDriver(*mNonVolatileStorage, *mMixerConfiguration, this, 16, 16,
                                                            eExpansionModuleType(mExpansionModuleID), true, mMapper);
        mFDSPDriver = new cQueueingFDSPDriver;
        mFPGADelayUnit = new cFPGADelayUnit(mFDSPDriver);
        mMeteringDriver = new cZynqMeteringDriver("Metering Sources", 16, 16, nullptr);
        mHSLinkStatusDriver = new cMixFPGAHSLinkStatusDriverBase;
        cAudioCoreDM::CreateAudioCoreObjects(ethernetSwitch);
    }

private:
    cLinuxMemoryMapper mMapper;
};

// Each case hands its own simulated slot to Build(), which passes it on as the core's SPI master,
// so a core has to be destroyed before the slot it was built on.
class OptionCardInAudioCoreTest : public cOptionCardFixture
{
protected:
    // Runs once per case. The store and configuration of the previous case are replaced here,
    // which is sound only because the test has already destroyed the core that referred to them.
    // Construction, Initialise() and CreateNetObjects() run in that order under one hold of the
    // poll lock.
    void Build(cSimulatedOptionCardSlot& slot)
    {
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("core.bin"), 0x200000, true, true);
        mConfiguration = std::make_unique<cMixerConfiguration>(16, 16);
        SyscallMessagesPollLock();
        mCore = std::make_unique<cSlotAudioCore>(&slot, &mGPIO, *mStore, *mConfiguration);
        mCore->Initialise(&mSwitch, nullptr);
        mCore->CreateNetObjects(*mStore);
        SyscallMessagesPollUnLock();
    }
    // Releases in reverse order of building: the core under the poll lock, then the configuration
    // it refers to, then whatever the base fixture holds. After a complete run mCore is already
    // empty and its reset does nothing.
    void TearDown() override
    {
        SyscallMessagesPollLock();
        mCore.reset();
        SyscallMessagesPollUnLock();
        mConfiguration.reset();
        cOptionCardFixture::TearDown();
    }
    // Looks for a part of the text in the log's entries other than errors.
    bool Notified(QString const& text) const
    {
        for (QString const& o : mLog.Others())
            if (o.contains(text))
                return true;
        return false;
    }

    std::unique_ptr<cMixerConfiguration> mConfiguration;
    std::unique_ptr<cSlotAudioCore> mCore;
};

TEST_F(OptionCardInAudioCoreTest, TheCoreBuildsTheSlotReportsItsFailureAndTicksTheCard)
{
    // One slot and what the core must make of it. A null object means that none of the three card
    // objects may be registered.
    struct sCase {
        char const* what;
        UBYTE backplane;
        UBYTE id;
        bool programs;
        bool present;
        char const* object;   // the card's object, or none
        bool failureLogged;
    };
    // Presence goes with the low digit of the backplane byte, not with the card id: 0x70 counts as
    // absent, 0x73 and 0x71 as present. The empty slot programs nothing, so its "programs" value
    // has no effect.
    sCase const cases[] = {
        {"empty slot", 0x70, 0, true, false, nullptr, false},
        {"MADI card whose FPGA fails", 0x73, 42, false, true, "Port B MADI Mk2", true},
        {"Waves3 card", 0x71, 33, true, true, "Port B Waves3", false},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        cSimulatedOptionCardSlot slot(c.id, c.backplane);
        // Has to be set before Build(), because the card's FPGA is programmed while the core is
        // being built.
        slot.mFPGAProgramWorks = c.programs;
        Build(slot);
        cPortBPlusManager* manager = mCore->GetPortBPlusManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetCardId(), c.id);
        EXPECT_EQ(mCore->GetLinkStatusDriver()->GetPortBPresent(), c.present);
        EXPECT_EQ(Notified("I/O Port H/W failed = 4"), c.failureLogged);
        // These two objects belong to the slot itself and exist even when it is empty.
        EXPECT_NE(gRegistryRouter->FindHandle("Option Card Discovery"), INVALID_HANDLE);
        EXPECT_NE(gRegistryRouter->FindHandle("Port B Socket Type"), INVALID_HANDLE);
        // Checks both directions for each name: the expected card object has a handle and the
        // other two have none. For the Waves3 case only "Port B Waves3" may be found, which also
        // shows that the MADI object went away with the previous core. The MADI card gets its
        // object although its FPGA failed.
        for (char const* card : {"Port B MADI Mk2", "Port B Waves3", "Port B Dante"})
            EXPECT_EQ(gRegistryRouter->FindHandle(card) != INVALID_HANDLE,
                      c.object != nullptr && std::string(card) == c.object)
                << card;

        // The core's hardware tick reaches the card: the MADI card takes its control message.
        slot.mMADIControl.clear();
        // One tick is enough, since a newly started MADI card counts as changed and sends at once,
        // even after its FPGA failed. The Waves3 card and the empty slot leave the MADI record at
        // 0.
        mCore->TickEvent();
        EXPECT_EQ(slot.mMADIControl.size(), c.id == 42 ? 1u : 0u);

        SyscallMessagesPollLock();
        // Destroyed inside the loop, while this round's slot still exists. Output 4, switched off
        // for the power transfer, must be back on afterwards.
        mCore.reset();
        SyscallMessagesPollUnLock();
        EXPECT_EQ(mGPIO.State(HW_GPIO_4), 1);
    }
}

} // namespace

}  // namespace test_option_card_in_audio_core
