#pragma once
// One input-to-zone crosspoint of the connected unit: its assign switch on the system's mixer
// hub, and its gain, mute and total-gain drivers, which are taken only once the crosspoint is
// routed and its zone or input has linked (a unit has one crosspoint per input and mix, most of
// them never routed). Names, colours and meters come from its two ends; the control groups
// that act on it come from the assigns hub.
//
// Built by the system manager as its QObject child and never owned by QML. Every driver is
// borrowed from a system hub, so the crosspoint owns nothing that must be retired.
#include "SystemManager/MixerPages/CrosspointGainRange.h"
#include "SystemManager/QObjectCppOwned.h"

#include <QColor>
#include <QString>

class cInputChannelBackend;
class cZoneChannelBackend;
class cParamHubBoolDriver;
class cParamHubCCDriver;
class cQtSignalSlotMeterDriver;
class cSystemManager;

class cZoneInputCrossBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(bool isZoneStereoLHS READ isZoneStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isInputStereoLHS READ isInputStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isZoneStereoRHS READ isZoneStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isInputStereoRHS READ isInputStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isZoneInputCross READ isZoneInputCross CONSTANT)
    Q_PROPERTY(bool isInputChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneChannel READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneZoneCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isZoneExpanderCross READ isFalse CONSTANT)
    Q_PROPERTY(bool isGroup READ isFalse CONSTANT)
    Q_PROPERTY(int zoneNumber READ zone CONSTANT)
    Q_PROPERTY(int inputNumber READ input CONSTANT)
    Q_PROPERTY(int channelNumber READ input CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* muteSwitchDriver READ muteSwitchDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(cParamHubCCDriver* faderDriver READ faderDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(cParamHubCCDriver* totalGainDriver READ totalGainDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(QString groupGainSummary READ groupGainSummary NOTIFY groupGainSummaryChanged)
    Q_PROPERTY(cParamHubBoolDriver* assignSwitchDriver READ assignSwitchDriver CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(int colourIndex READ colourIndex NOTIFY colourChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QColor zoneColour READ zoneColour NOTIFY zoneColourChanged)
    Q_PROPERTY(int zoneColourIndex READ zoneColourIndex NOTIFY zoneColourChanged)
    Q_PROPERTY(QString zoneName READ zoneName NOTIFY zoneNameChanged)
    Q_PROPERTY(cQtSignalSlotMeterDriver* meterDriver READ meterDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotMeterDriver* rhsMeterDriver READ rhsMeterDriver NOTIFY isStereoLHSChanged)
public:
    // Crosspoint parameters on "SM Mixer Hub", x = 64 x input + zone.
    static constexpr unsigned FADER_BASE = 0x2000;
    static constexpr unsigned MUTE_BASE = 0x4000;
    static constexpr unsigned ASSIGN_BASE = 0x5000;
    static constexpr unsigned TOTAL_GAIN_BASE = 0x6000;
    static constexpr unsigned GROUPS_BASE = 0x82E0;
    // At most three groups are named in the summary.
    static constexpr int SUMMARY_GROUPS = 3;

    // zonePartner: for an odd zone, the crosspoint of the same input into the zone before it
    // (both then point at each other). The input partner is not kept.
    cZoneInputCrossBackend(cSystemManager& systemManager, int zone, int input, cZoneInputCrossBackend* zonePartner,
                           cZoneInputCrossBackend* inputPartner, cInputChannelBackend* inputBackend,
                           cZoneChannelBackend* zoneBackend);

    bool isZoneStereoLHS() const { return mZoneStereoLHS; }
    bool isInputStereoLHS() const { return mInputStereoLHS; }
    bool isZoneStereoRHS() const { return mZoneStereoRHS; }
    bool isInputStereoRHS() const { return mInputStereoRHS; }
    bool isZoneInputCross() const { return true; }
    bool isFalse() const { return false; }
    int zone() const { return mZone; }
    int input() const { return mInput; }
    cParamHubBoolDriver* muteSwitchDriver() const { return mMuteDriver; }
    cParamHubCCDriver* faderDriver() const { return mFaderDriver; }
    cParamHubCCDriver* totalGainDriver() const { return mTotalGainDriver; }
    cParamHubBoolDriver* assignSwitchDriver() const { return mAssignDriver; }
    QString groupGainSummary() const;
    QColor colour() const;
    int colourIndex() const;
    QString name() const;
    QColor zoneColour() const;
    int zoneColourIndex() const;
    QString zoneName() const;
    cQtSignalSlotMeterDriver* meterDriver() const;
    cQtSignalSlotMeterDriver* rhsMeterDriver() const;

    // Routed: the assign switch is on.
    bool IsAssigned() const;
    bool AdditionalDriversDeferred() const { return mDeferred; }
    cZoneInputCrossBackend* ZonePartner() const { return mZonePartner; }
    cInputChannelBackend* InputBackend() const { return mInputBackend; }
    cZoneChannelBackend* ZoneBackend() const { return mZoneBackend; }

    // Takes the gain, mute and total-gain drivers once, when routed.
    void ConfirmAdditionalDrivers();
    // Ends the deferral (the zone or the input has linked), then as ConfirmAdditionalDrivers.
    void EnableAdditionalDrivers();
    void SetZoneStereoLHS(bool stereo);
    void SetZoneStereoRHS(bool stereo);
    void SetInputStereoLHS(bool stereo);
    void SetInputStereoRHS(bool stereo);
    void GroupAssignmentsChanged() { emit groupGainSummaryChanged(); }

signals:
    void isStereoLHSChanged();
    void isStereoRHSChanged();
    void colourChanged();
    void nameChanged();
    void zoneNameChanged();
    void zoneColourChanged();
    void assignStatusChanged();
    void groupGainSummaryChanged();
    void additionalDriversCreated();

public slots:
    void assignStatusChangedSlot();

private:
    // A right half that stops being one shows its own values again: the unit resends them.
    void RefreshLinks();
    unsigned Crosspoint() const { return (unsigned(mInput) << 6) + unsigned(mZone); }

    cSystemManager& mSystemManager;
    cZoneInputCrossBackend* mZonePartner = nullptr;
    int const mZone;
    int const mInput;
    bool mZoneStereoLHS = false;
    bool mZoneStereoRHS = false;
    bool mInputStereoLHS = false;
    bool mInputStereoRHS = false;
    cParamHubBoolDriver* mMuteDriver = nullptr;
    cParamHubCCDriver* mFaderDriver = nullptr;
    cParamHubCCDriver* mTotalGainDriver = nullptr;
    cParamHubBoolDriver* mAssignDriver = nullptr;
    cInputChannelBackend* const mInputBackend;
    cZoneChannelBackend* const mZoneBackend;
    bool mDeferred = true;
};
