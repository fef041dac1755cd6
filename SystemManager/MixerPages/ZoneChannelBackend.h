#pragma once
// A zone strip: name and colour from the unit; no unit links of its own yet.
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include <QList>
#include <QStringList>
// routing: priority inputs, mix routing, output routing
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include <QList>
class cZonePriorityInputs;

// stand-in: the zone channel backend replaces it.
class cZoneChannelBackend : public cChannelStripBackend
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
    Q_PROPERTY(int numberOfXOvers READ numberOfXOvers NOTIFY activeChanged)
public:
    cZoneChannelBackend(cSystemManager& systemManager, int mix, cZoneChannelBackend* leftOfPair);
    bool isActive() const { return mActive; }
    int numberOfXOvers() const { return mWays; }
    cZoneChannelBackend* LeftOfPair() const { return mLeftOfPair; }
    bool IsVisibleOnce() const { return mVisibleOnce; }
    bool isZoneChannel() const override { return true; }

    // The zone's outputs by its crossover ways.
    Q_INVOKABLE QStringList zoneOutputs() const;
    // The zone defers its links until it is active.
    Q_INVOKABLE void becameVisible(bool visible);
    // stereo is the left flag for an even zone and the right flag for an odd one.
    void SetActiveStatusAndXOvers(bool active, int ways, bool stereo, bool waysChanged);
    // The channel mapper manager: a patch from or to one of this zone's outputs changed.
    void OutputChangedNotification();
    int OutputChanges() const { return mOutputChanges; }

    // ---- routing: the zone's priority inputs, what feeds its mix, where its outputs go
    // (ZoneChannelBackendRouting.cpp, ZoneChannelBackendOutputs.cpp)
    Q_PROPERTY(cInputChannelBackend* priorityInput1 READ priorityInput1 NOTIFY priorityInput1Changed)
    Q_PROPERTY(cInputChannelBackend* priorityInput2 READ priorityInput2 NOTIFY priorityInput2Changed)
    Q_PROPERTY(cParamHubSWORDDriver* priorityInput1MeterGRDriver READ priorityInput1MeterGRDriver CONSTANT)
    Q_PROPERTY(cParamHubSWORDDriver* priorityInput2MeterGRDriver READ priorityInput2MeterGRDriver CONSTANT)
    Q_PROPERTY(QStringList stripOutputs READ stripOutputs NOTIFY outputChangedSignal)
public:
    cInputChannelBackend* priorityInput1() const;
    cInputChannelBackend* priorityInput2() const;
    cParamHubSWORDDriver* priorityInput1MeterGRDriver() const;
    cParamHubSWORDDriver* priorityInput2MeterGRDriver() const;
    cZonePriorityInputs* PriorityInputs() const { return mPriorityInputs; }
    // Which is 0 or 1; anything else gives null (logged).
    Q_INVOKABLE cGridSelectionTabsBackend* createPriorityInputGridSelection(int Which);
    Q_INVOKABLE cGridSelectionTabsBackend* createMixRoutingGridSelection();
    // WhichOutput 0 to numberOfXOvers; anything else gives null (logged).
    Q_INVOKABLE cGridSelectionTabsBackend* createZoneOutputRoutingGridSelection(int WhichOutput);
    // Grid types 2 and 3: the priority pickers (the insert pickers' types are the insert's).
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    // Grid type 2: the mix routing; 4 and up: output gridType - 4. Others are ignored.
    Q_INVOKABLE void gridItemsChanged(int gridType, QList<int> params, QList<bool> states);
    Q_INVOKABLE QString shouldConfirmGridItemsChanged(int WhichOutput, QList<int> Params, QList<bool> RoutingState);
    // Grid types 4 and up: a cell of an output picker.
    Q_INVOKABLE void updateGridItem(QObject* gridItem, int gridType);
    Q_INVOKABLE QList<QString> zoneOutputTargets() const;
    Q_INVOKABLE QList<QObject*> zoneOutputPolarityDrivers() const;
    QStringList stripOutputs();
    // forStrip: the strip's short list; else the page's, one entry per output.
    QStringList ZoneOutputTargetsUtil(bool forStrip) const;
    void ApplyRoutingChanges(int whichOutput, QList<int> const& params, QList<bool> const& states);
signals:
    void priorityInput1Changed();
    void priorityInput2Changed();
    void outputChangedSignal();
private:
    // Made by the constructor.
    void CreateRoutingMembers();
    // The pairing or the crossover changed: the strip's socket list is rebuilt.
    void RoutingConfigurationChanged();
    void InvalidateStripOutputs();
    cZonePriorityInputs* mPriorityInputs = nullptr;
    QStringList mStripOutputs;
    bool mStripOutputsValid = false;
    // routing end

signals:
    void activeChanged();

private:
    cZoneChannelBackend* const mLeftOfPair;
    bool mActive = false;
    int mWays = 0;
    bool mVisibleOnce = false;
    int mOutputChanges = 0;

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
