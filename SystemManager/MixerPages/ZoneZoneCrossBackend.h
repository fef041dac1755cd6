#pragma once
// One zone-to-zone crosspoint of the connected unit: the mix of one zone sent into another.
// Its assign switch lives on the system's mix-mixer hub; its gain and mute drivers are taken
// only once it is routed and the destination zone has linked. Name, colour and meters are the
// source zone's.
#include "SystemManager/MixerPages/CrosspointBackend.h"

class cZoneChannelBackend;

class cZoneZoneCrossBackend : public cCrosspointBackend
{
    Q_OBJECT
    Q_PROPERTY(bool isZoneToStereoLHS READ isZoneToStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isZoneFromStereoLHS READ isZoneFromStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isZoneToStereoRHS READ isZoneToStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isZoneFromStereoRHS READ isZoneFromStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isZoneZoneCross READ isZoneZoneCross CONSTANT)
    Q_PROPERTY(bool isZoneInputCross READ isFalse CONSTANT)
    Q_PROPERTY(int zoneToNumber READ toZone CONSTANT)
    Q_PROPERTY(int zoneFromNumber READ fromZone CONSTANT)
    Q_PROPERTY(int channelNumber READ fromZone CONSTANT)
public:
    // On "SM Mix Mixer Hub", x = 64 x from + to.
    cZoneZoneCrossBackend(cSystemManager& systemManager, int toZone, int fromZone);

    bool isZoneToStereoLHS() const { return mToStereoLHS; }
    bool isZoneFromStereoLHS() const { return mFromStereoLHS; }
    bool isZoneToStereoRHS() const { return mToStereoRHS; }
    bool isZoneFromStereoRHS() const { return mFromStereoRHS; }
    bool isZoneZoneCross() const { return true; }
    int toZone() const { return mToZone; }
    int fromZone() const { return mFromZone; }
    cQtSignalSlotMeterDriver* meterDriver() const override;
    cQtSignalSlotMeterDriver* rhsMeterDriver() const override;

    cZoneChannelBackend* SourceZoneBackend() const { return mSourceZone; }

    void SetZoneToStereoLHS(bool stereo);
    void SetZoneToStereoRHS(bool stereo);
    void SetZoneFromStereoLHS(bool stereo);
    void SetZoneFromStereoRHS(bool stereo);

private:
    // A zone's post-fader meter, read by name so that any zone strip that offers one serves.
    static cQtSignalSlotMeterDriver* MeterOf(cZoneChannelBackend const* zone);

    int const mToZone;
    int const mFromZone;
    bool mToStereoLHS = false;
    bool mToStereoRHS = false;
    bool mFromStereoLHS = false;
    bool mFromStereoRHS = false;
    cZoneChannelBackend* const mSourceZone;
};
