/*
 * Ties one input and one zone to their crosspoint on the mixer hub. The constructor works out the
 * crosspoint's index and hands it to the base class, which passes it back to the two overrides
 * when this class is to take its total-gain driver or refresh its group link. Names and colours
 * are read from the zone strip and meters from the input strip at each call, so nothing is cached
 * here. Stereo flags are read once at construction and afterwards changed through the setters.
 */
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"

#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "TWNet/Core/Trace.h"

// The crosspoint index leaves 64 places per input: input 3 into zone 5 is (3 << 6) + 5 = 197. Zone
// must therefore stay below 64, or it would land on the next input's crosspoints.
cZoneInputCrossBackend::cZoneInputCrossBackend(cSystemManager& systemManager, int zone, int input,
                                               cZoneInputCrossBackend* zonePartner,
                                               cZoneInputCrossBackend* /*inputPartner*/,
                                               cInputChannelBackend* inputBackend, cZoneChannelBackend* zoneBackend)
    : cCrosspointBackend(systemManager, &cSystemManager::MixerHub, (unsigned(input) << 6) + unsigned(zone),
                         inputBackend),
      mZone(zone), mInput(input), mInputBackend(inputBackend), mZoneBackend(zoneBackend)
{
    // The flags are set directly, without signals, as nobody can be connected yet. Without a
    // configuration hub they stay false, as for a mono crosspoint.
    if (cSystemManagerMixerConfigurationDiscovery const* configuration = systemManager.MixerConfigurationHub()) {
        mZoneStereoLHS = configuration->IsZoneStereoLeft(zone);
        mZoneStereoRHS = configuration->IsZoneStereoRight(zone);
        mInputStereoLHS = configuration->IsInputStereoLeft(input);
        mInputStereoRHS = configuration->IsInputStereoRight(input);
    }
    if (zonePartner) {
        // Both ends are linked here because the partner was built first and could not know this
        // object. A lone crosspoint keeps a null partner.
        mZonePartner = zonePartner;
        zonePartner->mZonePartner = this;
    }
    if (!Hub())
        TRACE_ERR("Crosspoint of input %d into zone %d: no mixer hub", input + 1, zone + 1);
    // Passes on the zone strip's notices as this object's own, matching what the zone name and
    // colour getters read. The strip may be null; the getters then fall back to empty values.
    if (zoneBackend) {
        connect(zoneBackend, &cChannelStripBackend::nameChanged, this, &cZoneInputCrossBackend::zoneNameChanged);
        connect(zoneBackend, &cChannelStripBackend::colourChanged, this, &cZoneInputCrossBackend::zoneColourChanged);
    }
}

// The parameter number is the base plus the crosspoint index: for index 197 it is 0x6000 + 0xC5 =
// 0x60C5. Until this runs totalGainDriver returns null.
void cZoneInputCrossBackend::TakeMoreDrivers(cParamHub& hub, unsigned crosspoint)
{
    mTotalGainDriver = hub.CCDriverForParam(static_cast<UWORD>(TOTAL_GAIN_BASE + crosspoint), 0, 65535, false, false);
}

void cZoneInputCrossBackend::RefreshMoreLinks(cParamHub& hub, unsigned crosspoint)
{
    // Refreshes the group parameter of this crosspoint, for index 197 0x82E0 + 0xC5 = 0x83A5. No
    // driver for it is kept here.
    hub.RefreshLink(static_cast<UWORD>(GROUPS_BASE + crosspoint));
}

// ---- stereo flags (a right half that stops being one shows its own values again)

void cZoneInputCrossBackend::SetZoneStereoLHS(bool stereo)
{
    // Zone and input flags are stored apart but share one signal per side, so a listener has to
    // read both again. The third argument is true for the right-half flags and false for the left.
    SetStereoFlag(mZoneStereoLHS, stereo, false, &cCrosspointBackend::isStereoLHSChanged);
}

void cZoneInputCrossBackend::SetZoneStereoRHS(bool stereo)
{
    SetStereoFlag(mZoneStereoRHS, stereo, true, &cCrosspointBackend::isStereoRHSChanged);
}

void cZoneInputCrossBackend::SetInputStereoLHS(bool stereo)
{
    SetStereoFlag(mInputStereoLHS, stereo, false, &cCrosspointBackend::isStereoLHSChanged);
}

void cZoneInputCrossBackend::SetInputStereoRHS(bool stereo)
{
    SetStereoFlag(mInputStereoRHS, stereo, true, &cCrosspointBackend::isStereoRHSChanged);
}

// ---- what the ends show

QColor cZoneInputCrossBackend::zoneColour() const { return mZoneBackend ? mZoneBackend->colour() : QColor(); }
int cZoneInputCrossBackend::zoneColourIndex() const { return mZoneBackend ? mZoneBackend->colourIndex() : 0; }
QString cZoneInputCrossBackend::zoneName() const { return mZoneBackend ? mZoneBackend->name() : QString(); }

cQtSignalSlotMeterDriver* cZoneInputCrossBackend::meterDriver() const
{
    // The meter shows the input strip's level after its fader, not the level after this
    // crosspoint's own gain.
    return mInputBackend ? mInputBackend->meterPostFaderDriver() : nullptr;
}

cQtSignalSlotMeterDriver* cZoneInputCrossBackend::rhsMeterDriver() const
{
    return mInputBackend ? mInputBackend->rhsMeterDriver() : nullptr;
}

// Asks the assigns hub, group by group, whether it acts on this crosspoint, and leaves the wording
// to the group backend. The text is empty without a hub. It is worked out at each call, so
// GroupAssignmentsChanged must be called for pages to read it again.
QString cZoneInputCrossBackend::groupGainSummary() const
{
    cAssignsHub const* hub = SystemManager().AssignsHub();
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
        SystemManager(),
        [hub, input, zone](cGroupBackend const& group) {
            return hub->crosspointToGroup(input, zone, group.groupNumber());
        },
        style);
}
