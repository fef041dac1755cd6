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
#include "SystemManager/IPController/IPCControlSettingEditor.h"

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

class cIPCContinuousControlSettingBackend : public cIPCControlSettingEditor
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY coreChanged)
    Q_PROPERTY(int ccIndex READ ccIndex NOTIFY coreChanged)
    Q_PROPERTY(int ccLocation READ ccLocation NOTIFY coreChanged)
    Q_PROPERTY(bool usesAudioLevels READ usesAudioLevels NOTIFY coreChanged)
    Q_PROPERTY(int audioRangeLimitMin READ audioRangeLimitMin NOTIFY coreChanged)
    Q_PROPERTY(int audioRangeLimitMax READ audioRangeLimitMax NOTIFY coreChanged)
    Q_PROPERTY(int functionIndex READ functionIndex WRITE setFunctionIndex NOTIFY functionIndexChanged)
    Q_PROPERTY(bool audioTaper READ audioTaper WRITE setAudioTaper NOTIFY audioTaperChanged)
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
    static constexpr int MAX_PRESET_RANGE_SCENE = 100;
    // Preset Select keeps its presets as multiples of this in the record's range words.
    static constexpr int PRESET_RANGE_STEP = 100;

    cIPCContinuousControlSettingBackend(cSystemManager& systemManager, cIPCUnitManager& unitManager);
    ~cIPCContinuousControlSettingBackend() override;

    bool active() const { return mCCIndex >= 0; }
    int ccIndex() const { return mCCIndex; }
    int ccLocation() const { return mCCLocation; }
    bool usesAudioLevels() const { return mUsesAudioLevels; }
    int audioRangeLimitMin() const { return mAudioRangeLimitMin; }
    int audioRangeLimitMax() const { return mAudioRangeLimitMax; }
    int functionIndex() const { return mFunctionIndex; }
    bool audioTaper() const { return mAudioTaper; }
    int audioRangeMin() const { return mAudioRangeMin; }
    int audioRangeMax() const { return mAudioRangeMax; }
    bool showValuesOnDisplay() const { return mShowValuesOnDisplay; }
    cAdaptingCCDriver* audioRangeMinDriver() const { return mAudioRangeMinDriver; }
    cAdaptingCCDriver* audioRangeMaxDriver() const { return mAudioRangeMaxDriver; }

    // Each stores a changed value, emits its signal and applies; an equal value does nothing.
    // A new function resets every field to that function's defaults before it applies.
    void setFunctionIndex(int function);
    void setAudioTaper(bool taper);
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
    // The popup's answer: param1 is the chosen channel or preset; param2 is not used.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    // Every picker of this editor is single choice; a list of one entry is taken as that
    // choice, anything else is refused with a log entry.
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> chosen);

signals:
    void functionIndexChanged();
    void audioTaperChanged();
    void audioRangeMinChanged();
    void audioRangeMaxChanged();
    void showValuesOnDisplayChanged();

private:
    void Apply() override;
    void ResetFields();
    void SetUsesForFunction(int function);
    void EmitEverything();

    cIPCUnitManager& mUnitManager;
    int mCCIndex = -1;
    int mCCLocation = -1;
    bool mUsesAudioLevels = false;
    int mAudioRangeLimitMin = AUDIO_RANGE_LIMIT_MIN;
    int mAudioRangeLimitMax = AUDIO_RANGE_LIMIT_MAX;
    int mFunctionIndex = 0;
    bool mAudioTaper = false;
    int mAudioRangeMin = 0;
    int mAudioRangeMax = 0;
    bool mShowValuesOnDisplay = false;
    cSettingBackendAudioRangeMinDriver* mAudioRangeMinDriver = nullptr;
    cSettingBackendAudioRangeMaxDriver* mAudioRangeMaxDriver = nullptr;
};
