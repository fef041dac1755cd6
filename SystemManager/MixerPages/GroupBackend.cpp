/*
 * Ties one control group to its parameters and to the channels that belong to it. The constructor
 * fetches drivers for fader, mute, name and colour from two hubs; setters write to a driver, and
 * its valueChanged signal returns through the slots, which notify the views and the members'
 * summaries. Membership of inputs and mixes is held in flags of the mixer hub, that of crosspoints
 * in the assigns hub. The pickers show the flags and gridItemsChosen writes the differences back.
 * GroupSummary works across all groups to make the text a member shows.
 */
#include "SystemManager/MixerPages/GroupBackend.h"

#include "SystemManager/ChannelColours.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>

namespace
{
// Fader words count 1/256 dB around 32768, as FaderText reads them: (17408 - 32768) / 256 = -60
// and (35328 - 32768) / 256 = 10.
constexpr UWORD GROUP_FADER_MIN = 17408;   // -60 dB
constexpr UWORD GROUP_FADER_MAX = 35328;   // +10 dB
// The picker is made with one of these two numbers, and gridItemsChosen uses it to tell inputs
// from zones.
constexpr int INPUT_GRID = 0;
constexpr int ZONE_GRID = 1;
constexpr int GRID_COLUMNS = 8;
constexpr int CELL_WIDTH = 100;
constexpr int CELL_HEIGHT = 30;
} // namespace

// Either hub may be absent. Its drivers are then not fetched, and the rest of the class tests each
// driver for null before using it.
cGroupBackend::cGroupBackend(cSystemManager& systemManager, int group)
    : cQObjectCppOwned(&systemManager), mSystemManager(systemManager), mGroup(group)
{
    if (cParamHub* mixer = systemManager.MixerHub()) {
        mFaderDriver =
            mixer->GainDriverForParam(static_cast<UWORD>(FADER_BASE + group), GROUP_FADER_MIN, GROUP_FADER_MAX, true);
        mMuteDriver = mixer->BoolDriverForParam(static_cast<UWORD>(MUTE_BASE + group));
    } else {
        TRACE_ERR("Group %d: no mixer hub for the fader and mute", group + 1);
    }
    if (cParamHub* names = systemManager.GroupNamesHub()) {
        mColourDriver = names->UBYTEDriverForParam(static_cast<UWORD>(COLOUR_BASE + group));
        mNameDriver = names->StringDriverForParam(static_cast<UWORD>(NAME_BASE + group));
    } else {
        TRACE_ERR("Group %d: no names hub for the name and colour", group + 1);
    }
    if (mColourDriver)
        connect(mColourDriver, &cParamHubUBYTEDriver::valueChanged, this, &cGroupBackend::colourChangedSlot);
    if (mNameDriver)
        connect(mNameDriver, &cParamHubStringDriver::valueChanged, this, &cGroupBackend::nameChangedSlot);
    // Fader and mute share a slot because both appear in the same summary text of the members.
    if (mFaderDriver)
        connect(mFaderDriver, &cParamHubCCDriver::valueChanged, this, &cGroupBackend::muteOrFaderChangedSlot);
    if (mMuteDriver)
        connect(mMuteDriver, &cParamHubBoolDriver::valueChanged, this, &cGroupBackend::muteOrFaderChangedSlot);
}

// ---- name and colour

QColor cGroupBackend::colour() const { return mSystemManager.colourForIndex(colourIndex()); }

int cGroupBackend::colourIndex() const { return mColourDriver ? mColourDriver->value() : 0; }

void cGroupBackend::setColourIndex(int index)
{
    // The test precedes the cast to UBYTE, which would turn a negative index into a positive one
    // that looks valid.
    if (index < 0 || index >= cChannelColours::COUNT) {
        TRACE_ERR("Group %d: colour index %d outside 0..%d ignored", mGroup + 1, index, cChannelColours::COUNT - 1);
        return;
    }
    // No signal is emitted here; colourChanged follows from the driver through colourChangedSlot.
    if (mColourDriver)
        mColourDriver->setValue(static_cast<UBYTE>(index));
}

QString cGroupBackend::name() const { return mNameDriver ? mNameDriver->value() : QString(); }

void cGroupBackend::setName(QString const& name)
{
    // A blank name would leave only the number ("1:") wherever the group is named.
    if (name.trimmed().isEmpty()) {
        TRACE_ERR("Group %d: blank name ignored, \"%s\" kept", mGroup + 1, qUtf8Printable(this->name()));
        // Nothing has changed, but the signal makes a view that shows the rejected text read the
        // kept name again.
        emit nameChanged();
        return;
    }
    if (mNameDriver)
        mNameDriver->setValue(name);
}

QString cGroupBackend::numberedName() const { return QStringLiteral("%1: %2").arg(mGroup + 1).arg(name()); }

// Without a driver the group counts as not muted, so GroupSummary lists it in its second pass.
bool cGroupBackend::IsMuted() const { return mMuteDriver && mMuteDriver->value(); }

// The summaries show no colour, so unlike a new name this does not go through the members.
void cGroupBackend::colourChangedSlot()
{
    emit colourChanged();
    mSystemManager.GroupNameColourChanged(mGroup);
}

void cGroupBackend::nameChangedSlot()
{
    emit nameChanged();
    // The members' summaries name the group.
    muteOrFaderChangedSlot();
    mSystemManager.GroupNameColourChanged(mGroup);
}

// Tells everything that belongs to the group that its summary is out of date: first the inputs,
// then the mixes, then the crosspoints. Only the signals are emitted here; the text is made by
// whoever reads it next. Members without a backend are passed over.
void cGroupBackend::muteOrFaderChangedSlot()
{
    int const inputs = MemberCount(false);
    int const mixes = MemberCount(true);
    for (int i = 0; i < inputs; ++i)
        if (InputIsMember(i))
            if (cInputChannelBackend* input = mSystemManager.inputChannelBackend(i))
                emit input->groupGainSummaryChanged();
    for (int z = 0; z < mixes; ++z)
        if (ZoneIsMember(z))
            if (cZoneChannelBackend* zone = mSystemManager.zoneChannelBackend(z))
                emit zone->groupGainSummaryChanged();
    cAssignsHub const* hub = mSystemManager.AssignsHub();
    if (!hub)
        return;
    // The unit and the hub may differ in size, so the loops stop at the smaller count: with 64
    // inputs in the unit and 32 in the hub, only 0 to 31 are asked for.
    int const hubInputs = std::min(inputs, hub->NumberOfInputs());
    int const hubMixes = std::min(mixes, hub->NumberOfMixes());
    // Mind the argument order: the hub takes input before mix, while zoneInputCrossBackend takes
    // the mix first.
    for (int i = 0; i < hubInputs; ++i)
        for (int z = 0; z < hubMixes; ++z)
            if (hub->crosspointToGroup(i, z, mGroup))
                if (cZoneInputCrossBackend* crosspoint = mSystemManager.zoneInputCrossBackend(z, i))
                    emit crosspoint->groupGainSummaryChanged();
}

// ---- membership

int cGroupBackend::MemberCount(bool zone) const
{
    // The flags' ids hold 64 channels: a unit reporting more would reach the next table's.
    int const count = zone ? mSystemManager.unitNumberOfMixes() : mSystemManager.unitNumberOfInputs();
    // The outer limit turns a negative count into 0, so loops over the members simply do not run.
    return std::max(0, std::min(count, int(cAssignsHub::MAX_CHANNELS)));
}

cParamHubBoolDriver* cGroupBackend::MemberDriver(bool zone, int channel) const
{
    // The bound keeps the id computed below inside its own table, since a larger channel number
    // would address some other parameter.
    int const count = MemberCount(zone);
    if (channel < 0 || channel >= count) {
        TRACE_ERR("Group %d: %s %d outside the unit's %d", mGroup + 1, zone ? "mix" : "input", channel, count);
        return nullptr;
    }
    cParamHub* mixer = mSystemManager.MixerHub();
    if (!mixer)
        return nullptr;
    unsigned const base = zone ? ZONE_MEMBER_BASE : INPUT_MEMBER_BASE;
    // Each channel has a run of GROUPS consecutive flags, one per group. For group 0, channel 2 is
    // at base + 2 * GROUPS, and group 1 of the same channel comes right after it.
    return mixer->BoolDriverForParam(static_cast<UWORD>(base + GROUPS * channel + mGroup));
}

bool cGroupBackend::InputIsMember(int input) const
{
    // A null driver, from a bad channel number or an absent hub, reads as not a member.
    cParamHubBoolDriver const* flag = MemberDriver(false, input);
    return flag && flag->value();
}

bool cGroupBackend::ZoneIsMember(int zone) const
{
    cParamHubBoolDriver const* flag = MemberDriver(true, zone);
    return flag && flag->value();
}

bool cGroupBackend::ZoneInputCrossIsMember(int zone, int input) const
{
    // Crosspoints have no flag in the mixer hub, so MemberDriver cannot answer for them. Input and
    // zone swap places in the call.
    cAssignsHub const* hub = mSystemManager.AssignsHub();
    return hub && hub->crosspointToGroup(input, zone, mGroup);
}

// ---- member pickers

cGridSelectionTabsBackend* cGroupBackend::createInputAssignGrid() { return CreateAssignGrid(false); }

cGridSelectionTabsBackend* cGroupBackend::createZoneAssignGrid() { return CreateAssignGrid(true); }

cGridSelectionTabsBackend* cGroupBackend::CreateAssignGrid(bool zones)
{
    QString const title = zones ? QStringLiteral("Zones assigned to %1").arg(name())
                                : QStringLiteral("Inputs assigned to %1").arg(name());
    cGridSelectionPicker picker(zones ? ZONE_GRID : INPUT_GRID, cGridSelectionPicker::eMode::MULTI_SELECTION_SINGLE_PARAM,
                                title, this);
    picker.AddTab(QString(), GRID_COLUMNS, CELL_WIDTH, CELL_HEIGHT, QString(), true);
    // Zones are counted by a different call than mixes, so the smaller number is used;
    // MemberDriver then accepts every k without logging an error.
    int const count = std::min(zones ? mSystemManager.numberOfZones() : mSystemManager.unitNumberOfInputs(),
                               MemberCount(zones));
    for (int k = 0; k < count; ++k) {
        cChannelStripBackend const* strip = zones ? static_cast<cChannelStripBackend const*>(mSystemManager.zoneChannelBackend(k))
                                                  : mSystemManager.inputChannelBackend(k);
        if (!strip)
            continue;   // the picker then holds fewer cells than channels, never a wrong one
        cGridSelectionPicker::sChannel channel;
        channel.index = k;
        channel.name = strip->name();
        channel.colour = strip->colour();
        channel.stereoLeft = strip->isStereoLHS();
        channel.stereoRight = strip->isStereoRHS();
        cParamHubBoolDriver const* flag = MemberDriver(zones, k);
        channel.selected = flag && flag->value();
        // This number is the one value per cell that gridItemsChosen reads back. Because it is the
        // channel itself and not the cell's position, a skipped strip does not shift the channels
        // after it.
        channel.param1 = k;
        channel.param2 = -1;
        picker.AddChannelCell(channel);
    }
    // Finish must run before the local builder goes out of scope, as its destructor deletes a
    // picker it still holds.
    return picker.Finish();
}

// Treats the report as the full set of chosen channels, not as a list of changes: a channel it
// leaves out is switched off. If 0 and 3 are members and the report is 3, 5, then 0 goes off, 3 is
// left as it is and 5 goes on. An empty report is valid and takes members out.
void cGroupBackend::gridItemsChosen(int gridType, QList<int> params)
{
    if (gridType != INPUT_GRID && gridType != ZONE_GRID) {
        TRACE_ERR("Group %d: no member picker of grid type %d", mGroup + 1, gridType);
        return;
    }
    QList<cGridSelectionPicker::sChoice> chosen;
    if (!cGridSelectionPicker::ReadChosen(params, 1, chosen))
        return;
    bool const zones = gridType == ZONE_GRID;
    int const n = MemberCount(zones);
    // One entry per channel, all off to begin with; a channel reported twice just sets its entry
    // twice.
    QList<bool> wanted;
    for (int k = 0; k < n; ++k)
        wanted.append(false);
    for (cGridSelectionPicker::sChoice const& c : qAsConst(chosen)) {
        // The number indexes wanted below, so it has to be checked first. One bad entry is dropped
        // and the others still apply.
        if (c.param1 < 0 || c.param1 >= n) {
            TRACE_ERR("Group %d: chosen %s %d outside the unit's %d ignored", mGroup + 1, zones ? "zone" : "input",
                      c.param1, n);
            continue;
        }
        wanted[c.param1] = true;
    }
    for (int k = 0; k < n; ++k) {
        cChannelStripBackend const* strip = zones ? static_cast<cChannelStripBackend const*>(mSystemManager.zoneChannelBackend(k))
                                                  : mSystemManager.inputChannelBackend(k);
        // The unit keeps a pair's right half with its left.
        if (strip && strip->isStereoRHS())
            continue;
        // The right half was skipped above because its picker cell is always unselected: comparing
        // its flag with wanted would switch it off behind the left half's back.
        cParamHubBoolDriver* flag = MemberDriver(zones, k);
        // Only flags that differ are written, so confirming a picker without changes sets nothing.
        if (flag && flag->value() != wanted[k])
            flag->setValue(wanted[k]);
    }
}

// ---- summaries

QString cGroupBackend::FaderText(int word)
{
    // Word 0 stands for silence and needs its own case, since the formula would give -128.0 dB.
    if (word == 0)
        return QStringLiteral(": -Inf dB");
    QString const dB = QString::number((word - 32768) / 256.0, 'f', 1);
    // The number brings its own minus sign, so only the plus is added here: 35328 gives "+10.0
    // dB", 32768 gives "0.0 dB" and 17408 gives "-60.0 dB".
    return word > 32768 ? QStringLiteral(": +%1 dB").arg(dB) : QStringLiteral(": %1 dB").arg(dB);
}

cGroupBackend::sSummaryStyle cGroupBackend::StripSummaryStyle()
{
    sSummaryStyle style;
    style.heading = QStringLiteral("Control Groups Assigned:\n");
    style.separator = QStringLiteral("\n");
    // The heading already ends its line, so a separator before the first group leaves an empty
    // line between the two.
    style.separatorBeforeFirst = true;
    style.shownAtMost = 5;
    style.othersFormat = QStringLiteral("\n(+%1 others...)");
    return style;
}

// Lists the groups for which counts returns true, in the given style. The caller decides through
// counts what belonging means, so the same code serves strips and crosspoints.
QString cGroupBackend::GroupSummary(cSystemManager& systemManager,
                                    std::function<bool(cGroupBackend const&)> const& counts, sSummaryStyle const& style)
{
    QString text = style.heading;
    int shown = 0;
    int total = 0;
    // Muted groups go first, so they take the limited places before the others; within a pass the
    // order is by group number.
    for (int pass = 0; pass < 2; ++pass) {
        bool const muted = pass == 0;
        for (int g = 0; g < GROUPS; ++g) {
            cGroupBackend const* group = systemManager.groupBackend(g);
            if (!group || group->IsMuted() != muted || !counts(*group))
                continue;
            // Counting goes on after the list is full, because the remark about the others needs
            // the whole number.
            ++total;
            if (shown >= style.shownAtMost)
                continue;
            if (shown > 0 || style.separatorBeforeFirst)
                text += style.separator;
            text += group->name();
            // A group without a fader driver is given word 0 and so reads "-Inf dB".
            text += muted ? QStringLiteral(": MUTED")
                          : FaderText(group->faderDriver() ? group->faderDriver()->networkValueInt() : 0);
            ++shown;
        }
    }
    // No group at all gives an empty text, not a heading with nothing under it.
    if (total == 0)
        return QString();
    // With seven groups and a limit of five, shown is 5 and total is 7, so the strip style ends in
    // "(+2 others...)".
    if (total > shown)
        text += style.othersFormat.arg(total - shown);
    return text;
}
