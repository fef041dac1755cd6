#pragma once
// What an input-to-zone and a zone-to-zone crosspoint have in common: an assign switch on one
// of the system's mixer hubs, gain and mute drivers taken only once the crosspoint is routed
// and its strips have linked (most crosspoints of a unit are never routed), the name, colour
// and meters of its source strip, and stereo flags whose clearing on a right half makes the
// unit resend the crosspoint's own values.
//
// Built by the system manager as its QObject child and never owned by QML. Every driver is
// borrowed from a system hub, so a crosspoint owns nothing that must be retired.
#include "SystemManager/MixerPages/CrosspointGainRange.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QColor>
#include <QString>

class cChannelStripBackend;
class cParamHub;
class cParamHubBoolDriver;
class cParamHubCCDriver;
class cQtSignalSlotMeterDriver;
class cSystemManager;

class cCrosspointBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(bool isInputChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneExpanderCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isGroup READ isFalse CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* muteSwitchDriver READ muteSwitchDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(cParamHubCCDriver* faderDriver READ faderDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(cParamHubBoolDriver* assignSwitchDriver READ assignSwitchDriver CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(int colourIndex READ colourIndex NOTIFY colourChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterDriver READ meterDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* rhsMeterDriver READ rhsMeterDriver NOTIFY isStereoLHSChanged)
public:
    // Crosspoint parameters on either mixer hub, x = 64 x source + destination.
    static constexpr unsigned FADER_BASE = 0x2000;
    static constexpr unsigned MUTE_BASE = 0x4000;
    static constexpr unsigned ASSIGN_BASE = 0x5000;
    // The parameter of crosspoint 0 of each kind on the crosspoint's hub.
    struct sParameterBases {
        unsigned fader;
        unsigned mute;
        unsigned assign;
    };

    bool isFalse() const { return false; }
    cParamHubBoolDriver* muteSwitchDriver() const { return mMuteDriver; }
    cParamHubCCDriver* faderDriver() const { return mFaderDriver; }
    cParamHubBoolDriver* assignSwitchDriver() const { return mAssignDriver; }
    // The source strip's.
    QColor colour() const;
    int colourIndex() const;
    QString name() const;
    virtual cQtSignalSlotMeterDriver* meterDriver() const = 0;
    virtual cQtSignalSlotMeterDriver* rhsMeterDriver() const = 0;

    // Routed: the assign switch is on.
    bool IsAssigned() const;
    bool AdditionalDriversDeferred() const { return mDeferred; }

    // Takes the gain and mute drivers (and any others of the kind) once, when routed.
    void ConfirmAdditionalDrivers();
    // Ends the deferral (the strips have linked), then as ConfirmAdditionalDrivers.
    void EnableAdditionalDrivers();

signals:
    void isStereoLHSChanged();
    void isStereoRHSChanged();
    void colourChanged();
    void nameChanged();
    void assignStatusChanged();
    void additionalDriversCreated();

public slots:
    void assignStatusChangedSlot();

protected:
    using tHubOf = cParamHub* (cSystemManager::*)() const;

    // hubOf: the system hub that carries the crosspoint; crosspoint: its x; source: the strip
    // whose name and colour it shows (may be null). Without the hub no driver is taken.
    cCrosspointBackend(cSystemManager& systemManager, tHubOf hubOf, unsigned crosspoint, cChannelStripBackend* source,
                       sParameterBases bases = {FADER_BASE, MUTE_BASE, ASSIGN_BASE});

    cSystemManager& SystemManager() const { return mSystemManager; }
    cParamHub* Hub() const;
    // Drivers beyond gain and mute that a routed crosspoint of the kind takes.
    virtual void TakeMoreDrivers(cParamHub& hub, unsigned crosspoint);
    // Parameters beyond gain, mute and assign that the kind refreshes.
    virtual void RefreshMoreLinks(cParamHub& hub, unsigned crosspoint);
    // Sets a stereo flag; clearing one with refresh makes the unit resend the crosspoint's
    // values (a right half that stops being one shows its own again).
    void SetStereoFlag(bool& flag, bool stereo, bool refresh, void (cCrosspointBackend::*changed)());

private:
    void RefreshLinks();

    cSystemManager& mSystemManager;
    tHubOf const mHubOf;
    unsigned const mCrosspoint;
    sParameterBases const mBases;
    cChannelStripBackend* const mSource;
    cParamHubBoolDriver* mMuteDriver = nullptr;
    cParamHubCCDriver* mFaderDriver = nullptr;
    cParamHubBoolDriver* mAssignDriver = nullptr;
    bool mDeferred = true;
};
