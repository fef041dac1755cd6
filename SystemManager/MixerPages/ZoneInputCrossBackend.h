#pragma once
// One input-to-zone crosspoint: its gain and mute drivers on the mixer hub once confirmed.
#include "SystemManager/StandIns/PageBackendStandIn.h"
#include "SystemManager/MixerPages/CrosspointGainRange.h"

class cInputChannelBackend;
class cZoneChannelBackend;
class cParamHubBoolDriver;
class cParamHubCCDriver;

// stand-in: the input-to-zone crosspoint backend replaces it.
class cZoneInputCrossBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int zone READ zone CONSTANT)
    Q_PROPERTY(int input READ input CONSTANT)
    Q_PROPERTY(QObject* gainDriver READ gainDriver NOTIFY additionalDriversCreated)
    Q_PROPERTY(QObject* muteDriver READ muteDriver NOTIFY additionalDriversCreated)
public:
    cZoneInputCrossBackend(cSystemManager& systemManager, int zone, int input, cZoneInputCrossBackend* zonePairLeft,
                           cZoneInputCrossBackend* inputPairLeft, cInputChannelBackend* inputBackend,
                           cZoneChannelBackend* zoneBackend);
    int zone() const { return mZone; }
    int input() const { return mInput; }
    QObject* gainDriver() const;
    QObject* muteDriver() const;
    cParamHubCCDriver* GainDriver() const { return mGain; }
    cParamHubBoolDriver* MuteDriver() const { return mMute; }
    cParamHubCCDriver* WordDriver() const { return mWord; }
    cZoneInputCrossBackend* ZonePairLeft() const { return mZonePairLeft; }
    cZoneInputCrossBackend* InputPairLeft() const { return mInputPairLeft; }
    cInputChannelBackend* InputBackend() const { return mInputBackend; }
    cZoneChannelBackend* ZoneBackend() const { return mZoneBackend; }
    bool ZoneStereoLHS() const { return mZoneLHS; }
    bool ZoneStereoRHS() const { return mZoneRHS; }
    bool InputStereoLHS() const { return mInputLHS; }
    bool InputStereoRHS() const { return mInputRHS; }

    void SetZoneStereoLHS(bool stereo) { mZoneLHS = stereo; }
    void SetZoneStereoRHS(bool stereo) { mZoneRHS = stereo; }
    void SetInputStereoLHS(bool stereo) { mInputLHS = stereo; }
    void SetInputStereoRHS(bool stereo) { mInputRHS = stereo; }
    void GroupAssignmentsChanged() { emit groupGainSummaryChanged(); }
    // The first time only: the gain, mute and 16-bit drivers on the mixer hub.
    void ConfirmAdditionalDrivers();

signals:
    void groupGainSummaryChanged();
    void additionalDriversCreated();

private:
    int const mZone;
    int const mInput;
    cZoneInputCrossBackend* const mZonePairLeft;
    cZoneInputCrossBackend* const mInputPairLeft;
    cInputChannelBackend* const mInputBackend;
    cZoneChannelBackend* const mZoneBackend;
    bool mZoneLHS = false;
    bool mZoneRHS = false;
    bool mInputLHS = false;
    bool mInputRHS = false;
    cParamHubCCDriver* mGain = nullptr;
    cParamHubBoolDriver* mMute = nullptr;
    cParamHubCCDriver* mWord = nullptr;
};
