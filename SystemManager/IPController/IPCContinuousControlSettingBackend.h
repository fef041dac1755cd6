#pragma once
// The editor of one continuous control (a rotary or fader) of a controller slot: the control's
// record (cIPCtlrContinuousControllerSetting) laid out as QML properties, which function is
// chosen, which fields that function uses and their limits, plus the channel and preset pickers
// the page opens for those fields.
//
// The slot mirror makes one editor for its whole life, loads it when the user selects a
// continuous control and reloads it when the unit reports that control's record; disable()
// empties it when a key or nothing is selected. Every accepted edit goes to the unit at once
// through the mirror (ApplyContinuousControlSettingBeingConfigured), whose reply reloads the
// editor, so the page always ends up showing what the unit holds; there is no local undo.
//
// GUI thread only.
#include "Common/SoftControlSetting.h"
#include "QtGUIComponents/AdaptingCCDriver.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QList>
#include <QString>

class cGridSelectionTabsBackend;
class cIPCContinuousControlSettingBackend;
class cIPCUnitManager;
class cSystemManager;

// The page's value editors for the two ends of the level range; a write that changes the
// field applies it like any other edit.
class cSettingBackendAudioRangeMinDriver : public cAdaptingCCDriver
{
    Q_OBJECT
public:
    explicit cSettingBackendAudioRangeMinDriver(cIPCContinuousControlSettingBackend& editor);
    int GetValue() const override;
    void SetValue(int value) override;

private:
    cIPCContinuousControlSettingBackend& mEditor;
};

class cSettingBackendAudioRangeMaxDriver : public cAdaptingCCDriver
{
    Q_OBJECT
public:
    explicit cSettingBackendAudioRangeMaxDriver(cIPCContinuousControlSettingBackend& editor);
    int GetValue() const override;
    void SetValue(int value) override;

private:
    cIPCContinuousControlSettingBackend& mEditor;
};

class cIPCContinuousControlSettingBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY coreChanged)
    Q_PROPERTY(QList<int> availableFunctions READ availableFunctions NOTIFY coreChanged)
    Q_PROPERTY(int ccIndex READ ccIndex NOTIFY coreChanged)
    Q_PROPERTY(int ccLocation READ ccLocation NOTIFY coreChanged)
    Q_PROPERTY(bool usesInputChannel READ usesInputChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesZoneChannel READ usesZoneChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesZoneFromChannel READ usesZoneFromChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesZoneToChannel READ usesZoneToChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesGroupChannel READ usesGroupChannel NOTIFY coreChanged)
    Q_PROPERTY(bool usesAudioLevels READ usesAudioLevels NOTIFY coreChanged)
    Q_PROPERTY(bool usesSceneRange READ usesSceneRange NOTIFY coreChanged)
    Q_PROPERTY(int maxInputChannel READ maxInputChannel NOTIFY coreChanged)
    Q_PROPERTY(int maxZoneChannel READ maxZoneChannel NOTIFY coreChanged)
    Q_PROPERTY(int maxGroupChannel READ maxGroupChannel NOTIFY coreChanged)
    Q_PROPERTY(int maxScene READ maxScene NOTIFY coreChanged)
    Q_PROPERTY(int audioRangeLimitMin READ audioRangeLimitMin NOTIFY coreChanged)
    Q_PROPERTY(int audioRangeLimitMax READ audioRangeLimitMax NOTIFY coreChanged)
    Q_PROPERTY(int functionIndex READ functionIndex WRITE setFunctionIndex NOTIFY functionIndexChanged)
    Q_PROPERTY(int inputChannel READ inputChannel WRITE setInputChannel NOTIFY inputChannelChanged)
    Q_PROPERTY(int zoneChannel READ zoneChannel WRITE setZoneChannel NOTIFY zoneChannelChanged)
    Q_PROPERTY(int zoneFromChannel READ zoneFromChannel WRITE setZoneFromChannel NOTIFY zoneFromChannelChanged)
    Q_PROPERTY(int zoneToChannel READ zoneToChannel WRITE setZoneToChannel NOTIFY zoneToChannelChanged)
    Q_PROPERTY(int groupChannel READ groupChannel WRITE setGroupChannel NOTIFY groupChannelChanged)
    Q_PROPERTY(int sceneIndexLow READ sceneIndexLow WRITE setSceneIndexLow NOTIFY sceneIndexLowChanged)
    Q_PROPERTY(int sceneIndexHigh READ sceneIndexHigh WRITE setSceneIndexHigh NOTIFY sceneIndexHighChanged)
    Q_PROPERTY(bool audioTaper READ audioTaper WRITE setAudioTaper NOTIFY audioTaperChanged)
    Q_PROPERTY(bool minusInfMin READ minusInfMin WRITE setMinusInfMin NOTIFY minusInfMinChanged)
    Q_PROPERTY(int audioRangeMin READ audioRangeMin WRITE setAudioRangeMin NOTIFY audioRangeMinChanged)
    Q_PROPERTY(int audioRangeMax READ audioRangeMax WRITE setAudioRangeMax NOTIFY audioRangeMaxChanged)
    Q_PROPERTY(bool showValuesOnDisplay READ showValuesOnDisplay WRITE setShowValuesOnDisplay NOTIFY
                   showValuesOnDisplayChanged)
    Q_PROPERTY(cAdaptingCCDriver* audioRangeMinDriver READ audioRangeMinDriver CONSTANT)
    Q_PROPERTY(cAdaptingCCDriver* audioRangeMaxDriver READ audioRangeMaxDriver CONSTANT)
public:
    // The grid types of the pickers, as the popup reports them back.
    enum eGridType {
        GRID_INPUT = 0,
        GRID_ZONE = 1,
        GRID_GROUP = 2,
        GRID_SCENE_LOW = 3,
        GRID_SCENE_HIGH = 4,
        GRID_ZONE_FROM = 5,
        GRID_ZONE_TO = 6,
    };
    Q_ENUM(eGridType)

    // Gain words of -59 dB and +10 dB: the range a level control may span.
    static constexpr int AUDIO_RANGE_LIMIT_MIN = 17664;
    static constexpr int AUDIO_RANGE_LIMIT_MAX = 35328;
    static constexpr int CONTROL_GROUPS = 32;
    static constexpr int MAX_PRESET_RANGE_SCENE = 100;
    // A preset range covers at most this many presets.
    static constexpr int PRESET_WINDOW = 20;
    // Preset Select keeps its presets as multiples of this in the record's range words.
    static constexpr int PRESET_RANGE_STEP = 100;

    cIPCContinuousControlSettingBackend(cSystemManager& systemManager, cIPCUnitManager& unitManager);
    ~cIPCContinuousControlSettingBackend() override;

    bool active() const { return mCCIndex >= 0; }
    QList<int> availableFunctions() const { return mAvailableFunctions; }
    int ccIndex() const { return mCCIndex; }
    int ccLocation() const { return mCCLocation; }
    bool usesInputChannel() const { return mUsesInputChannel; }
    bool usesZoneChannel() const { return mUsesZoneChannel; }
    bool usesZoneFromChannel() const { return mUsesZoneFromChannel; }
    bool usesZoneToChannel() const { return mUsesZoneToChannel; }
    bool usesGroupChannel() const { return mUsesGroupChannel; }
    bool usesAudioLevels() const { return mUsesAudioLevels; }
    bool usesSceneRange() const { return mUsesSceneRange; }
    int maxInputChannel() const { return mMaxInputChannel; }
    int maxZoneChannel() const { return mMaxZoneChannel; }
    int maxGroupChannel() const { return mMaxGroupChannel; }
    int maxScene() const { return mMaxScene; }
    int audioRangeLimitMin() const { return mAudioRangeLimitMin; }
    int audioRangeLimitMax() const { return mAudioRangeLimitMax; }
    int functionIndex() const { return mFunctionIndex; }
    int inputChannel() const { return mInputChannel; }
    int zoneChannel() const { return mZoneChannel; }
    int zoneFromChannel() const { return mZoneFromChannel; }
    int zoneToChannel() const { return mZoneToChannel; }
    int groupChannel() const { return mGroupChannel; }
    int sceneIndexLow() const { return mSceneIndexLow; }
    int sceneIndexHigh() const { return mSceneIndexHigh; }
    bool audioTaper() const { return mAudioTaper; }
    bool minusInfMin() const { return mMinusInfMin; }
    int audioRangeMin() const { return mAudioRangeMin; }
    int audioRangeMax() const { return mAudioRangeMax; }
    bool showValuesOnDisplay() const { return mShowValuesOnDisplay; }
    cAdaptingCCDriver* audioRangeMinDriver() const { return mAudioRangeMinDriver; }
    cAdaptingCCDriver* audioRangeMaxDriver() const { return mAudioRangeMaxDriver; }

    // Each stores a changed value, emits its signal and applies; an equal value does nothing.
    // A new function resets every field to that function's defaults before it applies.
    void setFunctionIndex(int function);
    void setInputChannel(int channel);
    void setZoneChannel(int channel);
    void setZoneFromChannel(int channel);
    void setZoneToChannel(int channel);
    void setGroupChannel(int channel);
    // The preset range stays within PRESET_WINDOW presets: the other end follows.
    void setSceneIndexLow(int scene);
    void setSceneIndexHigh(int scene);
    void setAudioTaper(bool taper);
    void setMinusInfMin(bool minusInf);
    void setAudioRangeMin(int gain);
    void setAudioRangeMax(int gain);
    void setShowValuesOnDisplay(bool show);

    // ---- for the slot mirror
    // Shows the record of control ccIndex at location ccLocation (location 0 offers only the
    // functions that step through choices); sends nothing.
    void setFromContinuousControlSetting(int ccIndex, int ccLocation, cIPCtlrContinuousControllerSetting const& record);
    // Empty and inactive; sends nothing.
    void disable();
    // The record the fields stand for: what an apply stores for control ccIndex. Channel bytes
    // a function does not use are 0; an unknown function gives its code with every other
    // field cleared (range maximum 0xFFFF).
    cIPCtlrContinuousControllerSetting ContinuousControlSetting() const;

    // "Unused", "I/P Level" … ; "Unknown function type" outside 0-7.
    Q_INVOKABLE QString functionLabelForFunctionType(int function) const;

    // ---- pickers (the dialog goes to QML, which owns it from then on)
    Q_INVOKABLE cGridSelectionTabsBackend* createInputChannelGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneChannelGridSelection(int GridType = GRID_ZONE);
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneFromChannelGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneToChannelGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createGroupChannelGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createSceneLowGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createSceneHighGridSelection();
    // The popup's answer: param1 is the chosen channel or preset; param2 is not used.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    // Every picker of this editor is single choice; a list of one entry is taken as that
    // choice, anything else is refused with a log entry.
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> chosen);

signals:
    void coreChanged();
    void functionIndexChanged();
    void inputChannelChanged();
    void zoneChannelChanged();
    void zoneFromChannelChanged();
    void zoneToChannelChanged();
    void groupChannelChanged();
    void sceneIndexLowChanged();
    void sceneIndexHighChanged();
    void audioTaperChanged();
    void minusInfMinChanged();
    void audioRangeMinChanged();
    void audioRangeMaxChanged();
    void showValuesOnDisplayChanged();

private:
    void ResetFields();
    void SetUsesForFunction(int function);
    void EmitEverything();
    void Apply();
    // Stores a changed value in field and emits signal; false when it was equal.
    bool StoreInt(int& field, int value, void (cIPCContinuousControlSettingBackend::*signal)());
    bool StoreBool(bool& field, bool value, void (cIPCContinuousControlSettingBackend::*signal)());
    void SetSceneLow(int scene);
    void SetSceneHigh(int scene);

    cSystemManager& mSystemManager;
    cIPCUnitManager& mUnitManager;
    QList<int> mAvailableFunctions;
    int mCCIndex = -1;
    int mCCLocation = -1;
    bool mUsesInputChannel = false;
    bool mUsesZoneChannel = false;
    bool mUsesZoneFromChannel = false;
    bool mUsesZoneToChannel = false;
    bool mUsesGroupChannel = false;
    bool mUsesAudioLevels = false;
    bool mUsesSceneRange = false;
    int mMaxInputChannel = 0;
    int mMaxZoneChannel = 0;
    int mMaxGroupChannel = 0;
    int mMaxScene = 0;
    int mAudioRangeLimitMin = AUDIO_RANGE_LIMIT_MIN;
    int mAudioRangeLimitMax = AUDIO_RANGE_LIMIT_MAX;
    int mFunctionIndex = 0;
    int mInputChannel = 0;
    int mZoneChannel = 0;
    int mZoneFromChannel = 0;
    int mZoneToChannel = 0;
    int mGroupChannel = 0;
    int mSceneIndexLow = 0;
    int mSceneIndexHigh = 0;
    bool mAudioTaper = false;
    bool mMinusInfMin = false;
    int mAudioRangeMin = 0;
    int mAudioRangeMax = 0;
    bool mShowValuesOnDisplay = false;
    cSettingBackendAudioRangeMinDriver* mAudioRangeMinDriver = nullptr;
    cSettingBackendAudioRangeMaxDriver* mAudioRangeMaxDriver = nullptr;
};
