#pragma once
// The editor of what one soft key or soft LED of a controller slot does: the press action,
// the release action or the LED behaviour of one key. It turns one soft-control record into
// flat QML properties (the function chosen, which rows that function uses, their values and
// limits) and, after every accepted edit, asks the slot mirror that made it to rebuild the
// record from the editor and send it to the unit. There is no local undo: the unit's report
// of the stored record reloads the editor.
//
// The slot mirror owns the editors (three per selected key, deleted with deleteLater() when
// another key is selected); QML never deletes them. GUI thread only.
#include "Common/SoftControlSetting.h"
#include "QtGUIComponents/AdaptingCCDriver.h"
#include "SystemManager/IPController/SystemManagerControllers.h"
#include "SystemManager/IPController/IPCControlSettingEditor.h"

#include <QList>
#include <QObject>
#include <QString>

class cGridSelectionTabsBackend;
class cIPCSoftControlSettingBackend;
class cIPCUnitManager;
class cSystemManager;

// The value drivers of the switch editor's level and hold fields: each reads and writes one
// field of its editor (its QObject parent), follows the field's change signal and applies a
// changed value through the slot mirror.
class cSettingBackendSwitchFieldDriver : public cAdaptingCCDriver
{
    Q_OBJECT
public:
    using tGetter = int (cIPCSoftControlSettingBackend::*)() const;
    using tSetter = void (cIPCSoftControlSettingBackend::*)(int);
    cSettingBackendSwitchFieldDriver(cIPCSoftControlSettingBackend& editor, int min, int max, tGetter getter,
                                     tSetter setter, char const* changeSignal);
    int GetValue() const override;
    void SetValue(int value) override;

protected:
    cIPCSoftControlSettingBackend& mEditor;

private:
    tGetter const mGetter;
    tSetter const mSetter;
};

class cSettingBackendLevelSensingOnDriver : public cSettingBackendSwitchFieldDriver
{
    Q_OBJECT
public:
    explicit cSettingBackendLevelSensingOnDriver(cIPCSoftControlSettingBackend& editor);
};
class cSettingBackendLevelSensingOffDriver : public cSettingBackendSwitchFieldDriver
{
    Q_OBJECT
public:
    explicit cSettingBackendLevelSensingOffDriver(cIPCSoftControlSettingBackend& editor);
};
// The hold time compares as a floating-point value and stores it truncated.
class cSettingBackendLevelSensingHoldDriver : public cSettingBackendSwitchFieldDriver
{
    Q_OBJECT
public:
    explicit cSettingBackendLevelSensingHoldDriver(cIPCSoftControlSettingBackend& editor);
    void SetValue(int value) override;
};
class cSettingBackendLevelRangeMinDriver : public cSettingBackendSwitchFieldDriver
{
    Q_OBJECT
public:
    explicit cSettingBackendLevelRangeMinDriver(cIPCSoftControlSettingBackend& editor);
};
class cSettingBackendLevelRangeMaxDriver : public cSettingBackendSwitchFieldDriver
{
    Q_OBJECT
public:
    explicit cSettingBackendLevelRangeMaxDriver(cIPCSoftControlSettingBackend& editor);
};

class cIPCSoftControlSettingBackend : public cIPCControlSettingEditor
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY coreChanged)
    Q_PROPERTY(int switchIndex READ switchIndex NOTIFY coreChanged)
    Q_PROPERTY(int switchLocation READ switchLocation NOTIFY coreChanged)
    Q_PROPERTY(bool usesMIDI READ usesMIDI NOTIFY coreChanged)
    Q_PROPERTY(bool usesLayer READ usesLayer NOTIFY coreChanged)
    Q_PROPERTY(bool usesScene READ usesScene NOTIFY coreChanged)
    Q_PROPERTY(bool usesInvertMute READ usesInvertMute NOTIFY coreChanged)
    Q_PROPERTY(bool usesMuteType READ usesMuteType NOTIFY coreChanged)
    Q_PROPERTY(bool usesAudioPlayer READ usesAudioPlayer NOTIFY coreChanged)
    Q_PROPERTY(bool usesLevelSensing READ usesLevelSensing NOTIFY coreChanged)
    Q_PROPERTY(bool usesLevelRangeMin READ usesLevelRangeMin NOTIFY coreChanged)
    Q_PROPERTY(bool usesLevelRangeMax READ usesLevelRangeMax NOTIFY coreChanged)
    Q_PROPERTY(bool usesMinusInfMin READ usesMinusInfMin NOTIFY coreChanged)
    Q_PROPERTY(bool usesPagingZones READ usesPagingZones NOTIFY coreChanged)
    Q_PROPERTY(bool usesLEDColourChoice READ usesLEDColourChoice WRITE setUsesLEDColourChoice NOTIFY coreChanged)
    Q_PROPERTY(bool usesIPSetup READ usesIPSetup WRITE setUsesIPSetup NOTIFY coreChanged)
    Q_PROPERTY(int maxLayer READ maxLayer NOTIFY coreChanged)
    Q_PROPERTY(int levelSensingLimitMin READ levelSensingLimitMin NOTIFY coreChanged)
    Q_PROPERTY(int levelSensingLimitMax READ levelSensingLimitMax NOTIFY coreChanged)
    Q_PROPERTY(bool isPress READ isPress NOTIFY coreChanged)
    Q_PROPERTY(bool isRelease READ isRelease NOTIFY coreChanged)
    Q_PROPERTY(bool isLED READ isLED NOTIFY coreChanged)
    Q_PROPERTY(bool showOnlyPress READ showOnlyPress NOTIFY functionIndexChanged)
    Q_PROPERTY(QString pagingZonesLabel READ pagingZonesLabel NOTIFY pagingZonesLabelChanged)

    Q_PROPERTY(int functionIndex READ functionIndex WRITE setFunctionIndex NOTIFY functionIndexChanged)
    Q_PROPERTY(QList<int> midi READ midi WRITE setMIDI NOTIFY midiChanged)
    Q_PROPERTY(int layerIndex READ layerIndex WRITE setLayerIndex NOTIFY layerIndexChanged)
    Q_PROPERTY(int sceneIndex READ sceneIndex WRITE setSceneIndex NOTIFY sceneIndexChanged)
    Q_PROPERTY(bool invertMute READ invertMute WRITE setInvertMute NOTIFY invertMuteChanged)
    Q_PROPERTY(int audioTrackIndex READ audioTrackIndex WRITE setAudioTrackIndex NOTIFY audioTrackIndexChanged)
    Q_PROPERTY(int audioTrackMode READ audioTrackMode WRITE setAudioTrackMode NOTIFY audioTrackModeChanged)
    Q_PROPERTY(int levelSensingMeter READ levelSensingMeter WRITE setLevelSensingMeter NOTIFY levelSensingMeterChanged)
    Q_PROPERTY(int levelSensingOn READ levelSensingOn WRITE setLevelSensingOn NOTIFY levelSensingOnChanged)
    Q_PROPERTY(int levelSensingOff READ levelSensingOff WRITE setLevelSensingOff NOTIFY levelSensingOffChanged)
    Q_PROPERTY(int levelSensingHold READ levelSensingHold WRITE setLevelSensingHoldInt NOTIFY levelSensingHoldChanged)
    Q_PROPERTY(int muteType READ muteType WRITE setMuteType NOTIFY muteTypeChanged)
    Q_PROPERTY(int rgbColour READ rgbColour WRITE setRgbColour NOTIFY rgbColourChanged)
    Q_PROPERTY(bool pressSetsLED READ pressSetsLED WRITE setPressSetsLED NOTIFY pressSetsLEDChanged)
    Q_PROPERTY(int levelRangeMin READ levelRangeMin WRITE setLevelRangeMin NOTIFY levelRangeMinChanged)
    Q_PROPERTY(int levelRangeMax READ levelRangeMax WRITE setLevelRangeMax NOTIFY levelRangeMaxChanged)
    Q_PROPERTY(QString customIPAddress READ customIPAddress WRITE setCustomIPAddress NOTIFY customIPAddressChanged)
    Q_PROPERTY(int customIPPortNumber READ customIPPortNumber WRITE setCustomIPPortNumber NOTIFY
                   customIPPortNumberChanged)
    Q_PROPERTY(int customIPSendType READ customIPSendType WRITE setCustomIPSendType NOTIFY customIPSendTypeChanged)

    Q_PROPERTY(cAdaptingCCDriver* levelSensingOnDriver READ levelSensingOnDriver CONSTANT)
    Q_PROPERTY(cAdaptingCCDriver* levelSensingOffDriver READ levelSensingOffDriver CONSTANT)
    Q_PROPERTY(cAdaptingCCDriver* levelSensingHoldDriver READ levelSensingHoldDriver CONSTANT)
    Q_PROPERTY(cAdaptingCCDriver* levelRangeMinDriver READ levelRangeMinDriver CONSTANT)
    Q_PROPERTY(cAdaptingCCDriver* levelRangeMaxDriver READ levelRangeMaxDriver CONSTANT)

public:
    enum eSoftControlType { PRESS = 0, RELEASE = 1, LED = 2 };
    Q_ENUM(eSoftControlType)

    // Picker grid types: what a picker's answer is for.
    enum eGridType : int {
        GRID_INPUT = 0,
        GRID_ZONE = 1,
        GRID_GROUP = 2,
        GRID_SCENE = 3,
        GRID_SCENE_LOW = 4,
        GRID_SCENE_HIGH = 5,
        GRID_PAGING_ZONES = 5,   // a several-choice picker: its answer comes by gridItemsChosen
        GRID_ZONE_FROM = 6,
        GRID_ZONE_TO = 7,
        GRID_TRACK = 8,
    };

    static constexpr int LEVEL_SENSING_LIMIT_MIN = 16896;   // -62 dB
    static constexpr int LEVEL_SENSING_LIMIT_MAX = 37376;   // +18 dB
    static constexpr int LEVEL_RANGE_LIMIT_MIN = 17408;     // -60 dB
    static constexpr int LEVEL_RANGE_LIMIT_MAX = 35328;     // +10 dB
    static constexpr int LEVEL_SENSING_HOLD_MAX = 250;
    static constexpr int SCENE_CHOICES = 100;
    static constexpr int ZONE_METER_FIRST = 9;              // meter codes from here measure a zone

    cIPCSoftControlSettingBackend(cSystemManager& systemManager, cIPCUnitManager& unitManager);
    ~cIPCSoftControlSettingBackend() override;

    // ---- the slot mirror's side
    // Loads the editor from a record (controllerType: nSystemManagerControllers). pressSetsLED
    // counts only for a press editor.
    void setFromSoftControlSetting(int controllerType, int switchIndex, int switchLocation,
                                   eSoftControlType softType, cSoftControlSetting const& record, bool pressSetsLED);
    // Inactive, nothing applied.
    void disable();
    eSoftControlType softControlType() const { return mSoftType; }
    int controllerType() const { return mControllerType; }
    // The record the editor's fields make (function code and its data); the slot mirror
    // sends it as the key's press, release or LED record.
    cSoftControlSetting BuildSoftControlSetting() const;

    // Writes the low byte of each entry to out (at most 50) and returns the count.
    static UBYTE ExtractMIDI(QList<int> const& list, UBYTE* out);
    static QList<int> ConvertMIDIFromSetting(UBYTE const* bytes, UBYTE count);
    // 64 flags: the editor's zones first, the rest false.
    void ApplyPagingZonesToSimpleArray(bool* out) const;
    void SetPagingZones(bool const* zones);
    void ResetPagingZones();
    QList<bool> pagingZones() const { return mPagingZones; }
    // "No Zones Set", "Zn 1", "Zn 1,2,5,9...": from 64 flags (list null) or a list (zones null).
    static QString PagingZonesLabel(bool const* zones, QList<bool> const* zoneList);

    // ---- QML
    bool active() const { return mSwitchIndex >= 0; }
    int switchIndex() const { return mSwitchIndex; }
    int switchLocation() const { return mSwitchLocation; }
    bool usesMIDI() const { return mUsesMIDI; }
    bool usesLayer() const { return mUsesLayer; }
    bool usesScene() const { return mUsesScene; }
    bool usesInvertMute() const { return mUsesInvertMute; }
    bool usesMuteType() const { return mUsesMuteType; }
    bool usesAudioPlayer() const { return mUsesAudioPlayer; }
    bool usesLevelSensing() const { return mUsesLevelSensing; }
    bool usesLevelRangeMin() const { return mUsesLevelRangeMin; }
    bool usesLevelRangeMax() const { return mUsesLevelRangeMax; }
    bool usesMinusInfMin() const { return mUsesMinusInfMin; }
    bool usesPagingZones() const { return mUsesPagingZones; }
    bool usesLEDColourChoice() const { return mUsesLEDColourChoice; }
    bool usesIPSetup() const { return mUsesIPSetup; }
    void setUsesLEDColourChoice(bool uses);
    void setUsesIPSetup(bool uses);
    int maxLayer() const { return mMaxLayer; }
    int levelSensingLimitMin() const { return LEVEL_SENSING_LIMIT_MIN; }
    int levelSensingLimitMax() const { return LEVEL_SENSING_LIMIT_MAX; }
    bool isPress() const { return mSoftType == PRESS; }
    bool isRelease() const { return mSoftType == RELEASE; }
    bool isLED() const { return mSoftType == LED; }
    bool showOnlyPress() const { return mFunctionIndex == cSoftControlSetting::PAGING; }
    QString pagingZonesLabel() const { return PagingZonesLabel(nullptr, &mPagingZones); }

    int functionIndex() const { return mFunctionIndex; }
    QList<int> midi() const { return mMIDI; }
    int layerIndex() const { return mLayerIndex; }
    int sceneIndex() const { return mSceneIndex; }
    bool invertMute() const { return mInvertMute; }
    int audioTrackIndex() const { return mAudioTrackIndex; }
    int audioTrackMode() const { return mAudioTrackMode; }
    int levelSensingMeter() const { return mLevelSensingMeter; }
    int levelSensingOn() const { return mLevelSensingOn; }
    int levelSensingOff() const { return mLevelSensingOff; }
    int levelSensingHold() const { return mLevelSensingHold; }
    int muteType() const { return mMuteType; }
    int rgbColour() const { return mRgbColour; }
    bool pressSetsLED() const { return mPressSetsLED; }
    int levelRangeMin() const { return mLevelRangeMin; }
    int levelRangeMax() const { return mLevelRangeMax; }
    QString customIPAddress() const { return mCustomIPAddress; }
    int customIPPortNumber() const { return mCustomIPPortNumber; }
    int customIPSendType() const { return mCustomIPSendType; }

    cAdaptingCCDriver* levelSensingOnDriver() const { return mLevelSensingOnDriver; }
    cAdaptingCCDriver* levelSensingOffDriver() const { return mLevelSensingOffDriver; }
    cAdaptingCCDriver* levelSensingHoldDriver() const { return mLevelSensingHoldDriver; }
    cAdaptingCCDriver* levelRangeMinDriver() const { return mLevelRangeMinDriver; }
    cAdaptingCCDriver* levelRangeMaxDriver() const { return mLevelRangeMaxDriver; }

    // Setters: an unchanged value does nothing (setMIDI always applies: it is the commit of
    // the control-string dialog); a changed one is stored, notified and applied. The custom IP
    // address, port and send type are stored only: they go with the setMIDI that follows.
    Q_INVOKABLE void setFunctionIndex(int code);
    Q_INVOKABLE void setMIDI(QList<int> bytes);
    Q_INVOKABLE void setLayerIndex(int layer);
    Q_INVOKABLE void setSceneIndex(int scene);
    Q_INVOKABLE void setAudioTrackIndex(int track);
    Q_INVOKABLE void setAudioTrackMode(int mode);
    Q_INVOKABLE void setInvertMute(bool invert);
    Q_INVOKABLE void setMuteType(int type);
    Q_INVOKABLE void setLevelSensingMeter(int code);
    Q_INVOKABLE void setLevelSensingOn(int level);
    Q_INVOKABLE void setLevelSensingOff(int level);
    Q_INVOKABLE void setLevelSensingHold(float hold);
    void setLevelSensingHoldInt(int hold) { setLevelSensingHold(float(hold)); }
    Q_INVOKABLE void setPressSetsLED(bool sets);
    Q_INVOKABLE void setLevelRangeMin(int level);
    Q_INVOKABLE void setLevelRangeMax(int level);
    Q_INVOKABLE void setRgbColour(int colour);
    Q_INVOKABLE void setCustomIPAddress(QString address);
    Q_INVOKABLE void setCustomIPPortNumber(int port);
    Q_INVOKABLE void setCustomIPSendType(int type);

    // The text of a function code; "Unknown function type" outside 0-30.
    Q_INVOKABLE QString functionLabelForFunctionType(int code) const;

    // Pickers; each names this editor as its result object and goes to QML, which owns it.
    Q_INVOKABLE cGridSelectionTabsBackend* createInputChannelGridSelection(bool IncludeRHS = false);
    Q_INVOKABLE QObject* createTrackGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createSceneGridSelection();
    Q_INVOKABLE cGridSelectionTabsBackend* createPagingZonesGridSelection();
    // Picker answers: a single choice by grid type, the paging zones as a list of zones.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> chosen);

signals:
    void functionIndexChanged();
    void midiChanged();
    void layerIndexChanged();
    void sceneIndexChanged();
    void invertMuteChanged();
    void audioTrackIndexChanged();
    void audioTrackModeChanged();
    void levelSensingOnChanged();
    void levelSensingOffChanged();
    void levelSensingHoldChanged();
    void levelSensingMeterChanged();
    void pressSetsLEDChanged();
    void muteTypeChanged();
    void levelRangeMinChanged();
    void levelRangeMaxChanged();
    void rgbColourChanged();
    void customIPAddressChanged();
    void customIPPortNumberChanged();
    void customIPSendTypeChanged();
    void pagingZonesLabelChanged();

private:
    void Apply() override;
    void ClearUses();
    void ResetValues();
    void EmitAll();
    QList<int> FunctionsOffered(int controllerType, eSoftControlType softType) const;
    void SetMuteUses(int code, bool onLoad);
    void SetLevelUses(int code);

    cIPCUnitManager& mUnitManager;
    int mSwitchIndex = -1;
    int mSwitchLocation = -1;
    int mControllerType = nSystemManagerControllers::RP_6_TYPE;
    bool mUsesMIDI = false;
    bool mUsesLayer = false;
    bool mUsesScene = false;
    bool mUsesInvertMute = false;
    bool mUsesMuteType = false;
    bool mUsesAudioPlayer = false;
    bool mUsesLevelSensing = false;
    bool mUsesLevelRangeMin = false;
    bool mUsesLevelRangeMax = false;
    bool mUsesMinusInfMin = false;
    bool mUsesPagingZones = false;
    bool mUsesLEDColourChoice = false;
    bool mUsesIPSetup = false;
    int mMaxLayer = 0;
    int mFunctionIndex = 0;
    QList<int> mMIDI;
    int mLayerIndex = 0;
    int mSceneIndex = 0;
    bool mInvertMute = false;
    int mAudioTrackIndex = -1;
    int mAudioTrackMode = 0;
    int mLevelSensingMeter = 1;
    int mLevelSensingOn = LEVEL_SENSING_LIMIT_MAX;
    int mLevelSensingOff = LEVEL_SENSING_LIMIT_MIN;
    int mLevelSensingHold = 0;
    int mMuteType = 0;
    int mRgbColour = 0;
    eSoftControlType mSoftType = PRESS;
    bool mPressSetsLED = true;
    int mLevelRangeMin = 0;
    int mLevelRangeMax = 0;
    QList<bool> mPagingZones;
    cAdaptingCCDriver* mLevelSensingOnDriver = nullptr;
    cAdaptingCCDriver* mLevelSensingOffDriver = nullptr;
    cAdaptingCCDriver* mLevelSensingHoldDriver = nullptr;
    cAdaptingCCDriver* mLevelRangeMinDriver = nullptr;
    cAdaptingCCDriver* mLevelRangeMaxDriver = nullptr;
    QString mCustomIPAddress;
    int mCustomIPPortNumber = 0;
    int mCustomIPSendType = 0;
};
