#pragma once
// One echo-canceller channel of the unit ("AEC Channel %d"): its settings as hub drivers, its
// send and return meters, the inputs whose inserts hold it (near end on insert A, far end on
// insert B, as the unit's patch tables say) and its multi-mic group, the channels that share
// its far-end input. Its pickers assign its near and far end and add channels to its group.
// GUI thread only; assignments go through the page backend's patching.
#include "SystemManager/ParamHub.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

class cAECBackend;
class cGridSelectionTabsBackend;
class cInputChannelBackend;
class cQtSignalSlotMeterDriver;
class cSystemManager;

class cAECChannelBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(int channelNumber READ channelNumber CONSTANT)
    Q_PROPERTY(QObject* nearEndInputChannel READ nearEndInputChannelObject NOTIFY nearEndInputChannelChanged)
    Q_PROPERTY(QObject* farEndInputChannel READ farEndInputChannelObject NOTIFY farEndInputChannelChanged)
    Q_PROPERTY(cParamHubBoolDriver* agcToggleDriver READ agcToggleDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* farEndTrimDriver READ farEndTrimDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* gateToggleDriver READ gateToggleDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* comfortNoiseLevelDriver READ comfortNoiseLevelDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* adaptiveFilterToggleDriver READ adaptiveFilterToggleDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* adaptiveFilterLevelDriver READ adaptiveFilterLevelDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* nlpToggleDriver READ nlpToggleDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* nlpLevelDriver READ nlpLevelDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* noiseReductionToggleDriver READ noiseReductionToggleDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* noiseReductionLevelDriver READ noiseReductionLevelDriver CONSTANT)
    Q_PROPERTY(QObject* multiMicRoot READ multiMicRootObject NOTIFY multiMicChanged)
    Q_PROPERTY(bool isMultiMic READ isMultiMic NOTIFY multiMicChanged)
    Q_PROPERTY(QList<int> multiMicAECs READ multiMicAECs NOTIFY multiMicChanged)
    Q_PROPERTY(QObject* meterSendDriver READ meterSendDriverObject CONSTANT)
    Q_PROPERTY(QObject* meterReturnDriver READ meterReturnDriverObject CONSTANT)
    Q_PROPERTY(bool hasWarning READ hasWarning NOTIFY hasWarningChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY hasWarningChanged)
public:
    static constexpr UWORD HUB_PARAMETERS = 26;
    static constexpr int GRID_NEAR_END = 0;
    static constexpr int GRID_FAR_END = 1;
    static constexpr int GRID_ADD_MULTI_MIC = 2;

    cAECChannelBackend(cSystemManager& systemManager, cAECBackend& backend, int k);
    ~cAECChannelBackend() override;

    int channelNumber() const { return mChannel; }
    cInputChannelBackend* nearEndInputChannel() const { return mNearEnd; }
    cInputChannelBackend* farEndInputChannel() const { return mFarEnd; }
    QObject* nearEndInputChannelObject() const;
    QObject* farEndInputChannelObject() const;
    cParamHubBoolDriver* agcToggleDriver() const { return mAGCToggle; }
    cParamHubCCDriver* farEndTrimDriver() const { return mFarEndTrim; }
    cParamHubBoolDriver* gateToggleDriver() const { return mGateToggle; }
    cParamHubCCDriver* comfortNoiseLevelDriver() const { return mComfortNoise; }
    cParamHubBoolDriver* adaptiveFilterToggleDriver() const { return mAdaptiveToggle; }
    cParamHubCCDriver* adaptiveFilterLevelDriver() const { return mAdaptiveLevel; }
    cParamHubBoolDriver* nlpToggleDriver() const { return mNLPToggle; }
    cParamHubCCDriver* nlpLevelDriver() const { return mNLPLevel; }
    cParamHubBoolDriver* noiseReductionToggleDriver() const { return mNoiseToggle; }
    cParamHubCCDriver* noiseReductionLevelDriver() const { return mNoiseLevel; }
    cQtSignalSlotMeterDriver* meterSendDriver() const { return mMeterSend; }
    cQtSignalSlotMeterDriver* meterReturnDriver() const { return mMeterReturn; }
    QObject* meterSendDriverObject() const;
    QObject* meterReturnDriverObject() const;
    cParamHub* Hub() const { return mHub; }

    bool isMultiMic() const;
    cAECChannelBackend* multiMicRoot() const;
    QObject* multiMicRootObject() const;
    QList<int> multiMicAECs() const;
    bool hasWarning() const { return !mWarning.isEmpty(); }
    QString warning() const { return mWarning; }

    Q_INVOKABLE cGridSelectionTabsBackend* createNearEndSelectGrid();
    Q_INVOKABLE cGridSelectionTabsBackend* createFarEndSelectGrid();
    Q_INVOKABLE cGridSelectionTabsBackend* createAddMultiMicSelectGrid();
    Q_INVOKABLE QString shouldConfirmGridItemChosen(int grid, int param1, int param2);
    // Picker answers; inputs and channels the unit does not have are logged and ignored.
    Q_INVOKABLE void gridItemChosen(int grid, int param1, int param2);
    Q_INVOKABLE void unassignNearFar();
    Q_INVOKABLE void unassignAllMultiMic();

    cGridSelectionTabsBackend* createSelectGrid(int current, bool nearEnd);
    // Reads the patch tables for this channel's inputs and tells the inputs it joins or leaves.
    void NotifyInsertsChanged();
    void CheckForWarnings();
    void EmitMultiMicChanged() { emit multiMicChanged(); }
    // Takes the hub and the meters off the network (the page backend's teardown).
    void Retire();

public slots:
    void nearGateStatusChangedSlot();

signals:
    void nearEndInputChannelChanged();
    void farEndInputChannelChanged();
    void multiMicChanged();
    void hasWarningChanged();

private:
    void SetWarning(QString const& warning);

    cSystemManager& mSystemManager;
    cAECBackend& mBackend;
    int const mChannel;
    cParamHub* mHub = nullptr;
    cParamHubBoolDriver* mAGCToggle = nullptr;
    cParamHubCCDriver* mFarEndTrim = nullptr;
    cParamHubBoolDriver* mGateToggle = nullptr;
    cParamHubCCDriver* mComfortNoise = nullptr;
    cParamHubBoolDriver* mAdaptiveToggle = nullptr;
    cParamHubCCDriver* mAdaptiveLevel = nullptr;
    cParamHubBoolDriver* mNLPToggle = nullptr;
    cParamHubCCDriver* mNLPLevel = nullptr;
    cParamHubBoolDriver* mNoiseToggle = nullptr;
    cParamHubCCDriver* mNoiseLevel = nullptr;
    cQtSignalSlotMeterDriver* mMeterSend = nullptr;
    cQtSignalSlotMeterDriver* mMeterReturn = nullptr;
    QPointer<cInputChannelBackend> mNearEnd;
    QPointer<cInputChannelBackend> mFarEnd;
    QMetaObject::Connection mNearGateConnection;
    QString mWarning;
};
