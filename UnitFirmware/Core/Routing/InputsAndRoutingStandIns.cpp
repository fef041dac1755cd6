/*
 * Builds the expander-link drivers, the option-card slot and the expander return mixer as shells
 * with no hardware behind them. The link drivers share one base, which creates a status object,
 * lays out its parameters and reserves its stored cells; the derived classes add a MAC address or
 * socket number and keep pointers for their getters. Input operations drop what they are given and
 * the reads answer fixed values. Objects given the storage reserve cells while being constructed,
 * so the order in which they are built decides where their cells lie.
 */
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Routing/InputsAndRoutingStandIns.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/StatusMethods.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QMutexLocker>
#include <cmath>
#include <cstring>



// ---------------------------------------------------------------------------------------

cTavlexDriverBase::cTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName,
                                     cNonVolatileStorageManager& storage)
    : mSPI(spi), mChipSelect(chipSelect)
{
    // All 31 parameters start as bytes; the calls below turn 20 and 21 to 30 into blocks. The last
    // slot gives 21 + 9 = 30, the highest valid index, so more slots need a larger
    // STATUS_PARAMETERS.
    mStatus = new cStandInNetObject(statusName, STATUS_PARAMETERS, true, STANDIN_BYTE);
    mStatus->SetParameterKind(20, STANDIN_BLOCK, 5);
    for (UWORD slot = 0; slot < 10; ++slot)
        mStatus->SetParameterKind(static_cast<UWORD>(21 + slot), STANDIN_BLOCK, 31);
    mStatus->BindParameters({{0, 0, 0, STANDIN_BYTE, 0, 20, 1}});
    // Reserves 20 cells between the two sentinels, as many as there are byte parameters left (31 -
    // 11). Changing the count moves the end sentinel away from where stored data has it.
    mStatus->AllocateGroup(storage, START_SENTINEL, {20}, END_SENTINEL, statusName);
}

cTavlexDriverBase::~cTavlexDriverBase()
{
    // The driver owns the status object, so pointers handed out by GetStatusObject end here, after
    // the derived destructors have run.
    delete mStatus;
    mStatus = nullptr;
}

sMicPreLookup cTavlexDriverBase::GetMicPreLookup(int deviceKind, SWORD gain, bool onInputCardType7)
{
    // The leading :: picks the free function; without it the name would find this member, which
    // would call itself without end.
    return ::GetMicPreLookup(deviceKind, gain, onInputCardType7);
}

void cTavlexDriverBase::SetAnalogueInputRecallFilter(UWORD input, bool protect)
{
    (void)input;
    (void)protect;
}

void cTavlexDriverBase::SetDigitalInputRecallFilter(UWORD input, bool protect)
{
    (void)input;
    (void)protect;
}

void cTavlexDriverBase::MIDISetGain(UWORD input, SWORD gain)
{
    (void)input;
    (void)gain;
}

void cTavlexDriverBase::MIDISetPad(UWORD input, bool on)
{
    (void)input;
    (void)on;
}

void cTavlexDriverBase::MIDISetPhPwr(UWORD input, bool on)
{
    (void)input;
    (void)on;
}

UWORD cTavlexDriverBase::MIDIGetGain(UWORD input) const
{
    (void)input;
    // The same answer for every input number. It relies on the unsigned return type: in a signed
    // 16-bit value 32769 would read as 32769 - 65536 = -32767.
    return 32769;
}

bool cTavlexDriverBase::MIDIGetPad(UWORD input) const
{
    (void)input;
    return false;
}

bool cTavlexDriverBase::MIDIGetPhantomPower(UWORD input) const
{
    (void)input;
    return false;
}

// Fixes the chip select at 11. The link starts down with VEZIR_PROTOCOL_NONE, so all three link
// queries answer false on a new object.
cYKDriverBase::cYKDriverBase(cSPIMasterBase* spi, char const* statusName, cNonVolatileStorageManager& storage,
                             uint64_t macAddress)
    : cTavlexDriverBase(spi, 11, statusName, storage), mMacAddress(macAddress)
{
}

cYKDriverBase::~cYKDriverBase() = default;

// The mapper and audio core are borrowed: the destructor does not delete them, so they must
// outlive any use through the getters.
cYKDriver::cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore,
                     cNonVolatileStorageManager& storage, cChannelMapper* mapper, uint64_t macAddress,
                     char const* analogueInputFormat, char const* digitalInputFormat,
                     char const* digitalOutputFormat)
    : cYKDriverBase(spi, name, storage, macAddress), mAudioCore(audioCore), mChannelMapper(mapper)
{
    (void)analogueInputFormat;
    (void)digitalInputFormat;
    (void)digitalOutputFormat;
}

cYKDriver::~cYKDriver() = default;

// Unlike the YK drivers, IsAnyLinkUp answers true here from the start, while the Felcorn and
// Prellix queries stay false through the base, so one cannot be inferred from the other.
cPortBPlusTavlexDriverBase::cPortBPlusTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName,
                                                       cNonVolatileStorageManager& storage, UBYTE socket)
    : cTavlexDriverBase(spi, chipSelect, statusName, storage), mSocket(socket)
{
}

cPortBPlusTavlexDriverBase::~cPortBPlusTavlexDriverBase() = default;

cPortBPlusTavlexDriver::cPortBPlusTavlexDriver(cSPIMasterBase* spi, ULONG chipSelect,
                                               cNonVolatileStorageManager& storage, cChannelMapper* mapper,
                                               cAudioCoreDM* audioCore, UBYTE socket, char const* name,
                                               char const* analogueInputFormat, char const* digitalInputFormat,
                                               char const* digitalOutputFormat, cPortBPlusManager* slotManager,
                                               cPortBSocketType* socketType)
    : cPortBPlusTavlexDriverBase(spi, chipSelect, name, storage, socket),
      mChannelMapper(mapper),
      mAudioCore(audioCore),
      mSlotManager(slotManager),
      mSocketType(socketType)
{
    (void)analogueInputFormat;
    (void)digitalInputFormat;
    (void)digitalOutputFormat;
}

cPortBPlusTavlexDriver::~cPortBPlusTavlexDriver() = default;

// ---------------------------------------------------------------------------------------

cPortBSocketType::cPortBSocketType(char const* name) : cStandInNetObject(name, NUMBER_OF_PARAMETERS, false, STANDIN_BYTE)
{
}

cPortBSocketType::~cPortBSocketType() = default;

// No argument is stored or used, so construction touches neither SPI nor GPIO; the only state is
// the recall flag, which starts false.
cPortBPlusManager::cPortBPlusManager(cHWGPIODriverBase* gpio, cSPIMasterBase* spi, ULONG backplaneSelect,
                                     ULONG cardIdSelect, ULONG cardDataSelect, cPortBSocketType* socketType,
                                     cEthernetSwitchSetup* ethernetSwitch)
{
    (void)gpio;
    (void)spi;
    (void)backplaneSelect;
    (void)cardIdSelect;
    (void)cardDataSelect;
    (void)socketType;
    (void)ethernetSwitch;
}

cPortBPlusManager::~cPortBPlusManager() = default;

// ---------------------------------------------------------------------------------------

cExpanderReturnMixer::cExpanderReturnMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                                           UBYTE mixes)
    : cStandInNetObject("Expander Return Mixer", NUMBER_OF_PARAMETERS, true)
{
    (void)configuration;
    // Per return: crosspoint records (8 bytes a mix), mute flags, on flags.
    AllocateCells(storage, {2});
    // Each return takes 8 + 1 + 1 = 10 bytes a mix. With 24 mixes that is 240 bytes a return and
    // 7680 for all 32, or 7684 with the two bytes before and after. A different mix count shifts
    // every return but the first.
    for (UWORD r = 0; r < RETURNS; ++r)
        AllocateCells(storage, {size_t(8) * mixes, size_t(mixes), size_t(mixes)});
    AllocateCells(storage, {2});
}

cExpanderReturnMixer::~cExpanderReturnMixer() = default;

cExpanderReturnMixerDriver::cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                                                       cMixerConfigurationBase& configuration, UBYTE mixes)
    : mMixer(mixer)
{
    mAudioObject = new cExpanderReturnMixer(storage, configuration, mixes);
}

cExpanderReturnMixerDriver::~cExpanderReturnMixerDriver()
{
    DestroyAudioObject();
}
