#pragma once
// An audio core as a unit variant builds it, without a unit around it: a small subclass
// sets the unit type and the counts (64, 32 or 16), creates the router driver, the FDSP
// driver, the delay unit and the metering driver, and then runs the base creation. The
// fixture gives it a store of its own (a 2 MiB file in a private folder) and a mixer
// configuration on the heap, builds it under the message-poll lock as a unit's owner does,
// and reads the registry back as a set of names.
#include "HardwareFakes.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/ChannelMapperDriver.h"
#include "UnitFirmware/Core/FPGADelayUnit.h"
#include "UnitFirmware/Core/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/UnitMicPreInputDriver.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QTemporaryDir>
#include <memory>
#include <set>
#include <string>

class cTestAudioCore : public cAudioCoreDM
{
public:
    cTestAudioCore(UBYTE channels, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                   cUnitMicPreInputDriver* micPre)
        : cAudioCoreDM(nullptr, nullptr, storage, configuration, micPre), mChannels(channels)
    {
    }

protected:
    void CreateAudioCoreObjects(cEthernetSwitchSetup* ethernetSwitch) override
    {
        mUnitType = mChannels == 64 ? DEFAULT_UNIT_TYPE : mChannels == 32 ? 2 : 3;
        mNumberOfInputs = mChannels;
        mNumberOfMixes = mChannels;
        mChannelMapperDriver =
            new cZynqChannelMapperDriver(*mNonVolatileStorage, *mMixerConfiguration, this, mChannels, mChannels,
                                         eExpansionModuleType(mExpansionModuleID), mChannels == 16, mMapper);
        if (mMicPreInputDriver)
            mMicPreInputDriver->CreateNetObjects(*mNonVolatileStorage, this, GetChannelMapper());
        mFDSPDriver = new cQueueingFDSPDriver;
        mFPGADelayUnit = new cFPGADelayUnit(mFDSPDriver);
        mMeteringDriver = new cZynqMeteringDriver("Metering Sources", mChannels, mChannels, nullptr);
        mHSLinkStatusDriver = new cMixFPGAHSLinkStatusDriverBase;
        cAudioCoreDM::CreateAudioCoreObjects(ethernetSwitch);
    }

public:
    cMixFPGAHSLinkStatusDriverBase* GetLinkStatusDriver() const { return mHSLinkStatusDriver; }

private:
    UBYTE mChannels;
    cLinuxMemoryMapper mMapper;
};

// The names of every registered object.
inline std::set<std::string> RegisteredNames()
{
    std::set<std::string> names;
    for (UWORD handle = 1; handle < MAX_HANDLES; ++handle)
        if (gRegistryRouter->GetObject(handle))
            names.insert(gRegistryRouter->GetObjectName(handle));
    return names;
}

inline bool IsRegistered(std::string const& name)
{
    return gRegistryRouter->FindHandle(name.c_str()) != INVALID_HANDLE;
}

// How many of the names match pattern: a prefix, or a prefix and a suffix around one '*'.
inline int CountPrefix(std::set<std::string> const& names, std::string const& pattern)
{
    const size_t star = pattern.find('*');
    const std::string prefix = pattern.substr(0, star);
    const std::string suffix = star == std::string::npos ? std::string() : pattern.substr(star + 1);
    int n = 0;
    for (std::string const& name : names)
        n += name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                     name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
                 ? 1
                 : 0;
    return n;
}

// The mixer configuration a test builds with.
struct sTestLayout {
    UBYTE mChannels = 64;
    UBYTE mZones = 0;
    std::set<int> mInputPairs;
    std::set<int> mZonePairs;
    std::vector<std::pair<int, int>> mXOverWays;   // zone, ways
};

inline void ApplyLayout(cMixerConfigurationBase& configuration, sTestLayout const& layout)
{
    configuration.SetNumberOfZones(layout.mZones);
    for (int p = 0; p < configuration.NumberOfInputPairs(); ++p)
        configuration.SetInputStereoPair(p, layout.mInputPairs.count(p) != 0);
    for (int p = 0; p < configuration.NumberOfZonePairs(); ++p)
        configuration.SetZoneStereoPair(p, layout.mZonePairs.count(p) != 0);
    for (int z = 0; z < configuration.GetMaxMixes(); ++z)
        configuration.SetXOverWays(z, 0);
    for (auto const& w : layout.mXOverWays)
        configuration.SetXOverWays(w.first, UBYTE(w.second));
}

class cAudioCoreFixture : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        mBaseline = RegisteredNames();
    }
    void TearDown() override
    {
        // An object built twice under one name (or one left behind by a rebuild) shows as a
        // refused registration; so does a name too long for the registry.
        EXPECT_FALSE(mLog.HasError("not unique")) << mLog.Errors().join("\n").toStdString();
        EXPECT_FALSE(mLog.HasError("ObjectName length too long"));
        Destroy();
        mStorage.reset();
        cSyscallFixture::TearDown();
    }

    // Builds the audio core the way the top object does (the store stays across rebuilds
    // unless fresh is set).
    void Build(sTestLayout const& layout, ULONG moduleId = cAudioCore::NO_EXPANSION_MODULE, bool fresh = false)
    {
        Destroy();
        // The store is opened again for every build, as at a unit's start: its allocation
        // cursor starts at the beginning and the cells keep what the last build left.
        mStorage.reset();
        mStorage.reset(new cNonVolatileStorageManager(mFolder.filePath("nv.bin"), 0x200000, fresh, true));
        mConfiguration.reset(new cMixerConfiguration(layout.mChannels, layout.mChannels));
        ApplyLayout(*mConfiguration, layout);
        SyscallMessagesPollLock();
        nZRXUnitType::eZRXUnitType type = layout.mChannels == 64   ? nZRXUnitType::ZRX_64_BRINDLET
                                          : layout.mChannels == 32 ? nZRXUnitType::ZRX_32_TOVEMARK
                                                                   : nZRXUnitType::ZRX_16_DUNMOLE;
        mMicPre.reset(new cUnitMicPreInputDriver(nullptr, nullptr, type));
        mCore.reset(new cTestAudioCore(layout.mChannels, *mStorage, *mConfiguration, mMicPre.get()));
        mCore->SetExpansionModuleID(moduleId);
        mCore->Initialise(nullptr, nullptr);
        mCore->CreateExpansionModuleObjects();
        mCore->CreateNetObjects(*mStorage);
        SyscallMessagesPollUnLock();
    }

    void Destroy()
    {
        SyscallMessagesPollLock();
        mCore.reset();
        mMicPre.reset();
        SyscallMessagesPollUnLock();
        mConfiguration.reset();
    }

    // The names the audio core added to the registry.
    std::set<std::string> CoreNames() const
    {
        std::set<std::string> names;
        for (std::string const& n : RegisteredNames())
            if (!mBaseline.count(n))
                names.insert(n);
        return names;
    }

    using cAudioCore = cAudioCoreDM;
    QTemporaryDir mFolder;
    std::unique_ptr<cNonVolatileStorageManager> mStorage;
    std::unique_ptr<cMixerConfiguration> mConfiguration;
    std::unique_ptr<cUnitMicPreInputDriver> mMicPre;
    std::unique_ptr<cTestAudioCore> mCore;
    std::set<std::string> mBaseline;
};
