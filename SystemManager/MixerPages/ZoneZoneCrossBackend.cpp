#include "SystemManager/MixerPages/ZoneZoneCrossBackend.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Trace.h"

cZoneZoneCrossBackend::cZoneZoneCrossBackend(cSystemManager& systemManager, int toZone, int fromZone)
    : cQObjectCppOwned(&systemManager), mSystemManager(systemManager), mToZone(toZone), mFromZone(fromZone),
      mSourceZone(systemManager.zoneChannelBackend(fromZone))
{
    if (cSystemManagerMixerConfigurationDiscovery const* configuration = systemManager.MixerConfigurationHub()) {
        mToStereoLHS = configuration->IsZoneStereoLeft(toZone);
        mToStereoRHS = configuration->IsZoneStereoRight(toZone);
        mFromStereoLHS = configuration->IsZoneStereoLeft(fromZone);
        mFromStereoRHS = configuration->IsZoneStereoRight(fromZone);
    }
    if (cParamHub* mixMixer = systemManager.MixMixerHub())
        mAssignDriver = mixMixer->BoolDriverForParam(static_cast<UWORD>(ASSIGN_BASE + Crosspoint()));
    else
        TRACE_ERR("Crosspoint of zone %d into zone %d: no mix-mixer hub", fromZone + 1, toZone + 1);
    if (mSourceZone) {
        connect(mSourceZone, &cChannelStripBackend::colourChanged, this, &cZoneZoneCrossBackend::colourChanged);
        connect(mSourceZone, &cChannelStripBackend::nameChanged, this, &cZoneZoneCrossBackend::nameChanged);
    }
    if (mAssignDriver)
        connect(mAssignDriver, &cParamHubBoolDriver::valueChanged, this,
                &cZoneZoneCrossBackend::assignStatusChangedSlot);
}

bool cZoneZoneCrossBackend::IsAssigned() const { return mAssignDriver && mAssignDriver->value(); }

void cZoneZoneCrossBackend::ConfirmAdditionalDrivers()
{
    if (mFaderDriver || !IsAssigned())
        return;
    cParamHub* mixMixer = mSystemManager.MixMixerHub();
    if (!mixMixer)
        return;
    unsigned const x = Crosspoint();
    mFaderDriver = mixMixer->GainDriverForParam(static_cast<UWORD>(FADER_BASE + x), CROSSPOINT_GAIN_MIN,
                                                CROSSPOINT_GAIN_MAX, true);
    mMuteDriver = mixMixer->BoolDriverForParam(static_cast<UWORD>(MUTE_BASE + x));
    emit additionalDriversCreated();
}

void cZoneZoneCrossBackend::EnableAdditionalDrivers()
{
    mDeferred = false;
    ConfirmAdditionalDrivers();
}

void cZoneZoneCrossBackend::assignStatusChangedSlot()
{
    if (!mDeferred)
        ConfirmAdditionalDrivers();
    emit assignStatusChanged();
}

void cZoneZoneCrossBackend::RefreshLinks()
{
    cParamHub* mixMixer = mSystemManager.MixMixerHub();
    if (!mixMixer)
        return;
    unsigned const x = Crosspoint();
    for (unsigned base : {FADER_BASE, MUTE_BASE, ASSIGN_BASE})
        mixMixer->RefreshLink(static_cast<UWORD>(base + x));
}

void cZoneZoneCrossBackend::SetZoneToStereoLHS(bool stereo)
{
    if (stereo == mToStereoLHS)
        return;
    mToStereoLHS = stereo;
    emit isStereoLHSChanged();
}

void cZoneZoneCrossBackend::SetZoneToStereoRHS(bool stereo)
{
    if (stereo == mToStereoRHS)
        return;
    mToStereoRHS = stereo;
    if (!stereo)
        RefreshLinks();
    emit isStereoRHSChanged();
}

void cZoneZoneCrossBackend::SetZoneFromStereoLHS(bool stereo)
{
    if (stereo == mFromStereoLHS)
        return;
    mFromStereoLHS = stereo;
    if (!stereo)
        RefreshLinks();
    emit isStereoLHSChanged();
}

void cZoneZoneCrossBackend::SetZoneFromStereoRHS(bool stereo)
{
    if (stereo == mFromStereoRHS)
        return;
    mFromStereoRHS = stereo;
    if (!stereo)
        RefreshLinks();
    emit isStereoRHSChanged();
}

QColor cZoneZoneCrossBackend::colour() const { return mSourceZone ? mSourceZone->colour() : QColor(); }
int cZoneZoneCrossBackend::colourIndex() const { return mSourceZone ? mSourceZone->colourIndex() : 0; }
QString cZoneZoneCrossBackend::name() const { return mSourceZone ? mSourceZone->name() : QString(); }

cQtSignalSlotMeterDriver* cZoneZoneCrossBackend::MeterOf(cZoneChannelBackend const* zone)
{
    if (!zone)
        return nullptr;
    return qobject_cast<cQtSignalSlotMeterDriver*>(zone->property("meterDriver").value<QObject*>());
}

cQtSignalSlotMeterDriver* cZoneZoneCrossBackend::meterDriver() const { return MeterOf(mSourceZone); }

cQtSignalSlotMeterDriver* cZoneZoneCrossBackend::rhsMeterDriver() const
{
    if (!mSourceZone || !mSourceZone->isStereoLHS())
        return nullptr;
    return MeterOf(qobject_cast<cZoneChannelBackend const*>(mSourceZone->PairPartner()));
}
