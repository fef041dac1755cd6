#pragma once
// One zone strip of the connected unit, that is one of its mixes: every control the zone pages
// show for it. Drivers that own a network object of their own are linked to unit objects by
// name (the delay, the crossover ways' delays, the seven meters on the meter repeater);
// private hubs are retargeted at unit objects (the crossover, its way levels, the insert);
// and drivers are borrowed from the system manager's hubs (fader, mute, total gain, balance,
// the 32 group assignments, the priority inputs, name and colour). The strip owns the zone's
// compressor and its limiters (the zone's own and one per crossover way).
//
// The unit's mixer configuration decides which mixes are zones, which pairs are stereo and how
// many crossover ways each zone has. A mix beyond the configured zones is inactive and links
// nothing until a new configuration takes it in. The intermediates are linked late, the first
// time the strip is shown or the system manager walks all strips (becameVisible). A right half
// of a stereo pair links no processing of its own: the unit relays the left half's settings.
//
// The crossover section lives in ZoneChannelBackendXOvers.cpp.
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include "SystemManager/MixerPages/InsertRouting.h"
#include "QtGUIComponents/GridSelectionBackend.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotSwitchDriver.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/ProcessingPages/CompressorBackend.h"
#include "SystemManager/ProcessingPages/LimiterBackend.h"

#include <QList>
#include <QStringList>

class cAmbientCompensatorBackend;
class cSourceSelectorBackend;
class cGEQFormBackend;
class cZonePriorityInputs;

class cZoneChannelBackend : public cChannelStripBackend
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
    Q_PROPERTY(int numberOfXOvers READ numberOfXOvers NOTIFY xOversChanged)
    Q_PROPERTY(cPEQBandDriverInterface* bandDriverInterface READ bandDriverInterface NOTIFY isStereoRHSChanged)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterDriver READ meterPostFaderDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* rhsMeterDriver READ rhsMeterDriver NOTIFY isStereoLHSChanged)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostExtInDriver READ meterPostExtInDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostMatrixDriver READ meterPostMatrixDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostPEQDriver READ meterPostPEQDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostCompDriver READ meterPostCompDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostFaderDriver READ meterPostFaderDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostLimiterDriver READ meterPostLimiterDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterPostGEQDriver READ meterPostGEQDriver CONSTANT)
    Q_PROPERTY(cZoneChannelBackend* stereoRHSBackend READ stereoRHSBackend NOTIFY isStereoLHSChanged)
    Q_PROPERTY(cInputChannelBackend* priorityInput1 READ priorityInput1 NOTIFY priorityInput1Changed)
    Q_PROPERTY(cInputChannelBackend* priorityInput2 READ priorityInput2 NOTIFY priorityInput2Changed)
    Q_PROPERTY(cParamHubSWORDDriver* priorityInput1MeterGRDriver READ priorityInput1MeterGRDriver CONSTANT)
    Q_PROPERTY(cParamHubSWORDDriver* priorityInput2MeterGRDriver READ priorityInput2MeterGRDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* totalGainDriver READ totalGainDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* balanceDriver READ balanceDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotSwitchDriver* delayBypassDriver READ delayBypassDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* delayValueDriver READ delayValueDriver CONSTANT)
    Q_PROPERTY(QObject* sourceSelector READ sourceSelector CONSTANT)
    Q_PROPERTY(QObject* ambientCompensatorBackend READ ambientCompensatorBackend CONSTANT)
    Q_PROPERTY(cCompressorBackend* compressorBackend READ compressorBackend CONSTANT)
    Q_PROPERTY(cLimiterBackend* limiterBackend READ limiterBackend CONSTANT)
    Q_PROPERTY(cLimiterBackend* xover0LimiterBackend READ xover0LimiterBackend CONSTANT)
    Q_PROPERTY(cLimiterBackend* xover1LimiterBackend READ xover1LimiterBackend CONSTANT)
    Q_PROPERTY(cLimiterBackend* xover2LimiterBackend READ xover2LimiterBackend CONSTANT)
    Q_PROPERTY(cLimiterBackend* xover3LimiterBackend READ xover3LimiterBackend CONSTANT)
    Q_PROPERTY(QObject* geqFormBackend READ geqFormBackend CONSTANT)
    Q_PROPERTY(QObject* xover0GEQFormBackend READ xover0GEQFormBackend CONSTANT)
    Q_PROPERTY(QObject* xover1GEQFormBackend READ xover1GEQFormBackend CONSTANT)
    Q_PROPERTY(QObject* xover2GEQFormBackend READ xover2GEQFormBackend CONSTANT)
    Q_PROPERTY(QObject* xover3GEQFormBackend READ xover3GEQFormBackend CONSTANT)
    Q_PROPERTY(cParamHubUBYTEDriver* insertAOperatingLevelDriver READ insertAOperatingLevelDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* insertABypassDriver READ insertABypassDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* insertAAssignedStatus READ insertAAssignedStatus CONSTANT)
    Q_PROPERTY(bool channelConnectionCompleted READ channelConnectionCompleted NOTIFY channelConnectionCompletedChanged)

    // Crossovers
    Q_PROPERTY(cParamHubBoolDriver* bypassXOversDriver READ bypassXOversDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* xoverFreq0Driver READ xoverFreq0Driver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* xoverFreq1Driver READ xoverFreq1Driver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* xoverFreq2Driver READ xoverFreq2Driver CONSTANT)
    Q_PROPERTY(int xover0LowerSlope READ xover0LowerSlope WRITE setXOver0LowerSlope NOTIFY xover0LowerSlopeChanged)
    Q_PROPERTY(int xover0HigherSlope READ xover0HigherSlope WRITE setXOver0HigherSlope NOTIFY xover0HigherSlopeChanged)
    Q_PROPERTY(int xover1LowerSlope READ xover1LowerSlope WRITE setXOver1LowerSlope NOTIFY xover1LowerSlopeChanged)
    Q_PROPERTY(int xover1HigherSlope READ xover1HigherSlope WRITE setXOver1HigherSlope NOTIFY xover1HigherSlopeChanged)
    Q_PROPERTY(int xover2LowerSlope READ xover2LowerSlope WRITE setXOver2LowerSlope NOTIFY xover2LowerSlopeChanged)
    Q_PROPERTY(int xover2HigherSlope READ xover2HigherSlope WRITE setXOver2HigherSlope NOTIFY xover2HigherSlopeChanged)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* xover0DelayValueDriver READ xover0DelayValueDriver NOTIFY xoverDelaysAndLimitersChanged)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* xover1DelayValueDriver READ xover1DelayValueDriver NOTIFY xoverDelaysAndLimitersChanged)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* xover2DelayValueDriver READ xover2DelayValueDriver NOTIFY xoverDelaysAndLimitersChanged)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* xover3DelayValueDriver READ xover3DelayValueDriver NOTIFY xoverDelaysAndLimitersChanged)
    Q_PROPERTY(cQtSignalSlotSwitchDriver* xover0DelayBypassDriver READ xover0DelayBypassDriver NOTIFY xoverDelaysAndLimitersChanged)
    Q_PROPERTY(cQtSignalSlotSwitchDriver* xover1DelayBypassDriver READ xover1DelayBypassDriver NOTIFY xoverDelaysAndLimitersChanged)
    Q_PROPERTY(cQtSignalSlotSwitchDriver* xover2DelayBypassDriver READ xover2DelayBypassDriver NOTIFY xoverDelaysAndLimitersChanged)
    Q_PROPERTY(cQtSignalSlotSwitchDriver* xover3DelayBypassDriver READ xover3DelayBypassDriver NOTIFY xoverDelaysAndLimitersChanged)
public:
    static constexpr int NUMBER_OF_GROUPS = 32;
    static constexpr int MAX_XOVER_WAYS = 4;
    static constexpr int XOVER_POINTS = 3;
    static constexpr int XOVER_SLOPES = 6;
    static constexpr int XOVER_HUB_PARAMETERS = 21;
    static constexpr int XOVER_LEVELS_HUB_PARAMETERS = 8;
    static constexpr int INSERT_HUB_PARAMETERS = 3;
    // A priority input driver's value for "no input".
    static constexpr UBYTE NO_PRIORITY_INPUT = 255;

    // leftPartner: for an odd mix the backend of the mix before it (the two then point at each
    // other), else null.
    cZoneChannelBackend(cSystemManager& systemManager, int zone, cZoneChannelBackend* leftPartner);
    ~cZoneChannelBackend() override;

    bool isZoneChannel() const override { return true; }
    // The mix is one of the configured zones.
    bool isActive() const { return mActive; }
    int numberOfXOvers() const { return mWays; }

    // ---- drivers and sub-backends
    cPEQBandDriverInterface* bandDriverInterface() const { return mPEQInterface; }
    QObject* sourceSelector() const;
    QObject* ambientCompensatorBackend() const;
    cSourceSelectorBackend* SourceSelector() const { return mSourceSelector; }
    cAmbientCompensatorBackend* AmbientCompensator() const { return mAmbientCompensator; }
    QObject* geqFormBackend() const;
    QObject* xover0GEQFormBackend() const;
    QObject* xover1GEQFormBackend() const;
    QObject* xover2GEQFormBackend() const;
    QObject* xover3GEQFormBackend() const;
    // The EQ slot of the zone (way -1) or of crossover way 0..3; null (traced) otherwise.
    cGEQFormBackend* GEQForm(int way) const;
    // The EQ slot (0 the zone's, 1 + way a way's), made on first use; `link` links a new one
    // at once when the zone has linked.
    cGEQFormBackend* Slot(int slot, bool link = true) const;
    cCompressorBackend* compressorBackend() const { return mCompressor; }
    // The zone's own limiter (way -1) and those of its crossover ways 0..3; null outside.
    cLimiterBackend* LimiterBackend(int way) const;
    cLimiterBackend* limiterBackend() const { return mLimiters[0]; }
    cLimiterBackend* xover0LimiterBackend() const { return mLimiters[1]; }
    cLimiterBackend* xover1LimiterBackend() const { return mLimiters[2]; }
    cLimiterBackend* xover2LimiterBackend() const { return mLimiters[3]; }
    cLimiterBackend* xover3LimiterBackend() const { return mLimiters[4]; }

    cQtSignalSlotMeterDriver* meterPostExtInDriver() const { return mMeterPostExtIn; }
    cQtSignalSlotMeterDriver* meterPostMatrixDriver() const { return mMeterPostMatrix; }
    cQtSignalSlotMeterDriver* meterPostPEQDriver() const { return mMeterPostPEQ; }
    cQtSignalSlotMeterDriver* meterPostCompDriver() const { return mMeterPostComp; }
    cQtSignalSlotMeterDriver* meterPostFaderDriver() const { return mMeterPostFader; }
    cQtSignalSlotMeterDriver* meterPostLimiterDriver() const { return mMeterPostLimiter; }
    cQtSignalSlotMeterDriver* meterPostGEQDriver() const { return mMeterPostGEQ; }
    // The partner's post-fader meter for a stereo left with a partner, else null.
    cQtSignalSlotMeterDriver* rhsMeterDriver() const;
    // The partner for a stereo left, else null.
    cZoneChannelBackend* stereoRHSBackend() const;
    cParamHubCCDriver* totalGainDriver() const { return mTotalGain; }
    cParamHubCCDriver* balanceDriver() const { return mBalance; }
    // Group g's assignment driver; null (logged) outside 0..31.
    cParamHubBoolDriver* GroupAssignmentDriver(int group) const;
    cQtSignalSlotSwitchDriver* delayBypassDriver() const { return mDelayBypass; }
    cQtSignalSlotContinuousControllerDriver* delayValueDriver() const { return mDelayValue; }

    // ---- priority inputs: the input backend of the unit's choice, null for none
    cInputChannelBackend* priorityInput1() const;
    cInputChannelBackend* priorityInput2() const;
    cParamHubSWORDDriver* priorityInput1MeterGRDriver() const { return mPriorityGR[0]; }
    cParamHubSWORDDriver* priorityInput2MeterGRDriver() const { return mPriorityGR[1]; }
    // Priority input which (0 or 1) as the unit holds it; null (logged) otherwise.
    cParamHubUBYTEDriver* PriorityInputDriver(int which) const;

    // ---- insert
    cParamHub* InsertHub() const { return mInsertHub; }
    cParamHubUBYTEDriver* insertAOperatingLevelDriver() const { return mInsertLevel; }
    cParamHubBoolDriver* insertABypassDriver() const { return mInsertBypass; }
    cParamHubBoolDriver* insertAAssignedStatus() const { return mInsertAssigned; }

    bool channelConnectionCompleted() const { return mChannelConnectionCompleted; }
    bool IntermediateLinksMade() const { return mIntermediateLinksMade; }
    bool IsVisibleOnce() const { return mFirstShown; }

    // The other mix of this pair position, whether or not the pair is stereo.
    cZoneChannelBackend* Partner() const;
    // The left of the pair for an odd mix, else null.
    cZoneChannelBackend* LeftOfPair() const { return mChannel % 2 == 1 ? Partner() : nullptr; }

    // The zone's outputs by its crossover ways.
    Q_INVOKABLE QStringList zoneOutputs() const;

    // ---- linking
    // The first call links the intermediates of an active zone that is no right half; later
    // calls link nothing. Its argument is not used.
    Q_INVOKABLE void becameVisible(bool ShowBusy);
    // A new mixer configuration for this mix: stereo is the left flag for an even mix and the
    // right flag for an odd one; unitRebuilt says that the number of zones or ways changed,
    // for which the unit builds every zone's objects again.
    void SetActiveStatusAndXOvers(bool active, int ways, bool stereo, bool unitRebuilt);
    // Links the delay, compressor, limiters and insert (only for an active zone that is no right
    // half).
    void CreateIntermediateLinks();
    // The channel mapper manager: a patch from or to one of this pair position's outputs
    // changed. Both backends of the pair position drop their output lists and signal.
    void OutputChangedNotification();
    // Direct notifications of this backend.
    int OutputChanges() const { return mOutputChanges; }
    // Takes every network object of the strip off the network at once and deletes the strip
    // later (a new connection's strips take the same names meanwhile).
    void UnregisterAndDeleteLater();

    // ---- crossovers
    cParamHub* XOverHub() const { return mXOverHub; }
    // The ways' levels (0x1000 + way) and polarities (0x1004 + way): the unit keeps them on
    // the zone's level control, not on the crossover itself.
    cParamHub* XOverLevelsHub() const { return mXOverLevelsHub; }
    cParamHubBoolDriver* bypassXOversDriver() const { return mXOverBypass; }
    cParamHubCCDriver* xoverFreq0Driver() const { return mXOverFreq[0]; }
    cParamHubCCDriver* xoverFreq1Driver() const { return mXOverFreq[1]; }
    cParamHubCCDriver* xoverFreq2Driver() const { return mXOverFreq[2]; }
    // The low-pass (lower) and high-pass (higher) slope of crossover point 0..2 as an index
    // 0..5 into one filter family (a filter type below the family reads negative).
    int xoverNLowerSlope(int point) const;
    int xoverNHigherSlope(int point) const;
    int xover0LowerSlope() const { return xoverNLowerSlope(0); }
    int xover0HigherSlope() const { return xoverNHigherSlope(0); }
    int xover1LowerSlope() const { return xoverNLowerSlope(1); }
    int xover1HigherSlope() const { return xoverNHigherSlope(1); }
    int xover2LowerSlope() const { return xoverNLowerSlope(2); }
    int xover2HigherSlope() const { return xoverNHigherSlope(2); }
    // Set the slope driver (sent on the next action tick); the property follows the unit.
    void setXOverNLowerSlope(int point, int slope);
    void setXOverNHigherSlope(int point, int slope);
    void setXOver0LowerSlope(int slope) { setXOverNLowerSlope(0, slope); }
    void setXOver0HigherSlope(int slope) { setXOverNHigherSlope(0, slope); }
    void setXOver1LowerSlope(int slope) { setXOverNLowerSlope(1, slope); }
    void setXOver1HigherSlope(int slope) { setXOverNHigherSlope(1, slope); }
    void setXOver2LowerSlope(int slope) { setXOverNLowerSlope(2, slope); }
    void setXOver2HigherSlope(int slope) { setXOverNHigherSlope(2, slope); }
    // Slope driver 2k (low-pass of point k) or 2k + 1 (high-pass); null outside 0..5.
    cParamHubUBYTEDriver* XOverSlopeDriver(int index) const;
    cQtSignalSlotContinuousControllerDriver* XOverDelayValueDriver(int way) const;
    cQtSignalSlotSwitchDriver* XOverDelayBypassDriver(int way) const;
    cQtSignalSlotContinuousControllerDriver* xover0DelayValueDriver() const { return mWayDelayValue[0]; }
    cQtSignalSlotContinuousControllerDriver* xover1DelayValueDriver() const { return mWayDelayValue[1]; }
    cQtSignalSlotContinuousControllerDriver* xover2DelayValueDriver() const { return mWayDelayValue[2]; }
    cQtSignalSlotContinuousControllerDriver* xover3DelayValueDriver() const { return mWayDelayValue[3]; }
    cQtSignalSlotSwitchDriver* xover0DelayBypassDriver() const { return mWayDelayBypass[0]; }
    cQtSignalSlotSwitchDriver* xover1DelayBypassDriver() const { return mWayDelayBypass[1]; }
    cQtSignalSlotSwitchDriver* xover2DelayBypassDriver() const { return mWayDelayBypass[2]; }
    cQtSignalSlotSwitchDriver* xover3DelayBypassDriver() const { return mWayDelayBypass[3]; }
    // Rebuilds the ways' delay drivers for the current ways and points the crossover hub at
    // the zone's crossover.
    void setXOverDrivers();
    // Sends the unit's zone configuration with this zone (and, for a stereo left, its right
    // half) at 0, 2, 3 or 4 ways; any other count is logged and ignored.
    Q_INVOKABLE void setXOversConfig(int XOvers);
    // True when this mix carries a crossover way of some zone; zone and way written when given.
    bool isXOverWay(int* zone, int* way) const;

signals:
    void activeChanged();
    void priorityInput1Changed();
    void priorityInput2Changed();
    void xOversChanged();
    void outputChangedSignal();
    void xover0LowerSlopeChanged();
    void xover0HigherSlopeChanged();
    void xover1LowerSlopeChanged();
    void xover1HigherSlopeChanged();
    void xover2LowerSlopeChanged();
    void xover2HigherSlopeChanged();
    void xoverDetailsChanged();
    void xoverDelaysAndLimitersChanged();
    void channelConnectionCompletedChanged();

public slots:
    void xoverDetailsChangedPendingSlot();
    void xoverDetailsChangedTimerSlot();
    void initialLinksCompletedSlot();

protected:
    void NameOrColourChanged() override;

private:
    // The full path of a unit object named by the format and this zone's number.
    QByteArray UnitPathForThisZone(char const* format) const;
    // Drops the cached output list (the callers signal the change).
    void InvalidateStripOutputs();
    // The crossover hub and its drivers (construction).
    void BuildXOverSection();
    // Deletes the ways' delay drivers; true when there were any.
    bool DeleteWayDelayDrivers();
    void ScheduleXOverDetailsChanged();
    cInputChannelBackend* PriorityInput(int which) const;
    void RecreateLimiterLinks();

    int mWays = 0;
    bool mActive = false;
    bool mFirstShown = false;
    bool mChannelConnectionCompleted = false;
    bool mIntermediateLinksMade = false;
    bool mRetired = false;
    int mOutputChanges = 0;

    cQtSignalSlotMeterDriver* mMeterPostExtIn = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostMatrix = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostPEQ = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostComp = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostFader = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostLimiter = nullptr;
    cQtSignalSlotMeterDriver* mMeterPostGEQ = nullptr;
    cParamHubCCDriver* mTotalGain = nullptr;
    cParamHubCCDriver* mBalance = nullptr;
    QList<cParamHubBoolDriver*> mGroupAssignments;
    cQtSignalSlotSwitchDriver* mDelayBypass = nullptr;
    cQtSignalSlotContinuousControllerDriver* mDelayValue = nullptr;
    cCompressorBackend* mCompressor = nullptr;
    // The EQ slots: the zone's, then crossover ways 0..3.
    // Slot 0 is the zone's; a way's slot is made when first asked for (Slot).
    mutable cGEQFormBackend* mGEQForms[1 + MAX_XOVER_WAYS] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    cSourceSelectorBackend* mSourceSelector = nullptr;
    cAmbientCompensatorBackend* mAmbientCompensator = nullptr;
    // The zone's limiter, then its ways' (children of the strip).
    cLimiterBackend* mLimiters[1 + MAX_XOVER_WAYS] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    // A child of the strip.
    cPEQBandDriverInterface* mPEQInterface = nullptr;
    cParamHub* mInsertHub = nullptr;
    cParamHubBoolDriver* mInsertAssigned = nullptr;
    cParamHubBoolDriver* mInsertBypass = nullptr;
    cParamHubUBYTEDriver* mInsertLevel = nullptr;
    cParamHubUBYTEDriver* mPriorityInput[2] = {nullptr, nullptr};
    cParamHubSWORDDriver* mPriorityGR[2] = {nullptr, nullptr};

    // The cached list of the zone's output targets (kept by the outputs page's members).
    QStringList mStripOutputs;
    bool mStripOutputsValid = false;

    // Crossovers
    cParamHubBoolDriver* mXOverBypass = nullptr;
    cParamHub* mXOverHub = nullptr;
    cParamHub* mXOverLevelsHub = nullptr;
    cParamHubCCDriver* mXOverFreq[XOVER_POINTS] = {nullptr, nullptr, nullptr};
    QList<cParamHubUBYTEDriver*> mXOverSlopes;
    bool mXOverDetailsPending = false;
    cQtSignalSlotContinuousControllerDriver* mWayDelayValue[MAX_XOVER_WAYS] = {nullptr, nullptr, nullptr, nullptr};
    cQtSignalSlotSwitchDriver* mWayDelayBypass[MAX_XOVER_WAYS] = {nullptr, nullptr, nullptr, nullptr};

    // ---- routing: the zone's pickers of its priority inputs, of what feeds its mix and of
    // where its outputs go (ZoneChannelBackendRouting.cpp, ZoneChannelBackendOutputs.cpp)
    Q_PROPERTY(QStringList stripOutputs READ stripOutputs NOTIFY outputChangedSignal)
public:
    cZonePriorityInputs* PriorityInputs() const { return mPriorityInputs; }
    // Which is 0 or 1; anything else gives null (logged).
    Q_INVOKABLE cGridSelectionTabsBackend* createPriorityInputGridSelection(int Which);
    Q_INVOKABLE cGridSelectionTabsBackend* createMixRoutingGridSelection();
    // WhichOutput 0 to numberOfXOvers; anything else gives null (logged).
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneOutputRoutingGridSelection(int WhichOutput);
    // Grid types 0 and 1: the insert pickers; 2 and 3: the priority pickers.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    // Grid type 2: the mix routing; 4 and up: output gridType - 4. Others are ignored.
    Q_INVOKABLE void gridItemsChanged(int gridType, QList<int> params, QList<bool> states);
    Q_INVOKABLE QString shouldConfirmGridItemsChanged(int WhichOutput, QList<int> Params, QList<bool> RoutingState);
    // Grid types 0 and 1: a cell of an insert picker; 4 and up: of an output picker.
    Q_INVOKABLE void updateGridItem(QObject* gridItem, int gridType);
    Q_INVOKABLE QList<QString> zoneOutputTargets() const;
    Q_INVOKABLE QList<QObject*> zoneOutputPolarityDrivers() const;
    QStringList stripOutputs();
    // forStrip: the strip's short list; else the page's, one entry per output.
    QStringList ZoneOutputTargetsUtil(bool forStrip) const;
    void ApplyRoutingChanges(int whichOutput, QList<int> const& params, QList<bool> const& states);
private:
    // Made by the constructor.
    void CreateRoutingMembers();
    // The pairing or the crossover changed: the strips' socket lists are rebuilt.
    void RoutingConfigurationChanged();
    cZonePriorityInputs* mPriorityInputs = nullptr;
    // routing end

    // ---- the zone's insert: where its send goes, what feeds its return, their pickers
    // (ZoneChannelBackendInserts.cpp). Computed on each read; insertLabelsChanged tells QML.
    Q_PROPERTY(QString insertASendLabel READ insertASendLabel NOTIFY insertLabelsChanged)
    Q_PROPERTY(bool insertASendAssigned READ insertASendAssigned NOTIFY insertLabelsChanged)
    Q_PROPERTY(QString insertAReturnLabel READ insertAReturnLabel NOTIFY insertLabelsChanged)
    Q_PROPERTY(bool insertAReturnAssigned READ insertAReturnAssigned NOTIFY insertLabelsChanged)
public:
    QString insertASendLabel() const { return mInserts.SendLabel(0); }
    bool insertASendAssigned() const { return mInserts.SendAssigned(0); }
    QString insertAReturnLabel() const { return mInserts.ReturnLabel(0); }
    bool insertAReturnAssigned() const { return mInserts.ReturnAssigned(0); }
    // The zone has one insert: 0 and 1 both name it, any other index is traced and ignored.
    Q_INVOKABLE cGridSelectionTabsBackend* createInsertSendGridSelection(int InsertIndex);
    Q_INVOKABLE cGridSelectionTabsBackend* createInsertReturnGridSelection(int InsertIndex);
    Q_INVOKABLE void unassignInsert(int InsertIndex);
    void unassignInsertSend();
    // The insert pickers' reports (grid type 0 the send picker, 1 the return picker) reach
    // gridItemChosen and updateGridItem with the routing pickers' above.
    Q_INVOKABLE QString shouldConfirmGridItemChosen(int gridType, int param1, int param2);
    // Counted, and signalled as insertsChanged and insertLabelsChanged.
    void NotifyInsertsChanged() override;
    cInsertRouting& Inserts() { return mInserts; }

signals:
    void insertLabelsChanged();

private:
    cInsertRouting mInserts{*this, cInsertRouting::ZONE_STRIP};

    // ---- crosspoint lists and group summary (ZoneChannelBackendCrosspoints.cpp)
    Q_PROPERTY(QList<QObject*> inputCrossBackends READ inputCrossBackends NOTIFY inputCrossBackendsChanged)
    Q_PROPERTY(QList<QObject*> zoneCrossBackends READ zoneCrossBackends NOTIFY zoneCrossBackendsChanged)
    Q_PROPERTY(QList<QObject*> activeCrosspoints READ activeCrosspoints NOTIFY allActiveCrosspointsChanged)
    Q_PROPERTY(int firstActiveZoneZoneCrosspoint READ firstActiveZoneZoneCrosspoint NOTIFY allActiveCrosspointsChanged)
    Q_PROPERTY(int totalActiveZoneZoneCrosspoints READ totalActiveZoneZoneCrosspoints NOTIFY allActiveCrosspointsChanged)
    Q_PROPERTY(int firstActiveZoneExpanderCrosspoint READ firstActiveZoneExpanderCrosspoint NOTIFY allActiveCrosspointsChanged)
    Q_PROPERTY(int totalActiveZoneExpanderCrosspoints READ totalActiveZoneExpanderCrosspoints NOTIFY allActiveCrosspointsChanged)
    Q_PROPERTY(QString groupGainSummary READ groupGainSummary NOTIFY groupGainSummaryChanged)
public:
    static constexpr int ACTIVE_CROSSPOINTS_REFRESH_MS = 20;
    QList<QObject*> inputCrossBackends() const { return mInputCrossBackends; }
    QList<QObject*> zoneCrossBackends() const { return mZoneCrossBackends; }
    QList<QObject*> ExpanderCrossBackends() const { return mExpanderCrossBackends; }
    QList<QObject*> activeCrosspoints() const { return mActiveCrosspoints; }
    int firstActiveZoneZoneCrosspoint() const { return mFirstActiveZoneZone; }
    int totalActiveZoneZoneCrosspoints() const { return mTotalActiveZoneZone; }
    int firstActiveZoneExpanderCrosspoint() const { return mFirstActiveZoneExpander; }
    int totalActiveZoneExpanderCrosspoints() const { return mTotalActiveZoneExpander; }
    QString groupGainSummary() const;
    // Once every crosspoint backend exists.
    void SetCrosspointBackends();
    void SetActiveCrosspoints();
    // The zone has linked: its crosspoints from the inputs and zones take their gain and mute
    // drivers when routed (the zone's linking calls it).
    void EnableCrosspointDrivers();
signals:
    void inputCrossBackendsChanged();
    void zoneCrossBackendsChanged();
    void expanderCrossBackendsChanged();
    void allActiveCrosspointsChanged();
    void groupGainSummaryChanged();
public slots:
    void allActiveCrosspointsChangedNotify();
    void allActiveCrosspointsChangedApply();
private:
    // Whether the expander return's crosspoint into this zone is routed.
    bool ExpanderCrosspointAssigned(QObject const* crosspoint) const;
    QList<QObject*> mInputCrossBackends;
    QList<QObject*> mZoneCrossBackends;
    QList<QObject*> mExpanderCrossBackends;
    QList<QObject*> mActiveCrosspoints;
    bool mAllActiveCrosspointsRefreshPending = false;
    int mFirstActiveZoneZone = -1;
    int mTotalActiveZoneZone = 0;
    int mFirstActiveZoneExpander = -1;
    int mTotalActiveZoneExpander = 0;
};
