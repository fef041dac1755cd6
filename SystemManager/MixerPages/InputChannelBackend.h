#pragma once
// One input channel strip of the connected unit: every control the input pages show for it,
// each bound to the unit by one of three roads. Drivers that own a network object of their
// own are linked to unit objects by name (polarity, trim, delay, stereo image, SRC bypass,
// direct-out level, the five meters); private hubs are retargeted at unit objects (the mic
// pre of the current source, inserts A and B); and drivers are borrowed from the system
// manager's hubs (fader, mute, total gain, the 32 group assignments, the priority ducker's
// settings, name and colour). The strip owns the gate and the compressor of the channel.
//
// The intermediates are linked late, the first time the strip is shown or the system manager
// walks all strips (becameVisible), and the strip reports its completion to the connection
// progress once its compressor's first value has arrived. A right half of a stereo pair links
// no processing of its own: the unit relays the left half's settings to both halves.
#include "SystemManager/MixerPages/ChannelStripBackend.h"

#include "Common/ChannelMapperDiscovery.h"
#include "QtGUIComponents/AdaptingBoolDriver.h"
#include "QtGUIComponents/AdaptingCCDriver.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotSwitchDriver.h"
#include "SystemManager/MixerPages/InsertRouting.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/ProcessingPages/CompressorBackend.h"
#include "SystemManager/ProcessingPages/GateBackend.h"

#include <QList>
#include <QString>

class cMicPre48VAdaptingDriver;
class cMicPreGainAdaptingDriver;
class cMicPrePadAdaptingDriver;

class cInputChannelBackend : public cChannelStripBackend
{
    Q_OBJECT
    Q_PROPERTY(QString sourceString READ sourceString NOTIFY sourceStringChanged)
    Q_PROPERTY(int sourceType READ sourceType NOTIFY sourceStringChanged)
    Q_PROPERTY(int sourceNumber READ sourceNumber NOTIFY sourceStringChanged)
    Q_PROPERTY(bool micPreActive READ micPreActive NOTIFY micPreActiveChanged)
    Q_PROPERTY(cAdaptingBoolDriver* micPrePadDriver READ micPrePadDriver CONSTANT)
    Q_PROPERTY(cAdaptingBoolDriver* micPre48VDriver READ micPre48VDriver CONSTANT)
    Q_PROPERTY(cAdaptingCCDriver* micPreGainDriver READ micPreGainDriver CONSTANT)
    Q_PROPERTY(bool isAES READ isAES NOTIFY isAESChanged)
    Q_PROPERTY(cQtSignalSlotSwitchDriver* srcBypassDriver READ srcBypassDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotSwitchDriver* polarityDriver READ polarityDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* trimDriver READ trimDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* delayValueDriver READ delayValueDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* stereoImageWidthDriver READ stereoImageWidthDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* directOutLevelDriver READ directOutLevelDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotSwitchDriver* delayBypassDriver READ delayBypassDriver CONSTANT)
    Q_PROPERTY(cQtIntegerSwitchDriver* stereoImageModeDriver READ stereoImageModeDriver CONSTANT)
    Q_PROPERTY(cPEQBandDriverInterface* bandDriverInterface READ bandDriverInterface NOTIFY isStereoRHSChanged)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterDriver READ meterPostFaderDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostFaderDriver READ meterPostFaderDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostDigitalAttenDriver READ meterPostDigitalAttenDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostPEQDriver READ meterPostPEQDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostCompDriver READ meterPostCompDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostDelayDriver READ meterPostDelayDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* rhsMeterDriver READ rhsMeterDriver NOTIFY isStereoLHSChanged)
    Q_PROPERTY(cInputChannelBackend* stereoRHSBackend READ stereoRHSBackend NOTIFY isStereoLHSChanged)
    Q_PROPERTY(cParamHubCCDriver* totalGainDriver READ totalGainDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* priorityDepthDriver READ priorityDepthDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* priorityReleaseDriver READ priorityReleaseDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* priorityThresholdDriver READ priorityThresholdDriver CONSTANT)
    Q_PROPERTY(cGateBackend* gateBackend READ gateBackend CONSTANT)
    Q_PROPERTY(cCompressorBackend* compressorBackend READ compressorBackend CONSTANT)
    Q_PROPERTY(cParamHubUBYTEDriver* insertAOperatingLevelDriver READ insertAOperatingLevelDriver CONSTANT)
    Q_PROPERTY(cParamHubUBYTEDriver* insertBOperatingLevelDriver READ insertBOperatingLevelDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* insertABypassDriver READ insertABypassDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* insertBBypassDriver READ insertBBypassDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* insertAAssignedStatus READ insertAAssignedStatus CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* insertBAssignedStatus READ insertBAssignedStatus CONSTANT)
    Q_PROPERTY(bool channelConnectionCompleted READ channelConnectionCompleted NOTIFY channelConnectionCompletedChanged)
    Q_PROPERTY(QObject* ammInputBackend READ ammInputBackend NOTIFY ammInputBackendChanged)
public:
    static constexpr int NUMBER_OF_GROUPS = 32;
    static constexpr int MIC_PRE_HUB_PARAMETERS = 6;
    static constexpr int INSERT_HUB_PARAMETERS = 3;

    // leftPartner: for an odd input the backend of the input before it (the two then point at
    // each other), else null.
    cInputChannelBackend(cSystemManager& systemManager, int input, cInputChannelBackend* leftPartner);
    ~cInputChannelBackend() override;

    bool isInputChannel() const override { return true; }

    // ---- source (the input-channel patch of this channel)
    QString sourceString() const { return SourceString(mSource, mStereoLHS); }
    int sourceType() const { return mSource.mSourceType; }
    int sourceNumber() const { return mSource.mSourceNumber; }
    sAudioSource Source() const { return mSource; }
    bool micPreActive() const;
    bool isAES() const;
    // The label of a source ("Local Input %1", or "Local Input %1/%2" for a pair).
    static QString SourceString(sAudioSource source, bool pair);
    // The patch the channel mapper holds for this channel.
    void InitialiseSource();
    // The unit reports a new patch for this channel.
    void SetSourceFromNW(int type, int number);
    // Patches the channel through the channel mapper manager and shows what the manager then
    // holds for it. False (nothing shown changes) when the manager refuses the source.
    bool SetSource(sAudioSource source);
    // Applies a source here: the mic-pre and SRC links follow it.
    void SetSourceShared(sAudioSource source);

    // ---- drivers
    cAdaptingBoolDriver* micPrePadDriver() const;
    cAdaptingBoolDriver* micPre48VDriver() const;
    cAdaptingCCDriver* micPreGainDriver() const;
    cParamHubBoolDriver* MicPrePadHubDriver() const { return mMicPrePad; }
    cParamHubBoolDriver* MicPre48VHubDriver() const { return mMicPre48V; }
    cParamHubCCDriver* MicPreGainHubDriver() const { return mMicPreGain; }
    cParamHub* MicPreHub() const { return mMicPreHub; }
    cQtSignalSlotSwitchDriver* srcBypassDriver() const { return mSRCBypass; }
    cQtSignalSlotSwitchDriver* polarityDriver() const { return mPolarity; }
    cQtSignalSlotContinuousControllerDriver* trimDriver() const { return mTrim; }
    cQtSignalSlotSwitchDriver* delayBypassDriver() const { return mDelayBypass; }
    cQtSignalSlotContinuousControllerDriver* delayValueDriver() const { return mDelayValue; }
    cQtSignalSlotContinuousControllerDriver* stereoImageWidthDriver() const { return mStereoImageWidth; }
    cQtIntegerSwitchDriver* stereoImageModeDriver() const { return mStereoImageMode; }
    cQtSignalSlotContinuousControllerDriver* directOutLevelDriver() const { return mDirectOutLevel; }
    cPEQBandDriverInterface* bandDriverInterface() const { return mPEQInterface; }
    cQtSignalSlotMeterDriver* meterPostDigitalAttenDriver() const { return mMeterPostDigAtt; }
    cQtSignalSlotMeterDriver* meterPostPEQDriver() const { return mMeterPostPEQ; }
    cQtSignalSlotMeterDriver* meterPostCompDriver() const { return mMeterPostComp; }
    cQtSignalSlotMeterDriver* meterPostDelayDriver() const { return mMeterPostDelay; }
    cQtSignalSlotMeterDriver* meterPostFaderDriver() const { return mMeterPostFader; }
    // The partner's post-fader meter for a stereo left with a partner, else null.
    cQtSignalSlotMeterDriver* rhsMeterDriver() const;
    // The partner for a stereo left, else null.
    cInputChannelBackend* stereoRHSBackend() const;
    cParamHubCCDriver* totalGainDriver() const { return mTotalGain; }
    cParamHubCCDriver* priorityDepthDriver() const { return mPriorityDepth; }
    cParamHubCCDriver* priorityReleaseDriver() const { return mPriorityRelease; }
    cParamHubCCDriver* priorityThresholdDriver() const { return mPriorityThreshold; }
    // Group g's assignment driver; null (logged) outside 0..31.
    cParamHubBoolDriver* GroupAssignmentDriver(int group) const;
    cGateBackend* gateBackend() const { return mGateBackend; }
    cCompressorBackend* compressorBackend() const { return mCompressor; }
    cParamHub* InsertHub(int insert) const;
    cParamHubUBYTEDriver* insertAOperatingLevelDriver() const { return mInsertLevel[0]; }
    cParamHubUBYTEDriver* insertBOperatingLevelDriver() const { return mInsertLevel[1]; }
    cParamHubBoolDriver* insertABypassDriver() const { return mInsertBypass[0]; }
    cParamHubBoolDriver* insertBBypassDriver() const { return mInsertBypass[1]; }
    cParamHubBoolDriver* insertAAssignedStatus() const { return mInsertAssigned[0]; }
    cParamHubBoolDriver* insertBAssignedStatus() const { return mInsertAssigned[1]; }
    bool channelConnectionCompleted() const { return mChannelConnectionCompleted; }
    bool IntermediateLinksMade() const { return mIntermediateLinksMade; }
    QObject* ammInputBackend() const { return mAMMInputBackend; }
    // The automatic mic mixer's input backend stores itself here.
    void SetAMMInputBackend(QObject* backend);

    // The other input of this pair position, whether or not the pair is stereo.
    cInputChannelBackend* Partner() const;
    // The left of the pair for an odd input, else null.
    cInputChannelBackend* LeftOfPair() const { return mChannel % 2 == 1 ? Partner() : nullptr; }

    // ---- linking
    // The input-to-zone crosspoints of this input, one per mix, from the system manager.
    void SetCrosspointBackends();
    void SetStereoLHS(bool left);
    void SetStereoRHS(bool right);
    void CreateIntermediateLinks();
    void CreateDirectOutLink(UBYTE remove);
    void HandleMicPreLinks();
    // The first call links the intermediates; a right half reports its completion at once.
    Q_INVOKABLE void becameVisible(bool ShowBusy);
    // Takes every network object of the strip off the network at once and deletes the strip
    // later (a new connection's strips take the same names meanwhile).
    void UnregisterAndDeleteLater();

    // ---- source picker (InputChannelBackendSource.cpp)
    // The grid type the source picker reports with.
    static constexpr int SOURCE_GRID = 0;
    // The tabbed picker of this channel's source (a pair picks both halves at once).
    Q_INVOKABLE cGridSelectionTabsBackend* createSourceSelectGrid();
    // The choice of one of the strip's pickers; anything out of range is logged and ignored.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    // Live refresh of a picker cell: absent port and expander inputs are dimmed.
    Q_INVOKABLE void updateGridItem(QObject* gridItem, int gridType);
    // The source picker asks for no confirmation.
    Q_INVOKABLE QString shouldConfirmGridItemChosen(int gridType, int param1, int param2);
    // The tab the source picker opens on for the current source.
    int SourcePickerInitialTab() const;

signals:
    void isAESChanged();
    void sourceStringChanged();
    void micPreActiveChanged();
    void groupGainSummaryChanged();
    void ammInputBackendChanged();
    void channelConnectionCompletedChanged();

public slots:
    void audioSourceInputTypesChangedSlot();
    void initialLinksCompletedSlot();

protected:
    void NameOrColourChanged() override;

private:
    // Patches this channel (and, for a stereo left, its partner) from the source picker.
    void ChooseSource(int type, int number);

    // The input type of the current source: 0 none, 1 digital, 2 or 3 analogue with a mic pre.
    int SourceInputType(sAudioSource source) const;
    // The digital input object that carries a port or expander input, or an empty text.
    static QByteArray DigitalInputObject(sAudioSource source);
    // "Direct Output, Input Channel %02d" of the given 0-based input.
    QByteArray DirectOutputPath(int input) const;
    // The full path of a unit object named by the format and this input's number.
    QByteArray UnitPathForThisInput(char const* format, int input) const;

    sAudioSource mSource;
    cParamHub* mMicPreHub = nullptr;
    cParamHubBoolDriver* mMicPrePad = nullptr;
    cParamHubBoolDriver* mMicPre48V = nullptr;
    cParamHubCCDriver* mMicPreGain = nullptr;
    cMicPrePadAdaptingDriver* mMicPrePadAdapting = nullptr;
    cMicPre48VAdaptingDriver* mMicPre48VAdapting = nullptr;
    cMicPreGainAdaptingDriver* mMicPreGainAdapting = nullptr;
    cQtSignalSlotSwitchDriver* mSRCBypass = nullptr;
    cQtSignalSlotSwitchDriver* mPolarity = nullptr;
    cQtSignalSlotContinuousControllerDriver* mTrim = nullptr;
    cPEQBandDriverInterface* mPEQInterface = nullptr;
    cQtSignalSlotSwitchDriver* mDelayBypass = nullptr;
    cQtSignalSlotContinuousControllerDriver* mDelayValue = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostPEQ = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostDigAtt = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostComp = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostDelay = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostFader = nullptr;
    cParamHubCCDriver* mTotalGain = nullptr;
    cParamHubCCDriver* mPriorityDepth = nullptr;
    cParamHubCCDriver* mPriorityRelease = nullptr;
    cParamHubCCDriver* mPriorityThreshold = nullptr;
    cQtIntegerSwitchDriver* mStereoImageMode = nullptr;
    cQtSignalSlotContinuousControllerDriver* mStereoImageWidth = nullptr;
    QList<cParamHubBoolDriver*> mGroupAssignments;
    bool mDigitalLinksMade = false;
    cGateBackend* mGateBackend = nullptr;
    cCompressorBackend* mCompressor = nullptr;
    cQtSignalSlotContinuousControllerDriver* mDirectOutLevel = nullptr;
    cParamHub* mInsertHub[2] = {nullptr, nullptr};
    cParamHubBoolDriver* mInsertAssigned[2] = {nullptr, nullptr};
    cParamHubBoolDriver* mInsertBypass[2] = {nullptr, nullptr};
    cParamHubUBYTEDriver* mInsertLevel[2] = {nullptr, nullptr};
    QObject* mAMMInputBackend = nullptr;
    bool mIntermediateLinksMade = false;
    bool mChannelConnectionCompleted = false;
    bool mRetired = false;

    // ---- inserts A and B: where the sends go, what feeds the returns, their pickers
    // (InputChannelBackendInserts.cpp). Computed on each read; insertsChanged tells QML.
    Q_PROPERTY(QString insertASendLabel READ insertASendLabel NOTIFY insertsChanged)
    Q_PROPERTY(QString insertBSendLabel READ insertBSendLabel NOTIFY insertsChanged)
    Q_PROPERTY(bool insertASendAssigned READ insertASendAssigned NOTIFY insertsChanged)
    Q_PROPERTY(bool insertBSendAssigned READ insertBSendAssigned NOTIFY insertsChanged)
    Q_PROPERTY(QString insertAReturnLabel READ insertAReturnLabel NOTIFY insertsChanged)
    Q_PROPERTY(QString insertBReturnLabel READ insertBReturnLabel NOTIFY insertsChanged)
    Q_PROPERTY(bool insertAReturnAssigned READ insertAReturnAssigned NOTIFY insertsChanged)
    Q_PROPERTY(bool insertBReturnAssigned READ insertBReturnAssigned NOTIFY insertsChanged)
public:
    QString insertASendLabel() const { return insertSendLabel(0); }
    QString insertBSendLabel() const { return insertSendLabel(1); }
    bool insertASendAssigned() const { return insertSendAssigned(0); }
    bool insertBSendAssigned() const { return insertSendAssigned(1); }
    QString insertAReturnLabel() const { return insertReturnLabel(0); }
    QString insertBReturnLabel() const { return insertReturnLabel(1); }
    bool insertAReturnAssigned() const { return insertReturnAssigned(0); }
    bool insertBReturnAssigned() const { return insertReturnAssigned(1); }
    // Insert 0 is A, 1 is B; any other index is traced and answers empty or false.
    QString insertSendLabel(int InsertIndex) const;
    bool insertSendAssigned(int InsertIndex) const;
    QString insertReturnLabel(int InsertIndex) const;
    bool insertReturnAssigned(int InsertIndex) const;
    // New pickers, owned by the QML engine; null for an index other than 0 or 1.
    Q_INVOKABLE cGridSelectionTabsBackend* createInsertSendGridSelection(int InsertIndex);
    Q_INVOKABLE cGridSelectionTabsBackend* createInsertReturnGridSelection(int InsertIndex);
    // The send and the return, and for the left of a pair its right half's as well.
    Q_INVOKABLE void unassignInsert(int InsertIndex);
    // Every destination of the send.
    void unassignInsertSend(int InsertIndex);
    // The pickers' reports (gridItemChosen, updateGridItem, shouldConfirmGridItemChosen) hand
    // grid types 1-4, the insert pickers (send A, send B, return A, return B), to mInserts.
    cInsertRouting& Inserts() { return mInserts; }

private:
    cInsertRouting mInserts{*this, cInsertRouting::INPUT_STRIP};

    // ---- mix routing and crosspoints (InputChannelBackendMixRouting.cpp)
    Q_PROPERTY(QList<QObject*> inputCrossBackends READ inputCrossBackends NOTIFY inputCrossBackendsChanged)
    Q_PROPERTY(QList<QObject*> activeCrosspoints READ activeCrosspoints NOTIFY activeCrosspointsChanged)
    Q_PROPERTY(QString groupGainSummary READ groupGainSummary NOTIFY groupGainSummaryChanged)
public:
    // The routed crosspoints are gathered again at most once in this time.
    static constexpr int ACTIVE_CROSSPOINTS_REFRESH_MS = 20;
    QList<QObject*> inputCrossBackends() const { return mInputCrossBackends; }
    QList<QObject*> activeCrosspoints() const { return mActiveCrosspoints; }
    QString groupGainSummary() const;
    void SetActiveCrosspoints();
    // The picker of the zones this input feeds.
    Q_INVOKABLE cGridSelectionTabsBackend* createMixRoutingGridSelection();
    // OK in the mix-routing picker: params are zone indices, states their new assign states.
    Q_INVOKABLE void gridItemsChanged(int gridType, QList<int> params, QList<bool> states);
signals:
    void activeCrosspointsChanged();
    void inputCrossBackendsChanged();
public slots:
    void activeCrosspointsChangedNotify();
    void activeCrosspointsChangedApply();
private:
    // The strip has linked: its routed crosspoints take their gain and mute drivers now, and
    // those routed later at once.
    void EnableCrosspointDrivers();
    QList<QObject*> mInputCrossBackends;
    QList<QObject*> mActiveCrosspoints;
    bool mActiveCrosspointsRefreshPending = false;
};
