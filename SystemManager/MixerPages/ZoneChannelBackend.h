#pragma once
// A zone strip: name and colour from the unit; no unit links of its own yet.
#include "SystemManager/MixerPages/ChannelStripBackend.h"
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
};
