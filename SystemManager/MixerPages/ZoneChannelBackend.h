#pragma once
// A zone strip: name and colour from the unit; no unit links of its own yet.
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include "SystemManager/MixerPages/InsertRouting.h"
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
    void SetCrosspointBackends();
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
};
