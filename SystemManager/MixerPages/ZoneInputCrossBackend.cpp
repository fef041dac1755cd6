#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"

#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Trace.h"

cZoneInputCrossBackend::cZoneInputCrossBackend(cSystemManager& systemManager, int zone, int input,
                                               cZoneInputCrossBackend* zonePartner,
                                               cZoneInputCrossBackend* /*inputPartner*/,
                                               cInputChannelBackend* inputBackend, cZoneChannelBackend* zoneBackend)
    : cQObjectCppOwned(&systemManager), mSystemManager(systemManager), mZone(zone), mInput(input),
      mInputBackend(inputBackend), mZoneBackend(zoneBackend)
{
    if (cSystemManagerMixerConfigurationDiscovery const* configuration = systemManager.MixerConfigurationHub()) {
        mZoneStereoLHS = configuration->IsZoneStereoLeft(zone);
        mZoneStereoRHS = configuration->IsZoneStereoRight(zone);
        mInputStereoLHS = configuration->IsInputStereoLeft(input);
        mInputStereoRHS = configuration->IsInputStereoRight(input);
    }
    if (zonePartner) {
        mZonePartner = zonePartner;
        zonePartner->mZonePartner = this;
    }
    if (cParamHub* mixer = systemManager.MixerHub())
        mAssignDriver = mixer->BoolDriverForParam(static_cast<UWORD>(ASSIGN_BASE + Crosspoint()));
    else
        TRACE_ERR("Crosspoint of input %d into zone %d: no mixer hub", input + 1, zone + 1);

    if (inputBackend) {
        connect(inputBackend, &cChannelStripBackend::colourChanged, this, &cZoneInputCrossBackend::colourChanged);
        connect(inputBackend, &cChannelStripBackend::nameChanged, this, &cZoneInputCrossBackend::nameChanged);
    }
    if (zoneBackend) {
        connect(zoneBackend, &cChannelStripBackend::nameChanged, this, &cZoneInputCrossBackend::zoneNameChanged);
        connect(zoneBackend, &cChannelStripBackend::colourChanged, this, &cZoneInputCrossBackend::zoneColourChanged);
    }
    if (mAssignDriver)
        connect(mAssignDriver, &cParamHubBoolDriver::valueChanged, this,
                &cZoneInputCrossBackend::assignStatusChangedSlot);
}

bool cZoneInputCrossBackend::IsAssigned() const { return mAssignDriver && mAssignDriver->value(); }

// ---- the additional drivers

void cZoneInputCrossBackend::ConfirmAdditionalDrivers()
{
    if (mFaderDriver || !IsAssigned())
        return;
    cParamHub* mixer = mSystemManager.MixerHub();
    if (!mixer)
        return;
    unsigned const x = Crosspoint();
    mFaderDriver = mixer->GainDriverForParam(static_cast<UWORD>(FADER_BASE + x), CROSSPOINT_GAIN_MIN,
                                             CROSSPOINT_GAIN_MAX, true);
    mMuteDriver = mixer->BoolDriverForParam(static_cast<UWORD>(MUTE_BASE + x));
    mTotalGainDriver = mixer->CCDriverForParam(static_cast<UWORD>(TOTAL_GAIN_BASE + x), 0, 65535, false, false);
    emit additionalDriversCreated();
}

void cZoneInputCrossBackend::EnableAdditionalDrivers()
{
    mDeferred = false;
    ConfirmAdditionalDrivers();
}

void cZoneInputCrossBackend::assignStatusChangedSlot()
{
    if (!mDeferred)
        ConfirmAdditionalDrivers();
    emit assignStatusChanged();
}

// ---- stereo flags

void cZoneInputCrossBackend::RefreshLinks()
{
    cParamHub* mixer = mSystemManager.MixerHub();
    if (!mixer)
        return;
    unsigned const x = Crosspoint();
    for (unsigned base : {FADER_BASE, MUTE_BASE, ASSIGN_BASE, GROUPS_BASE})
        mixer->RefreshLink(static_cast<UWORD>(base + x));
}

void cZoneInputCrossBackend::SetZoneStereoLHS(bool stereo)
{
    if (stereo == mZoneStereoLHS)
        return;
    mZoneStereoLHS = stereo;
    emit isStereoLHSChanged();
}

void cZoneInputCrossBackend::SetZoneStereoRHS(bool stereo)
{
    if (stereo == mZoneStereoRHS)
        return;
    mZoneStereoRHS = stereo;
    if (!stereo)
        RefreshLinks();
    emit isStereoRHSChanged();
}

void cZoneInputCrossBackend::SetInputStereoLHS(bool stereo)
{
    if (stereo == mInputStereoLHS)
        return;
    mInputStereoLHS = stereo;
    emit isStereoLHSChanged();
}

void cZoneInputCrossBackend::SetInputStereoRHS(bool stereo)
{
    if (stereo == mInputStereoRHS)
        return;
    mInputStereoRHS = stereo;
    if (!stereo)
        RefreshLinks();
    emit isStereoRHSChanged();
}

// ---- what the ends show

QColor cZoneInputCrossBackend::colour() const { return mInputBackend ? mInputBackend->colour() : QColor(); }
int cZoneInputCrossBackend::colourIndex() const { return mInputBackend ? mInputBackend->colourIndex() : 0; }
QString cZoneInputCrossBackend::name() const { return mInputBackend ? mInputBackend->name() : QString(); }
QColor cZoneInputCrossBackend::zoneColour() const { return mZoneBackend ? mZoneBackend->colour() : QColor(); }
int cZoneInputCrossBackend::zoneColourIndex() const { return mZoneBackend ? mZoneBackend->colourIndex() : 0; }
QString cZoneInputCrossBackend::zoneName() const { return mZoneBackend ? mZoneBackend->name() : QString(); }

cQtSignalSlotMeterDriver* cZoneInputCrossBackend::meterDriver() const
{
    return mInputBackend ? mInputBackend->meterPostFaderDriver() : nullptr;
}

cQtSignalSlotMeterDriver* cZoneInputCrossBackend::rhsMeterDriver() const
{
    return mInputBackend ? mInputBackend->rhsMeterDriver() : nullptr;
}

QString cZoneInputCrossBackend::groupGainSummary() const
{
    cAssignsHub const* hub = mSystemManager.AssignsHub();
    if (!hub)
        return QString();
    cGroupBackend::sSummaryStyle style;
    style.heading = QStringLiteral("Control Groups Assigned to XPoint:  ");
    style.separator = QStringLiteral("; ");
    style.separatorBeforeFirst = false;
    style.shownAtMost = SUMMARY_GROUPS;
    style.othersFormat = QStringLiteral(" (+%1 others...)");
    int const input = mInput;
    int const zone = mZone;
    return cGroupBackend::GroupSummary(
        mSystemManager,
        [hub, input, zone](cGroupBackend const& group) {
            return hub->crosspointToGroup(input, zone, group.groupNumber());
        },
        style);
}
