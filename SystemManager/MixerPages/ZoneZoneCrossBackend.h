#pragma once
// One zone-to-zone crosspoint of the connected unit: the mix of one zone sent into another.
// Its assign switch lives on the system's mix-mixer hub; its gain and mute drivers are taken
// only once it is routed and the destination zone has linked. Name, colour and meters are the
// source zone's.
//
// Built by the system manager as its QObject child and never owned by QML; every driver is
// borrowed from a system hub.
#include "SystemManager/MixerPages/CrosspointGainRange.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QColor>
#include <QString>

class cZoneChannelBackend;
class cParamHubBoolDriver;
class cParamHubCCDriver;
class cQtSignalSlotMeterDriver;
class cSystemManager;

class cZoneZoneCrossBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(bool isZoneToStereoLHS READ isZoneToStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isZoneFromStereoLHS READ isZoneFromStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isZoneToStereoRHS READ isZoneToStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isZoneFromStereoRHS READ isZoneFromStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isZoneZoneCross READ isZoneZoneCross CONSTANT)
    Q_PROPERTY(bool isInputChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneInputCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneExpanderCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isGroup READ isFalse CONSTANT)
    Q_PROPERTY(int zoneToNumber READ toZone CONSTANT)
    Q_PROPERTY(int zoneFromNumber READ fromZone CONSTANT)
    Q_PROPERTY(int channelNumber READ fromZone CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* muteSwitchDriver READ muteSwitchDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(cParamHubCCDriver* faderDriver READ faderDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(cParamHubBoolDriver* assignSwitchDriver READ assignSwitchDriver CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(int colourIndex READ colourIndex NOTIFY colourChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterDriver READ meterDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* rhsMeterDriver READ rhsMeterDriver NOTIFY isStereoLHSChanged)
public:
    // Crosspoint parameters on "SM Mix Mixer Hub", x = 64 x from + to.
    static constexpr unsigned FADER_BASE = 0x2000;
    static constexpr unsigned MUTE_BASE = 0x4000;
    static constexpr unsigned ASSIGN_BASE = 0x5000;

    cZoneZoneCrossBackend(cSystemManager& systemManager, int toZone, int fromZone);

    bool isZoneToStereoLHS() const { return mToStereoLHS; }
    bool isZoneFromStereoLHS() const { return mFromStereoLHS; }
    bool isZoneToStereoRHS() const { return mToStereoRHS; }
    bool isZoneFromStereoRHS() const { return mFromStereoRHS; }
    bool isZoneZoneCross() const { return true; }
    bool isFalse() const { return false; }
    int toZone() const { return mToZone; }
    int fromZone() const { return mFromZone; }
    cParamHubBoolDriver* muteSwitchDriver() const { return mMuteDriver; }
    cParamHubCCDriver* faderDriver() const { return mFaderDriver; }
    cParamHubBoolDriver* assignSwitchDriver() const { return mAssignDriver; }
    QColor colour() const;
    int colourIndex() const;
    QString name() const;
    cQtSignalSlotMeterDriver* meterDriver() const;
    cQtSignalSlotMeterDriver* rhsMeterDriver() const;

    bool IsAssigned() const;
    bool AdditionalDriversDeferred() const { return mDeferred; }
    cZoneChannelBackend* SourceZoneBackend() const { return mSourceZone; }

    void ConfirmAdditionalDrivers();
    void EnableAdditionalDrivers();
    void SetZoneToStereoLHS(bool stereo);
    void SetZoneToStereoRHS(bool stereo);
    void SetZoneFromStereoLHS(bool stereo);
    void SetZoneFromStereoRHS(bool stereo);

signals:
    void isStereoLHSChanged();
    void isStereoRHSChanged();
    void colourChanged();
    void nameChanged();
    void assignStatusChanged();
    void additionalDriversCreated();

public slots:
    void assignStatusChangedSlot();

private:
    void RefreshLinks();
    unsigned Crosspoint() const { return (unsigned(mFromZone) << 6) + unsigned(mToZone); }
    // A zone's post-fader meter, read by name so that any zone strip that offers one serves.
    static cQtSignalSlotMeterDriver* MeterOf(cZoneChannelBackend const* zone);

    cSystemManager& mSystemManager;
    int const mToZone;
    int const mFromZone;
    bool mToStereoLHS = false;
    bool mToStereoRHS = false;
    bool mFromStereoLHS = false;
    bool mFromStereoRHS = false;
    cParamHubBoolDriver* mMuteDriver = nullptr;
    cParamHubCCDriver* mFaderDriver = nullptr;
    cParamHubBoolDriver* mAssignDriver = nullptr;
    cZoneChannelBackend* const mSourceZone;
    bool mDeferred = true;
};
