#pragma once
// A zone strip: name and colour from the unit; no unit links of its own yet.
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include <QList>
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
