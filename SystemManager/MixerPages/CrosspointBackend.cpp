/*
 * Ties one crosspoint to its parameters on a mixer hub and takes the drivers in two stages. The
 * assign driver comes at construction, because its value decides whether the rest are needed; the
 * others wait until the deferral has ended and the crosspoint is assigned. Whichever of the two
 * happens last triggers the taking, and drivers once taken are kept when the assignment ends.
 */
#include "SystemManager/MixerPages/CrosspointBackend.h"

#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"

cCrosspointBackend::cCrosspointBackend(cSystemManager& systemManager, tHubOf hubOf, unsigned crosspoint,
                                       cChannelStripBackend* source, sParameterBases bases)
    : cQObjectCppOwned(&systemManager), mSystemManager(systemManager), mHubOf(hubOf), mCrosspoint(crosspoint),
      mBases(bases), mSource(source)
{
    // Each parameter is its base plus the crosspoint number: with the default bases, source 2 and
    // destination 5 give 64 x 2 + 5 = 133, so assign is 0x5085 and the fader 0x2085.
    if (cParamHub* hub = Hub())
        mAssignDriver = hub->BoolDriverForParam(static_cast<UWORD>(mBases.assign + crosspoint));
    if (source) {
        connect(source, &cChannelStripBackend::colourChanged, this, &cCrosspointBackend::colourChanged);
        connect(source, &cChannelStripBackend::nameChanged, this, &cCrosspointBackend::nameChanged);
    }
    if (mAssignDriver)
        connect(mAssignDriver, &cParamHubBoolDriver::valueChanged, this, &cCrosspointBackend::assignStatusChangedSlot);
}

cParamHub* cCrosspointBackend::Hub() const { return (mSystemManager.*mHubOf)(); }

bool cCrosspointBackend::IsAssigned() const { return mAssignDriver && mAssignDriver->value(); }

void cCrosspointBackend::TakeMoreDrivers(cParamHub&, unsigned) {}

void cCrosspointBackend::RefreshMoreLinks(cParamHub&, unsigned) {}

void cCrosspointBackend::ConfirmAdditionalDrivers()
{
    // The fader driver doubles as the mark that the set has been taken. The deferral is not tested
    // here, so a direct call takes the drivers even while mDeferred is set.
    if (mFaderDriver || !IsAssigned())
        return;
    cParamHub* hub = Hub();
    if (!hub)
        return;
    unsigned const x = mCrosspoint;
    mFaderDriver = hub->GainDriverForParam(static_cast<UWORD>(mBases.fader + x), CROSSPOINT_GAIN_MIN,
                                           CROSSPOINT_GAIN_MAX, true);
    mMuteDriver = hub->BoolDriverForParam(static_cast<UWORD>(mBases.mute + x));
    TakeMoreDrivers(*hub, x);
    // Emitted after TakeMoreDrivers, so a listener finds the kind's extra drivers in place as
    // well.
    emit additionalDriversCreated();
}

void cCrosspointBackend::EnableAdditionalDrivers()
{
    mDeferred = false;
    ConfirmAdditionalDrivers();
}

void cCrosspointBackend::assignStatusChangedSlot()
{
    // During the deferral the change is still announced, but no drivers are taken;
    // EnableAdditionalDrivers looks at the assignment again later.
    if (!mDeferred)
        ConfirmAdditionalDrivers();
    emit assignStatusChanged();
}

void cCrosspointBackend::RefreshLinks()
{
    cParamHub* hub = Hub();
    if (!hub)
        return;
    unsigned const x = mCrosspoint;
    for (unsigned base : {mBases.fader, mBases.mute, mBases.assign})
        hub->RefreshLink(static_cast<UWORD>(base + x));
    RefreshMoreLinks(*hub, x);
}

void cCrosspointBackend::SetStereoFlag(bool& flag, bool stereo, bool refresh, void (cCrosspointBackend::*changed)())
{
    if (stereo == flag)
        return;
    flag = stereo;
    // The flag is already stored and the refresh requested before the signal goes out, so
    // listeners read the new state.
    if (refresh && !stereo)
        RefreshLinks();
    (this->*changed)();   // emits the signal
}

QColor cCrosspointBackend::colour() const { return mSource ? mSource->colour() : QColor(); }
int cCrosspointBackend::colourIndex() const { return mSource ? mSource->colourIndex() : 0; }
QString cCrosspointBackend::name() const { return mSource ? mSource->name() : QString(); }
