#pragma once
// Stand-ins for the mixer pages' backends (the zone strip, crosspoints, groups, crossfades,
// grids). The zone strip builds on the real strip base (its name and colour are the unit's)
// and makes no unit links of its own. The crosspoints make their gain and mute drivers on the
// system manager's crosspoint hubs when they are confirmed. The real backends that have their
// own files (SystemManager/MixerPages) are included here for the code that builds them.
#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

class cParamHubBoolDriver;
class cParamHubCCDriver;
class cZoneInputCrossBackend;
class cZoneZoneCrossBackend;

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

class cGroupBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int groupNumber READ groupNumber CONSTANT)
public:
    cGroupBackend(cSystemManager& systemManager, int group);
    int groupNumber() const { return mGroup; }

private:
    int const mGroup;
};

// Gain range of the crosspoint gain drivers.
constexpr UWORD CROSSPOINT_GAIN_MIN = 17408;
constexpr UWORD CROSSPOINT_GAIN_MAX = 35328;

class cZoneInputCrossBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int zone READ zone CONSTANT)
    Q_PROPERTY(int input READ input CONSTANT)
    Q_PROPERTY(QObject* gainDriver READ gainDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(QObject* muteDriver READ muteDriver NOTIFY additionalDriversCreated)
public:
    cZoneInputCrossBackend(cSystemManager& systemManager, int zone, int input, cZoneInputCrossBackend* zonePairLeft,
                           cZoneInputCrossBackend* inputPairLeft, cInputChannelBackend* inputBackend,
                           cZoneChannelBackend* zoneBackend);
    int zone() const { return mZone; }
    int input() const { return mInput; }
    QObject* gainDriver() const;
    QObject* muteDriver() const;
    cParamHubCCDriver* GainDriver() const { return mGain; }
    cParamHubBoolDriver* MuteDriver() const { return mMute; }
    cParamHubCCDriver* WordDriver() const { return mWord; }
    cZoneInputCrossBackend* ZonePairLeft() const { return mZonePairLeft; }
    cZoneInputCrossBackend* InputPairLeft() const { return mInputPairLeft; }
    cInputChannelBackend* InputBackend() const { return mInputBackend; }
    cZoneChannelBackend* ZoneBackend() const { return mZoneBackend; }
    bool ZoneStereoLHS() const { return mZoneLHS; }
    bool ZoneStereoRHS() const { return mZoneRHS; }
    bool InputStereoLHS() const { return mInputLHS; }
    bool InputStereoRHS() const { return mInputRHS; }

    void SetZoneStereoLHS(bool stereo) { mZoneLHS = stereo; }
    void SetZoneStereoRHS(bool stereo) { mZoneRHS = stereo; }
    void SetInputStereoLHS(bool stereo) { mInputLHS = stereo; }
    void SetInputStereoRHS(bool stereo) { mInputRHS = stereo; }
    void GroupAssignmentsChanged() { emit groupGainSummaryChanged(); }
    // The first time only: the gain, mute and 16-bit drivers on the mixer hub.
    void ConfirmAdditionalDrivers();

signals:
    void groupGainSummaryChanged();
    void additionalDriversCreated();

private:
    int const mZone;
    int const mInput;
    cZoneInputCrossBackend* const mZonePairLeft;
    cZoneInputCrossBackend* const mInputPairLeft;
    cInputChannelBackend* const mInputBackend;
    cZoneChannelBackend* const mZoneBackend;
    bool mZoneLHS = false;
    bool mZoneRHS = false;
    bool mInputLHS = false;
    bool mInputRHS = false;
    cParamHubCCDriver* mGain = nullptr;
    cParamHubBoolDriver* mMute = nullptr;
    cParamHubCCDriver* mWord = nullptr;
};

class cZoneZoneCrossBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int toZone READ toZone CONSTANT)
    Q_PROPERTY(int fromZone READ fromZone CONSTANT)
    Q_PROPERTY(QObject* gainDriver READ gainDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(QObject* muteDriver READ muteDriver NOTIFY additionalDriversCreated)
public:
    cZoneZoneCrossBackend(cSystemManager& systemManager, int toZone, int fromZone);
    int toZone() const { return mToZone; }
    int fromZone() const { return mFromZone; }
    QObject* gainDriver() const;
    QObject* muteDriver() const;
    cParamHubCCDriver* GainDriver() const { return mGain; }
    cParamHubBoolDriver* MuteDriver() const { return mMute; }
    bool ZoneToStereoLHS() const { return mToLHS; }
    bool ZoneToStereoRHS() const { return mToRHS; }
    bool ZoneFromStereoLHS() const { return mFromLHS; }
    bool ZoneFromStereoRHS() const { return mFromRHS; }

    void SetZoneToStereoLHS(bool stereo) { mToLHS = stereo; }
    void SetZoneToStereoRHS(bool stereo) { mToRHS = stereo; }
    void SetZoneFromStereoLHS(bool stereo) { mFromLHS = stereo; }
    void SetZoneFromStereoRHS(bool stereo) { mFromRHS = stereo; }
    // The first time only: the gain and mute drivers on the mix-mixer hub.
    void ConfirmAdditionalDrivers();

signals:
    void additionalDriversCreated();

private:
    int const mToZone;
    int const mFromZone;
    bool mToLHS = false;
    bool mToRHS = false;
    bool mFromLHS = false;
    bool mFromRHS = false;
    cParamHubCCDriver* mGain = nullptr;
    cParamHubBoolDriver* mMute = nullptr;
};

class cSceneCrossfadeBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cSceneCrossfadeBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

class cIOGridBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
public:
    explicit cIOGridBackend(cSystemManager& systemManager);
    bool showing() const { return mShowing; }
    void setShowing(bool showing);
    bool RefreshPending() const { return mRefreshTimer.isActive(); }
    // While the grid is showing and no refresh is pending: a rebuild 50 ms later.
    void ScheduleRefresh();
    // Retires its parameter hubs only; the owner deletes the backend.
    void UnregisterAndDeleteLater() override { MarkRetired(); }

signals:
    void showingChanged();
    void refreshed();

private:
    bool mShowing = false;
    QTimer mRefreshTimer;
};

class cAssignGridBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
public:
    explicit cAssignGridBackend(cSystemManager& systemManager);
    bool showing() const { return mShowing; }
    void setShowing(bool showing);
    bool RefreshPending() const { return mRefreshTimer.isActive(); }
    void ScheduleRefresh();

signals:
    void showingChanged();
    void refreshed();

private:
    bool mShowing = false;
    QTimer mRefreshTimer;
};
