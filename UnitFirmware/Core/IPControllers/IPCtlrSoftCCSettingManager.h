#pragma once
// One rotary or fader of a remote controller on the unit. From the control's setting it links
// itself to what it drives (an input, zone or control-group level, a crosspoint level, a
// zone's source selector or the scene manager), turns rotary movements into level, source or
// scene changes, keeps the rotary's position in step with the driven value and fills its
// strip's LCD screen (colour, name, fader and meter bars, a value readout, the lists shown
// while a source or scene is chosen).
//
// The rotary's position, range and push state belong to the controller manager, whose
// parameters are linked to the controller; the manager offers them through
// cIPCtlrSoftCCSettingOwner, so this object never reaches into the manager itself.
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TickWhileBusy.h"
#include "TWNet/Core/TWNetTypes.h"

class cIPCtlrLCDScreenManager;
class cMixerConfigurationBase;
class cSarnelSceneHeaderGetter;
struct sParameterLinkingCommand;

// What a continuous control changes on the manager that owns it, always for its own number.
class cIPCtlrSoftCCSettingOwner
{
public:
    virtual ~cIPCtlrSoftCCSettingOwner() = default;
    // Stores the rotary position of the control and sends it on the control's value parameter.
    virtual void SetContinuousControllerValue(UBYTE cc, UWORD value) = 0;
    // Stores the range and sends it (5 bytes) on the control's range parameter.
    virtual void SetContinuousControllerRange(UBYTE cc, UWORD minimum, UWORD maximum, bool minusInfinity) = 0;
    // Sends the push state of the strip of index (index modulo strips) on its rotary push
    // switch parameter and hands it, as coming from the unit, to both controls of that strip.
    virtual void SetCCSwitchState(UBYTE index, bool state) = 0;
    // Redraws both button labels of the strip of control cc.
    virtual void ShowWidgets(UBYTE cc) = 0;
};

class cIPCtlrSoftCCSettingManager : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 46;
    static constexpr int MAX_SOURCES = 20;
    static constexpr int SOURCE_NAME_LENGTH = 16;
    static constexpr int CHANNEL_NAME_LENGTH = 11;
    // Ticks a source or scene selection stays open after the last push or move (10 s), and a
    // value readout stays on the screen after the last move (1.5 s).
    static constexpr UWORD SELECTION_TICKS = 500;
    static constexpr UBYTE READOUT_TICKS = 75;
    // A preset rotary carries scene × 100; values from here on select no scene to show.
    static constexpr UWORD PRESET_VALUE_LIMIT = 50000;

    enum eParameter : UWORD {
        VALUE_PARAMETER = 0x1000,                 // level word from or to the target
        CURRENT_SOURCE_PARAMETER = 0x1001,        // the zone's current source
        SOURCE_NAME_PARAMETER = 0x1002,           // + source, 20 of them
        SOURCE_COLOUR_PARAMETER = 0x1016,         // + source, 20 of them
        SCENE_RECALL_PARAMETER = 0x102A,          // out: the scene to recall
        CHANNEL_NAME_PARAMETER = 0x102B,
        CHANNEL_COLOUR_PARAMETER = 0x102C,
        CHANNEL_METER_PARAMETER = 0x102D,         // SWORD, 1/256 dB
    };
    // The source selector's count of sources arrives as this method.
    static constexpr UWORD NUMBER_OF_SOURCES_METHOD = 256;

    // name: "%s Continuous Controller Manager %02d" of the manager's prefix and cc + 1.
    // screen may be null (nothing is drawn); sceneHeaderGetter may be null (scenes unnamed).
    cIPCtlrSoftCCSettingManager(char const* name, cIPCtlrContinuousControllerSetting const& setting,
                                char const* managerName, char const* namePrefix, cIPCtlrSoftCCSettingOwner& manager,
                                UBYTE managerType, UBYTE slotNumber, UBYTE ccNumber, cIPCtlrLCDScreenManager* screen,
                                cSarnelSceneHeaderGetter* sceneHeaderGetter,
                                cMixerConfigurationBase& mixerConfiguration, bool secondRow);
    ~cIPCtlrSoftCCSettingManager() override;

    // Whether the setting's channels exist in the configuration (the right half of a stereo
    // pair is not addressed on its own). Unused, preset select and group level always are.
    static bool IsValid(cIPCtlrContinuousControllerSetting const& setting,
                        cMixerConfigurationBase const& mixerConfiguration);
    bool IsValid(cMixerConfigurationBase const& mixerConfiguration) const { return IsValid(mSetting, mixerConfiguration); }

    // A new setting (or the same one under a new mixer configuration): the old links go first.
    void NewSetting(cIPCtlrContinuousControllerSetting const& setting, cMixerConfigurationBase& mixerConfiguration);
    // The controller moved the rotary to value.
    void ContinuousControllerValueChanged(UWORD value);
    // The rotary's push switch changed; fromUnit when the unit itself lets it go (time-out,
    // a new number of sources, the manager's SetCCSwitchState), not when the controller reports it.
    void RotarySwitchStateChanged(bool pushed, bool fromUnit);

    bool IsRotaryHeld() const { return mRotaryHeld; }
    bool IsConfigured() const { return mConfigured; }
    cIPCtlrContinuousControllerSetting const& GetSetting() const { return mSetting; }
    UBYTE GetCCNumber() const { return mCCNumber; }
    UBYTE GetManagerType() const { return mManagerType; }
    UBYTE GetSlotNumber() const { return mSlotNumber; }
    bool IsSecondRow() const { return mSecondRow; }
    UBYTE GetNumberOfSources() const { return mNumberOfSources; }
    UBYTE GetCurrentSource() const { return mCurrentSource; }
    UBYTE GetSelectedSource() const { return mSelectedSource; }
    UWORD GetSelectedScene() const { return mSelectedScene; }
    char const* GetChannelName() const { return mChannelName; }

    // The readout of a level word: "-Inf " for 0, else the gain in dB rounded to tenths, as
    // "%5.1f".
    static void FormatValue(UWORD value, char* text, int size);

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    static void LinkFailedCallback(sParameterLinkingCommand* command);

private:
    // A countdown began: the control is ticked until its countdowns have run out (idle, the
    // controls of a unit cost the 20 ms round nothing).
    void CountdownStarted() { mTicks.Start(*this); }
    void ApplySetting(cMixerConfigurationBase& mixerConfiguration);
    void ConfigureFromSetting(bool remove);
    void LinkSourceSelectorSourceNamesAndColours(bool remove);
    void LinkToSceneManager();
    void LinkToChannelNameColourManager(bool remove);
    void LinkToMeteringPoint(UWORD meterParameter, bool remove);
    void ShowUnconfigured();
    void StoreAndSendRange(UWORD minimum, UWORD maximum, bool minusInfinity);
    void StoreAndSendValue(UWORD value);
    void SendParameter(UWORD method, UWORD value, bool word);
    void ReleaseFromUnit();

    void SoftCCParameter(cTWNetMessage const& message);
    void ZoneNumberOfSources(UBYTE count);
    void ZoneCurrentSource(UBYTE source);
    void SourceName(int source, cTWNetMessage const& message);
    void SourceColour(int source, cTWNetMessage const& message);
    void ChannelName(cTWNetMessage const& message);
    void ChannelColour(cTWNetMessage const& message);
    void ChannelMeter(cTWNetMessage const& message);

    void DisplaySourceSelection(UBYTE source);
    void DisplaySceneSelection(UWORD scene);
    void ShowValueOnScreen(UWORD value);
    void SetEastFader(UWORD value);
    void SceneName(UWORD scene, char* text, int size) const;

    bool IsSelectionFunction() const;

    void ScreenColour(ULONG colour);
    void ScreenEastType(ULONG type);
    void ScreenEastFader(UBYTE value);
    void ScreenEastMeter(UBYTE value);
    void ScreenMid1(char const* text);
    void ScreenMid2(char const* text);
    void ScreenNorthText(char const* text);
    void ScreenSouthText(char const* text);

    cTWNetMessage mMessage;
    cIPCtlrContinuousControllerSetting mSetting;
    cIPCtlrSoftCCSettingOwner& mManager;
    char mManagerName[MAX_OBJECT_NAME_LENGTH + 1] = {0};
    char mNamePrefix[16] = {0};
    UBYTE mManagerType;
    UBYTE mSlotNumber;
    UBYTE mCCNumber;
    cIPCtlrLCDScreenManager* mScreen;
    cSarnelSceneHeaderGetter* mSceneHeaderGetter;
    bool mSecondRow;
    UBYTE mNumberOfSources = 0;
    char mSourceNames[MAX_SOURCES][SOURCE_NAME_LENGTH + 1] = {};
    ULONG mSourceColours[MAX_SOURCES] = {};
    UBYTE mCurrentSource = 0;
    UBYTE mSelectedSource = 0;
    UWORD mSelectedScene = 0;
    bool mRotaryHeld = false;
    UWORD mSelectionCountdown = 0;
    char mChannelName[CHANNEL_NAME_LENGTH + 1] = {0};
    ULONG mChannelColour = 0;
    UBYTE mReadoutCountdown = 0;
    bool mConfigured = false;
    // The number of sources whose names and colours are linked, so that undoing the links
    // removes exactly those that were made.
    UBYTE mLinkedSources = 0;
    bool mCurrentSourceLinked = false;
    bool mSceneManagerLinked = false;
    cTickWhileBusy mTicks;
};
