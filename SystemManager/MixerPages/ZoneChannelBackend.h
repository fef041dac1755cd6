#pragma once
// A zone strip: name and colour from the unit; no unit links of its own yet.
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include "SystemManager/MixerPages/InsertRouting.h"
#include <QStringList>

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
    void OutputChangedNotification() { ++mOutputChanges; }
    int OutputChanges() const { return mOutputChanges; }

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
    // The pickers' reports: grid type 0 is the insert send picker, 1 the insert return picker.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);
    Q_INVOKABLE QString shouldConfirmGridItemChosen(int gridType, int param1, int param2);
    Q_INVOKABLE void updateGridItem(QObject* gridItem, int gridType);
    // Counted, and signalled as insertsChanged and insertLabelsChanged.
    void NotifyInsertsChanged() override;
    cInsertRouting& Inserts() { return mInserts; }

signals:
    void insertLabelsChanged();

private:
    cInsertRouting mInserts{*this, cInsertRouting::ZONE_STRIP};
};
