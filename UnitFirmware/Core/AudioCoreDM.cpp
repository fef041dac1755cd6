/*
 * Builds, ticks and destroys the audio objects of a unit: option-card slot, mixers, input and mix
 * channels, and the intermediates made from a table of processing blocks. Initialise creates the
 * core first and then adds the MIDI managers and noise compensators. The order of creation
 * matters, since many objects are given pointers to earlier ones. The member pointers are the
 * shared state: null means not created, and destruction sets them back to null. Mix numbers are
 * given to the zones first, then to the crossover ways, and what remains becomes unused mixes.
 */
#include "UnitFirmware/Core/AudioCoreDM.h"

#include "Common/FileLocations.h"

#include "UnitFirmware/Core/Routing/ChannelMapperDriver.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/Inputs/ZerodBInput.h"
#include "UnitFirmware/Core/MIDI/MIDISoftControlManager.h"
#include "UnitFirmware/Core/Metering/MonitorManager.h"
#include "UnitFirmware/Core/Metering/RTAControl.h"
#include "UnitFirmware/Core/Metering/SignalGenerator.h"
#include "UnitFirmware/Core/Metering/UnitMeteringRepeater.h"
#include "UnitFirmware/Core/Processing/DirectOutputGlobal.h"
#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"
#include "UnitFirmware/Core/Mixing/NameColourManager.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriver.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"
#include "UnitFirmware/Core/Processing/AECController.h"
#include "UnitFirmware/Core/Mixing/AmbientNoiseCompensator.h"
#include "UnitFirmware/Core/Mixing/AutoMicMixer.h"
#include "UnitFirmware/Core/Processing/Crossover.h"
#include "UnitFirmware/Core/Processing/DelaySettings.h"
#include "UnitFirmware/Core/Processing/XOverLevelControl.h"
#include "UnitFirmware/Core/FDSPDriver.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/FPGADelayUnit.h"
#include "UnitFirmware/Core/FPGAMixer.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"
#include "UnitFirmware/Core/Mirobus/YKDriver.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>

namespace {

// Object names are at most 63 characters; 80 leaves room for any format argument.
constexpr int NAME_LENGTH = 80;

// The text lives inside the struct, so a name can be returned by value without heap memory. The
// pointer from c_str is good only as long as its sName; for a temporary in a call that is until
// the full expression ends.
struct sName {
    char mText[NAME_LENGTH];
    const char* c_str() const { return mText; }
};

// snprintf is bounded by the array size, so a long result is cut and still terminated. "Zone %02d"
// with 3 gives "Zone 03".
sName FormatName(const char* format, int a)
{
    sName n;
    std::snprintf(n.mText, sizeof(n.mText), format, a);
    return n;
}

// A format that uses only the first number is allowed, since surplus arguments are ignored; one
// that uses more than are passed is not.
sName FormatName(const char* format, int a, int b)
{
    sName n;
    std::snprintf(n.mText, sizeof(n.mText), format, a, b);
    return n;
}

// "XOver Zone %02d Way %02d - %02d" with 3, 1, 2 gives "XOver Zone 03 Way 01 - 02".
sName FormatName(const char* format, int a, int b, int c)
{
    sName n;
    std::snprintf(n.mText, sizeof(n.mText), format, a, b, c);
    return n;
}

// A "%s" block format filled with a mix name.
sName FormatName(const char* format, const char* text)
{
    sName n;
    std::snprintf(n.mText, sizeof(n.mText), format, text);
    return n;
}

// The pointer is taken by reference, so the caller's own member or array slot becomes null.
// Deleting null does nothing, so this also suits objects that were never created and repeated
// calls. The type has to be complete here for its destructor to run, which is why the class
// headers are included above.
template <class T>
void DeleteAndClear(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

} // namespace

// Storage and configuration are kept by address and used again in later calls, so they have to
// outlive this object. The destructor deletes none of the five objects passed in.
cAudioCoreDM::cAudioCoreDM(cSPIMasterBase* spi, cHWGPIODriverBase* gpio, cNonVolatileStorageManager& storage,
                           cMixerConfigurationBase& mixerConfiguration, cUnitMicPreInputDriver* micPreDriver)
    : mSPIMaster(spi),
      mHWGPIODriver(gpio),
      mMixerConfiguration(&mixerConfiguration),
      mNonVolatileStorage(&storage),
      mMicPreInputDriver(micPreDriver)
{
    mZerodBInput = new cZerodBInput("Zero dB Mic-Pre");
}

// What Initialise added after the core goes first, as the MIDI manager was given the core's
// mixers. The zero dB input was made in the constructor, outside the core, so it is deleted
// separately at the end.
cAudioCoreDM::~cAudioCoreDM()
{
    DeleteAndClear(mMIDISoftControlManager);
    DeleteAndClear(mMIDIManager);
    for (cAmbientNoiseCompensator*& compensator : mAmbientNoiseCompensators)
        DeleteAndClear(compensator);
    DestroyAudioCoreObjects();
    DeleteAndClear(mZerodBInput);
}

// The mapper is reached through its driver, so the result is null as long as there is no driver;
// callers have to allow for that.
cChannelMapper* cAudioCoreDM::GetChannelMapper() const
{
    return mChannelMapperDriver ? mChannelMapperDriver->GetChannelMapper() : nullptr;
}

// The core comes first because the MIDI manager takes its mixers. Nothing made by an earlier call
// is freed here, so this is to be called once.
void cAudioCoreDM::Initialise(cEthernetSwitchSetup* ethernetSwitch, cPlaybackManager* playbackManager)
{
    CreateAudioCoreObjects(ethernetSwitch);

    mMIDISoftControlManager = new cMIDISoftControlManager("MIDI Soft Control Manager", *mNonVolatileStorage,
                                                          *mMixerConfiguration);
    mMIDIManager = new cUnitMIDIManager("MIDI Manager", mMixerDriver ? mMixerDriver->GetMixer() : nullptr,
                                        mMixMixerDriver ? mMixMixerDriver->GetMixMixer() : nullptr,
                                        playbackManager, mMIDISoftControlManager, *mMixerConfiguration, this,
                                        mNumberOfInputs);
    // The selectors were built before the MIDI manager existed and therefore get it afterwards.
    for (int n = 0; n < mNumberOfMixes && n < MAX_CHANNELS; ++n)
        if (mSourceSelectorControllers[n])
            mSourceSelectorControllers[n]->SetMIDIManager(mMIDIManager);

    // The number of compensators is fixed and does not follow the number of mixes. Names count
    // from 1 and indexes from 0, so index 0 is "Ambient Noise Compensator 01".
    for (int n = 0; n < NUMBER_OF_AMBIENT_NOISE_COMPENSATORS; ++n)
        mAmbientNoiseCompensators[n] =
            new cAmbientNoiseCompensator(FormatName("Ambient Noise Compensator %02d", n + 1).c_str(),
                                         *mNonVolatileStorage, UBYTE(n), *mMixerConfiguration);
}

// The DSP driver, delay unit, metering driver and channel mapper driver are used here but not
// created, so they have to be in place before the call; a null one is passed on as null. The
// numbers in the comments below give the order of creation.
void cAudioCoreDM::CreateAudioCoreObjects(cEthernetSwitchSetup* ethernetSwitch)
{
    cChannelMapper* router = GetChannelMapper();
    cNonVolatileStorageManager& storage = *mNonVolatileStorage;
    cMixerConfigurationBase& configuration = *mMixerConfiguration;

    // 1-3: the option-card slot.
    mPortBSocketType = new cPortBSocketType("Port B Socket Type");
    // The manager takes the socket type object, so that one is made first.
    mPortBPlusManager = new cPortBPlusManager(mHWGPIODriver, mSPIMaster, SPI_CS_5, SPI_CS_6, SPI_CS_7,
                                              mPortBSocketType, ethernetSwitch);
    // A hardware failure is only traced; the rest of the core is still created.
    if (int failure = int(mPortBPlusManager->GetHardwareFailure()))
        DebugNotifTrace(__FILE__, __LINE__, __FUNCTION__, "I/O Port H/W failed = %d", failure);
    // This has to follow the creation of the port manager, which is asked whether a card is
    // present.
    TellLinkStatusDriverPresence();

    // 4: names and colours.
    mInputNameColourManager =
        new cNameColourManager("Input Channel Name Colour Manager", MAX_CHANNELS, 2, "Input ", storage, 1);
    mZoneNameColourManager =
        new cNameColourManager("Zone Channel Name Colour Manager", MAX_CHANNELS, 4, "Zone ", storage, 1);
    mGroupNameColourManager =
        new cNameColourManager("Group Channel Name Colour Manager", MAX_GROUPS, 1, "Group ", storage, 1);

    // 5-6: the FPGA processors and the monitor manager.
    mFPGAMixer = new cFPGAMixer(mFDSPDriver, mNumberOfInputs, mNumberOfMixes);
    mFPGAInputProc = new cFPGAInputProc(mFDSPDriver);
    mFPGAMixProcManager = new cFPGAMixProcManager(mFDSPDriver);
    mFPGAMonitorProc = new cFPGAMonitorProc(mFDSPDriver);
    mMonitorManagerDriver = new cMonitorManagerDriver(storage, mFPGAInputProc, mFPGAMixProcManager, nullptr,
                                                      mFPGAMonitorProc, router);

    // 7-10: ducker and mixers.
    mMultiPriorityDucker = new cMultiPriorityDucker("Multi Priority Ducker", storage, configuration, mUnitType,
                                                    mNumberOfInputs, mNumberOfMixes);
    // The mixer takes a processor from mFPGAMixProcManager, which therefore has to exist by now.
    mMixerDriver = new cMixerDriver(mFPGAMixer, mFPGAMixProcManager->GetFPGAMixProc2(), storage, configuration,
                                    mNumberOfInputs, mNumberOfMixes, mMultiPriorityDucker);
    mMixMixerDriver = new cMixMixerDriver(storage, mFPGAMixer, configuration, mNumberOfMixes, mMultiPriorityDucker);
    mExpanderReturnMixerDriver = new cExpanderReturnMixerDriver(storage, mFPGAMixer, configuration, mNumberOfMixes);
    // Ducker and mixers need each other. The ducker is built first and passed to the mixers'
    // drivers, and the finished mixers are handed back to it here.
    mMultiPriorityDucker->SetMixer(mMixerDriver->GetMixer());
    mMultiPriorityDucker->SetMixMixer(mMixMixerDriver->GetMixMixer());

    // 11-14.
    for (int n = 0; n < NUMBER_OF_SIGNAL_GENERATORS; ++n)
        mSignalGeneratorDrivers[n] = new cSignalGeneratorDriver(mFPGAMonitorProc, storage, UBYTE(n));
    cRTAControl::InitaliseRTA(mFPGAMonitorProc);
    mDelaySettings = new cDelaySettings(storage);
    mMeteringRepeater = new cUnitMeteringRepeater("Metering Repeater", "", storage, mNumberOfInputs, mNumberOfMixes);
    mMeteringRepeater->CreateAssignments(METERING_SOURCES_OBJECT_NAME, 0, false);
    mIPCtlrManagerHolder = new cIPCtlrManagerHolderBase("IP Controller Holder", storage, configuration,
                                                        nZRXUnitType::eZRXUnitType(mUnitType));

    // 15-17: source selectors and input channels.
    for (int n = 0; n < mNumberOfMixes && n < MAX_CHANNELS; ++n)
        mSourceSelectorControllers[n] = new cSourceSelectorController(
            FormatName("Source Select Controller %02d", n + 1).c_str(), storage, UBYTE(n), configuration);
    // Both halves of a pair ask for the same pair number: inputs 2 and 3 both give n / 2 = 1, so
    // both channels learn that they are stereo.
    for (int n = 0; n < mNumberOfInputs && n < MAX_CHANNELS; ++n)
        mInputChannels[n] = new cInputChannel(this, UBYTE(n), storage, configuration.IsInputStereoPair(n / 2),
                                              mFPGAInputProc, mFPGADelayUnit, router);
    mDirectOutputGlobal = new cDirectOutputGlobal(storage, mNumberOfInputs);

    // 18: input intermediates.
    CreateInputIntermediates();

    // 19-23: the zone side.
    mMixChannelStorageMark = storage.NextFreeOffset();
    // The storage mark above is read before the first mix channel is built, so it lies in front of
    // what the zone side takes.
    CreateMixChannelsForZones(false);
    CreateMixIntermediates();
    // The way channels have to exist before the crossover intermediates, which link to them while
    // being built.
    CreateMixChannelsForXOvers(false);
    CreateIntermediatesForXOvers();

    // 24-27.
    for (int n = 0; n < mNumberOfMixes && n < MAX_CHANNELS; ++n)
        mXOverLevelControls[n] =
            new cXOverLevelControl(FormatName("XOver Levels %02d", n + 1).c_str(), storage, configuration, UBYTE(n));
    // By now the input and mix channels, which were given the router, have been created.
    if (router)
        router->SetInsertAssignments();
    // This driver uses the same chip select, SPI_CS_7, that the port manager was given, and takes
    // both the manager and the socket type.
    mPortBPlusTavlexDriver = new cPortBPlusTavlexDriver(
        mSPIMaster, SPI_CS_7, storage, router, this, 0, "Port B Plus Tavlex Option Card",
        "Port B Analogue Input, Number %02d", "Port B Digital Input, Number %02d",
        "Port B Digital Output, Number %02d", mPortBPlusManager, mPortBSocketType);
    mAutoMicMixer = new cAutoMicMixer(storage, configuration, mFPGAInputProc, mNumberOfInputs, mMeteringDriver);
}

// ---------------------------------------------------------------------------------------
// Input intermediates

void cAudioCoreDM::CreateInputIntermediates()
{
    cMixerConfigurationBase& configuration = *mMixerConfiguration;
    int n = 0;
    while (n < mNumberOfInputs && n < MAX_CHANNELS) {
        // Only an even input with a partner inside the input count can start a pair. With 4 inputs
        // and only pair 0 stereo, input 0 is built stereo, then 2 and 3 mono. With 3 inputs, input
        // 2 is built mono even if pair 1 is set to stereo.
        if ((n % 2) == 0 && n + 1 < mNumberOfInputs && configuration.IsInputStereoPair(n / 2)) {
            LinkInputDattens(UBYTE(n), false);
            CreateInputIntermediatesStereo(UBYTE(n));
            n += 2;
        } else {
            CreateInputIntermediatesMono(UBYTE(n));
            n += 1;
        }
    }
}

// Ties four consecutive parameters of the left input's attenuator to those of the next input, or
// takes the same links away when remove is set. The input has to be the left one of a pair: 2
// links channels "03" and "04". The objects are named, not pointed to, and without a system
// builder nothing happens.
void cAudioCoreDM::LinkInputDattens(UBYTE input, bool remove)
{
    if (!gSystemBuilder)
        return;
    sName first = FormatName("Digital Attenuator Input Channel %02d", input + 1);
    sName second = FormatName("Digital Attenuator Input Channel %02d", input + 2);
    for (UWORD p = 0; p < 4; ++p) {
        sParameterLinkingCommand link(first.c_str(), UWORD(PARAMETER_BASE + p), second.c_str(),
                                      UWORD(PARAMETER_BASE + p), true, remove, false);
        gSystemBuilder->AddLinkCommandToList(link, false);
    }
}

// ---------------------------------------------------------------------------------------
// Intermediates from the processing-block table

void cAudioCoreDM::CreateIntermediates(eIntermediatePlace place, UBYTE channel, bool stereo, UBYTE way, UBYTE ways)
{
    // Channel and way index mIntermediates directly, so values outside the array end here.
    // Otherwise each table row for the given place is built into the slot for its row, channel and
    // way.
    if (channel >= MAX_CHANNELS || way >= MAX_XOVER_WAYS)
        return;
    // Names count from 1: channel 2 gives 3 for itself and 4 for its right partner.
    int const first = channel + 1;
    // The block objects' names: inputs by number, zones and ways by their mix channel's name.
    sName mix1, mix2;
    if (place == INTERMEDIATE_ZONE) {
        mix1 = FormatName("Zone %02d", first);
        mix2 = FormatName("Zone %02d", first + 1);
    } else if (place == INTERMEDIATE_XOVER_WAY) {
        // These names match the ones CreateMixChannelsForXOvers gives the way channels. Way index
        // 0 of 3 in zone index 0 is "XOver Zone 01 Way 01 - 03" in both places, so the two formats
        // have to be changed together.
        mix1 = FormatName("XOver Zone %02d Way %02d - %02d", first, way + 1, ways);
        mix2 = FormatName("XOver Zone %02d Way %02d - %02d", first + 1, way + 1, ways);
    }
    // Builds the object of one row, or does nothing if the row belongs to another place or is for
    // stereo only. It captures the locals by reference and is used only within this call.
    auto build = [&](int row) {
        sIntermediateRow const& r = IntermediateRow(row);
        if (r.mPlace != place || (r.mStereoOnly && !stereo))
            return;
        sName const name = place == INTERMEDIATE_XOVER_WAY ? FormatName(r.mNameFormat, first, way + 1)
                                                           : FormatName(r.mNameFormat, first);
        sName block1, block2;
        // An input's block format is filled with a number, that of a zone or way with the whole
        // mix name.
        if (place == INTERMEDIATE_INPUT) {
            block1 = FormatName(r.mBlockFormat, first);
            block2 = FormatName(r.mBlockFormat, first + 1);
        } else {
            block1 = FormatName(r.mBlockFormat, mix1.c_str());
            block2 = FormatName(r.mBlockFormat, mix2.c_str());
        }
        // The context only points at the local name buffers, so its pointers are valid no longer
        // than the build call below.
        sIntermediateContext context;
        context.mName = name.c_str();
        context.mChannel1 = block1.c_str();
        // A null second channel marks a mono build; the right-hand name was formatted but goes
        // unused.
        context.mChannel2 = stereo ? block2.c_str() : nullptr;
        context.mChannel = channel;
        cNetObject*& slot = mIntermediates[row][channel][way];
        // The old object is deleted before its successor is built, so two objects of the same name
        // from one slot never exist together.
        DeleteAndClear(slot);
        slot = r.mBuild(context);
    };
    int const rows = IntermediateRowCount();
    // A mono build takes the mMonoFirst rows ahead of the others, a stereo build keeps the table
    // order. If only B of the rows A, B, C is marked, mono gives B, A, C and stereo A, B, C. The
    // second loop skips the marked rows for mono, so no row is built twice.
    if (!stereo)
        for (int row = 0; row < rows; ++row)
            if (IntermediateRow(row).mMonoFirst)
                build(row);
    for (int row = 0; row < rows; ++row)
        if (stereo || !IntermediateRow(row).mMonoFirst)
            build(row);
}

// Both ends of the range are included and are cut to the array, so a caller may pass limits beyond
// it. All way slots of a channel are cleared, and rows of other places stay untouched.
void cAudioCoreDM::DestroyIntermediates(eIntermediatePlace place, int first, int last)
{
    for (int row = 0; row < IntermediateRowCount(); ++row)
        if (IntermediateRow(row).mPlace == place)
            for (int n = qMax(first, 0); n <= last && n < MAX_CHANNELS; ++n)
                for (cNetObject*& slot : mIntermediates[row][n])
                    DeleteAndClear(slot);
}

// ---------------------------------------------------------------------------------------
// Zone side

void cAudioCoreDM::CreateMixChannelsForZones(bool recreate)
{
    // Zone z always takes mix number z, limited by the unit's mixes and the array. The slots are
    // overwritten without a delete, so DestroyMixChannels has to come first when the channels are
    // built again.
    const int zones = mMixerConfiguration->GetNumberOfZones();
    for (int z = 0; z < zones && z < mNumberOfMixes && z < MAX_CHANNELS; ++z)
        mMixChannels[z] = new cMixChannel(FormatName("Zone %02d", z + 1).c_str(), UBYTE(z), *mNonVolatileStorage,
                                          mMixerConfiguration->IsZoneStereoPair(z / 2), mFPGAMixProcManager,
                                          mFPGADelayUnit, GetChannelMapper(), recreate, false, 0, 0);
}

void cAudioCoreDM::CreateMixChannelsForXOvers(bool recreate)
{
    cMixerConfigurationBase& configuration = *mMixerConfiguration;
    const int zones = configuration.GetNumberOfZones();
    // The ways take the mix numbers after the zones. With 8 mixes, 4 zones, 2 ways in zone 0 and 3
    // in zone 1, zone 0 gets mixes 4 and 5. Zone 1 then has min(3, 8 - 6) = 2 that fit and gets 6
    // and 7; the missing way is logged.
    int m = zones;
    for (int z = 0; z < zones && z < MAX_CHANNELS; ++z) {
        const int ways = configuration.GetXOverWays(z);
        if (ways == 0)
            continue;
        // A configuration whose ways do not fit in the unit's mixes is cut at the last mix,
        // so that no mix number is given twice.
        const int fit = qMin(ways, qMax(0, int(mNumberOfMixes) - m));
        if (fit < ways)
            TRACE_ERR("Zone %d: %d crossover ways do not fit in the mixes; %d created", z + 1, ways, fit);
        if (fit == 0)
            continue;
        // The trailing parentheses set all entries to null. The count stored next to it is the
        // number that fit, and both DestroyMixChannels and GetXOverMixChannel rely on it.
        mXOverMixChannels[z] = new cMixChannel*[fit]();
        mXOverMixChannelCount[z] = UBYTE(fit);
        // Names and the channel's way total use the configured number of ways, not the number that
        // fit, so they agree with the names used by the intermediates.
        for (int k = 0; k < fit; ++k)
            mXOverMixChannels[z][k] =
                new cMixChannel(FormatName("XOver Zone %02d Way %02d - %02d", z + 1, k + 1, ways).c_str(), UBYTE(m + k),
                                *mNonVolatileStorage, false, mFPGAMixProcManager, mFPGADelayUnit, GetChannelMapper(),
                                recreate, true, UBYTE(ways), UBYTE(k));
        m += fit;
    }
    // Mixes left over after the ways get a channel as well. If m stands at 6 in a unit with 8
    // mixes, "Unused Mix 07" and "Unused Mix 08" are made.
    for (; m < mNumberOfMixes && m < MAX_CHANNELS; ++m)
        mMixChannels[m] = new cMixChannel(FormatName("Unused Mix %02d", m + 1).c_str(), UBYTE(m), *mNonVolatileStorage,
                                          false, mFPGAMixProcManager, mFPGADelayUnit, GetChannelMapper(), false, false,
                                          0, 0);
}

void cAudioCoreDM::CreateMixIntermediates()
{
    cMixerConfigurationBase& configuration = *mMixerConfiguration;
    // Zones beyond the unit's mixes have no mix channel, so they get no intermediates either.
    const int zones = qMin(int(configuration.GetNumberOfZones()), int(mNumberOfMixes));
    int z = 0;
    while (z < zones && z < MAX_CHANNELS) {
        // The rule is the one used for inputs: with 3 zones, zone index 2 is built mono even if
        // pair 1 is set to stereo.
        if ((z % 2) == 0 && z + 1 < zones && configuration.IsZoneStereoPair(z / 2)) {
            CreateZoneIntermediatesStereo(UBYTE(z));
            z += 2;
        } else {
            CreateZoneIntermediatesMono(UBYTE(z));
            z += 1;
        }
    }
}

void cAudioCoreDM::CreateIntermediatesForXOvers()
{
    cMixerConfigurationBase& configuration = *mMixerConfiguration;
    const int zones = qMin(int(configuration.GetNumberOfZones()), int(mNumberOfMixes));
    int z = 0;
    while (z < zones && z < MAX_CHANNELS) {
        // For a stereo pair the left zone's ways serve both sides, so the right zone is stepped
        // over and its own number of ways is not asked for. If pair 0 is stereo with 2 ways, one
        // call is made for zone 0 and the loop goes on at zone 2.
        const bool stereo = (z % 2) == 0 && z + 1 < zones && configuration.IsZoneStereoPair(z / 2);
        if (UBYTE ways = configuration.GetXOverWays(z))
            CreateIntermediatesForXOvers(UBYTE(z), ways);
        z += stereo ? 2 : 1;
    }
}

void cAudioCoreDM::CreateIntermediatesForXOvers(UBYTE zone, UBYTE ways)
{
    // This can also be called for a single zone, so it checks the index and works out stereo by
    // itself. For a pair it has to be given the left zone, as an odd one is always taken as mono.
    if (zone >= MAX_CHANNELS)
        return;
    cMixerConfigurationBase& configuration = *mMixerConfiguration;
    // A pair whose right zone is beyond the zone count has no right zone's ways to feed (as
    // in the zone side, which builds such a left zone mono).
    const int zones = qMin(int(configuration.GetNumberOfZones()), int(mNumberOfMixes));
    const bool stereo = (zone % 2) == 0 && zone + 1 < zones && configuration.IsZoneStereoPair(zone / 2);
    // Rebuilding a zone's crossover intermediates replaces any left from before.
    DestroyIntermediatesForXOvers(zone);
    // The crossover intermediate links itself to the zone's way channels as it is built.
    mXOverIntermediates[zone] =
        new cXOverIntermediate(FormatName("XOver %02d - Intermediate", zone + 1).c_str(), zone, ways, stereo);

    // There are only MAX_XOVER_WAYS slots per channel, so the loop is capped. The uncapped number
    // of ways is still passed on, because it is part of the names.
    const int count = qMin(int(ways), MAX_XOVER_WAYS);
    for (int w = 0; w < count; ++w)
        CreateIntermediates(INTERMEDIATE_XOVER_WAY, zone, stereo, UBYTE(w), ways);
}

// ---------------------------------------------------------------------------------------
// Other creation

void cAudioCoreDM::CreateExpansionModuleObjects()
{
    // The controller is made only for an echo canceller module, and a second call leaves the
    // existing one in place.
    if (mExpansionModuleID != ECHO_CANCELLER_MODULE || mAECController)
        return;
    mAECController = new cAECController(mSPIMaster, *mNonVolatileStorage, "AEC Channel %d");
    // The metering driver is only lent the controller; deleting it remains the task of
    // DestroyAudioCoreObjects.
    if (mMeteringDriver)
        mMeteringDriver->SetAECController(mAECController);
}

void cAudioCoreDM::CreateNetObjects(cNonVolatileStorageManager& storage)
{
    if (mPortBPlusManager)
        mPortBPlusManager->CreateNetObjects(storage);
}

// Each part is tested for null on every tick, so parts that were not created are passed over and
// ticking also works before Initialise or after destruction.
void cAudioCoreDM::TickEvent()
{
    if (mFDSPDriver)
        mFDSPDriver->TickEvent();
    if (mMeteringDriver)
        mMeteringDriver->TickEvent();
    if (mAutoMicMixer)
        mAutoMicMixer->TickEvent();
    if (mChannelMapperDriver)
        mChannelMapperDriver->TickEvent();
    if (mMicPreInputDriver)
        mMicPreInputDriver->TickEvent();
    if (mPortBPlusManager)
        mPortBPlusManager->TickEvent();
    if (mPortBPlusTavlexDriver)
        mPortBPlusTavlexDriver->TickEvent();
    if (mYKDriver)
        mYKDriver->TickEvent();
    if (mAECController)
        mAECController->TickEvent();
    TickLinkStatusDriver();
}

// ---------------------------------------------------------------------------------------
// The link status driver

void cAudioCoreDM::TellLinkStatusDriverPresence()
{
    // The link status driver is optional. Without it there is nobody to tell.
    if (!mHSLinkStatusDriver)
        return;
    // A missing port manager is reported in the same way as an empty slot.
    mHSLinkStatusDriver->SetPortBPresence(mPortBPlusManager && mPortBPlusManager->IsCardPresent());
    mHSLinkStatusDriver->SetExpanderPresence(mExpansionModuleID != NO_EXPANSION_MODULE);
}

void cAudioCoreDM::TickLinkStatusDriver()
{
    if (mHSLinkStatusDriver)
        mHSLinkStatusDriver->TickEvent();
}

void cAudioCoreDM::DeleteLinkStatusDriver()
{
    delete mHSLinkStatusDriver;
    mHSLinkStatusDriver = nullptr;
}

// ---------------------------------------------------------------------------------------
// Destruction

void cAudioCoreDM::DestroyInputIntermediates(UBYTE pair)
{
    // The range is inclusive: pair 1 clears inputs 2 and 3.
    DestroyIntermediates(INTERMEDIATE_INPUT, 2 * pair, 2 * pair + 1);
}

void cAudioCoreDM::DestroyInputIntermediates()
{
    // Every slot, so that nothing is left behind whatever the counts.
    DestroyIntermediates(INTERMEDIATE_INPUT, 0, MAX_CHANNELS - 1);
}

void cAudioCoreDM::DestroyMixIntermediates(UBYTE pair)
{
    // Only the zone rows of the two channels go; their crossover ways stay until
    // DestroyIntermediatesForXOvers.
    DestroyIntermediates(INTERMEDIATE_ZONE, 2 * pair, 2 * pair + 1);
}

void cAudioCoreDM::DestroyMixIntermediates()
{
    DestroyIntermediates(INTERMEDIATE_ZONE, 0, MAX_CHANNELS - 1);
}

void cAudioCoreDM::DestroyIntermediatesForXOvers(UBYTE zone)
{
    if (zone >= MAX_CHANNELS)
        return;
    // The zone's own crossover object goes before the objects of its ways, the same order in which
    // they were built.
    DeleteAndClear(mXOverIntermediates[zone]);
    DestroyIntermediates(INTERMEDIATE_XOVER_WAY, zone, zone);
}

void cAudioCoreDM::DestroyIntermediatesForXOvers()
{
    // All possible zones are visited, not just those configured now, so a lowered zone count
    // leaves nothing behind.
    for (int z = 0; z < MAX_CHANNELS; ++z)
        DestroyIntermediatesForXOvers(UBYTE(z));
}

void cAudioCoreDM::DestroyMixChannels()
{
    // The arrays keep their own entry counts, so a configuration edited in the meantime
    // cannot make this miss or overrun one.
    for (int z = 0; z < MAX_CHANNELS; ++z) {
        // A null array means that the zone was given no way channels.
        if (!mXOverMixChannels[z])
            continue;
        // The channels are deleted before the array that holds them. Pointer and count are then
        // both reset, so a second call skips the zone and GetXOverMixChannel returns null for it.
        for (int k = 0; k < mXOverMixChannelCount[z]; ++k)
            delete mXOverMixChannels[z][k];
        delete[] mXOverMixChannels[z];
        mXOverMixChannels[z] = nullptr;
        mXOverMixChannelCount[z] = 0;
    }
    // This covers the zones and the unused mixes; the way channels were held only in the arrays
    // above.
    for (cMixChannel*& channel : mMixChannels)
        DeleteAndClear(channel);
}

// Users go before what they use: intermediates before channels, channels before the mixers, and
// the mixers before the FPGA objects they were given. Every pointer is null afterwards, so the
// method can be run again without deleting twice. The MIDI managers, the noise compensators and
// the zero dB input are left to the destructor.
void cAudioCoreDM::DestroyAudioCoreObjects()
{
    for (cXOverLevelControl*& control : mXOverLevelControls)
        DeleteAndClear(control);
    DeleteAndClear(mAutoMicMixer);
    DestroyInputIntermediates();
    DestroyMixIntermediates();
    DestroyIntermediatesForXOvers();
    DestroyMixChannels();
    DeleteAndClear(mDirectOutputGlobal);
    for (cInputChannel*& channel : mInputChannels)
        DeleteAndClear(channel);
    DeleteAndClear(mDelaySettings);
    // This driver and the channel mapper driver are not created in the methods above, yet they are
    // owned and deleted here.
    DeleteAndClear(mMeteringDriver);
    DeleteAndClear(mMonitorManagerDriver);
    // From here on GetChannelMapper returns null.
    DeleteAndClear(mChannelMapperDriver);
    for (cSignalGeneratorDriver*& generator : mSignalGeneratorDrivers)
        DeleteAndClear(generator);
    DeleteAndClear(mExpanderReturnMixerDriver);
    DeleteAndClear(mMixMixerDriver);
    DeleteAndClear(mMixerDriver);
    DeleteAndClear(mMultiPriorityDucker);
    DeleteAndClear(mFPGAMixProcManager);
    DeleteAndClear(mFPGAInputProc);
    DeleteAndClear(mFPGAMixer);
    DeleteAndClear(mFPGAMonitorProc);
    DeleteAndClear(mFPGADelayUnit);
    // The DSP driver was passed to the FPGA mixer and processors, so it is deleted only after
    // them.
    DeleteAndClear(mFDSPDriver);
    DeleteAndClear(mPortBPlusManager);
    DeleteAndClear(mPortBSocketType);
    DeleteAndClear(mPortBPlusTavlexDriver);
    DeleteAndClear(mYKDriver);
    DeleteLinkStatusDriver();
    for (cSourceSelectorController*& controller : mSourceSelectorControllers)
        DeleteAndClear(controller);
    DeleteAndClear(mMeteringRepeater);
    DeleteAndClear(mIPCtlrManagerHolder);
    DeleteAndClear(mInputNameColourManager);
    DeleteAndClear(mZoneNameColourManager);
    DeleteAndClear(mGroupNameColourManager);
    // The metering driver was lent this controller and is already gone by now.
    DeleteAndClear(mAECController);
}

// ---------------------------------------------------------------------------------------
// Accessors

cInputChannel* cAudioCoreDM::GetInputChannel(int input) const
{
    // Null stands both for a number out of range and for an input that was not created. The
    // channel stays owned by this object and becomes invalid when the core is destroyed.
    return input >= 0 && input < MAX_CHANNELS ? mInputChannels[input] : nullptr;
}

cMixChannel* cAudioCoreDM::GetMixChannel(int mix) const
{
    // Way mixes have no entry here. With 4 zones and ways on mixes 4 and 5, asking for 4 gives
    // null, and the channel is found through GetXOverMixChannel instead.
    return mix >= 0 && mix < MAX_CHANNELS ? mMixChannels[mix] : nullptr;
}

cMixChannel* cAudioCoreDM::GetXOverMixChannel(int zone, int way) const
{
    // The array is tested before its count is used. The count is that of the ways created: if 2 of
    // 3 configured ways fitted, way 2 gives null.
    if (zone < 0 || zone >= MAX_CHANNELS || !mXOverMixChannels[zone] || way < 0 || way >= mXOverMixChannelCount[zone])
        return nullptr;
    return mXOverMixChannels[zone][way];
}

cNetObject* cAudioCoreDM::GetIntermediate(int row, int channel, int way) const
{
    // The row is checked against the table's current length, channel and way against the array. An
    // empty slot also gives null, for example a stereo-only row of a mono channel.
    if (row < 0 || row >= IntermediateRowCount() || channel < 0 || channel >= MAX_CHANNELS || way < 0 ||
        way >= MAX_XOVER_WAYS)
        return nullptr;
    return mIntermediates[row][channel][way];
}

cXOverIntermediate* cAudioCoreDM::GetXOverIntermediate(int zone) const
{
    // For a stereo pair the object is found under the left zone, as CreateIntermediatesForXOvers
    // steps over the right one.
    return zone >= 0 && zone < MAX_CHANNELS ? mXOverIntermediates[zone] : nullptr;
}


cSourceSelectorController* cAudioCoreDM::GetSourceSelectorController(int mix) const
{
    // The index counts from 0, so mix 0 gives "Source Select Controller 01".
    return mix >= 0 && mix < MAX_CHANNELS ? mSourceSelectorControllers[mix] : nullptr;
}

cXOverLevelControl* cAudioCoreDM::GetXOverLevelControl(int mix) const
{
    return mix >= 0 && mix < MAX_CHANNELS ? mXOverLevelControls[mix] : nullptr;
}

cAmbientNoiseCompensator* cAudioCoreDM::GetAmbientNoiseCompensator(int n) const
{
    // The limit is the fixed number of compensators, not the channel limit used by the other
    // accessors, and null is also returned before Initialise has made them.
    return n >= 0 && n < NUMBER_OF_AMBIENT_NOISE_COMPENSATORS ? mAmbientNoiseCompensators[n] : nullptr;
}
