#pragma once
// One input-to-zone crosspoint of the connected unit: its assign switch on the system's mixer
// hub, and its gain, mute and total-gain drivers, which are taken only once the crosspoint is
// routed and its zone or input has linked (a unit has one crosspoint per input and mix, most of
// them never routed). Names, colours and meters come from its two ends; the control groups
// that act on it come from the assigns hub.
#include "SystemManager/MixerPages/CrosspointBackend.h"

class cInputChannelBackend;
class cZoneChannelBackend;

class cZoneInputCrossBackend : public cCrosspointBackend
{
    Q_OBJECT
    Q_PROPERTY(bool isZoneStereoLHS READ isZoneStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isInputStereoLHS READ isInputStereoLHS NOTIFY isStereoLHSChanged)
    Q_PROPERTY(bool isZoneStereoRHS READ isZoneStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isInputStereoRHS READ isInputStereoRHS NOTIFY isStereoRHSChanged)
    Q_PROPERTY(bool isZoneInputCross READ isZoneInputCross CONSTANT)
    Q_PROPERTY(bool isZoneZoneCross READ isFalse CONSTANT)
    Q_PROPERTY(int zoneNumber READ zone CONSTANT)
    Q_PROPERTY(int inputNumber READ input CONSTANT)
    Q_PROPERTY(int channelNumber READ input CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* totalGainDriver READ totalGainDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(QString groupGainSummary READ groupGainSummary NOTIFY groupGainSummaryChanged)
    Q_PROPERTY(QColor zoneColour READ zoneColour NOTIFY zoneColourChanged)
    Q_PROPERTY(int zoneColourIndex READ zoneColourIndex NOTIFY zoneColourChanged)
    Q_PROPERTY(QString zoneName READ zoneName NOTIFY zoneNameChanged)
public:
    // Crosspoint parameters on "SM Mixer Hub" beyond the common ones.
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
    int zone() const { return mZone; }
    int input() const { return mInput; }
    cParamHubCCDriver* totalGainDriver() const { return mTotalGainDriver; }
    QString groupGainSummary() const;
    QColor zoneColour() const;
    int zoneColourIndex() const;
    QString zoneName() const;
    cQtSignalSlotMeterDriver* meterDriver() const override;
    cQtSignalSlotMeterDriver* rhsMeterDriver() const override;

    cZoneInputCrossBackend* ZonePartner() const { return mZonePartner; }
    cInputChannelBackend* InputBackend() const { return mInputBackend; }
    cZoneChannelBackend* ZoneBackend() const { return mZoneBackend; }

    void SetZoneStereoLHS(bool stereo);
    void SetZoneStereoRHS(bool stereo);
    void SetInputStereoLHS(bool stereo);
    void SetInputStereoRHS(bool stereo);
    void GroupAssignmentsChanged() { emit groupGainSummaryChanged(); }

signals:
    void zoneNameChanged();
    void zoneColourChanged();
    void groupGainSummaryChanged();

protected:
    void TakeMoreDrivers(cParamHub& hub, unsigned crosspoint) override;
    void RefreshMoreLinks(cParamHub& hub, unsigned crosspoint) override;

private:
    cZoneInputCrossBackend* mZonePartner = nullptr;
    int const mZone;
    int const mInput;
    bool mZoneStereoLHS = false;
    bool mZoneStereoRHS = false;
    bool mInputStereoLHS = false;
    bool mInputStereoRHS = false;
    cParamHubCCDriver* mTotalGainDriver = nullptr;
    cInputChannelBackend* const mInputBackend;
    cZoneChannelBackend* const mZoneBackend;
};
