#pragma once
// The unit's audio core: it builds and owns the DSP processors of the mix FPGA, the mixers,
// one input channel per input and one mix channel per mix, the "- Intermediate" objects the
// application links to, the name and colour managers, the option-card slot, the expander
// links, the MIDI managers, the ambient noise compensators and the automatic mic mixer. It
// rebuilds the zone side when the mixer configuration changes and one pair when its stereo
// state changes, hands a scene's recall filter to every object, answers the MIDI manager's
// mic-pre, trim and source-selector requests and ticks its drivers.
//
// The unit variants derive from it: their CreateAudioCoreObjects creates the model's
// hardware objects (channel mapper driver, FDSP driver, delay unit, metering driver, link
// status driver, own expander-port driver), sets the unit type and the two counts, and then
// calls the base version.
//
// Every operation runs on the thread that owns the unit's network objects (construction
// under the message-poll lock; changes on the message-poll thread). TickEvent runs on the
// unit host's tick.
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "Common/ChannelMapperDiscovery.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QtGlobal>

class cAECController;
class cAmbientNoiseCompensator;
class cAnalogueInput;
class cAutoMicMixer;
class cChannelMapper;
class cChannelMapperDriver;
class cDelaySettings;
class cDirectOutputGlobal;
class cEthernetSwitchSetup;
class cExpanderReturnMixerDriver;
class cFDSPDriver;
class cFPGADelayUnitBase;
class cFPGAInputProc;
class cFPGAMixProcManager;
class cFPGAMixer;
class cFPGAMonitorProc;
class cHWGPIODriverBase;
class cIPCtlrManagerHolderBase;
class cInputChannel;
class cMIDISoftControlManager;
class cMeteringDriverBase;
class cMixChannel;
class cMixFPGAHSLinkStatusDriverBase;
class cMixMixerDriver;
class cMixerConfigurationBase;
class cMixerDriver;
class cMonitorManagerDriver;
class cMultiPriorityDucker;
class cNameColourManager;
class cNetObject;
class cNonVolatileStorageManager;
class cPlaybackManager;
class cPortBPlusManager;
class cPortBPlusTavlexDriver;
class cPortBSocketType;
class cSPIMasterBase;
class cSignalGeneratorDriver;
class cSourceSelectorController;
class cUnitMIDIManager;
class cUnitMeteringRepeater;
class cUnitMicPreInputDriver;
class cUnitSceneSafesOrRecallFilter;
struct sMixSceneSafeRecallFilter;
class cXOverIntermediate;
class cXOverLevelControl;
class cYKDriver;
class cZerodBInput;

class cAudioCoreDM
{
public:
    static constexpr int MAX_CHANNELS = 64;
    static constexpr int MAX_GROUPS = 32;
    static constexpr int MAX_XOVER_WAYS = 4;
    static constexpr int NUMBER_OF_SIGNAL_GENERATORS = 8;
    static constexpr int NUMBER_OF_AMBIENT_NOISE_COMPENSATORS = 64;
    static constexpr ULONG NO_EXPANSION_MODULE = 63;
    static constexpr ULONG ECHO_CANCELLER_MODULE = 1;
    static constexpr SLONG DEFAULT_UNIT_TYPE = 4;   // what the 64-channel unit keeps
    // What the MIDI manager is sent for a mic pre without an analogue input (the gain word
    // 32769) and for the trim of an input channel that does not exist (0 dB).
    static constexpr UWORD NO_MIC_PRE_GAIN = 32769;
    static constexpr UWORD NO_INPUT_TRIM = 32768;
    // The bands every PEQ intermediate (input, zone, crossover way) is built with.
    static constexpr UBYTE PEQ_BANDS = 8;
    static constexpr UBYTE SIDE_CHAIN_PEQ_BANDS = 2;

    cAudioCoreDM(cSPIMasterBase* spi, cHWGPIODriverBase* gpio, cNonVolatileStorageManager& storage,
                 cMixerConfigurationBase& mixerConfiguration, cUnitMicPreInputDriver* micPreDriver);
    virtual ~cAudioCoreDM();
    cAudioCoreDM(cAudioCoreDM const&) = delete;
    cAudioCoreDM& operator=(cAudioCoreDM const&) = delete;

    // Creates every audio object; called once by the top object.
    void Initialise(cEthernetSwitchSetup* ethernetSwitch, cPlaybackManager* playbackManager);
    // Called once each by the top object after Initialise.
    void CreateExpansionModuleObjects();
    void CreateNetObjects(cNonVolatileStorageManager& storage);
    virtual void TickEvent();

    // The walks of CreateAudioCoreObjects that also run on their own.
    void CreateInputIntermediates();
    void CreateMixIntermediates();
    void CreateIntermediatesForXOvers();

    // Reconfiguration (AudioCoreDMReconfiguration.cpp).
    void MixerConfigAboutToChange();
    void MixerConfigChanged();
    void StereosChanged();
    void InputStereoChanged(UBYTE pair);
    void ZoneStereoChanged(UBYTE pair);
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter& filter);
    void RefreshSideChainSources();

    void AssignInputInsert1(UBYTE input, bool on);
    void AssignInputInsert2(UBYTE input, bool on);
    void AssignZoneInsert(UBYTE zone, bool on);

    void MIDIInputMicPreGain(UBYTE input, SWORD gain);
    void MIDIInputMicPrePad(UBYTE input, bool on);
    void MIDIInputMicPrePP(UBYTE input, bool on);
    void MIDIGetMicPreGain(UBYTE input);
    void MIDIGetMicPrePad(UBYTE input);
    void MIDIGetMicPrePP(UBYTE input);
    void MIDIInputTrim(UBYTE input, UWORD trim);
    void MIDISendInputTrim(UBYTE input);
    void MIDINewSourceSelectorSource(UBYTE zone, UBYTE source);
    void MIDIGetSourceSelectorSource(UBYTE zone);

    void NewMicPreGain(eAudioSourceType type, UWORD index, SWORD gain);
    void NewMicPrePad(eAudioSourceType type, UWORD index, bool on);
    void NewMicPrePP(eAudioSourceType type, UWORD index, bool on);

    // Null (colour 0) outside the channels that exist.
    const char* GetInputChannelName(UBYTE input);
    const char* GetZoneChannelName(UBYTE zone);
    const char* GetControlGroupChannelName(UBYTE group);
    UBYTE GetInputChannelColour(UBYTE input);
    UBYTE GetZoneChannelColour(UBYTE zone);
    UBYTE GetControlGroupChannelColour(UBYTE group);

    // Accessors (null outside the arrays).
    SLONG GetUnitType() const { return mUnitType; }
    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfMixes() const { return mNumberOfMixes; }
    ULONG GetExpansionModuleID() const { return mExpansionModuleID; }
    void SetExpansionModuleID(ULONG id) { mExpansionModuleID = id; }
    cChannelMapperDriver* GetChannelMapperDriver() const { return mChannelMapperDriver; }
    // The router, through the channel mapper driver (null without a driver).
    cChannelMapper* GetChannelMapper() const;
    cMixerConfigurationBase& GetMixerConfiguration() const { return *mMixerConfiguration; }
    cNonVolatileStorageManager& GetNonVolatileStorage() const { return *mNonVolatileStorage; }
    cUnitMicPreInputDriver* GetMicPreInputDriver() const { return mMicPreInputDriver; }
    cFDSPDriver* GetFDSPDriver() const { return mFDSPDriver; }
    cFPGAMixer* GetFPGAMixer() const { return mFPGAMixer; }
    cFPGAInputProc* GetFPGAInputProc() const { return mFPGAInputProc; }
    cFPGAMixProcManager* GetFPGAMixProcManager() const { return mFPGAMixProcManager; }
    cFPGAMonitorProc* GetFPGAMonitorProc() const { return mFPGAMonitorProc; }
    cFPGADelayUnitBase* GetFPGADelayUnit() const { return mFPGADelayUnit; }
    cMeteringDriverBase* GetMeteringDriver() const { return mMeteringDriver; }
    cMultiPriorityDucker* GetMultiPriorityDucker() const { return mMultiPriorityDucker; }
    cMixerDriver* GetMixerDriver() const { return mMixerDriver; }
    cMixMixerDriver* GetMixMixerDriver() const { return mMixMixerDriver; }
    cExpanderReturnMixerDriver* GetExpanderReturnMixerDriver() const { return mExpanderReturnMixerDriver; }
    cPortBPlusManager* GetPortBPlusManager() const { return mPortBPlusManager; }
    cPortBPlusTavlexDriver* GetPortBPlusTavlexDriver() const { return mPortBPlusTavlexDriver; }
    cYKDriver* GetYKDriver() const { return mYKDriver; }
    cInputChannel* GetInputChannel(int input) const;
    cMixChannel* GetMixChannel(int mix) const;
    // Way (0-based) of a zone's crossover array; null when the zone has no such way.
    cMixChannel* GetXOverMixChannel(int zone, int way) const;
    // The intermediate of a row of the processing-block table for a channel (input or zone,
    // from 0; the first of a stereo pair holds the pair's) and, for a crossover way's row,
    // a way; null when none was built.
    cNetObject* GetIntermediate(int row, int channel, int way = 0) const;
    cXOverIntermediate* GetXOverIntermediate(int zone) const;
    cSourceSelectorController* GetSourceSelectorController(int mix) const;
    cXOverLevelControl* GetXOverLevelControl(int mix) const;
    cAmbientNoiseCompensator* GetAmbientNoiseCompensator(int n) const;
    cAutoMicMixer* GetAutoMicMixer() const { return mAutoMicMixer; }
    cNameColourManager* GetInputNameColourManager() const { return mInputNameColourManager; }
    cNameColourManager* GetZoneNameColourManager() const { return mZoneNameColourManager; }
    cNameColourManager* GetGroupNameColourManager() const { return mGroupNameColourManager; }
    cIPCtlrManagerHolderBase* GetIPCtlrManagerHolder() const { return mIPCtlrManagerHolder; }
    cMIDISoftControlManager* GetMIDISoftControlManager() const { return mMIDISoftControlManager; }
    cUnitMIDIManager* GetMIDIManager() const { return mMIDIManager; }
    cAECController* GetAECController() const { return mAECController; }
    cUnitMeteringRepeater* GetMeteringRepeater() const { return mMeteringRepeater; }
    cZerodBInput* GetZerodBInput() const { return mZerodBInput; }
    // The storage manager's next free offset just before the first mix channel was created.
    quint64 GetMixChannelStorageMark() const { return mMixChannelStorageMark; }

protected:
    // The base creation; the variants call it last from their override.
    virtual void CreateAudioCoreObjects(cEthernetSwitchSetup* ethernetSwitch);

    // Builds the intermediates of one place of the processing-block table for a channel
    // (names numbered from index + 1), bound to one channel's block objects or to both of a
    // stereo pair; a crossover way's also take the way and the zone's way count.
    void CreateIntermediates(eIntermediatePlace place, UBYTE channel, bool stereo, UBYTE way = 0, UBYTE ways = 0);
    void CreateInputIntermediatesMono(UBYTE input) { CreateIntermediates(INTERMEDIATE_INPUT, input, false); }
    void CreateInputIntermediatesStereo(UBYTE input) { CreateIntermediates(INTERMEDIATE_INPUT, input, true); }
    void CreateZoneIntermediatesMono(UBYTE zone) { CreateIntermediates(INTERMEDIATE_ZONE, zone, false); }
    void CreateZoneIntermediatesStereo(UBYTE zone) { CreateIntermediates(INTERMEDIATE_ZONE, zone, true); }
    // Deletes the intermediates of one place for the channels first to last.
    void DestroyIntermediates(eIntermediatePlace place, int first, int last);

    void CreateMixChannelsForZones(bool recreate);
    void CreateMixChannelsForXOvers(bool recreate);
    void CreateIntermediatesForXOvers(UBYTE zone, UBYTE ways);
    // Queues (or removes) the links that keep a stereo pair's digital attenuators equal.
    void LinkInputDattens(UBYTE input, bool remove);
    void RecreateMixChannelsandIntermediates();

    void DestroyInputIntermediates(UBYTE pair);
    void DestroyInputIntermediates();
    void DestroyMixIntermediates(UBYTE pair);
    void DestroyMixIntermediates();
    void DestroyIntermediatesForXOvers();
    void DestroyIntermediatesForXOvers(UBYTE zone);
    void DestroyMixChannels();
    void DestroyAudioCoreObjects();

    // The mic pre behind input channel n, through the router: false when the channel's
    // source is no mic-pre driver of this unit (or that driver is absent); otherwise the
    // driver's analogue input at the source index, which may be null.
    bool FindMicPre(UBYTE input, cAnalogueInput*& analogue) const;
    // Hands one zone's recall area (a pair's second zone gets the first one's) to its
    // objects; ownArea is the zone's own area.
    void MixRecallFilterChanged(UBYTE zone, sMixSceneSafeRecallFilter const& area,
                                sMixSceneSafeRecallFilter const& ownArea);
    // The link status driver belongs to the board layer; these are the only calls made on it.
    void TellLinkStatusDriverPresence();
    void TickLinkStatusDriver();
    void DeleteLinkStatusDriver();
    // Moves the storage manager's allocation cursor.
    void SetStorageNextFree(quint64 offset);

    // Members in this order; pointers are owned unless marked.
    cSPIMasterBase* mSPIMaster;                          // not owned
    cHWGPIODriverBase* mHWGPIODriver;                    // not owned
    cMixerConfigurationBase* mMixerConfiguration;        // not owned
    cNonVolatileStorageManager* mNonVolatileStorage;     // not owned
    SLONG mUnitType = DEFAULT_UNIT_TYPE;
    UBYTE mNumberOfInputs = 0;
    UBYTE mNumberOfMixes = 0;
    cChannelMapperDriver* mChannelMapperDriver = nullptr;
    cUnitMicPreInputDriver* mMicPreInputDriver;          // not owned
    cMixFPGAHSLinkStatusDriverBase* mHSLinkStatusDriver = nullptr;
    cPortBPlusManager* mPortBPlusManager = nullptr;
    cPortBSocketType* mPortBSocketType = nullptr;
    cYKDriver* mYKDriver = nullptr;
    cPortBPlusTavlexDriver* mPortBPlusTavlexDriver = nullptr;
    cFDSPDriver* mFDSPDriver = nullptr;
    cFPGAMixer* mFPGAMixer = nullptr;
    cFPGAInputProc* mFPGAInputProc = nullptr;
    cFPGAMixProcManager* mFPGAMixProcManager = nullptr;
    cFPGAMonitorProc* mFPGAMonitorProc = nullptr;
    cFPGADelayUnitBase* mFPGADelayUnit = nullptr;
    cMultiPriorityDucker* mMultiPriorityDucker = nullptr;
    cMixerDriver* mMixerDriver = nullptr;
    cMixMixerDriver* mMixMixerDriver = nullptr;
    cExpanderReturnMixerDriver* mExpanderReturnMixerDriver = nullptr;
    cSignalGeneratorDriver* mSignalGeneratorDrivers[NUMBER_OF_SIGNAL_GENERATORS] = {};
    cMonitorManagerDriver* mMonitorManagerDriver = nullptr;
    cMeteringDriverBase* mMeteringDriver = nullptr;
    cInputChannel* mInputChannels[MAX_CHANNELS] = {};
    cDirectOutputGlobal* mDirectOutputGlobal = nullptr;
    quint64 mMixChannelStorageMark = 0;
    cMixChannel* mMixChannels[MAX_CHANNELS] = {};
    cMixChannel** mXOverMixChannels[MAX_CHANNELS] = {};
    UBYTE mXOverMixChannelCount[MAX_CHANNELS] = {};      // entries of each crossover array
    // By table row, channel and (crossover ways only) way.
    cNetObject* mIntermediates[MAX_INTERMEDIATE_ROWS][MAX_CHANNELS][MAX_XOVER_WAYS] = {};
    cDelaySettings* mDelaySettings = nullptr;
    cAECController* mAECController = nullptr;
    ULONG mExpansionModuleID = NO_EXPANSION_MODULE;
    cSourceSelectorController* mSourceSelectorControllers[MAX_CHANNELS] = {};
    cUnitMeteringRepeater* mMeteringRepeater = nullptr;
    cIPCtlrManagerHolderBase* mIPCtlrManagerHolder = nullptr;
    cNameColourManager* mInputNameColourManager = nullptr;
    cNameColourManager* mZoneNameColourManager = nullptr;
    cNameColourManager* mGroupNameColourManager = nullptr;
    cZerodBInput* mZerodBInput = nullptr;
    cMIDISoftControlManager* mMIDISoftControlManager = nullptr;
    cUnitMIDIManager* mMIDIManager = nullptr;
    cXOverIntermediate* mXOverIntermediates[MAX_CHANNELS] = {};
    cAmbientNoiseCompensator* mAmbientNoiseCompensators[NUMBER_OF_AMBIENT_NOISE_COMPENSATORS] = {};
    cAutoMicMixer* mAutoMicMixer = nullptr;
    cXOverLevelControl* mXOverLevelControls[MAX_CHANNELS] = {};
    void* mHardwareHandle = nullptr;                     // the variant's; not owned
};
