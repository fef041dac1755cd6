/*
 * Patches the inserts of an input or zone strip through the channel mapper manager, which holds
 * one source per patch point. An insert's send is a source, so its labels, flags and clearing
 * search the destination tables for points it feeds; its return is a patch point of its own and is
 * read directly. The pickers store a patch or source type and an index in their cells, and
 * GridItemChosen takes such a pair to ChooseSend or ChooseReturn. Nothing in here calls
 * ValidInsert, so callers check an insert index from outside first.
 */
#include "SystemManager/MixerPages/InsertRouting.h"

#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/SourceLabels.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QList>
#include <QPair>

namespace
{
// Size of the arrays Destinations fills without checking; a fifth kind of destination needs a
// larger value here, or it writes past their end.
constexpr int MAX_DESTINATION_KINDS = 4;
// Exclusive upper bound for a source type in ChooseReturn, checked before the cast to the enum: 0
// to 14 pass.
constexpr int NUMBER_OF_SOURCE_TYPES = 15;

// Cell counts up to which the send picker uses 4 and 8 columns; larger tabs get 16 columns of
// narrow cells.
constexpr int SMALL_GRID_CELLS = 16;
constexpr int MEDIUM_GRID_CELLS = 64;
constexpr int WIDE_CELL_WIDTH = 100, WIDE_CELL_HEIGHT = 30;
constexpr int NARROW_CELL_WIDTH = 37, NARROW_CELL_HEIGHT = 25;
// Twice the narrow width, so a tab keeps its width in pairs: 8 columns of 74 and 16 columns of 37
// both make 592.
constexpr int PAIR_PORT_CELL_WIDTH = 74;
constexpr int LOCAL_INPUT_CELL_WIDTH = 50;

// Added to the title of the send pickers; it explains the star UpdateSendCell puts after a cell's
// number.
QString const ELSEWHERE_NOTE = QStringLiteral("\n(*: currently assigned elsewhere)");

// Writing this to a patch point clears it.
sAudioSource const NO_SOURCE(AUDIO_SOURCE_NONE, 0);

// One picker tab before its cells are made; the meaning of type depends on which of the two
// pickers fills it.
struct sTab {
    QString title;
    int type;    // destination patch type, or source type for a return tab
    int count;
};
} // namespace

// The strip is kept by reference and asked afresh for its channel and stereo state on each use, so
// it must outlive this object.
cInsertRouting::cInsertRouting(cChannelStripBackend& strip, eStripKind kind) : mStrip(strip), mKind(kind) {}

// ---- facts of the strip

int cInsertRouting::ChannelIndex() const { return mStrip.channelNumber(); }
bool cInsertRouting::StereoLeft() const { return mStrip.isStereoLHS(); }
bool cInsertRouting::StereoRight() const { return mStrip.isStereoRHS(); }
cSystemManager& cInsertRouting::SystemManager() const { return mStrip.SystemManager(); }
cChannelMapperManager* cInsertRouting::Mapper() const { return SystemManager().ChannelMapperManager(); }

// Guards the members QML calls with an index of its own; caller only names the member in the
// trace.
bool cInsertRouting::ValidInsert(int insert, char const* caller) const
{
    if (insert == 0 || insert == 1)
        return true;
    TRACE_ERR("%s: %s %d has no insert %d; ignored", caller, mKind == INPUT_STRIP ? "input" : "zone",
              ChannelIndex() + 1, insert);
    return false;
}

// The channel is a parameter, not taken from the strip, so that a stereo left can also ask for the
// send of its right half, channel + 1. A zone strip has one send type, whatever the insert.
sAudioSource cInsertRouting::SendSourceOf(int insert, int channel) const
{
    eAudioSourceType type = AUDIO_SOURCE_ZONE_INSERT_SEND;
    if (mKind == INPUT_STRIP)
        type = IsInsertB(insert) ? AUDIO_SOURCE_INPUT_INSERT_SEND_B : AUDIO_SOURCE_INPUT_INSERT_SEND_A;
    return sAudioSource(type, static_cast<UWORD>(channel));
}

cInsertRouting::ePatchType cInsertRouting::ReturnPatch(int insert) const
{
    if (mKind == ZONE_STRIP)
        return cChannelMapperBase::ZONE_INSERT_RETURN_PATCH;
    return IsInsertB(insert) ? cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH
                             : cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH;
}

// The source now feeding the return. No manager, or a channel past the end of the patch table,
// reads as no source, so callers need no check of their own.
sAudioSource cInsertRouting::ReturnSource(int insert) const
{
    cChannelMapperManager* mapper = Mapper();
    ePatchType const patch = ReturnPatch(insert);
    if (!mapper || ChannelIndex() >= mapper->GetNumberOfEntries(patch))
        return NO_SOURCE;
    return mapper->GetSourceForPatch(patch, static_cast<UWORD>(ChannelIndex()));
}

int cInsertRouting::Destinations(sDestination* out, bool withAEC) const
{
    cChannelMapperManager* mapper = Mapper();
    // Zero kinds without a manager is what lets SendLabel, SendAssigned and UnassignSendOf use
    // their mapper pointer unchecked: their loops then never run.
    if (!mapper)
        return 0;
    // Never past a table: the unit's counts and the manager's tables may disagree.
    auto bounded = [mapper](ePatchType type, int count) { return qBound(0, count, int(mapper->GetNumberOfEntries(type))); };
    // The order of the kinds matters to SendLabel, which names the first match. Counts are cut to
    // the table: if the unit reports 24 local outputs and the table holds 16, the count is 16.
    int n = 0;
    out[n++] = {cChannelMapperBase::LOCAL_OUTPUT_PATCH,
                bounded(cChannelMapperBase::LOCAL_OUTPUT_PATCH, SystemManager().unitNumberOfLocalOutputs())};
    out[n++] = {cChannelMapperBase::MIROBUS_OUTPUT_PATCH, bounded(cChannelMapperBase::MIROBUS_OUTPUT_PATCH, PORT_OUTPUTS)};
    out[n++] = {cChannelMapperBase::IO_PORT_OUTPUT_PATCH, bounded(cChannelMapperBase::IO_PORT_OUTPUT_PATCH, PORT_OUTPUTS)};
    // AEC inputs are listed on request only: clearing, labelling and checking a send include them,
    // SendAssigned does not.
    if (withAEC)
        out[n++] = {cChannelMapperBase::AEC_CHANNEL_PATCH, bounded(cChannelMapperBase::AEC_CHANNEL_PATCH, AEC_INPUTS)};
    return n;
}

bool cInsertRouting::IsSendDestination(int patchType, int index) const
{
    sDestination destinations[MAX_DESTINATION_KINDS];
    // Builds on the bounded counts, so an index that passes here is also inside the manager's
    // table. A type that is not a send destination at all falls through to false.
    int const kinds = Destinations(destinations, true);
    for (int d = 0; d < kinds; ++d)
        if (destinations[d].type == patchType)
            return index >= 0 && index < destinations[d].count;
    return false;
}

// ---- labels and flags

QString cInsertRouting::SendLabel(int insert) const
{
    cChannelMapperManager* mapper = Mapper();
    sAudioSource const send = SendSource(insert);
    sDestination destinations[MAX_DESTINATION_KINDS];
    int const kinds = Destinations(destinations, true);
    // Searches local outputs, Mirobus, I/O ports and then AEC inputs, and stops at the first point
    // fed by the send; further points it feeds do not show in the label.
    for (int d = 0; d < kinds; ++d)
        for (int k = 0; k < destinations[d].count; ++k)
            if (mapper->GetSourceForPatch(destinations[d].type, static_cast<UWORD>(k)) == send)
                return cSourceLabels::LabelForPatch(destinations[d].type, k);
    return QStringLiteral("Unassigned");
}

bool cInsertRouting::SendAssigned(int insert) const
{
    cChannelMapperManager* mapper = Mapper();
    auto feedsAnOutput = [&](sAudioSource send) {
        sDestination destinations[MAX_DESTINATION_KINDS];
        // Without AEC: a send that feeds only an AEC input has a label but does not count as
        // assigned here.
        int const kinds = Destinations(destinations, false);
        for (int d = 0; d < kinds; ++d)
            for (int k = 0; k < destinations[d].count; ++k)
                if (mapper->GetSourceForPatch(destinations[d].type, static_cast<UWORD>(k)) == send)
                    return true;
        return false;
    };
    if (feedsAnOutput(SendSource(insert)))
        return true;
    // A stereo left answers for the pair: on input 5/6 (channel index 4) it is assigned as well
    // when only the send of index 5 feeds an output.
    return StereoLeft() && feedsAnOutput(SendSourceOf(insert, ChannelIndex() + 1));
}

QString cInsertRouting::ReturnLabel(int insert) const
{
    sAudioSource const source = ReturnSource(insert);
    QString const label = cInputChannelBackend::SourceString(source, StereoLeft());
    // A return may be fed by any source the router has (another insert's send, a zone):
    // those the source picker never offers are named as the patch grid names them.
    return label.isEmpty() ? SourceLabel(source) : label;
}

// Tests the type alone; the source number plays no part when there is no source.
bool cInsertRouting::ReturnAssigned(int insert) const { return ReturnSource(insert).mSourceType != AUDIO_SOURCE_NONE; }

QString cInsertRouting::SourceLabel(sAudioSource source) const
{
    cSystemManager& systemManager = SystemManager();
    // The callback lets the labels ask for a zone's crossover ways and output names only when they
    // need them. It holds a reference to the system manager, and labels does not outlive this
    // call.
    cSourceLabels const labels(systemManager.unitNumberOfMixes(),
                               [&systemManager](int zone, int& numberOfXOvers, QStringList& outputs) {
                                   cZoneChannelBackend const* strip = systemManager.zoneChannelBackend(zone);
                                   // False reports that there is no strip to describe, and the two
                                   // output parameters are left unset.
                                   if (!strip)
                                       return false;
                                   numberOfXOvers = strip->numberOfXOvers();
                                   outputs = strip->zoneOutputs();
                                   return true;
                               });
    return labels.LabelForAudioSource(source);
}

// ---- patching

void cInsertRouting::UnassignSendOf(int insert, int channel)
{
    cChannelMapperManager* mapper = Mapper();
    sAudioSource const send = SendSourceOf(insert, channel);
    sDestination destinations[MAX_DESTINATION_KINDS];
    int const kinds = Destinations(destinations, true);
    // Does not stop at the first match, as SendLabel does: a send may feed several points, AEC
    // inputs included, and all of them must be freed.
    for (int d = 0; d < kinds; ++d)
        for (int k = 0; k < destinations[d].count; ++k)
            if (mapper->GetSourceForPatch(destinations[d].type, static_cast<UWORD>(k)) == send)
                mapper->SetSourceForPatch(destinations[d].type, static_cast<UWORD>(k), NO_SOURCE);
}

void cInsertRouting::Unassign(int insert)
{
    cChannelMapperManager* mapper = Mapper();
    if (!mapper)
        return;
    int const channel = ChannelIndex();
    ePatchType const patch = ReturnPatch(insert);
    // The send is cleared at its destinations, the return at the strip's own patch point; the two
    // are independent patches.
    UnassignSendOf(insert, channel);
    mapper->SetSourceForPatch(patch, static_cast<UWORD>(channel), NO_SOURCE);
    if (StereoLeft()) {
        // The pair is one insert to the user: its right half goes with it.
        mapper->SetSourceForPatch(patch, static_cast<UWORD>(channel + 1), NO_SOURCE);
        UnassignSendOf(insert, channel + 1);
    }
}

// Moves the send to one destination, or just clears it when patchType is negative, as the picker's
// "Unassigned" reports. False means nothing was patched to the send.
bool cInsertRouting::ChooseSend(int insert, int patchType, int index)
{
    cChannelMapperManager* mapper = Mapper();
    if (!mapper)
        return false;
    if (patchType >= 0 && !IsSendDestination(patchType, index)) {
        // Checked first: the send keeps what it feeds rather than end with nothing.
        TRACE_ERR("Insert send of %s %d: patch point %d of patch type %d is no send destination; ignored",
                  mKind == INPUT_STRIP ? "input" : "zone", ChannelIndex() + 1, index, patchType);
        return false;
    }
    // Clears before patching, so that the old destination does not go on carrying the send beside
    // the new one.
    UnassignSend(insert);
    if (patchType < 0)
        return true;
    // Replaces whatever fed this destination until now; SendConfirmation is where the user is
    // warned of that.
    return mapper->SetSourceForPatch(static_cast<ePatchType>(patchType), static_cast<UWORD>(index),
                                     SendSource(insert));
}

bool cInsertRouting::ChooseReturn(int insert, int sourceType, int sourceNumber)
{
    cChannelMapperManager* mapper = Mapper();
    if (!mapper)
        return false;
    // Checked before the casts below: a number above 0xFFFF would be cut to 16 bits and select
    // another source.
    if (sourceType < 0 || sourceType >= NUMBER_OF_SOURCE_TYPES || sourceNumber < 0 || sourceNumber > 0xFFFF) {
        TRACE_ERR("Insert return of %s %d: source type %d, number %d ignored", mKind == INPUT_STRIP ? "input" : "zone",
                  ChannelIndex() + 1, sourceType, sourceNumber);
        return false;
    }
    int const channel = ChannelIndex();
    ePatchType const patch = ReturnPatch(insert);
    sAudioSource const source(static_cast<eAudioSourceType>(sourceType), static_cast<UWORD>(sourceNumber));
    // Read before the first write, since it is needed to put the left half back if the right half
    // refuses.
    sAudioSource const prior = ReturnSource(insert);
    if (!mapper->SetSourceForPatch(patch, static_cast<UWORD>(channel), source))
        return false;
    if (!StereoLeft())
        return true;
    sAudioSource right = source;
    // The right half takes the next channel: source number 4 on the left gives 5 on the right. No
    // source has no next one and goes to both halves unchanged.
    if (source.mSourceType != AUDIO_SOURCE_NONE)
        right.mSourceNumber = static_cast<UWORD>(sourceNumber + 1);
    if (mapper->SetSourceForPatch(patch, static_cast<UWORD>(channel + 1), right))
        return true;
    // The right half cannot take the next channel: the pair keeps what it had.
    TRACE_ERR("Insert return of %s %d/%d: the right half refused its source; the pair keeps its return",
              mKind == INPUT_STRIP ? "input" : "zone", channel + 1, channel + 2);
    // Only the left half was changed, so only it is written back.
    mapper->SetSourceForPatch(patch, static_cast<UWORD>(channel), prior);
    return false;
}

// ---- pickers

cInsertRouting::sDestinationStatus cInsertRouting::DestinationStatus(sAudioSource send, int patchType, int index) const
{
    // Gathers what the cells and the confirmation text both need about one destination, as seen
    // from this send.
    sDestinationStatus status;
    ePatchType const type = static_cast<ePatchType>(patchType);
    status.label = cSourceLabels::LabelForPatch(type, index);
    // Without a channel status backend, available keeps the value it starts with.
    if (cChannelStatusBackend const* channels = SystemManager().ChannelStatusBackend())
        status.available = channels->OutputChannelPresent(type, index);
    cChannelMapperManager* mapper = Mapper();
    // Label and availability are filled in by now, so a point outside the tables still has a name;
    // only the question of who feeds it is left open.
    if (!mapper || !IsSendDestination(patchType, index))
        return status;
    sAudioSource const current = mapper->GetSourceForPatch(type, static_cast<UWORD>(index));
    // Taken means fed by a real source other than this send. The send's own destination does not
    // count, so choosing it again raises no warning about an existing assignment.
    bool elsewhere = current != send && current.mSourceType != AUDIO_SOURCE_NONE;
    // A zone output or crossover way the unit no longer has feeds nothing.
    int const zones = SystemManager().numberOfZones();
    if (current.mSourceType == AUDIO_SOURCE_ZONE_OUTPUT && current.mSourceNumber >= zones)
        elsewhere = false;
    if (current.mSourceType == AUDIO_SOURCE_ZONE_XOVER_OUTPUT) {
        // The number packs zone and way as zone * 256 + way: 515 is zone index 2, way index 3,
        // which counts as taken only if that zone exists and has at least 4 ways.
        int const zone = current.mSourceNumber / 256;
        int const way = current.mSourceNumber % 256;
        // The zone is checked against the configured count before its strip is asked for.
        cZoneChannelBackend const* strip = zone < zones ? SystemManager().zoneChannelBackend(zone) : nullptr;
        if (!strip || way >= strip->numberOfXOvers())
            elsewhere = false;
    }
    status.assignedElsewhere = elsewhere;
    if (elsewhere)
        status.assignmentText = QStringLiteral("%1 currently assigned to %2").arg(status.label, SourceLabel(current));
    return status;
}

cGridSelectionTabsBackend* cInsertRouting::CreateSendPicker(int insert, QObject* resultObject) const
{
    cSystemManager& systemManager = SystemManager();
    cChannelMapperManager* mapper = Mapper();
    int const channel = ChannelIndex();
    QString title;
    if (mKind == INPUT_STRIP) {
        // Each half of a stereo pair has its own send, so the title names the pair and the half.
        // On the right half the pair starts one channel earlier: index 5 reads "Input 5/6 Right".
        if (StereoLeft())
            title = QStringLiteral("Insert %1 Send for Input %2/%3 Left").arg(InsertLetter(insert)).arg(channel + 1).arg(channel + 2);
        else if (StereoRight())
            title = QStringLiteral("Insert %1 Send for Input %2/%3 Right").arg(InsertLetter(insert)).arg(channel).arg(channel + 1);
        else
            title = QStringLiteral("Insert %1 Send for Input %2").arg(InsertLetter(insert)).arg(channel + 1);
    } else {
        // QString::arg fills the lowest-numbered marker still present, so %2 and %3 work here
        // without a %1.
        if (StereoLeft())
            title = QStringLiteral("Insert Send for Zone %2/%3 Left").arg(channel + 1).arg(channel + 2);
        else if (StereoRight())
            title = QStringLiteral("Insert Send for Zone %2/%3 Right").arg(channel).arg(channel + 1);
        else
            title = QStringLiteral("Insert Send for Zone %2").arg(channel + 1);
    }
    title += ELSEWHERE_NOTE;

    QList<sTab> tabs;
    tabs << sTab{QStringLiteral("Local Outputs"), cChannelMapperBase::LOCAL_OUTPUT_PATCH,
                 systemManager.unitNumberOfLocalOutputs()};
    if (systemManager.tavlexStatusBackendUnit())
        tabs << sTab{QStringLiteral("Mirobus Outputs"), cChannelMapperBase::MIROBUS_OUTPUT_PATCH, PORT_OUTPUTS};
    tabs << sTab{QStringLiteral("I/O Port Outputs"), cChannelMapperBase::IO_PORT_OUTPUT_PATCH, PORT_OUTPUTS};
    // Cuts the tabs to the manager's tables, and to no cells at all without a manager, so the
    // cells made below have valid indices.
    for (sTab& tab : tabs)
        tab.count = mapper ? qBound(0, tab.count, int(mapper->GetNumberOfEntries(tab.type))) : 0;

    sAudioSource const send = SendSource(insert);
    auto fed = [&](int type, int k) {
        return mapper && mapper->GetSourceForPatch(static_cast<ePatchType>(type), static_cast<UWORD>(k)) == send;
    };
    // Opens the picker on the first tab holding an output this send feeds. If none of the tabs
    // holds one, it opens on the first tab with "Unassigned" marked as the current choice.
    int initialTab = -1;
    for (int t = 0; t < tabs.size() && initialTab < 0; ++t)
        for (int k = 0; k < tabs.at(t).count && initialTab < 0; ++k)
            if (fed(tabs.at(t).type, k))
                initialTab = t;

    cGridSelectionPicker::sOptions options;
    options.initialTab = initialTab < 0 ? 0 : initialTab;
    options.topLevelChoice = QStringLiteral("Unassigned");
    options.topLevelChoiceActive = initialTab < 0;
    // Negative, so that ChooseSend takes it as clearing and SendConfirmation asks nothing.
    options.topLevelChoiceParam1 = -1;
    options.topLevelChoiceParam2 = -1;
    options.mayNeedConfirm = true;
    // The grid number carries the insert: GridItemChosen gets A or B back from it.
    int const gridType = mKind == INPUT_STRIP ? (IsInsertB(insert) ? INPUT_SEND_B_GRID : INPUT_SEND_A_GRID)
                                              : ZONE_SEND_GRID;
    cGridSelectionPicker picker(gridType, cGridSelectionTabsBackend::SINGLE_SELECTION, title, resultObject, options);
    for (sTab const& tab : tabs) {
        // Keeps the grid compact: 16 cells make 4 rows of 4, 64 make 8 rows of 8, and 128 make 8
        // rows of 16.
        if (tab.count <= SMALL_GRID_CELLS)
            picker.AddTab(tab.title, 4, WIDE_CELL_WIDTH, WIDE_CELL_HEIGHT, QString(), true);
        else if (tab.count <= MEDIUM_GRID_CELLS)
            picker.AddTab(tab.title, 8, WIDE_CELL_WIDTH, WIDE_CELL_HEIGHT, QString(), true);
        else
            picker.AddTab(tab.title, 16, NARROW_CELL_WIDTH, NARROW_CELL_HEIGHT, QString(), true);
        for (int k = 0; k < tab.count; ++k) {
            // Created without text, because UpdateSendCell writes the number, star, dimming and
            // hover text; later refreshes then give the same result as the first fill.
            cGridSelectionBackendItem* cell = picker.AddCell(QString(), false, true, fed(tab.type, k), tab.type, k);
            UpdateSendCell(insert, cell);
        }
    }
    picker.RefreshOn(systemManager.ChannelStatusBackend(), SIGNAL(combinedStatusChanged()));
    // The star and hover text depend on what other strips patch, so patch changes must refresh the
    // cells as well as status changes.
    picker.RefreshOn(mapper, SIGNAL(combinedChanged()));
    return picker.Finish();
}

cGridSelectionTabsBackend* cInsertRouting::CreateReturnPicker(int insert, QObject* resultObject) const
{
    cSystemManager& systemManager = SystemManager();
    int const channel = ChannelIndex();
    bool const pair = StereoLeft();
    // For a pair this is the source of the left half, which also decides the highlighted cell.
    sAudioSource const current = ReturnSource(insert);

    QList<sTab> tabs;
    tabs << sTab{QStringLiteral("Local Inputs"), AUDIO_SOURCE_LOCAL_INPUT, qMax(0, systemManager.unitNumberOfMicPres())};
    if (systemManager.tavlexStatusBackendUnit())
        tabs << sTab{QStringLiteral("Mirobus Inputs"), AUDIO_SOURCE_MIROBUS_INPUT, PORT_INPUTS};
    tabs << sTab{QStringLiteral("I/O Port Inputs"), AUDIO_SOURCE_IO_PORT_INPUT, PORT_INPUTS};

    // The picker opens on the port tab of a port source; any other source on the first tab.
    int initialTab = 0;
    if (current.mSourceType == AUDIO_SOURCE_MIROBUS_INPUT || current.mSourceType == AUDIO_SOURCE_IO_PORT_INPUT)
        for (int t = 0; t < tabs.size(); ++t)
            if (tabs.at(t).type == current.mSourceType)
                initialTab = t;

    QString const channels = pair ? QStringLiteral("%1/%2").arg(channel + 1).arg(channel + 2)
                                  : QString::number(channel + 1);
    QString const title = mKind == INPUT_STRIP
                              ? QStringLiteral("Insert %1 Return for Input %2").arg(InsertLetter(insert), channels)
                              : QStringLiteral("Insert Return for Zone %1").arg(channels);

    cGridSelectionPicker::sOptions options;
    options.initialTab = initialTab;
    options.topLevelChoice = cInputChannelBackend::SourceString(NO_SOURCE, false);
    options.topLevelChoiceActive = current.mSourceType == AUDIO_SOURCE_NONE;
    // ChooseReturn receives this as an ordinary source type and patches it, which clears the
    // return.
    options.topLevelChoiceParam1 = AUDIO_SOURCE_NONE;
    options.topLevelChoiceParam2 = 0;
    int const gridType = mKind == INPUT_STRIP ? (IsInsertB(insert) ? INPUT_RETURN_B_GRID : INPUT_RETURN_A_GRID)
                                              : ZONE_RETURN_GRID;
    cGridSelectionPicker picker(gridType, cGridSelectionTabsBackend::SINGLE_SELECTION, title, resultObject, options);
    for (sTab const& tab : tabs) {
        // Half as many columns of twice the width for pairs: 32 mic pres give 8 columns of 100 or
        // 16 of 50.
        if (tab.type == AUDIO_SOURCE_LOCAL_INPUT)
            picker.AddTab(tab.title, pair ? tab.count / 4 : tab.count / 2, pair ? WIDE_CELL_WIDTH : LOCAL_INPUT_CELL_WIDTH,
                          WIDE_CELL_HEIGHT, QString(), true);
        else
            picker.AddTab(tab.title, pair ? 8 : 16, pair ? PAIR_PORT_CELL_WIDTH : NARROW_CELL_WIDTH,
                          NARROW_CELL_HEIGHT, QString(), true);
        // A pair gets one cell per two channels, carrying the left one: the cell "5/6" holds 4,
        // and ChooseReturn gives the right half 5.
        for (int k = 0; k < tab.count; k += pair ? 2 : 1) {
            QString const text = pair ? QStringLiteral("%1/%2").arg(k + 1).arg(k + 2) : QString::number(k + 1);
            bool const highlighted = current.mSourceType == tab.type && current.mSourceNumber == k;
            cGridSelectionBackendItem* cell = picker.AddCell(text, false, true, highlighted, tab.type, k);
            UpdateReturnCell(cell);
        }
    }
    // Return cells change only with the presence of their source, so patch changes are not
    // followed here.
    picker.RefreshOn(systemManager.ChannelStatusBackend(), SIGNAL(combinedStatusChanged()));
    return picker.Finish();
}

// Used for the first fill and for refreshes through UpdateGridItem, so it derives everything from
// the cell's patch type and index and the current patches.
void cInsertRouting::UpdateSendCell(int insert, QObject* item) const
{
    cGridSelectionBackendItem* cell = cGridSelectionPicker::CellOf(item);
    if (!cell)
        return;
    int const k = cell->param2();
    sDestinationStatus const status = DestinationStatus(SendSource(insert), cell->param1(), k);
    // Always rewrites the whole text, so a star goes away once the output is free again.
    cell->setText(QString::number(k + 1) + (status.assignedElsewhere ? QStringLiteral("*") : QString()));
    cell->setDimmedText(!status.available);
    QString hover;
    // An output can be both missing and taken; the hover text then has a line for each. If neither
    // applies it is cleared.
    if (!status.available) {
        hover = status.label + QStringLiteral(": Unavailable");
        if (status.assignedElsewhere)
            hover += QStringLiteral("\n") + status.assignmentText;
    } else if (status.assignedElsewhere) {
        hover = status.assignmentText;
    }
    cell->setHoveredInfo(hover);
}

void cInsertRouting::UpdateReturnCell(QObject* item) const
{
    cGridSelectionBackendItem* cell = cGridSelectionPicker::CellOf(item);
    if (!cell)
        return;
    int const type = cell->param1();
    // Only port inputs can be dimmed; cells of local inputs stay as they were created.
    if (type != AUDIO_SOURCE_IO_PORT_INPUT && type != AUDIO_SOURCE_MIROBUS_INPUT)
        return;
    // Bounded before the cast, which would otherwise wrap a number outside 16 bits into a
    // different channel.
    sAudioSource const source(static_cast<eAudioSourceType>(type), static_cast<UWORD>(qBound(0, cell->param2(), 0xFFFF)));
    cChannelStatusBackend const* channels = SystemManager().ChannelStatusBackend();
    // With no status to ask, the source counts as present and the cell is not dimmed.
    bool const present = !channels || channels->AudioSourcePresent(source);
    cell->setDimmedText(!present);
    cell->setHoveredInfo(present ? QString() : SourceLabel(source) + QStringLiteral(": Unavailable"));
}

// Builds the question to ask before a send choice is applied; an empty string means there is
// nothing to ask.
QString cInsertRouting::SendConfirmation(int insert, int patchType, int index) const
{
    if (patchType < 0)
        return QString();   // "Unassigned" only clears
    sDestinationStatus const status = DestinationStatus(SendSource(insert), patchType, index);
    // Two things call for a question: an output already fed by another source, which the choice
    // would replace, and an output that is not present. Both may appear in one text.
    if (status.available && !status.assignedElsewhere)
        return QString();
    QString text = QStringLiteral("\nWARNING!\n\n");
    if (status.assignedElsewhere)
        text += QStringLiteral("This will remove existing assignment!\n%1\n").arg(status.assignmentText);
    if (!status.available) {
        if (status.assignedElsewhere)
            text += QStringLiteral("\n");
        text += QStringLiteral("Channel unavailable:\n%1\n").arg(QStringLiteral("\n%1").arg(status.label));
    }
    return text + QStringLiteral("\n\nApply changes anyway?");
}

// ---- the strips' picker reports

bool cInsertRouting::GridItemChosen(int gridType, int param1, int param2)
{
    // True says that the grid number belongs to this kind of strip, not that the patch succeeded:
    // the results of ChooseSend and ChooseReturn are dropped.
    if (mKind == INPUT_STRIP) {
        // Subtracting the A number gives the insert index, 0 or 1, so each B number must directly
        // follow its A number; the other two reports rely on this as well.
        if (gridType == INPUT_SEND_A_GRID || gridType == INPUT_SEND_B_GRID)
            ChooseSend(gridType - INPUT_SEND_A_GRID, param1, param2);
        else if (gridType == INPUT_RETURN_A_GRID || gridType == INPUT_RETURN_B_GRID)
            ChooseReturn(gridType - INPUT_RETURN_A_GRID, param1, param2);
        else
            return false;
        return true;
    }
    // A zone strip has a single insert, passed on as index 0.
    if (gridType == ZONE_SEND_GRID)
        ChooseSend(0, param1, param2);
    else if (gridType == ZONE_RETURN_GRID)
        ChooseReturn(0, param1, param2);
    else
        return false;
    return true;
}

bool cInsertRouting::UpdateGridItem(QObject* item, int gridType) const
{
    // Sorts by grid number as GridItemChosen does, but return cells need no insert index, since
    // their look depends only on their own source.
    if (mKind == INPUT_STRIP) {
        if (gridType == INPUT_SEND_A_GRID || gridType == INPUT_SEND_B_GRID)
            UpdateSendCell(gridType - INPUT_SEND_A_GRID, item);
        else if (gridType == INPUT_RETURN_A_GRID || gridType == INPUT_RETURN_B_GRID)
            UpdateReturnCell(item);
        else
            return false;
        return true;
    }
    if (gridType == ZONE_SEND_GRID)
        UpdateSendCell(0, item);
    else if (gridType == ZONE_RETURN_GRID)
        UpdateReturnCell(item);
    else
        return false;
    return true;
}

bool cInsertRouting::ShouldConfirmGridItemChosen(int gridType, int param1, int param2, QString& text) const
{
    // Cleared first, so the caller never reads an old question, whatever this returns.
    text.clear();
    if (mKind == INPUT_STRIP) {
        // False leaves any other grid of an input strip to the caller; that includes the return
        // grids, whose choice replaces only this strip's own source.
        if (gridType != INPUT_SEND_A_GRID && gridType != INPUT_SEND_B_GRID)
            return false;
        text = SendConfirmation(gridType - INPUT_SEND_A_GRID, param1, param2);
        return true;
    }
    if (gridType != ZONE_SEND_GRID) {
        TRACE_ERR("cZoneChannelBackend::shouldConfirmGridItemChosen Only valid for grid type 0 (%d)", gridType);
        // Counts as answered: the text stays empty, so no question is put.
        return true;
    }
    text = SendConfirmation(0, param1, param2);
    return true;
}
