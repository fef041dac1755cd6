#pragma once
// The manager of one RP6, RP8 or RP1 wall-controller slot. On top of the connection manager
// it keeps, per layer, each key's press, release and lamp records and each continuous
// control's record in its stored cells; it builds the unit-side objects that carry the
// current layer out (soft switches and LEDs from the soft-control factory, one CC setting
// manager per continuous control, one LCD screen manager per strip), labels the keys on the
// strips' screens, links all of it to the controller's objects once the controller is
// connected, and looks after the displays' brightness, idle dimming and layer changes.
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerBase.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSoftCCSettingManager.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/SoftControlSetting.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/TWNetTypes.h"

#include <vector>

class cIPCtlrLCDScreenManager;
class cIPCtlrManagerHolderBase;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cSarnelSceneHeaderGetter;
class cSoftLEDControl;
class cSoftSwitchControl;

class cIPCtlrManager : public cIPCtlrManagerBase, public cIPCtlrSoftCCSettingOwner
{
public:
    static constexpr UBYTE IP_CONTROLLER_MANAGER_VERSION_1 = 1;
    static constexpr UBYTE IP_CONTROLLER_MANAGER_VERSION_2 = 2;
    static constexpr UBYTE CURRENT_VERSION = 2;
    static constexpr UWORD SENTINEL_BEGINNING = 13869;
    static constexpr UWORD SENTINEL_END = 29483;

    static constexpr UWORD BRIGHTNESS_SWITCH_METHOD = PARAMETER_BASE + 3;
    static constexpr UWORD BRIGHTNESS_METHOD = PARAMETER_BASE + 4;
    static constexpr UWORD LAYER_METHOD = PARAMETER_BASE + 5;
    static constexpr UWORD AUTO_DIM_METHOD = PARAMETER_BASE + 6;
    static constexpr UBYTE MAX_BRIGHTNESS_STEP = 9;
    static constexpr UWORD BRIGHTNESS_PER_STEP = 128;
    static constexpr UWORD DIMMED_BRIGHTNESS = 50;
    static constexpr UWORD IDLE_TICKS_BEFORE_DIMMING = 500;

    // Indices into the parameter bases, in the order they are kept.
    enum eParameterBase {
        SWITCH_STATES = 0,
        LAMP_STATES = 1,
        PRESS_SETTINGS = 2,
        RELEASE_SETTINGS = 3,
        LAMP_SETTINGS = 4,
        ROTARY_PUSH_SWITCHES = 5,
        CC_LATCHING = 6,
        CC_VALUES = 7,
        CC_RANGES = 8,
        CC_SETTINGS = 9,
        NUMBER_OF_BASES = 10,
    };

    struct sDimensions {
        UBYTE ccs;
        UBYTE strips;
        UBYTE switches;
        UBYTE lamps;
        UBYTE layers;
        UBYTE rotaryPushSwitches;
    };
    // The dimensions of a manager type; all zero (reported) for another type.
    static sDimensions DimensionsOf(eIPControllerManagerType type);
    // The number of parameters a manager of that type has (0 for another type).
    static UWORD NumberOfParametersOf(eIPControllerManagerType type);

    cIPCtlrManager(cIPCtlrManagerHolderBase* holder, char const* name, eIPControllerManagerType type, UBYTE slot,
                   cNonVolatileStorageManager& storage, UWORD numberOfParameters,
                   cMixerConfigurationBase& mixerConfiguration, cSarnelSceneHeaderGetter* sceneHeaderGetter);
    ~cIPCtlrManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    // Also while the displays' auto-dim count runs.
    bool NeedsActionTick() const override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    void CreateAssignments() override;

    // Stored settings changes (layer, item, record); a change of the current layer rebuilds
    // the item's live object.
    void NewSoftSwitchPressSetting(UBYTE layer, UBYTE item, cSoftControlSetting const& setting);
    void NewSoftSwitchReleaseSetting(UBYTE layer, UBYTE item, cSoftControlSetting const& setting);
    void NewSoftLEDSetting(UBYTE layer, UBYTE item, cSoftControlSetting const& setting);
    void NewContinuousControllerSetting(UBYTE layer, UBYTE item, cIPCtlrContinuousControllerSetting const& setting);

    // Called by the CC setting managers for their own CC.
    void SetContinuousControllerValue(UBYTE cc, UWORD value) override;
    void SetContinuousControllerRange(UBYTE cc, UWORD minimum, UWORD maximum, bool minusInfinity) override;
    void SetCCSwitchState(UBYTE index, bool state) override;
    // Redraws both key labels of the strip of CC n.
    void ShowWidgets(UBYTE cc) override;
    void SetContinuousControllerLatching(UBYTE rotary, bool latching);
    void MultiCCSwitchStateChanged(UBYTE rotary, bool state);

    void NewSceneHeader(UWORD scene) override;
    void NewMixerConfiguration() override;
    void SetRecallSafe(bool safe) override { mRecallSafe = safe; }
    bool IsRecallSafe() const { return mRecallSafe; }

    sDimensions const& Dimensions() const { return mDimensions; }
    UWORD ParameterBase(eParameterBase base) const { return mBases[base]; }
    UBYTE CurrentLayer() const { return mCurrentLayer; }
    UBYTE BrightnessStep() const;
    bool AutoDim() const;
    bool IsDimmed() const { return mDimmed; }
    UWORD IdleCounter() const { return mIdleCounter; }
    char const* NamePrefix() const { return mNamePrefix; }
    cSoftControlSetting PressSetting(UBYTE layer, UBYTE item) const;
    cSoftControlSetting ReleaseSetting(UBYTE layer, UBYTE item) const;
    cSoftControlSetting LEDSetting(UBYTE layer, UBYTE item) const;
    cIPCtlrContinuousControllerSetting CCSetting(UBYTE layer, UBYTE item) const;
    cSoftSwitchControl* PressSwitch(UBYTE item) const;
    cSoftSwitchControl* ReleaseSwitch(UBYTE item) const;
    cSoftLEDControl* SoftLED(UBYTE item) const;
    cIPCtlrLCDScreenManager* ScreenManager(UBYTE strip) const;
    cIPCtlrSoftCCSettingManager* CCSettingManager(UBYTE cc) const;
    UWORD CCValue(UBYTE cc) const { return cc < mCCValues.size() ? mCCValues[cc] : 0; }

private:
    enum eSettingKind { PRESS = 0, RELEASE = 1, LAMP = 2 };

    void SetUpDimensions();
    void LoadFromNonVolatileStorage(cNonVolatileStorageManager& storage);
    void CreateSubObjects();
    void CreateSoftSwitches();
    void CreateSoftLEDs();
    void CreateSoftSwitch(UBYTE item, bool press);
    void CreateSoftLED(UBYTE item);
    void SetupScreen(UBYTE lamp);
    void ResetCCState(UBYTE cc);
    void ApplyCCSetting(UBYTE cc);
    void SendLatchingOfSecondRow(UBYTE cc);

    void LayerChanged(cTWNetMessage& message);
    void BrightnessSwitchPressed(bool pressed);
    void SetNormalBrightness();
    void DimDisplays();
    void InformOtherObjectsOfBrightnessValue(UWORD value);
    void AutoDimChanged(cTWNetMessage& message);

    bool SoftControlSettingFromMessage(eSettingKind kind, cTWNetMessage& message);
    bool ContinuousControllerSettingFromMessage(cTWNetMessage& message);
    void NewSetting(eSettingKind kind, UBYTE layer, UBYTE item, cSoftControlSetting const& setting);
    void InformOtherObjectsOfNewSetting(eSettingKind kind, UBYTE layer, UBYTE item);
    void InformOtherObjectsOfNewCCSetting(UBYTE layer, UBYTE item);
    void ContinuousControllerValueChanged(cTWNetMessage& message);

    void AnswerStatus(cTWNetMessage const& message);
    void ApplyStatus(cTWNetMessage const& message);

    // Sends a parameter message to the parameter's linked objects.
    void InformMethod(UWORD method, UBYTE const* data, UWORD length);
    void InformMethodByte(UWORD method, UBYTE value);
    void Reply(UWORD connectionId, UWORD handle, UWORD method, UBYTE const* data, UWORD length);
    // Sends what mOut holds to the method's linked objects, or to one object.
    void InformOut(UWORD method);
    void SendOut(UWORD connectionId, UWORD handle, UWORD method);
    void QueueLink(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod, bool sync,
                   bool bidirect);
    // "target/object": the controller's object of that name.
    void ControllerPath(char* path, size_t size, char const* format, int number) const;

    // Which block a parameter method falls in; -1 when none. item is the index in the block.
    int BlockOf(UWORD method, int& item) const;
    int BlockSize(int base) const;
    UBYTE* SettingCell(eSettingKind kind, UBYTE layer, UBYTE item) const;
    UBYTE* CCSettingCell(UBYTE layer, UBYTE item) const;
    void WriteSettingCell(eSettingKind kind, UBYTE layer, UBYTE item, cSoftControlSetting const& setting);
    bool IsSecondRow(UBYTE cc) const { return cc >= mDimensions.strips; }

    cSarnelSceneHeaderGetter* mSceneHeaderGetter;
    char mNamePrefix[10];
    sDimensions mDimensions{};
    std::vector<cIPCtlrLCDScreenManager*> mScreenManagers;
    std::vector<cIPCtlrSoftCCSettingManager*> mCCSettingManagers;
    std::vector<cSoftSwitchControl*> mPressSwitches;
    std::vector<cSoftSwitchControl*> mReleaseSwitches;
    std::vector<cSoftLEDControl*> mSoftLEDs;
    cStoredCells mCells;
    UBYTE* mBrightnessCell = nullptr;   // UWORD as the unit keeps it
    UBYTE* mAutoDimCell = nullptr;
    std::vector<UBYTE*> mCCSettingCells;     // layer × CCs
    std::vector<UBYTE*> mSwitchSettingCells; // layer × switches × (press, release)
    std::vector<UBYTE*> mLampSettingCells;   // layer × lamps
    UWORD mBases[NUMBER_OF_BASES]{};
    std::vector<UWORD> mCCValues;
    std::vector<UWORD> mCCMinimums;
    std::vector<UWORD> mCCMaximums;
    std::vector<bool> mCCMinusInfinity;
    UWORD mIdleCounter = 0;
    bool mDimmed = false;
    UBYTE mCurrentLayer = 0;
    bool mRecallSafe = false;
    cTWNetMessage mOut;
};
