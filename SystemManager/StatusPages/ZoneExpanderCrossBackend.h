#pragma once
// One crosspoint of an expander return into a zone on the unit's expander return mixer,
// shaped like the input and zone crosspoints so that the mixer pages' strips and assign grids
// show it. Only the assign switch is taken at first (a unit has hundreds of these and most are
// never routed); the gain and mute follow once it is routed and its zone has asked for them,
// and then stay for the crosspoint's life.
//
// Built by the system manager as its QObject child; every driver is borrowed from the
// system manager's expander return mixer hub. A return has no strip: the name is the
// return's own and the colour that of index 0; there are no meters.
#include "SystemManager/MixerPages/CrosspointBackend.h"

class cZoneExpanderCrossBackend : public cCrosspointBackend
{
    Q_OBJECT
    Q_PROPERTY(bool isZoneStereoLHS READ isZoneStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isZoneStereoRHS READ isZoneStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isZoneInputCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneZoneCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneExpanderCross READ isTrue CONSTANT)
    Q_PROPERTY(int zoneNumber READ zone CONSTANT)
    Q_PROPERTY(int channelNumber READ zone CONSTANT)
    Q_PROPERTY(int expanderNumber READ expanderReturn CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
public:
    // On "SM ExpRet Mixer Hub", x = 64 x return + zone.
    static constexpr sParameterBases EXPANDER_RETURN_BASES{0x1800, 0x2800, 0x3000};

    // zone and expanderReturn count from 0.
    cZoneExpanderCrossBackend(cSystemManager& systemManager, int zone, int expanderReturn);

    bool isTrue() const { return true; }
    bool isZoneStereoLHS() const { return mZoneStereoLHS; }
    bool isZoneStereoRHS() const { return mZoneStereoRHS; }
    int zone() const { return mZone; }
    int expanderReturn() const { return mReturn; }
    QColor colour() const;
    QString name() const;
    cQtSignalSlotMeterDriver* meterDriver() const override { return nullptr; }
    cQtSignalSlotMeterDriver* rhsMeterDriver() const override { return nullptr; }
    // The same parameter number as on the unit's expander return mixer.
    unsigned Crosspoint() const { return 64u * unsigned(mReturn) + unsigned(mZone); }

    void SetZoneStereoLHS(bool stereo);
    // A zone that stops being a right half makes the unit resend this crosspoint's own values.
    void SetZoneStereoRHS(bool stereo);

private:
    int const mZone;
    int const mReturn;
    bool mZoneStereoLHS = false;
    bool mZoneStereoRHS = false;
};
