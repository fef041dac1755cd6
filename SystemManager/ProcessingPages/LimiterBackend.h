#pragma once
// One output limiter as the zone pages see it: the limiter of a zone (way -1) or of one of its
// crossover ways. A hub on the unit's limiter intermediate gives the threshold, attack,
// release and bypass drivers; the level fader (and, for a way, the polarity switch) in front
// of the limiter are borrowed from the system manager's mixer hub or the zone's way-levels
// hub; input, output and gain-reduction meters show the left side and, on a stereo zone, the
// right side.
//
// The zone strip builds five of them with itself as parent and calls RecreateLinks whenever it
// links its intermediates or its crossover ways change. Until then the meters have no network
// object and the fader and polarity drivers are null.
#include "SystemManager/ParamHub.h"

#include <QObject>

class cHistoryMeterDriver;
class cQtSignalSlotMeterDriver;
class cSystemManager;
class cZoneChannelBackend;

class cLimiterBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cParamHubBoolDriver* bypassDriver READ bypassDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* attackDriver READ attackDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* releaseDriver READ releaseDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* thresholdDriver READ thresholdDriver CONSTANT)
    Q_PROPERTY(QObject* meterInputDriver READ meterInputDriverObject CONSTANT)
    Q_PROPERTY(QObject* meterGRDriver READ meterGRDriverObject CONSTANT)
    Q_PROPERTY(QObject* meterOutputDriver READ meterOutputDriverObject CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* faderDriver READ faderDriver NOTIFY linksRecreated)
    Q_PROPERTY(cParamHubBoolDriver* polarityDriver READ polarityDriver NOTIFY linksRecreated)
    Q_PROPERTY(QObject* meterInputRHSDriver READ meterInputRHSDriverObject NOTIFY linksRecreated)
    Q_PROPERTY(QObject* meterGRRHSDriver READ meterGRRHSDriverObject NOTIFY linksRecreated)
    Q_PROPERTY(QObject* meterOutputRHSDriver READ meterOutputRHSDriverObject NOTIFY linksRecreated)
    Q_PROPERTY(int zoneNumber READ zoneNumber CONSTANT)
    Q_PROPERTY(int wayNumber READ wayNumber CONSTANT)
public:
    static constexpr int ZONE_LIMITER = -1;
    static constexpr int MAX_WAYS = 4;

    // way: -1 for the zone's own limiter, 0..3 for a crossover way (anything else is logged
    // and taken as the zone's own).
    cLimiterBackend(cSystemManager& systemManager, cZoneChannelBackend* zone, int way);
    ~cLimiterBackend() override;

    cParamHubBoolDriver* bypassDriver() const { return mBypassDriver; }
    cParamHubCCDriver* attackDriver() const { return mAttackDriver; }
    cParamHubCCDriver* releaseDriver() const { return mReleaseDriver; }
    cParamHubCCDriver* thresholdDriver() const { return mThresholdDriver; }
    cParamHubCCDriver* faderDriver() const { return mFaderDriver; }
    cParamHubBoolDriver* polarityDriver() const { return mPolarityDriver; }
    cQtSignalSlotMeterDriver* meterInputDriver() const { return mMeterInput; }
    cQtSignalSlotMeterDriver* meterOutputDriver() const { return mMeterOutput; }
    cHistoryMeterDriver* meterGRDriver() const { return mMeterGR; }
    // The right side's meters while the zone is the left of a stereo pair, else null.
    cQtSignalSlotMeterDriver* meterInputRHSDriver() const;
    cQtSignalSlotMeterDriver* meterOutputRHSDriver() const;
    cHistoryMeterDriver* meterGRRHSDriver() const;
    QObject* meterInputDriverObject() const;
    QObject* meterGRDriverObject() const;
    QObject* meterOutputDriverObject() const;
    QObject* meterInputRHSDriverObject() const;
    QObject* meterGRRHSDriverObject() const;
    QObject* meterOutputRHSDriverObject() const;
    int zoneNumber() const;
    int wayNumber() const { return mWay; }
    cParamHub* Hub() const { return mHub; }

    // Names and links the meters for the mix that carries this limiter, retargets the hub at
    // the unit's limiter intermediate and takes the fader and polarity drivers; emits
    // linksRecreated.
    void RecreateLinks();
    // Takes the hub and the meters off the network at once (the backend goes with its zone).
    void Retire();
    // Retire, then deleteLater.
    void UnregisterAndDeleteLater();

signals:
    void linksRecreated();

private:
    bool IsWay() const { return mWay != ZONE_LIMITER; }
    void NameMeters();

    cSystemManager& mSystemManager;
    cZoneChannelBackend* const mZone;
    int const mWay;
    cParamHub* mHub = nullptr;
    cParamHubCCDriver* mThresholdDriver = nullptr;
    cParamHubCCDriver* mAttackDriver = nullptr;
    cParamHubCCDriver* mReleaseDriver = nullptr;
    cParamHubBoolDriver* mBypassDriver = nullptr;
    cParamHubCCDriver* mFaderDriver = nullptr;
    cParamHubBoolDriver* mPolarityDriver = nullptr;
    cQtSignalSlotMeterDriver* mMeterInput = nullptr;
    cQtSignalSlotMeterDriver* mMeterInputRHS = nullptr;
    cQtSignalSlotMeterDriver* mMeterOutput = nullptr;
    cQtSignalSlotMeterDriver* mMeterOutputRHS = nullptr;
    cHistoryMeterDriver* mMeterGR = nullptr;
    cHistoryMeterDriver* mMeterGRRHS = nullptr;
    bool mRetired = false;
};
