/*
 * Translates between the grid of sources a user sees and the assign switches of one zone.
 * CreatePicker gives each cell a pair, the source's index and its kind, and marks it from the
 * assigns hub's present state. The picker later reports the changed cells as the same pairs, and
 * Apply uses the kind to choose which assign to set. Both directions first look up the crosspoint
 * object, so a source without one is shown unselected and is skipped when applied. The class keeps
 * no state beyond the zone index.
 */
#include "SystemManager/MixerPages/ZoneMixRouting.h"

#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

cGridSelectionTabsBackend* cZoneMixRouting::CreatePicker(QString const& zoneName, QObject* resultObject) const
{
    // May be null; the picker is still built, with its cells unselected.
    cAssignsHub const* assigns = mSystemManager.AssignsHub();
    cGridSelectionPicker picker(GRID_TYPE, cGridSelectionTabsBackend::CHANGED_ONLY,
                                QStringLiteral("Channels routed to %1").arg(zoneName), resultObject);

    picker.AddTab(QStringLiteral("Inputs"), 8, 100, 30, QString(), true);
    int const inputs = mSystemManager.unitNumberOfInputs();
    for (int input = 0; input < inputs; ++input) {
        // A missing strip still gets a cell, with empty name and colour, so the grid keeps one
        // place per input.
        cInputChannelBackend const* strip = mSystemManager.inputChannelBackend(input);
        cGridSelectionPicker::sChannel channel;
        channel.index = input;
        channel.name = strip ? strip->name() : QString();
        channel.colour = strip ? strip->colour() : QColor();
        channel.stereoLeft = strip && strip->isStereoLHS();
        channel.stereoRight = strip && strip->isStereoRHS();
        // Argument order differs between the two calls: the crosspoint lookup takes the zone
        // first, the assigns hub takes the source first. The same holds for zones below, where
        // swapping them would compile and read the opposite direction.
        channel.selected = assigns && mSystemManager.zoneInputCrossBackend(mZone, input) &&
                           assigns->inputToZone(input, mZone);
        channel.param1 = input;
        channel.param2 = INPUT_SOURCE;
        picker.AddChannelCell(channel);
    }

    picker.AddTab(QStringLiteral("Zones"), 8, 100, 30, QString(), true);
    int const zones = mSystemManager.numberOfZones();
    // The zone itself is among the sources listed; it is not filtered out here.
    for (int from = 0; from < zones; ++from) {
        cZoneChannelBackend const* strip = mSystemManager.zoneChannelBackend(from);
        cGridSelectionPicker::sChannel channel;
        channel.index = from;
        channel.name = strip ? strip->name() : QString();
        channel.colour = strip ? mSystemManager.colourForIndex(strip->colourIndex()) : QColor();
        channel.stereoLeft = strip && strip->isStereoLHS();
        channel.stereoRight = strip && strip->isStereoRHS();
        channel.selected = assigns && mSystemManager.zoneZoneCrossBackend(mZone, from) &&
                           assigns->zoneToZone(from, mZone);
        channel.param1 = from;
        channel.param2 = ZONE_SOURCE;
        picker.AddChannelCell(channel);
    }

    // The tab is left out on a unit without echo cancellers, which does not disturb the reports
    // since cells are identified by kind and not by tab.
    if (mSystemManager.hasAEC()) {
        picker.AddTab(QStringLiteral("AEC SR Returns"), 8, 100, 30, QString(), true);
        int const channels = mSystemManager.unitNumberOfAECChannels();
        for (int aec = 0; aec < channels; ++aec) {
            bool const selected = assigns && mSystemManager.zoneExpanderCrossBackend(mZone, aec) &&
                                  assigns->expanderToZone(aec, mZone);
            // The label counts from 1, the reported parameter from 0.
            picker.AddCell(QString::number(aec + 1), selected, true, false, aec, EXPANDER_RETURN_SOURCE);
        }
    }
    return picker.Finish();
}

void cZoneMixRouting::Apply(QList<int> const& params, QList<bool> const& states) const
{
    QList<cGridSelectionPicker::sChoice> changes;
    // Two parameters belong to each state. Params {3, 0, 1, 1} with states {true, false} mean
    // input index 3 on and zone index 1 off.
    if (!cGridSelectionPicker::ReadChanged(params, states, 2, changes))
        return;
    cAssignsHub* assigns = mSystemManager.AssignsHub();
    if (!assigns) {
        // Traced only if there was something to send; an empty report without a hub is no error.
        if (!changes.isEmpty())
            TRACE_ERR("Zone %d: no assigns hub for its mix routing", mZone + 1);
        return;
    }
    for (cGridSelectionPicker::sChoice const& change : qAsConst(changes)) {
        int const channel = change.param1;
        switch (change.param2) {
        case INPUT_SOURCE: {
            cInputChannelBackend const* input = mSystemManager.inputChannelBackend(channel);
            if (!input || !mSystemManager.zoneInputCrossBackend(mZone, channel)) {
                TRACE_ERR("Zone %d: no crosspoint from input %d; skipped", mZone + 1, channel + 1);
                // Inside the switch, continue goes on with the next change of the loop, so one
                // unknown source does not hold back the rest.
                continue;
            }
            // A right half is passed over without a trace, because its left half's crosspoint
            // speaks for the pair.
            if (!input->isStereoRHS())
                assigns->setInputToZone(channel, mZone, change.state);
            break;
        }
        case ZONE_SOURCE: {
            cZoneChannelBackend const* from = mSystemManager.zoneChannelBackend(channel);
            if (!from || !mSystemManager.zoneZoneCrossBackend(mZone, channel)) {
                TRACE_ERR("Zone %d: no crosspoint from zone %d; skipped", mZone + 1, channel + 1);
                continue;
            }
            if (!from->isStereoRHS())
                assigns->setZoneToZone(channel, mZone, change.state);
            break;
        }
        // Cells of the echo canceller tab carry EXPANDER_RETURN_SOURCE and end here. Returns have
        // no strip, so there is no stereo half to look at.
        default:
            if (!mSystemManager.zoneExpanderCrossBackend(mZone, channel)) {
                TRACE_ERR("Zone %d: no crosspoint from expander return %d; skipped", mZone + 1, channel + 1);
                continue;
            }
            assigns->setExpanderToZone(channel, mZone, change.state);
            break;
        }
    }
}
