#pragma once
// The unit's inputs, router and I/O ports as far as the rest of the unit needs them today:
// every object exists under its name with its parameter count and stored cells, keeps
// and passes on its parameter values and does nothing more. Routing into hardware,
// expander links and option cards come with their own objects later; until then these
// keep their tables and settings where those objects will look for them.
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Mixing/MixingStandIns.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/ChannelMapperDiscovery.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QMutex>
#include <cstdint>

class cAnalogueInput;
class cAudioCoreDM;
class cEthernetSwitchSetup;
class cFPGAAudioProc;
class cFPGADelayUnitBase;
class cFPGAInputProc;
class cFPGAMixer;
class cHWGPIODriverBase;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cSPIMasterBase;
class cChannelMapper;
class cPortBPlusManager;
class cPortBSocketType;
class cInputChannel;
class cMixChannel;


// Expander link protocol.
enum eVezirProtocol : int32_t {
    VEZIR_PROTOCOL_FELCORN = 0,
    VEZIR_PROTOCOL_TAVLEX = 1,
    VEZIR_PROTOCOL_PRELLIX = 2,
    VEZIR_PROTOCOL_NONE = 3,
};






// ---------------------------------------------------------------------------------------
// Expander links ("YK Net Object" on the unit's own port, "Port B Plus Tavlex Option Card"
// through the option card): the link status object; no device is ever found.
class cTavlexDriverBase
{
public:
    static constexpr UWORD STATUS_PARAMETERS = 31;
    static constexpr UWORD START_SENTINEL = 43862;   // 0xAB56
    static constexpr UWORD END_SENTINEL = 6113;      // 0x17E1

    cTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName, cNonVolatileStorageManager& storage);
    virtual ~cTavlexDriverBase();
    cTavlexDriverBase(cTavlexDriverBase const&) = delete;
    cTavlexDriverBase& operator=(cTavlexDriverBase const&) = delete;

    virtual void TickEvent() {}
    virtual bool IsFelcornLinkUp() const { return false; }
    virtual bool IsPrellixLinkUp() const { return false; }
    virtual bool IsAnyLinkUp() const { return false; }
    virtual bool IsRedundantMode() const { return false; }
    virtual bool SendsChannelNames() const { return true; }
    virtual bool IsHubMode() const { return false; }

    // The expander mic-pre record for a gain on a device kind (the unit's constant tables).
    static sMicPreLookup GetMicPreLookup(int deviceKind, SWORD gain, bool onInputCardType7 = false);

    // Input-driver operations; no expander input exists, so reads answer off/false.
    cAnalogueInput* GetAnalogueInput(UWORD) const { return nullptr; }
    void SetAnalogueInputRecallFilter(UWORD input, bool protect);
    void SetDigitalInputRecallFilter(UWORD input, bool protect);
    void MIDISetGain(UWORD input, SWORD gain);
    void MIDISetPad(UWORD input, bool on);
    void MIDISetPhPwr(UWORD input, bool on);
    UWORD MIDIGetGain(UWORD input) const;
    bool MIDIGetPad(UWORD input) const;
    bool MIDIGetPhantomPower(UWORD input) const;

    cStandInNetObject* GetStatusObject() const { return mStatus; }

protected:
    cSPIMasterBase* mSPI;
    ULONG mChipSelect;
    cStandInNetObject* mStatus = nullptr;
};

class cYKDriverBase : public cTavlexDriverBase
{
public:
    cYKDriverBase(cSPIMasterBase* spi, char const* statusName, cNonVolatileStorageManager& storage, uint64_t macAddress);
    ~cYKDriverBase() override;

    bool IsFelcornLinkUp() const override { return mLinkUp && mProtocol == VEZIR_PROTOCOL_FELCORN; }
    bool IsPrellixLinkUp() const override { return mLinkUp && mProtocol == VEZIR_PROTOCOL_PRELLIX; }
    bool IsAnyLinkUp() const override { return mLinkUp; }

    uint64_t GetMacAddress() const { return mMacAddress; }

protected:
    uint64_t mDestinationMac = 0xFFFFFFFFFFFFull;
    uint64_t mMacAddress;
    bool mLinkUp = false;
    eVezirProtocol mProtocol = VEZIR_PROTOCOL_NONE;
};

class cYKDriver : public cYKDriverBase
{
public:
    cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore, cNonVolatileStorageManager& storage,
              cChannelMapper* mapper, uint64_t macAddress, char const* analogueInputFormat,
              char const* digitalInputFormat, char const* digitalOutputFormat);
    ~cYKDriver() override;
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }

private:
    cAudioCoreDM* mAudioCore;
    cChannelMapper* mChannelMapper;
};

class cPortBPlusTavlexDriverBase : public cTavlexDriverBase
{
public:
    cPortBPlusTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName,
                               cNonVolatileStorageManager& storage, UBYTE socket);
    ~cPortBPlusTavlexDriverBase() override;
    bool IsAnyLinkUp() const override { return true; }

protected:
    UBYTE mSocket;
};

class cPortBPlusTavlexDriver : public cPortBPlusTavlexDriverBase
{
public:
    cPortBPlusTavlexDriver(cSPIMasterBase* spi, ULONG chipSelect, cNonVolatileStorageManager& storage,
                           cChannelMapper* mapper, cAudioCoreDM* audioCore, UBYTE socket, char const* name,
                           char const* analogueInputFormat, char const* digitalInputFormat,
                           char const* digitalOutputFormat, cPortBPlusManager* slotManager,
                           cPortBSocketType* socketType);
    ~cPortBPlusTavlexDriver() override;
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }
    cPortBPlusManager* GetSlotManager() const { return mSlotManager; }
    cPortBSocketType* GetSocketType() const { return mSocketType; }

private:
    cChannelMapper* mChannelMapper;
    cAudioCoreDM* mAudioCore;
    cPortBPlusManager* mSlotManager;
    cPortBSocketType* mSocketType;
};

// ---------------------------------------------------------------------------------------
// "Port B Socket Type": 128 socket types, all 0 (no card reports any).
class cPortBSocketType : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 128;
    explicit cPortBSocketType(char const* name);
    ~cPortBSocketType() override;
};

// The option-card slot: no card is ever found, so there is no card driver, no network
// object and no failure.
class cPortBPlusManager
{
public:
    cPortBPlusManager(cHWGPIODriverBase* gpio, cSPIMasterBase* spi, ULONG backplaneSelect, ULONG cardIdSelect,
                      ULONG cardDataSelect, cPortBSocketType* socketType, cEthernetSwitchSetup* ethernetSwitch);
    ~cPortBPlusManager();
    cPortBPlusManager(cPortBPlusManager const&) = delete;
    cPortBPlusManager& operator=(cPortBPlusManager const&) = delete;

    int GetHardwareFailure() const { return 0; }
    bool IsCardPresent() const { return false; }
    void CreateNetObjects() {}
    void SetRecallFilter(bool protect) { mRecallProtected = protect; }
    void TickEvent() {}

private:
    bool mRecallProtected = false;
};

// ---------------------------------------------------------------------------------------
// "Expander Return Mixer": 32 expander returns into every mix, stored per crosspoint.
class cExpanderReturnMixer : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 10240;
    static constexpr UWORD RETURNS = 32;
    static constexpr UWORD START_SENTINEL = 5162;    // 0x142A
    static constexpr UWORD END_SENTINEL = 47938;     // 0xBB42
    cExpanderReturnMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixer() override;
};

class cExpanderReturnMixerDriver : public cAudioDriver
{
public:
    cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                               cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixerDriver() override;

    void MixerConfigurationChanged() {}
    void ZoneStereoChanged(UBYTE pair) { (void)pair; }
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter) { mFilter = &filter; }
    cFPGAMixer* GetFPGAMixer() const { return mMixer; }

private:
    cFPGAMixer* mMixer;
    cUnitSceneSafesOrRecallFilter const* mFilter = nullptr;
};
