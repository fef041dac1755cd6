#pragma once
// Stand-ins for the mixer pages' backends (strips, crosspoints, groups, crossfades, grids).
// The strips make their unit links on their first becameVisible; the stand-ins make none and
// report at once. The crosspoints make their gain and mute drivers on the system manager's
// crosspoint hubs when they are confirmed. The assigns hub and the channel mapper manager have
// their own files (SystemManager/MixerPages); they are included here for the code that builds
// the backends.
#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

class cParamHubBoolDriver;
class cParamHubCCDriver;
class cZoneInputCrossBackend;
class cZoneZoneCrossBackend;

// What the input and zone strips have in common: the channel number, the name, the stereo
// flags, the insert change count and the strip's input-to-zone crosspoints.
class cChannelStripBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int channelNumber READ channelNumber CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool isStereoLHS READ isStereoLHS NOTIFY stereoChanged)
    Q_PROPERTY(bool isStereoRHS READ isStereoRHS NOTIFY stereoChanged)
public:
    int channelNumber() const { return mIndex; }
    QString name() const { return mName; }
    bool isStereoLHS() const { return mStereoLHS; }
    bool isStereoRHS() const { return mStereoRHS; }
    int InsertChanges() const { return mInsertChanges; }
    QList<cZoneInputCrossBackend*> const& CrosspointBackends() const { return mCrosspoints; }

    void NotifyInsertsChanged();
    void SetName(QString const& name);

signals:
    void nameChanged();
    void stereoChanged();
    void insertsChanged();

protected:
    cChannelStripBackend(cSystemManager& systemManager, int index, QString const& name);

    int const mIndex;
    QString mName;
    bool mStereoLHS = false;
    bool mStereoRHS = false;
    int mInsertChanges = 0;
    QList<cZoneInputCrossBackend*> mCrosspoints;
};

class cInputChannelBackend : public cChannelStripBackend
{
    Q_OBJECT
    Q_PROPERTY(int sourceType READ sourceType NOTIFY sourceChanged)
    Q_PROPERTY(int sourceNumber READ sourceNumber NOTIFY sourceChanged)
public:
    // leftOfPair: for an odd index the backend of the input before it, else null.
    cInputChannelBackend(cSystemManager& systemManager, int index, cInputChannelBackend* leftOfPair);
    int sourceType() const { return mSourceType; }
    int sourceNumber() const { return mSourceNumber; }
    cInputChannelBackend* LeftOfPair() const { return mLeftOfPair; }
    bool IsLinked() const { return mLinked; }

    // The strip's source selection: its own local input until the unit reports another.
    void InitialiseSource();
    // The input-to-zone crosspoints of this input, one per mix, from the system manager.
    void SetCrosspointBackends();
    void SetSourceFromNW(int sourceType, int sourceNumber);
    void SetStereoLHS(bool stereo);
    void SetStereoRHS(bool stereo);
    // First call: the strip's links are made and reported to the system manager.
    Q_INVOKABLE void becameVisible(bool visible);

signals:
    void sourceChanged();

private:
    cInputChannelBackend* const mLeftOfPair;
    int mSourceType = AUDIO_SOURCE_NONE;
    int mSourceNumber = 0;
    bool mLinked = false;
};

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
