#pragma once
// One crosspoint of an expander return into a zone on the unit's expander return mixer,
// shaped like the input and zone crosspoints so that the mixer pages' strips and assign grids
// show it. Only the assign switch is taken at first (a unit has hundreds of these and most are
// never routed); the gain and mute follow once it is routed and its zone has asked for them,
// and then stay for the crosspoint's life.
//
// Built by the system manager as its QObject child; every driver is borrowed from the
// system manager's expander return mixer hub.
#include "SystemManager/QObjectCppOwned.h"

#include <QColor>
#include <QString>

class cParamHub;
class cParamHubBoolDriver;
class cParamHubCCDriver;
class cQtSignalSlotMeterDriver;
class cSystemManager;

class cZoneExpanderCrossBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(bool isZoneStereoLHS READ isZoneStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isZoneStereoRHS READ isZoneStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isInputChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneInputCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneZoneCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isGroup READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneExpanderCross READ isTrue CONSTANT)
    Q_PROPERTY(int zoneNumber READ zone CONSTANT)
    Q_PROPERTY(int channelNumber READ zone CONSTANT)
    Q_PROPERTY(int expanderNumber READ expanderReturn CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* muteSwitchDriver READ muteSwitchDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(cParamHubCCDriver* faderDriver READ faderDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(cParamHubBoolDriver* assignSwitchDriver READ assignSwitchDriver CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(int colourIndex READ colourIndex NOTIFY colourChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterDriver READ meterDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* rhsMeterDriver READ meterDriver NOTIFY isStereoLHSChanged)
public:
    // Parameters on the expander return mixer hub, x = 64 x return + zone.
    static constexpr unsigned FADER_BASE = 0x1800;
    static constexpr unsigned MUTE_BASE = 0x2800;
    static constexpr unsigned ASSIGN_BASE = 0x3000;
    // -60 dB to +10 dB; the bottom of the range is off.
    static constexpr unsigned GAIN_MIN = 17408;
    static constexpr unsigned GAIN_MAX = 35328;

    // zone and expanderReturn count from 0.
    cZoneExpanderCrossBackend(cSystemManager& systemManager, int zone, int expanderReturn);

    bool isFalse() const { return false; }
    bool isTrue() const { return true; }
    bool isZoneStereoLHS() const { return mZoneStereoLHS; }
    bool isZoneStereoRHS() const { return mZoneStereoRHS; }
    int zone() const { return mZone; }
    int expanderReturn() const { return mReturn; }
    cParamHubBoolDriver* muteSwitchDriver() const { return mMuteDriver; }
    cParamHubCCDriver* faderDriver() const { return mFaderDriver; }
    cParamHubBoolDriver* assignSwitchDriver() const { return mAssignDriver; }
    QColor colour() const;
    int colourIndex() const { return 0; }
    QString name() const;
    // Returns have no meters here.
    cQtSignalSlotMeterDriver* meterDriver() const { return nullptr; }

    bool IsAssigned() const;
    bool AdditionalDriversDeferred() const { return mDeferred; }
    // The same parameter number as on the unit's expander return mixer.
    unsigned Crosspoint() const { return 64u * unsigned(mReturn) + unsigned(mZone); }

    // Ends the deferral (the zone is shown), then as ConfirmAdditionalDrivers.
    void EnableAdditionalDrivers();
    // Takes the gain and mute drivers of a routed crosspoint, once; deferred or not.
    void ConfirmAdditionalDrivers();

    void SetZoneStereoLHS(bool stereo);
    // A zone that stops being a right half makes the unit resend this crosspoint's own values.
    void SetZoneStereoRHS(bool stereo);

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
    cParamHub* Hub() const;

    cSystemManager& mSystemManager;
    int const mZone;
    int const mReturn;
    bool mZoneStereoLHS = false;
    bool mZoneStereoRHS = false;
    cParamHubBoolDriver* mMuteDriver = nullptr;
    cParamHubCCDriver* mFaderDriver = nullptr;
    cParamHubBoolDriver* mAssignDriver = nullptr;
    bool mDeferred = true;
};
