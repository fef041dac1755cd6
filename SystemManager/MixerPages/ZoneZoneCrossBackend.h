#pragma once
// One zone-to-zone crosspoint: its gain and mute drivers on the mix-mixer hub once confirmed.
#include "SystemManager/StandIns/PageBackendStandIn.h"
#include "SystemManager/MixerPages/CrosspointGainRange.h"

class cParamHubBoolDriver;
class cParamHubCCDriver;

// stand-in: the zone-to-zone crosspoint backend replaces it.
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
