/*
 * Routes a zone's outputs to sockets by writing sources into the channel mapper, and reads the
 * same table back for the lists. An output index is turned into an audio source by OutputSource,
 * and the other methods find sockets by comparing their entry with that source. A picker goes from
 * CreatePicker through UpdateCell for its cell texts and ConfirmText for the warning to Apply,
 * with the output coded in its grid type. Nothing is cached: each call reads the mapper and the
 * number of ways anew, so an index from an older picker has to be checked again.
 */
#include "SystemManager/MixerPages/ZoneOutputRouting.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/SourceLabels.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

namespace
{
using ePatch = cChannelMapperBase::ePatchType;

// The sockets an output can feed, in the order the lists name them.
struct sSocketKind {
    ePatch type;
    int count;   // -1: the unit's local outputs
    // Whether PolarityDrivers looks at this kind; Targets lists sockets of all kinds regardless.
    bool polarity;
};
// The order decides which labels survive when a list is shortened: local outputs are named before
// the others. Two of the kinds are never offered by the picker but still show up in the lists if
// patched elsewhere.
constexpr sSocketKind SOCKET_KINDS[] = {
    {cChannelMapperBase::LOCAL_OUTPUT_PATCH, -1, true},   {cChannelMapperBase::IMX6_INPUT_PATCH, 2, false},
    {cChannelMapperBase::MIROBUS_OUTPUT_PATCH, 128, true}, {cChannelMapperBase::IO_PORT_OUTPUT_PATCH, 128, true},
    {cChannelMapperBase::AEC_CHANNEL_PATCH, 256, false},
};
constexpr int SHOWN_IN_WARNING = 3;
} // namespace

// Position 0 is the full-range output and the ways follow from low to high, so the list has one
// name more than there are ways. The positions must agree with OutputSource. Values without a case
// of their own get the four-way names.
QStringList cZoneOutputRouting::OutputNames(int numberOfXOvers)
{
    switch (numberOfXOvers) {
    case 0: return {QStringLiteral("Output")};
    case 2: return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("High")};
    case 3: return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High")};
    default:
        return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("Low Mid"),
                QStringLiteral("High Mid"), QStringLiteral("High")};
    }
}

// A crossover adds its ways to the full-range output: 3 ways give 4 outputs, no crossover gives 1.
// A missing strip counts as having no crossover.
int cZoneOutputRouting::NumberOfOutputs() const
{
    cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(mZone);
    int const ways = zone ? zone->numberOfXOvers() : 0;
    return ways > 0 ? qMin(ways + 1, MAX_OUTPUTS) : 1;
}

// Output 0 is the zone's own source. A way is packed as zone * 256 + way, with ways from 0: zone
// index 2, output 3 gives 2 * 256 + 2 = 514. Status unpacks it with / 256 and % 256, so both must
// change together.
sAudioSource cZoneOutputRouting::OutputSource(int output) const
{
    if (output <= 0)
        return sAudioSource(AUDIO_SOURCE_ZONE_OUTPUT, static_cast<UWORD>(mZone));
    return sAudioSource(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, static_cast<UWORD>(mZone * 256 + output - 1));
}

// Must name the same patch types as the tabs in CreatePicker. It also guards the casts to ePatch,
// since the number comes back from a cell or a report as a plain int.
bool cZoneOutputRouting::IsPickerPatchType(int patchType)
{
    return patchType == cChannelMapperBase::LOCAL_OUTPUT_PATCH || patchType == cChannelMapperBase::MIROBUS_OUTPUT_PATCH ||
           patchType == cChannelMapperBase::IO_PORT_OUTPUT_PATCH;
}

// True if the socket now holds exactly this source. The range test comes first, so a socket
// outside the table is simply not carrying it.
bool cZoneOutputRouting::Carries(ePatchType patchType, int index, sAudioSource source) const
{
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    if (!mapper || index < 0 || index >= mapper->GetNumberOfEntries(patchType))
        return false;
    return mapper->GetSourceForPatch(patchType, static_cast<UWORD>(index)) == source;
}

// Finds out whether a socket is present and whether someone else's live source is patched to it.
// The early returns leave assignedElsewhere at its default, meaning there is nothing to warn
// about.
cZoneOutputRouting::sSocketStatus cZoneOutputRouting::Status(sAudioSource source, ePatchType patchType,
                                                            int index) const
{
    sSocketStatus status;
    if (cChannelStatusBackend const* channels = mSystemManager.ChannelStatusBackend())
        status.available = channels->OutputChannelPresent(patchType, index);
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    // A socket outside the table holds the empty source (the table traces it), no one's.
    if (!mapper || index < 0)
        return status;
    sAudioSource const current = mapper->GetSourceForPatch(patchType, static_cast<UWORD>(index));
    // A socket that already has this output, or has none, can be taken without displacing
    // anything.
    if (current == source || current.mSourceType == AUDIO_SOURCE_NONE)
        return status;
    int const zones = mSystemManager.numberOfZones();
    if (current.mSourceType == AUDIO_SOURCE_ZONE_OUTPUT) {
        // The table can still name a zone beyond the present number of zones; such an entry feeds
        // nothing and counts as free.
        if (int(current.mSourceNumber) >= zones)
            return status;
    } else if (current.mSourceType == AUDIO_SOURCE_ZONE_XOVER_OUTPUT) {
        int const zone = current.mSourceNumber / 256;
        int const way = current.mSourceNumber % 256;
        cZoneChannelBackend const* feeding = mSystemManager.zoneChannelBackend(zone);
        // Likewise for ways: after a change from 4 ways to 2, an entry for way 3 is left over, and
        // 3 >= 2 makes the socket count as free.
        if (zone >= zones || !feeding || way >= feeding->numberOfXOvers())
            return status;
    }
    // Reached by sources that are neither of the two zone kinds as well, which therefore always
    // count as assigned elsewhere.
    status.assignedElsewhere = true;
    status.assignedText = QStringLiteral("%1 currently assigned to %2")
                              .arg(cSourceLabels::LabelForPatch(patchType, index),
                                   mapper->assignmentForPatch(patchType, index));
    return status;
}

// Names the pair by both zone numbers whichever half asks: zone index 4 as left half and index 5
// as right half both give 5/6, with the side added.
QString cZoneOutputRouting::Title(int output) const
{
    cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(mZone);
    bool const left = zone && zone->isStereoLHS();
    bool const right = zone && zone->isStereoRHS();
    QString channel = QString::number(mZone + 1);
    QString side;
    if (left) {
        channel = QStringLiteral("%1/%2").arg(mZone + 1).arg(mZone + 2);
        side = QStringLiteral(" Left");
    } else if (right) {
        channel = QStringLiteral("%1/%2").arg(mZone).arg(mZone + 1);
        side = QStringLiteral(" Right");
    }
    int const ways = zone ? zone->numberOfXOvers() : 0;
    // Without a crossover there is one output and its name would add nothing, so it is left out.
    if (ways == 0)
        return QStringLiteral("Outputs for Zone %1%2\n(*: currently assigned elsewhere)").arg(channel, side);
    QStringList const names = OutputNames(ways);
    // With a crossover the title reads, for example, "Outputs for Zone 5/6 Low Left". The value
    // call yields an empty name for a position the list lacks.
    return QStringLiteral("Outputs for Zone %1 %2%3\n(*: currently assigned elsewhere)")
        .arg(channel, names.value(output), side);
}

// Builds one tab per kind of socket, with the sockets that carry this output selected. Returns
// nullptr for an output the zone does not have.
cGridSelectionTabsBackend* cZoneOutputRouting::CreatePicker(int output, QObject* resultObject) const
{
    if (!IsOutput(output)) {
        TRACE_ERR("Zone %d has no output %d (%d outputs)", mZone + 1, output, NumberOfOutputs());
        return nullptr;
    }
    cGridSelectionPicker::sOptions options;
    // Sockets may be in use or absent, so changes can call for the question that ConfirmText puts
    // together.
    options.mayNeedConfirm = true;
    // The strip's call-backs subtract FIRST_GRID_TYPE again to learn which output a report is
    // about.
    int const gridType = FIRST_GRID_TYPE + output;
    cGridSelectionPicker picker(gridType, cGridSelectionTabsBackend::CHANGED_ONLY, Title(output), resultObject, options);
    sAudioSource const source = OutputSource(output);

    struct sTab {
        char const* title;
        ePatch type;
        int sockets;
    };
    // A negative number of local outputs is taken as none, which gives an empty tab.
    QList<sTab> tabs{{"Local Outputs", cChannelMapperBase::LOCAL_OUTPUT_PATCH,
                      qMax(0, mSystemManager.unitNumberOfLocalOutputs())}};
    if (mSystemManager.connectedUnitSupportsMirobus())
        tabs.append({"Mirobus Outputs", cChannelMapperBase::MIROBUS_OUTPUT_PATCH, 128});
    tabs.append({"I/O Port Outputs", cChannelMapperBase::IO_PORT_OUTPUT_PATCH, 128});

    for (sTab const& tab : qAsConst(tabs)) {
        // Wide grids of small cells for the 128-socket ports; never fewer than 4 columns.
        if (tab.sockets > 64)
            picker.AddTab(QString::fromLatin1(tab.title), 16, 37, 25, QString(), true);
        else if (tab.sockets > 16)
            picker.AddTab(QString::fromLatin1(tab.title), 8, 100, 30, QString(), true);
        else
            picker.AddTab(QString::fromLatin1(tab.title), 4, 100, 30, QString(), true);
        for (int socket = 0; socket < tab.sockets; ++socket) {
            bool const selected = Carries(tab.type, socket, source);
            // The label counts from 1 while the cell's parameters hold the patch type and the
            // socket from 0; UpdateCell, ConfirmText and Apply all read them in this order.
            cGridSelectionBackendItem* cell =
                picker.AddCell(QString::number(socket + 1), selected, true, false, tab.type, socket);
            if (cell)
                UpdateCell(*cell, output);
        }
    }
    // Sockets coming and going, and patches made by anyone, while the picker is open.
    picker.RefreshOn(mSystemManager.ChannelStatusBackend(), SIGNAL(combinedStatusChanged()));
    picker.RefreshOn(mSystemManager.ChannelMapperManager(), SIGNAL(combinedChanged()));
    return picker.Finish();
}

// Sets a cell's text, dimming and hover text from the socket's present status. It runs when the
// picker is built and again for cells of an open one, and does not touch the selection.
void cZoneOutputRouting::UpdateCell(cGridSelectionBackendItem& cell, int output) const
{
    int const patchType = cell.param1();
    int const socket = cell.param2();
    if (!IsPickerPatchType(patchType))
        return;
    sSocketStatus const status = Status(OutputSource(output), ePatch(patchType), socket);
    QString text = QString::number(socket + 1);
    // The star is the one explained in the title: socket 11 in use elsewhere shows as "12*".
    if (status.assignedElsewhere)
        text += QLatin1Char('*');
    QString hover;
    if (!status.available) {
        hover = cSourceLabels::LabelForPatch(ePatch(patchType), socket) + QStringLiteral(": Unavailable");
        // A socket can be both absent and assigned, so the two facts are put on separate lines.
        if (status.assignedElsewhere)
            hover += QLatin1Char('\n') + status.assignedText;
    } else if (status.assignedElsewhere) {
        hover = status.assignedText;
    }
    cell.setText(text);
    // Dimming stands for absence alone; a socket in use elsewhere keeps its normal look apart from
    // the star.
    cell.setDimmedText(!status.available);
    cell.setHoveredInfo(hover);
}

// Puts together the warning for a report that has not been applied yet. A null string means
// nothing to ask, which is also the answer for an unknown output or a report that cannot be read.
QString cZoneOutputRouting::ConfirmText(int output, QList<int> const& params, QList<bool> const& states) const
{
    QList<cGridSelectionPicker::sChoice> changes;
    if (!IsOutput(output) || !cGridSelectionPicker::ReadChanged(params, states, 2, changes))
        return QString();
    sAudioSource const source = OutputSource(output);
    int unavailable = 0;
    int assigned = 0;
    QString unavailableList;
    QString assignedList;
    for (cGridSelectionPicker::sChoice const& change : qAsConst(changes)) {
        // Switching a socket off takes nothing from others, so only sockets being switched on are
        // looked at.
        if (!change.state || !IsPickerPatchType(change.param1))
            continue;
        sSocketStatus const status = Status(source, ePatch(change.param1), change.param2);
        if (!status.available) {
            // Counting goes on after the third label because the total is needed for the closing
            // line: with 5 sockets, three are listed and "(... 2 more)" follows.
            if (++unavailable <= SHOWN_IN_WARNING)
                unavailableList += QStringLiteral("\n%1").arg(cSourceLabels::LabelForPatch(ePatch(change.param1),
                                                                                             change.param2));
        }
        // Tested apart from availability, so one socket may appear in both lists.
        if (status.assignedElsewhere) {
            if (++assigned <= SHOWN_IN_WARNING)
                assignedList += QLatin1Char('\n') + status.assignedText;
        }
    }
    if (unavailable == 0 && assigned == 0)
        return QString();
    QString text = QStringLiteral("\nWARNING!\n\n");
    if (assigned > 0) {
        if (assigned > SHOWN_IN_WARNING)
            assignedList += QStringLiteral("\n(... %1 more)").arg(assigned - SHOWN_IN_WARNING);
        text += QStringLiteral("This will remove existing assignments!\n%1\n").arg(assignedList);
    }
    if (unavailable > 0) {
        if (assigned > 0)
            text += QLatin1Char('\n');
        if (unavailable > SHOWN_IN_WARNING)
            unavailableList += QStringLiteral("\n(... %1 more)").arg(unavailable - SHOWN_IN_WARNING);
        text += QStringLiteral("Channels unavailable:\n%1\n").arg(unavailableList);
    }
    text += QStringLiteral("\n\nApply changes anyway?");
    return text;
}

// Writes the reported changes into the mapper, one socket at a time. An unsuitable entry is traced
// and skipped while the others still go through.
void cZoneOutputRouting::Apply(int output, QList<int> const& params, QList<bool> const& states) const
{
    // Checked anew because the number of ways may have changed since the picker was opened.
    if (!IsOutput(output)) {
        TRACE_ERR("Zone %d has no output %d to route; ignored", mZone + 1, output);
        return;
    }
    QList<cGridSelectionPicker::sChoice> changes;
    if (!cGridSelectionPicker::ReadChanged(params, states, 2, changes))
        return;
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    if (!mapper) {
        if (!changes.isEmpty())
            TRACE_ERR("Zone %d: no channel mapper to route its output %d", mZone + 1, output);
        return;
    }
    sAudioSource const source = OutputSource(output);
    for (cGridSelectionPicker::sChoice const& change : qAsConst(changes)) {
        // The patch type is tested before the table is asked for its size, and the socket before
        // it is narrowed to UWORD, where a negative number would turn into a large valid-looking
        // one.
        if (!IsPickerPatchType(change.param1) || change.param2 < 0 ||
            change.param2 >= mapper->GetNumberOfEntries(change.param1)) {
            TRACE_ERR("Zone %d: output socket %d of patch type %d is no output picker's; skipped", mZone + 1,
                      change.param2 + 1, change.param1);
            continue;
        }
        ePatch const type = ePatch(change.param1);
        UWORD const socket = static_cast<UWORD>(change.param2);
        if (change.state) {
            // Replaces whatever the socket held; asking the user about that is ConfirmText's part,
            // not done here.
            mapper->SetSourceForPatch(type, socket, source);
        } else if (Carries(type, socket, source)) {
            // Only our own output is taken away; whatever was patched there since stays.
            mapper->SetSourceForPatch(type, socket, sAudioSource(AUDIO_SOURCE_NONE, 0));
        }
    }
}

// Describes where each output goes. The page's list has one entry per output, so positions match
// OutputNames; the strip's list drops unrouted outputs, so its positions do not.
QStringList cZoneOutputRouting::Targets(bool forStrip) const
{
    QStringList targets;
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    int const outputs = NumberOfOutputs();
    for (int output = 0; output < outputs; ++output) {
        sAudioSource const source = OutputSource(output);
        int count = 0;
        QString text;
        for (sSocketKind const& kind : SOCKET_KINDS) {
            int sockets = kind.count < 0 ? mSystemManager.unitNumberOfLocalOutputs() : kind.count;
            // Never asks beyond the mapper's table, even if the unit reports more sockets. Without
            // a mapper there are none to visit, and each output comes out as unassigned or is
            // dropped.
            sockets = mapper ? qBound(0, sockets, int(mapper->GetNumberOfEntries(kind.type))) : 0;
            for (int socket = 0; socket < sockets; ++socket) {
                if (mapper->GetSourceForPatch(kind.type, static_cast<UWORD>(socket)) != source)
                    continue;
                ++count;
                // The strip names one socket and the page two, but the count runs on to the end.
                // Three sockets A, B and C give "A..." on the strip and "A, B... (3 Total)" on the
                // page.
                if (count == 1)
                    text = cSourceLabels::LabelForPatch(kind.type, socket);
                else if (count == 2 && !forStrip)
                    text += QStringLiteral(", ") + cSourceLabels::LabelForPatch(kind.type, socket);
            }
        }
        if (forStrip) {
            if (count == 1)
                targets << text;
            else if (count > 1)
                targets << text + QStringLiteral("...");
        } else if (count == 0) {
            targets << QStringLiteral("Unassigned");
        } else if (count <= 2) {
            targets << text;
        } else {
            targets << text + QStringLiteral("... (%1 Total)").arg(count);
        }
    }
    return targets;
}

// Returns one entry per output, in output order, with null where there is no single socket whose
// polarity could stand for the output. Callers must expect the nulls, which keep the positions
// aligned.
QList<QObject*> cZoneOutputRouting::PolarityDrivers() const
{
    QList<QObject*> drivers;
    cChannelMapperManager* mapper = mSystemManager.ChannelMapperManager();
    int const outputs = NumberOfOutputs();
    for (int output = 0; output < outputs; ++output) {
        sAudioSource const source = OutputSource(output);
        int count = 0;
        ePatch onlyType = cChannelMapperBase::LOCAL_OUTPUT_PATCH;
        int onlySocket = -1;
        for (sSocketKind const& kind : SOCKET_KINDS) {
            // Kinds without polarity are not even counted: an output on one local socket and one
            // AEC channel still gets the local socket's driver.
            if (!kind.polarity || !mapper)
                continue;
            int sockets = kind.count < 0 ? mSystemManager.unitNumberOfLocalOutputs() : kind.count;
            sockets = qBound(0, sockets, int(mapper->GetNumberOfEntries(kind.type)));
            for (int socket = 0; socket < sockets; ++socket) {
                if (mapper->GetSourceForPatch(kind.type, static_cast<UWORD>(socket)) != source)
                    continue;
                ++count;
                // Overwritten at each match, so type and socket mean something only when the count
                // ends at exactly 1.
                onlyType = kind.type;
                onlySocket = socket;
            }
        }
        drivers << (count == 1 ? static_cast<QObject*>(mSystemManager.OutputPolarityDriver(onlyType, onlySocket))
                               : nullptr);
    }
    return drivers;
}
