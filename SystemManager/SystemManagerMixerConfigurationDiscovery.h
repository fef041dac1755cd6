#pragma once
// The application's view of the connected unit's mixer configuration: the input stereo
// pairs, the number of zones, the zone stereo pairs and the crossover ways of every zone.
// It mirrors the two parameters of the unit's "Mixer Configuration" object through two
// parameter hubs: the receive hub's drivers follow the unit's reports, the send hub's drivers
// are only written, to send the user's changes. The held state changes only when the unit
// reports; the send path never writes it.
//
// From the held state it derives which mix channel carries which crossover way, and it writes
// and reads "Mixer.cfg" of a show file (format and reader in Common/MixerConfigurationFile.h).
//
// Everything here runs on the GUI thread; the drivers change there through queued signals.
//
// The owner (the system manager) is reached through cMixerConfigurationHubOwner: the unit's
// counts and object path, and the updates of every page backend that follow a report.
#include "SystemManager/ParamHub.h"

#include <QList>
#include <QObject>
#include <QString>

// What the hub asks of its owner. The system manager implements it; the names are the
// system manager's own members.
class cMixerConfigurationHubOwner
{
public:
    virtual ~cMixerConfigurationHubOwner();
    // N and M of the connected unit (fixed for the connection).
    virtual int MixerHubNumberOfInputs() const = 0;
    virtual int MixerHubNumberOfMixes() const = 0;
    // The path of a unit object: the bare name for the in-process offline unit, otherwise
    // the unit path, a slash and the name.
    virtual QString MixerHubUnitObjectPath(char const* objectName) = 0;
    // An input pair's stereo flag changed (one call per changed pair, ascending).
    virtual void InputStereoChanged(int pair, bool stereo) = 0;
    // A zone report arrived.
    virtual void ZonesMixConfigChanged(int oldZones, bool waysChanged) = 0;
    // The user changed zones or ways: set the zone-report wait flag and the busy state.
    virtual void SetZoneMixConfigChangedBusy() = 0;
    // Every zone report clears the monitoring point (when there is a monitoring object).
    virtual void ClearMonitoringPoint() {}
};

class cSystemManagerMixerConfigurationDiscovery : public QObject
{
    Q_OBJECT
public:
    static constexpr char const* RECEIVE_HUB_NAME = "SM MixerConfig Hub";
    static constexpr char const* SEND_HUB_NAME = "SM MixerConfig Send Hub";
    static constexpr UWORD NUMBER_OF_HUB_PARAMETERS = 2;

    // Builds both hubs on the unit's "Mixer Configuration" object (takes the message-poll
    // lock itself). Call on the GUI thread once the unit's counts are known.
    explicit cSystemManagerMixerConfigurationDiscovery(cMixerConfigurationHubOwner& owner);
    ~cSystemManagerMixerConfigurationDiscovery() override;
    cSystemManagerMixerConfigurationDiscovery(cSystemManagerMixerConfigurationDiscovery const&) = delete;
    cSystemManagerMixerConfigurationDiscovery& operator=(cSystemManagerMixerConfigurationDiscovery const&) = delete;

    int NumberOfInputs() const { return mInputs; }
    int NumberOfMixes() const { return mMixes; }

    QList<bool> GetInputsStereoConfig() const { return mInputStereo; }
    QList<bool> GetZonesStereoConfig() const { return mZoneStereo; }
    QList<int> GetZonesXOverConfig() const { return mXOverWays; }
    int NumberOfZones() const { return mNumberOfZones; }

    // Queries. An index outside the lists is logged and answered with false / 0.
    bool IsInputStereoPair(int pair) const;
    bool IsZoneStereoPair(int pair) const;
    bool IsInputStereoLeft(int input) const;
    bool IsZoneStereoLeft(int zone) const;
    bool IsInputStereoRight(int input) const;
    bool IsZoneStereoRight(int zone) const;
    int GetZoneXOvers(int zone) const;
    // The mix that carries way w of zone z, or M when there is no such mix (also for an
    // index outside the unit, or before the first zone report).
    int GetMixNumberForXOver(int zone, int way) const;
    // True when mix carries a crossover way; zone and way are written when not null.
    bool isZoneXOverWay(int mix, int* zone, int* way) const;
    // zones plus the ways of every zone below zones.
    static int MixChannelsUsed(int zones, QList<int> ways);
    int NumberOfSpareChannels() const;

    // Sends input stereo pairs: missing pairs are sent as mono, extra entries are ignored.
    void SetInputsStereoConfig(QList<bool> flags);
    // Sends a zone configuration; true when something was sent. A configuration that is
    // short of M/2 flags or M ways, has a zone count outside 0..M, a way count outside 0..255
    // or does not fit in the unit's mixes is logged and not sent.
    bool SetZonesConfig(int zones, QList<bool> stereo, QList<int> ways, bool restoring);
    // Fits a configuration read from a file to the unit.
    void SanitizeZonesConfig(int& zones, QList<bool>& stereo, QList<int>& ways) const;

    // Writes "Mixer.cfg" from the held state, whole or not at all: false (logged) when the
    // file cannot be written, so that a save can stop there; an existing file is kept then.
    bool WriteConfig(QString path) const;
    // Reads and sends "Mixer.cfg": false (logged) when it cannot be opened. waitForUnit is
    // set to whether a zone report from the unit is to be awaited.
    bool RestoreConfig(QString path, bool& waitForUnit);

    // Unregisters and deletes both hubs; the hub object itself is the caller's to delete.
    void UnregisterAndDeleteLater();

    cParamHub* ReceiveHub() const { return mReceiveHub; }
    cParamHub* SendHub() const { return mSendHub; }

public slots:
    void InputStereoPairChangedSlot(int pair);
    void InputStereoPairsChangedSlot();
    void NumberOfZonesAndZoneStereosAndZoneXOversChangedSlot();

private:
    cMixerConfigurationHubOwner& mOwner;
    int const mInputs;
    int const mMixes;
    cParamHub* mReceiveHub = nullptr;
    cParamHub* mSendHub = nullptr;
    cParamHubMultiValDriver* mReceiveInputs = nullptr;
    cParamHubMultiValDriver* mSendInputs = nullptr;
    cParamHubMultiValDriver* mReceiveZones = nullptr;
    cParamHubMultiValDriver* mSendZones = nullptr;

    QList<int> mXOverWays;
    int mNumberOfZones = 0;
    QList<bool> mZoneStereo;
    QList<bool> mInputStereo;
    QList<int> mFirstXOverMix;
    QList<int> mZoneOfMix;
    QList<int> mWayOfMix;
};
