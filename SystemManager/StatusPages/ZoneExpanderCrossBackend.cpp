#include "SystemManager/StatusPages/ZoneExpanderCrossBackend.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Trace.h"

cZoneExpanderCrossBackend::cZoneExpanderCrossBackend(cSystemManager& systemManager, int zone, int expanderReturn)
    : cQObjectCppOwned(&systemManager), mSystemManager(systemManager), mZone(zone), mReturn(expanderReturn)
{
    if (cSystemManagerMixerConfigurationDiscovery const* configuration = systemManager.MixerConfigurationHub()) {
        mZoneStereoLHS = configuration->IsZoneStereoLeft(zone);
        mZoneStereoRHS = configuration->IsZoneStereoRight(zone);
    }
    if (cParamHub* hub = Hub())
        mAssignDriver = hub->BoolDriverForParam(static_cast<UWORD>(ASSIGN_BASE + Crosspoint()));
    else
        TRACE_ERR("Crosspoint of expander return %d into zone %d: no expander return mixer hub", expanderReturn + 1,
                  zone + 1);
    if (mAssignDriver)
        connect(mAssignDriver, &cParamHubBoolDriver::valueChanged, this,
                &cZoneExpanderCrossBackend::assignStatusChangedSlot);
}

cParamHub* cZoneExpanderCrossBackend::Hub() const { return mSystemManager.ExpanderReturnMixerHub(); }

QColor cZoneExpanderCrossBackend::colour() const { return mSystemManager.colourForIndex(0); }

QString cZoneExpanderCrossBackend::name() const { return QStringLiteral("AEC %1").arg(mReturn + 1); }

bool cZoneExpanderCrossBackend::IsAssigned() const { return mAssignDriver && mAssignDriver->value(); }

void cZoneExpanderCrossBackend::EnableAdditionalDrivers()
{
    mDeferred = false;
    ConfirmAdditionalDrivers();
}

void cZoneExpanderCrossBackend::ConfirmAdditionalDrivers()
{
    if (mFaderDriver || !IsAssigned())
        return;
    cParamHub* hub = Hub();
    if (!hub)
        return;
    unsigned const x = Crosspoint();
    mFaderDriver = hub->GainDriverForParam(static_cast<UWORD>(FADER_BASE + x), GAIN_MIN, GAIN_MAX, true);
    mMuteDriver = hub->BoolDriverForParam(static_cast<UWORD>(MUTE_BASE + x));
    emit additionalDriversCreated();
}

void cZoneExpanderCrossBackend::assignStatusChangedSlot()
{
    if (!mDeferred)
        ConfirmAdditionalDrivers();
    emit assignStatusChanged();
}

void cZoneExpanderCrossBackend::SetZoneStereoLHS(bool stereo)
{
    if (stereo == mZoneStereoLHS)
        return;
    mZoneStereoLHS = stereo;
    emit isStereoLHSChanged();
}

void cZoneExpanderCrossBackend::SetZoneStereoRHS(bool stereo)
{
    if (stereo == mZoneStereoRHS)
        return;
    mZoneStereoRHS = stereo;
    if (!stereo)
        if (cParamHub* hub = Hub())
            for (unsigned base : {FADER_BASE, MUTE_BASE, ASSIGN_BASE})
                hub->RefreshLink(static_cast<UWORD>(base + Crosspoint()));
    emit isStereoRHSChanged();
}
