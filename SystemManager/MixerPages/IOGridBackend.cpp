/*
 * Shows which source feeds each patch point of the chosen family as a grid, changes that patching
 * on a click, and serves the popup about one source or patch point. A setFor method turns names
 * into a patch type and a source type, SetMode checks the pair, and BuildCurrentMode lays out the
 * rows and columns and then one cell per patch point. PlaceFor turns a patch into a grid position
 * and Target does the reverse, so the two must change together. Clicks go to the channel mapper
 * manager, whose change signal then moves the cell. The popup retargets three hubs to the item it
 * was opened for.
 */
#include "SystemManager/MixerPages/IOGridBackend.h"

#include "SystemManager/MixerPages/ChannelMapperManager.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SourceLabels.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>

namespace
{
constexpr UWORD PARAMETER = 0x1000;
constexpr UWORD MIC_PRE_GAIN = 0x1001;
constexpr UWORD MIC_PRE_48V = 0x1003;
constexpr UWORD MIC_PRE_PAD = 0x1004;
constexpr UWORD MIC_PRE_HUB_PARAMETERS = 6;

constexpr int SERIAL_IO_POINTS = 2;   // of the four iMX6 patch points the grid shows two
constexpr int PLAYBACK_SOURCES = 2;
constexpr int SIGNAL_GENERATORS = 8;
constexpr int AEC_SOURCES = 256;
// Used for the I/O port and Mirobus alike, both as sources and as patch points.
constexpr int PORT_CHANNELS = 128;
constexpr int MONITOR_CHANNELS = 2;

// The type names of the page and what they stand for.
struct sTypeName {
    char const* name;
    int value;
};
constexpr sTypeName INPUT_SOURCE_NAMES[] = {
    {"Local Inputs", AUDIO_SOURCE_LOCAL_INPUT}, {"Mix", AUDIO_SOURCE_MIXER_OUTPUT},
    {"Serial I/O", AUDIO_SOURCE_PLAYBACK},      {"SigGen", AUDIO_SOURCE_SIGNAL_GENERATOR},
    {"AEC", AUDIO_SOURCE_AEC_OUTPUT},           {"I/O Port", AUDIO_SOURCE_IO_PORT_INPUT},
    {"Mirobus", AUDIO_SOURCE_MIROBUS_INPUT},
};
constexpr sTypeName OUTPUT_TARGET_NAMES[] = {
    {"Local Outputs", cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH},
    {"Serial I/O", cChannelMapperDiscovery::IMX6_INPUT_PATCH},
    {"Mirobus", cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH},
    {"I/O Port", cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH},
    {"AEC", cChannelMapperDiscovery::AEC_CHANNEL_PATCH},
};
// The monitor outputs feed every output family but the echo cancellers.
constexpr int LISTEN_TARGET_NAME_COUNT = 4;

// Returns the value behind a name, or -1 when none matches. The match is exact and case sensitive.
// A smaller count hides the entries at the end of the table: with 4, "AEC" at position 4 of the
// output targets is not found.
template <std::size_t N> int ValueOf(sTypeName const (&names)[N], QString const& name, int count = int(N))
{
    for (int i = 0; i < count && i < int(N); ++i)
        if (name == QLatin1String(names[i].name))
            return names[i].value;
    return -1;
}

// The source types that may feed an input channel or a tie line. Zone, direct and monitor outputs
// are left out because they have modes of their own, which ModeOf picks by source type.
bool IsInputSourceType(int type)
{
    return type == AUDIO_SOURCE_LOCAL_INPUT ||
           type == AUDIO_SOURCE_MIXER_OUTPUT || type == AUDIO_SOURCE_PLAYBACK ||
           type == AUDIO_SOURCE_SIGNAL_GENERATOR || type == AUDIO_SOURCE_AEC_OUTPUT ||
           type == AUDIO_SOURCE_IO_PORT_INPUT || type == AUDIO_SOURCE_MIROBUS_INPUT;
}

// The echo canceller inputs count as a target only when withAEC is set; ModeOf clears it for the
// monitor outputs.
bool IsOutputTarget(int patchType, bool withAEC)
{
    switch (patchType) {
    case cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH:
    case cChannelMapperDiscovery::IMX6_INPUT_PATCH:
    case cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH:
    case cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH: return true;
    case cChannelMapperDiscovery::AEC_CHANNEL_PATCH: return withAEC;
    default: return false;
    }
}

// The format must hold exactly one int conversion, as the popup's path formats do. A text longer
// than the buffer is cut short but still terminated.
QByteArray Formatted(char const* format, int number)
{
    char text[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    std::snprintf(text, sizeof text, format, number);
    return QByteArray(text);
}
} // namespace

cIOGridBackend::cIOGridBackend(cSystemManager& systemManager) : cGridPageBackend(systemManager)
{
    setObjectName(QStringLiteral("ioGridBackend"));
    {
        cSyscallMessagesPollLocker lock;
        mMicPreHub = new cParamHub("SM IO PopupMicPre Hub", nullptr, MIC_PRE_HUB_PARAMETERS);
        mSRCBypassHub = new cParamHub("SM IO PopupSRCBypass Hub", nullptr, 1);
        mDigitalOutHub = new cParamHub("SM IO PopupDigOut Hub", nullptr, 1);
    }
    // The drivers are fetched once and kept while the popup moves from channel to channel, because
    // only their hub is retargeted. They are dropped together with the hubs in
    // UnregisterAndDeleteLater.
    mPadDriver = mMicPreHub->BoolDriverForParam(MIC_PRE_PAD);
    mPhantomDriver = mMicPreHub->BoolDriverForParam(MIC_PRE_48V);
    mGainDriver = mMicPreHub->CCDriverForParam(MIC_PRE_GAIN, MIC_PRE_GAIN_MIN, MIC_PRE_GAIN_MAX, false, false);
    mSRCBypassDriver = mSRCBypassHub->BoolDriverForParam(PARAMETER);
    mSampleRateDriver = mDigitalOutHub->UBYTEDriverForParam(PARAMETER);

    // Cells move in answer to this signal and not to the click itself, so without a manager the
    // grid would not follow patch changes.
    if (cChannelMapperManager* manager = systemManager.ChannelMapperManager())
        connect(manager, &cChannelMapperManager::PatchSourceChanged, this, &cIOGridBackend::PatchSourceChanged);
    else
        TRACE_ERR("The I/O grid has no channel mapper manager to follow");
    // The input type decides which popup drivers are handed out, so a change of presence or type
    // makes the popup read all its details again.
    if (cChannelStatusBackend* status = systemManager.ChannelStatusBackend()) {
        connect(status, &cChannelStatusBackend::audioSourcePresencesChanged, this,
                &cIOGridBackend::popupDetailsChanged);
        connect(status, &cChannelStatusBackend::audioSourceInputTypesChanged, this,
                &cIOGridBackend::popupDetailsChanged);
    }
}

cIOGridBackend::~cIOGridBackend()
{
    // Deleted without being retired (the owner went first): the hubs still leave the network.
    if (!mRetired) {
        cSyscallMessagesPollLocker lock;
        for (cParamHub* hub : {mMicPreHub, mSRCBypassHub, mDigitalOutHub})
            if (hub)
                hub->UnregisterAndDeleteLater();
    }
}

void cIOGridBackend::UnregisterAndDeleteLater()
{
    // The hubs are released on the first call only. A repeated call reaches just deleteLater,
    // which Qt allows more than once.
    if (!mRetired) {
        mRetired = true;
        for (cParamHub* hub : {mMicPreHub, mSRCBypassHub, mDigitalOutHub})
            if (hub)
                hub->UnregisterAndDeleteLater();
        // This object lives on until the event loop deletes it. With the pointers null,
        // RetargetPopupHub does nothing and the popup's hub driver getters answer null in the
        // meantime.
        mMicPreHub = mSRCBypassHub = mDigitalOutHub = nullptr;
        mPadDriver = mPhantomDriver = mSRCBypassDriver = nullptr;
        mGainDriver = nullptr;
        mSampleRateDriver = nullptr;
    }
    deleteLater();
}

// ---- the page's lists

QStringList cIOGridBackend::inputSourceTypes() const
{
    // These texts come back as the argument of setForInput, so each must match an entry of
    // INPUT_SOURCE_NAMES letter for letter.
    QStringList list{QStringLiteral("Local Inputs")};
    if (mSystemManager.connectedUnitHasPlayback())
        list << QStringLiteral("Serial I/O");
    if (mSystemManager.tavlexStatusBackendUnit())
        list << QStringLiteral("Mirobus");
    list << QStringLiteral("I/O Port") << QStringLiteral("SigGen");
    if (mSystemManager.allowAECDirectRouting())
        list << QStringLiteral("AEC");
    return list;
}

QStringList cIOGridBackend::inputTopTitles() const
{
    // Built under the same conditions and in the same order as inputSourceTypes, so equal
    // positions in the two lists mean the same source family. A family added to one needs its
    // counterpart here.
    QStringList list{QStringLiteral("Local Inputs")};
    if (mSystemManager.connectedUnitHasPlayback())
        list << QStringLiteral("Playback");
    if (mSystemManager.tavlexStatusBackendUnit())
        list << QStringLiteral("Mirobus Inputs");
    list << QStringLiteral("I/O Port Inputs") << QStringLiteral("SigGen");
    if (mSystemManager.allowAECDirectRouting())
        list << QStringLiteral("AEC-O");
    return list;
}

QStringList cIOGridBackend::zoneTargetTypes() const
{
    // Extends the monitor outputs' list with the echo cancellers, which a zone can feed but a
    // monitor output cannot. zoneTopTitles adds its title under the same condition, which keeps
    // the two lists aligned.
    QStringList list = listenTargetTypes();
    if (mSystemManager.allowAECDirectRouting())
        list << QStringLiteral("AEC");
    return list;
}

QStringList cIOGridBackend::zoneTopTitles() const
{
    QStringList list = listenTopTitles();
    if (mSystemManager.allowAECDirectRouting())
        list << QStringLiteral("AEC-I");
    return list;
}

QStringList cIOGridBackend::listenTargetTypes() const
{
    QStringList list{QStringLiteral("Local Outputs")};
    if (mSystemManager.tavlexStatusBackendUnit())
        list << QStringLiteral("Mirobus");
    list << QStringLiteral("I/O Port");
    return list;
}

QStringList cIOGridBackend::listenTopTitles() const
{
    QStringList list{QStringLiteral("Local Outputs")};
    if (mSystemManager.tavlexStatusBackendUnit())
        list << QStringLiteral("Mirobus Outputs");
    list << QStringLiteral("I/O Port Outputs");
    return list;
}

// ---- modes

void cIOGridBackend::setForInput(QString const& sourceType)
{
    // An unknown name is logged and leaves the current mode as it was. "SigGen", for example,
    // gives the signal generator source type, which together with the input channel patch type
    // makes MODE_INPUT.
    int const source = ValueOf(INPUT_SOURCE_NAMES, sourceType);
    if (source < 0) {
        TRACE_ERR("Invalid param '%s' to cIOGridBackend::setForInput", qPrintable(sourceType));
        return;
    }
    SetMode(cChannelMapperDiscovery::INPUT_CHANNEL_PATCH, eAudioSourceType(source), false);
}

void cIOGridBackend::setForZone(QString const& targetType)
{
    int const patch = ValueOf(OUTPUT_TARGET_NAMES, targetType);
    if (patch < 0) {
        TRACE_ERR("Invalid param '%s' to cIOGridBackend::setForZone", qPrintable(targetType));
        return;
    }
    SetMode(ePatchType(patch), AUDIO_SOURCE_ZONE_OUTPUT, false);
}

void cIOGridBackend::setForDirectOut(QString const& targetType)
{
    int const patch = ValueOf(OUTPUT_TARGET_NAMES, targetType);
    if (patch < 0) {
        TRACE_ERR("Invalid param '%s' to cIOGridBackend::setForDirectOut", qPrintable(targetType));
        return;
    }
    SetMode(ePatchType(patch), AUDIO_SOURCE_INPUT_DIRECT_OUTPUT, false);
}

void cIOGridBackend::setForListenOut(QString const& targetType)
{
    // The shortened table makes "AEC" an unknown name here, so it is refused before SetMode sees
    // it.
    int const patch = ValueOf(OUTPUT_TARGET_NAMES, targetType, LISTEN_TARGET_NAME_COUNT);
    if (patch < 0) {
        TRACE_ERR("Invalid param '%s' to cIOGridBackend::setForListenOut", qPrintable(targetType));
        return;
    }
    SetMode(ePatchType(patch), AUDIO_SOURCE_MONITOR_OUTPUT, false);
}

void cIOGridBackend::setForTieLine(QString const& sourceType, QString const& targetType)
{
    // Both names have to be known; one bad name leaves the mode unchanged.
    int const source = ValueOf(INPUT_SOURCE_NAMES, sourceType);
    int const patch = ValueOf(OUTPUT_TARGET_NAMES, targetType);
    if (source < 0 || patch < 0) {
        TRACE_ERR("Invalid param '%s' or '%s' to cIOGridBackend::setForTieLine", qPrintable(targetType),
                  qPrintable(sourceType));
        return;
    }
    SetMode(ePatchType(patch), eAudioSourceType(source), true);
}

// Works out the mode from the three settings, with MODE_NONE for a combination that has no grid. A
// local input feeding a local output is MODE_TIE_LINES with tieLine set and MODE_NONE without it,
// which is why the flag has to be part of the decision.
cIOGridBackend::eMode cIOGridBackend::ModeOf(ePatchType patchType, eAudioSourceType sourceType, bool tieLine) const
{
    int const patch = static_cast<int>(patchType);
    int const source = static_cast<int>(sourceType);
    if (tieLine)
        return IsInputSourceType(source) && IsOutputTarget(patch, true) ? MODE_TIE_LINES : MODE_NONE;
    // With input channels as the patch points the source type only has to be valid. For the output
    // families below, the source type itself selects the mode.
    if (patch == cChannelMapperDiscovery::INPUT_CHANNEL_PATCH)
        return IsInputSourceType(source) ? MODE_INPUT : MODE_NONE;
    switch (source) {
    case AUDIO_SOURCE_ZONE_OUTPUT: return IsOutputTarget(patch, true) ? MODE_ZONES : MODE_NONE;
    case AUDIO_SOURCE_INPUT_DIRECT_OUTPUT: return IsOutputTarget(patch, true) ? MODE_DIRECT_OUTS : MODE_NONE;
    case AUDIO_SOURCE_MONITOR_OUTPUT: return IsOutputTarget(patch, false) ? MODE_MONITOR_OUTS : MODE_NONE;
    default: return MODE_NONE;
    }
}

// Returns false and keeps the previous mode, rows and cells when the combination is refused.
bool cIOGridBackend::SetMode(ePatchType patchType, eAudioSourceType sourceType, bool tieLine)
{
    // A combination that is no mode would leave a grid without meaning: refused, with the
    // report the rebuild would give.
    if (ModeOf(patchType, sourceType, tieLine) == MODE_NONE) {
        // Only the wording of the report is chosen here. The source is blamed first where it has
        // to be an input source, and the patch type otherwise.
        int const patch = static_cast<int>(patchType);
        int const source = static_cast<int>(sourceType);
        if ((tieLine || patch == cChannelMapperDiscovery::INPUT_CHANNEL_PATCH) && !IsInputSourceType(source))
            TRACE_ERR("Invalid SourceType for IO Grid for input patch");
        else if (!tieLine && source == AUDIO_SOURCE_MONITOR_OUTPUT)
            TRACE_ERR("Invalid PatchType for IO Grid for Listens target");
        else
            TRACE_ERR("Invalid PatchType for IO Grid for output target");
        return false;
    }
    ApplyMode(patchType, sourceType, tieLine);
    return true;
}

void cIOGridBackend::ApplyMode(ePatchType patchType, eAudioSourceType sourceType, bool tieLine)
{
    mPatchType = patchType;
    mSourceType = sourceType;
    mTieLine = tieLine;
    eMode const mode = Mode();
    // Tells PlaceFor and Target which axis carries the patch points, so it has to be settled
    // before the rebuild places any cell. Input channels and tie line targets are rows; for zones,
    // direct outs and monitor outs the patch points are columns.
    mRowsArePatchPoints = mode == MODE_INPUT || mode == MODE_TIE_LINES;
    // While the page is hidden only the settings change.
    if (showing())
        Rebuild();
}

// ---- counts

int cIOGridBackend::NumberOfPatchPoints() const
{
    int count = 0;
    switch (mPatchType) {
    case cChannelMapperDiscovery::INPUT_CHANNEL_PATCH: count = mSystemManager.unitNumberOfInputs(); break;
    case cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH: count = mSystemManager.unitNumberOfLocalOutputs(); break;
    case cChannelMapperDiscovery::IMX6_INPUT_PATCH: count = SERIAL_IO_POINTS; break;
    case cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH:
    case cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH: count = PORT_CHANNELS; break;
    case cChannelMapperDiscovery::AEC_CHANNEL_PATCH: count = cChannelMapperDiscovery::AEC_CHANNEL_ENTRIES; break;
    default: count = 0; break;
    }
    // Never more points than the manager's table holds: a cell beyond it could not be read.
    cChannelMapperManager* manager = mSystemManager.ChannelMapperManager();
    // Without a manager there are no patch points and so no cells. With one, a family of 128
    // channels whose table holds 64 entries gives 64.
    return manager ? qBound(0, count, int(manager->GetNumberOfEntries(mPatchType))) : 0;
}

// The number of channels the current source type offers, which sets the number of columns where
// the sources lie across the top. A source type outside the input sources gives 0.
int cIOGridBackend::NumberOfSources() const
{
    switch (Mode()) {
    case MODE_ZONES: return mSystemManager.numberOfZones();
    case MODE_DIRECT_OUTS: return mSystemManager.unitNumberOfInputs();
    case MODE_MONITOR_OUTS: return MONITOR_CHANNELS;
    case MODE_INPUT:
    case MODE_TIE_LINES:
        switch (mSourceType) {
        case AUDIO_SOURCE_LOCAL_INPUT: return mSystemManager.unitNumberOfMicPres();
        case AUDIO_SOURCE_MIXER_OUTPUT: return mSystemManager.unitNumberOfMixes();
        case AUDIO_SOURCE_PLAYBACK: return PLAYBACK_SOURCES;
        case AUDIO_SOURCE_SIGNAL_GENERATOR: return SIGNAL_GENERATORS;
        case AUDIO_SOURCE_AEC_OUTPUT: return AEC_SOURCES;
        case AUDIO_SOURCE_IO_PORT_INPUT:
        case AUDIO_SOURCE_MIROBUS_INPUT: return PORT_CHANNELS;
        default: return 0;
        }
    default: return 0;
    }
}

// ---- rebuild

void cIOGridBackend::BuildCurrentMode()
{
    // Whatever started this rebuild, a refresh still pending has nothing left to show.
    ClearRefreshPending();
    // The counters must start from zero because AddRow and AddColumn only count up, and the row
    // starts are taken from mRowCount while the rows are being added.
    mRowStarts.clear();
    mRowCount = 0;
    mColumnCount = 0;
    int const points = NumberOfPatchPoints();
    int const sources = NumberOfSources();
    switch (Mode()) {
    case MODE_ZONES:
        BuildZoneRows();
        BuildPatchColumns(points);
        break;
    case MODE_DIRECT_OUTS:
        BuildInputRows(true);
        BuildPatchColumns(points);
        break;
    case MODE_INPUT:
        BuildInputRows(false);
        BuildSourceColumns(sources);
        break;
    case MODE_MONITOR_OUTS:
        // The item index, 0 or 1, is the monitor channel that Target puts into the source when
        // this row is clicked.
        AddRow(0, QStringLiteral("Monitor L"), QString());
        AddRow(1, QStringLiteral("Monitor R"), QString());
        BuildPatchColumns(points);
        break;
    case MODE_TIE_LINES:
        BuildPatchRows(points);
        BuildSourceColumns(sources);
        break;
    // Leaves before any cell is made, so the grid has neither rows, columns nor cells.
    case MODE_NONE: return;
    }
    // The cells come last, since PlaceFor checks positions against the finished row and column
    // counts. Each patch point gets a cell even when nothing feeds it, so that a cell's position
    // in Cells() is its patch point number; PatchSourceChanged and CellValue rely on that.
    for (int d = 0; d < points; ++d) {
        cIOGridCellBackend* cell = AddCell(-1, -1, false, QString(), false);
        PlaceCell(*cell, d, SourceOf(d));
    }
}

cIOGridLeftAxisItemBackend* cIOGridBackend::AddRow(int index, QString const& label, QString const& name,
                                                   bool hasColour, QColor const& colour)
{
    // Rows must be added through here: PlaceFor rejects positions at or beyond mRowCount, and
    // BuildZoneRows and BuildInputRows use the count as the number of the next row.
    ++mRowCount;
    return AddLeftAxisItem(index, label, name, hasColour, colour);
}

cIOGridTopAxisItemBackend* cIOGridBackend::AddColumn(int index, QString const& label, QString const& name)
{
    ++mColumnCount;
    return AddTopAxisItem(index, label, name);
}

// Adds a row for each zone, followed by one for each of its crossover ways. If the first zone has
// two ways and the second none, the rows are zone 1, X1, X2, zone 2, and mRowStarts holds 0 and 3.
void cIOGridBackend::BuildZoneRows()
{
    int const zones = mSystemManager.numberOfZones();
    for (int z = 0; z < zones; ++z) {
        // Recorded before the check for a missing strip, so that mRowStarts has one entry per zone
        // and can be indexed by zone number.
        mRowStarts.append(mRowCount);
        cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(z);
        if (!zone) {
            AddRow(z, QString::number(z + 1), QString());
            continue;
        }
        bool const left = zone->isStereoLHS();
        // A right half counts as one only when its partner is there, because the row takes the
        // partner's name and colour for its label.
        bool const right = zone->isStereoRHS() && zone->PairPartner();
        cChannelStripBackend const* named = right ? zone->PairPartner() : zone;
        QString label = QStringLiteral("%1: %2").arg(z + 1).arg(named->name());
        if (left)
            label += QStringLiteral(" L");
        else if (right)
            label += QStringLiteral(" R");
        QColor const colour = mSystemManager.colourForIndex(named->colourIndex());
        AddRow(z, label, zone->name(), true, colour);
        // A stereo label gets no space before the way, a mono label does: "3: Main L" becomes "3:
        // Main LX1", while "3: Main" becomes "3: Main X1".
        QString const wayLabel = (left || right) ? label : label + QLatin1Char(' ');
        int const ways = zone->numberOfXOvers();
        // The index packs zone and way together, and Target takes XOVER_ROW_OFFSET off again to
        // get the crossover source's number. The second way of the third zone (z = 2, w = 1) has
        // source number 2 * 256 + 1 = 513.
        for (int w = 0; w < ways; ++w)
            AddRow(z * 256 + XOVER_ROW_OFFSET + w, wayLabel + QStringLiteral("X%1").arg(w + 1),
                            zone->name(), true, colour);
    }
}

// Adds the input rows for two modes. For direct outs each input has its own row, so the row equals
// the channel and mRowStarts stays empty. For input patching a stereo pair shares one row, and
// mRowStarts maps each input to its row: a pair followed by a mono input gives 0, 0, 1.
void cIOGridBackend::BuildInputRows(bool directOuts)
{
    int const inputs = mSystemManager.unitNumberOfInputs();
    for (int i = 0; i < inputs; ++i) {
        cInputChannelBackend const* input = mSystemManager.inputChannelBackend(i);
        cChannelStripBackend const* partner = input ? input->PairPartner() : nullptr;
        bool const left = input && input->isStereoLHS() && partner;
        // The first input cannot be a right half, as there is no row before it to share.
        bool const right = input && input->isStereoRHS() && partner && i > 0;
        if (!directOuts && right && !mRowStarts.isEmpty()) {
            // The right half of a pair is patched with its left half, on its row.
            mRowStarts.append(mRowStarts.last());
            continue;
        }
        // Appended even for an input without a strip, so that the list keeps one entry per input.
        if (!directOuts)
            mRowStarts.append(mRowCount);
        if (!input) {
            AddRow(i, QString::number(i + 1), QString());
            continue;
        }
        cChannelStripBackend const* named = right ? partner : input;
        QColor const colour = mSystemManager.colourForIndex(named->colourIndex());
        QString label;
        if (directOuts) {
            label = QStringLiteral("%1: %2").arg(i + 1).arg(named->name());
            if (left)
                label += QStringLiteral(" L");
            else if (right)
                label += QStringLiteral(" R");
        } else if (left) {
            // A shared row names both channels: the pair starting at i = 4 reads "5/6: " and the
            // left half's name.
            label = QStringLiteral("%1/%2: %3").arg(i + 1).arg(i + 2).arg(input->name());
        } else {
            label = QStringLiteral("%1: %2").arg(i + 1).arg(input->name());
        }
        AddRow(i, label, input->name(), true, colour);
    }
}

void cIOGridBackend::BuildPatchColumns(int count)
{
    // The empty label makes the item show its number counted from 1. The patch info ties the
    // header's availability to that output on the unit.
    for (int d = 0; d < count; ++d)
        AddColumn(d, QString(), QString())->SetPatchInfo(mPatchType, d);
}

void cIOGridBackend::BuildPatchRows(int count)
{
    for (int d = 0; d < count; ++d)
        AddRow(d, QString(), QString())->SetPatchInfo(mPatchType, d);
}

void cIOGridBackend::BuildSourceColumns(int count)
{
    // The column number is the source channel, which PlaceFor and Target count on when the patch
    // points are rows.
    for (int s = 0; s < count; ++s)
        AddColumn(s, QString(), QString())->SetAudioSource(sAudioSource(mSourceType, UWORD(s)));
}

// ---- cells

sAudioSource cIOGridBackend::SourceOf(int patchPoint) const
{
    // Gives an empty source when there is no manager or the point is negative. Negative numbers
    // have to stop here, before the cast to an unsigned word.
    cChannelMapperManager* manager = mSystemManager.ChannelMapperManager();
    if (!manager || patchPoint < 0)
        return sAudioSource();
    return manager->GetSourceForPatch(mPatchType, UWORD(patchPoint));
}

// Finds the cell position for a source feeding a patch point. False means that this grid has no
// place for it, and then row and column may hold unusable values, so callers must check the result
// first.
bool cIOGridBackend::PlaceFor(int patchPoint, sAudioSource source, int& row, int& column) const
{
    int const channel = source.mSourceNumber;
    if (Mode() == MODE_ZONES) {
        column = patchPoint;
        if (source.mSourceType == AUDIO_SOURCE_ZONE_OUTPUT) {
            // Guards the list access against a zone number beyond the rows that were built.
            if (channel >= mRowStarts.size())
                return false;
            row = mRowStarts.at(channel);
            return row < mRowCount;
        }
        if (source.mSourceType == AUDIO_SOURCE_ZONE_XOVER_OUTPUT) {
            int const zone = channel / 256;
            if (zone >= mRowStarts.size())
                return false;
            // The ways follow directly below their zone's row, hence the 1. If the second zone
            // starts at row 3, source 257 is its second way: 257 / 256 = 1, 257 % 256 = 1, and the
            // row is 3 + 1 + 1 = 5.
            row = mRowStarts.at(zone) + channel % 256 + 1;
            // The zone's rows end where the next zone starts, or at the last row. Without this
            // limit a way that has no row would be shown on a row of the next zone.
            int const end = zone + 1 < mRowStarts.size() ? mRowStarts.at(zone + 1) : mRowCount;
            return row < end;
        }
        return false;
    }
    // A point fed by another family is simply not shown here; a mix feeding an input has no cell
    // while the grid shows local inputs.
    if (source.mSourceType != mSourceType)
        return false;
    if (mRowsArePatchPoints) {
        // Both halves of a stereo pair give the same row here. A point missing from the list
        // yields -1, which the range check below turns down.
        row = Mode() == MODE_INPUT ? mRowStarts.value(patchPoint, -1) : patchPoint;
        column = channel;
    } else {
        row = channel;
        column = patchPoint;
    }
    // A channel beyond the grid's sources (a unit with more than the grid shows) has no cell.
    return row >= 0 && row < mRowCount && column >= 0 && column < mColumnCount;
}

// A cell without a place is hidden and not removed, because removing it would shift the patch
// point numbers of the cells after it.
void cIOGridBackend::PlaceCell(cIOGridCellBackend& cell, int patchPoint, sAudioSource source)
{
    int row = -1;
    int column = -1;
    if (PlaceFor(patchPoint, source, row, column)) {
        cell.SetRow(row);
        cell.SetColumn(column);
        SetCellState(cell, true);
        cell.SetDisplayed(true);
    } else {
        SetCellState(cell, false);
        cell.SetDisplayed(false);
    }
}

// Turns a grid position into the patch point and the source that a click there means. On false the
// outputs must not be used.
bool cIOGridBackend::Target(int row, int column, int& patchPoint, sAudioSource& source) const
{
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns())
        return false;
    eMode const mode = Mode();
    int channel = 0;
    if (mRowsArePatchPoints) {
        patchPoint = row;
        channel = column;
        if (mode == MODE_INPUT) {
            // With stereo pairs on one row the row number is no longer the input number, so the
            // item's index is used: after one pair, row 1 stands for input index 2.
            patchPoint = LeftAxis()->at(row)->index();
            cInputChannelBackend const* input = mSystemManager.inputChannelBackend(patchPoint);
            // A stereo row is patched from an even source channel, so a click in column 5 means
            // channel 4 just as one in column 4 does. Signal generators are exempt and keep the
            // column that was clicked.
            if (input && input->isStereoLHS() && input->PairPartner() && mSourceType != AUDIO_SOURCE_SIGNAL_GENERATOR)
                channel &= ~1;
        }
    } else {
        patchPoint = column;
        // For crossover rows the index carries zone and way, so it must come from the item and not
        // from the row number.
        channel = LeftAxis()->at(row)->index();
    }
    // There is one cell per patch point, so the cell count is also the limit for patch points.
    if (patchPoint < 0 || patchPoint >= Cells().size())
        return false;
    if (mode == MODE_ZONES) {
        // Indices below the offset are whole zones. Those from the offset up are crossover ways,
        // whose source number is what remains after taking the offset off.
        if (channel < XOVER_ROW_OFFSET)
            source = sAudioSource(AUDIO_SOURCE_ZONE_OUTPUT, UWORD(channel));
        else
            source = sAudioSource(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, UWORD(channel - XOVER_ROW_OFFSET));
    } else {
        source = sAudioSource(mSourceType, UWORD(channel));
    }
    return true;
}

// Asks the manager for the change and leaves the cell alone; PatchSourceChanged moves it once the
// change is reported.
void cIOGridBackend::Patch(int patchPoint, sAudioSource source)
{
    cChannelMapperManager* manager = mSystemManager.ChannelMapperManager();
    if (!manager) {
        TRACE_ERR("No channel mapper manager to patch point %d of patch type %d", patchPoint, int(mPatchType));
        return;
    }
    manager->SetSourceForPatch(mPatchType, UWORD(patchPoint), source);
}

// Acts as a toggle against the source the manager holds at this moment, not against what the cell
// shows.
bool cIOGridBackend::CellClicked(int row, int column)
{
    int patchPoint = 0;
    sAudioSource source;
    if (!Target(row, column, patchPoint, source))
        return false;
    // A second click on the source that feeds the point takes it away; any other patches it.
    Patch(patchPoint, SourceOf(patchPoint) == source ? sAudioSource() : source);
    return false;
}

// Sets a given state where CellClicked toggles, so repeating the same value asks for the same
// patch again.
void cIOGridBackend::SetCellValue(int row, int column, bool on)
{
    int patchPoint = 0;
    sAudioSource source;
    if (!Target(row, column, patchPoint, source))
        return;
    Patch(patchPoint, on ? source : sAudioSource());
}

// Reads the state from the cell of the patch point, which shows what the manager last reported.
bool cIOGridBackend::CellValue(int row, int column) const
{
    int patchPoint = 0;
    sAudioSource source;
    if (!Target(row, column, patchPoint, source))
        return false;
    cIOGridCellBackend const* cell = Cells().at(patchPoint);
    // A hidden cell keeps the row and column of its last place, so its position means nothing
    // until it is displayed again.
    if (!cell->active() || !cell->displayed())
        return false;
    // Compared with the channel from Target, so that both columns of a pair answer alike on a
    // stereo row: with the cell in column 4, asking for column 5 also gives channel 4 and
    // therefore true. For tie lines the clicked column counts as it is.
    if (mRowsArePatchPoints)
        return cell->column() == (Mode() == MODE_INPUT ? int(source.mSourceNumber) : column);
    // The column already chose the patch point, so only the row is left to compare.
    return cell->row() == row;
}

void cIOGridBackend::PatchSourceChanged(int patchType, int index, int sourceType, int sourceNumber, int, int)
{
    // An open popup says where its source is patched.
    if (PopupHasSource() || PopupHasPatchPoint())
        emit popupDetailsChanged();
    // The manager reports changes for all patch types, and the popup above needs them whether or
    // not the grid shows that family. The grid takes only its own, and only for points that have a
    // cell.
    if (!showing() || patchType != int(mPatchType) || index < 0 || index >= Cells().size())
        return;
    // Checked before the cast, since a number such as 65536 would wrap to channel 0 in an unsigned
    // word.
    if (sourceType < 0 || sourceNumber < 0 || sourceNumber > 0xFFFF) {
        TRACE_ERR("Patch change for point %d with source %d/%d ignored", index, sourceType, sourceNumber);
        return;
    }
    PlaceCell(*Cells().at(index), index, sAudioSource(eAudioSourceType(sourceType), UWORD(sourceNumber)));
}

// ---- the information popup

bool cIOGridBackend::preparePopup(int audioSourceType, int audioSourceChannel, int patchType, int patchChannel)
{
    // The values arrive as plain ints and are checked before they become enums and words. A patch
    // channel of -1 is accepted only together with NO_PATCH_POINT, which means that the popup is
    // about a source or about nothing.
    if (audioSourceType < 0 || audioSourceType > AUDIO_SOURCE_ZONE_INSERT_SEND || audioSourceChannel < 0 ||
        audioSourceChannel > 0xFFFF || patchType < 0 || patchType > NO_PATCH_POINT || patchChannel < -1 ||
        (patchType < NO_PATCH_POINT && patchChannel < 0)) {
        TRACE_ERR("Popup asked for source %d/%d and patch point %d/%d; ignored", audioSourceType, audioSourceChannel,
                  patchType, patchChannel);
        return false;
    }
    // Stored before the hubs are dealt with, because the Required tests below read these members
    // to learn what the popup needs.
    mPopupSource = sAudioSource(eAudioSourceType(audioSourceType), UWORD(audioSourceChannel));
    mPopupPatchType = patchType;
    mPopupPatchChannel = patchType < NO_PATCH_POINT ? patchChannel : -1;

    int const channel = audioSourceChannel;
    // Path numbers count from 1 with at least two digits, so channel 0 of the local inputs leads
    // to "Unit Analogue Input, Number 01".
    if (PopupMicPreRequired()) {
        switch (mPopupSource.mSourceType) {
        case AUDIO_SOURCE_LOCAL_INPUT: RetargetPopupHub(mMicPreHub, "Unit Analogue Input, Number %02d", channel + 1); break;
        case AUDIO_SOURCE_IO_PORT_INPUT: RetargetPopupHub(mMicPreHub, "Port B Analogue Input, Number %02d", channel + 1); break;
        case AUDIO_SOURCE_MIROBUS_INPUT:
            RetargetPopupHub(mMicPreHub, "Unit Mirobus Analogue Input, Number %02d", channel + 1);
            break;
        default: RetargetPopupHub(mMicPreHub, nullptr, 0); break;
        }
    }
    if (PopupSRCBypassRequired()) {
        // Digital inputs are addressed in pairs: channels 6 and 7 both give 6 / 2 + 1 = 7 / 2 + 1
        // = 4. The digital outputs below are numbered the same way.
        if (mPopupSource.mSourceType == AUDIO_SOURCE_IO_PORT_INPUT)
            RetargetPopupHub(mSRCBypassHub, "Port B Digital Input, Number %02d", channel / 2 + 1);
        else if (mPopupSource.mSourceType == AUDIO_SOURCE_MIROBUS_INPUT)
            RetargetPopupHub(mSRCBypassHub, "Unit Mirobus Digital Input, Number %02d", channel / 2 + 1);
    }
    if (PopupOutputSampleRateRequired()) {
        if (mPopupPatchType == cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH)
            RetargetPopupHub(mDigitalOutHub, "Port B Digital Output, Number %02d", mPopupPatchChannel / 2 + 1);
        else if (mPopupPatchType == cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH)
            RetargetPopupHub(mDigitalOutHub, "Unit Mirobus Digital Output, Number %02d", mPopupPatchChannel / 2 + 1);
    }
    // Sent after retargeting, so that a driver read in answer to the signal already belongs to the
    // new channel.
    emit popupDetailsChanged();
    return PopupHasSource() || PopupHasPatchPoint();
}

// Points a hub at a numbered object of the connected unit; a null format detaches it from its
// present path. A hub already released is skipped.
void cIOGridBackend::RetargetPopupHub(cParamHub* hub, char const* format, int number)
{
    if (!hub)
        return;
    if (!format) {
        hub->Retarget(nullptr, false);
        return;
    }
    char path[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(path, Formatted(format, number).constData(), sizeof path);
    hub->Retarget(path, false);
}

void cIOGridBackend::popupClosed()
{
    // The selection is emptied before the signal goes out, so the getters read in response find
    // neither a source nor a patch point and hand out no drivers.
    mPopupSource = sAudioSource();
    mPopupPatchType = NO_PATCH_POINT;
    mPopupPatchChannel = -1;
    RetargetPopupHub(mMicPreHub, nullptr, 0);
    emit popupDetailsChanged();
}

// Gives 0 when there is no status or the popup is not about a source, and 0 satisfies neither of
// the tests built on it.
int cIOGridBackend::PopupInputType() const
{
    cChannelStatusBackend const* status = mSystemManager.ChannelStatusBackend();
    return status && PopupHasSource() ? status->AudioSourceInputType(mPopupSource) : 0;
}

bool cIOGridBackend::PopupMicPreRequired() const
{
    int const type = PopupInputType();
    // Types 2 and 3 need the preamp controls and type 1 the SRC bypass, so a source gets at most
    // one of the two sets.
    return type == 2 || type == 3;
}

bool cIOGridBackend::PopupSRCBypassRequired() const { return PopupInputType() == 1; }

bool cIOGridBackend::PopupOutputSampleRateRequired() const
{
    cChannelStatusBackend const* status = mSystemManager.ChannelStatusBackend();
    return status && PopupHasPatchPoint() && status->OutputChannelSupportsSRC(ePatchType(mPopupPatchType), mPopupPatchChannel);
}

QString cIOGridBackend::popupTitle() const
{
    // A source takes precedence over a patch point when both were given; popupInfo and
    // popupChannel decide in the same order.
    if (PopupHasSource()) {
        cSystemManager* systemManager = &mSystemManager;
        // The label maker gets its zone details through this callback, which answers false for a
        // zone without a strip. The labels object lives only for this call.
        cSourceLabels const labels(systemManager->unitNumberOfMixes(),
                                   [systemManager](int zone, int& numberOfXOvers, QStringList& outputs) {
                                       cZoneChannelBackend const* strip = systemManager->zoneChannelBackend(zone);
                                       if (!strip)
                                           return false;
                                       numberOfXOvers = strip->numberOfXOvers();
                                       outputs = strip->zoneOutputs();
                                       return true;
                                   });
        return labels.LabelForAudioSource(mPopupSource);
    }
    if (PopupHasPatchPoint())
        return cSourceLabels::LabelForPatch(ePatchType(mPopupPatchType), mPopupPatchChannel);
    return QString();
}

QString cIOGridBackend::popupInfo() const
{
    cChannelStatusBackend const* status = mSystemManager.ChannelStatusBackend();
    cChannelMapperManager* manager = mSystemManager.ChannelMapperManager();
    bool present = false;
    QString list;
    if (PopupHasSource()) {
        // As long as the channel status is not known, the source counts as present.
        present = !status || status->AudioSourcePresent(mPopupSource);
        if (manager)
            list = manager->assignmentsForSource(mPopupSource, 4, QStringLiteral("\n"));
    } else if (PopupHasPatchPoint()) {
        present = !status || status->OutputChannelPresent(ePatchType(mPopupPatchType), mPopupPatchChannel);
        if (manager)
            list = manager->assignmentForPatch(ePatchType(mPopupPatchType), mPopupPatchChannel);
    }
    QString const assignment = list.isEmpty() ? QStringLiteral("Unassigned") : QStringLiteral("Assigned to:\n") + list;
    // Absence is put in front of the assignment and does not replace it, so a missing source that
    // is still patched shows both. With nothing patched the text is "Unavailable", an empty line
    // and "Unassigned".
    return present ? assignment : QStringLiteral("Unavailable\n\n") + assignment;
}

int cIOGridBackend::popupChannel() const
{
    if (PopupHasSource())
        return mPopupSource.mSourceNumber;
    return PopupHasPatchPoint() ? mPopupPatchChannel : -1;
}

bool cIOGridBackend::popupOutputSRCSharedPair() const
{
    cChannelStatusBackend const* status = mSystemManager.ChannelStatusBackend();
    return status && PopupHasPatchPoint() &&
           status->OutputChannelSRCSharedPair(ePatchType(mPopupPatchType), mPopupPatchChannel);
}

bool cIOGridBackend::popupOutputSRCSharedPort() const
{
    cChannelStatusBackend const* status = mSystemManager.ChannelStatusBackend();
    return status && PopupHasPatchPoint() &&
           status->OutputChannelSRCSharedPort(ePatchType(mPopupPatchType), mPopupPatchChannel);
}

cParamHubBoolDriver* cIOGridBackend::popupOutputPolarityDriver() const
{
    if (!PopupHasPatchPoint())
        return nullptr;
    // This driver comes from the system manager and not from one of the popup's own hubs, so
    // preparePopup has nothing to retarget for it.
    return mSystemManager.OutputPolarityDriver(ePatchType(mPopupPatchType), mPopupPatchChannel);
}

cParamHubUBYTEDriver* cIOGridBackend::popupOutputSampleRateDriver() const
{
    // preparePopup moves the hub only for outputs that need it. Without this test an output that
    // does not would be given a driver that may still point to an earlier output; the getters
    // below hold back theirs for the same reason.
    return PopupOutputSampleRateRequired() ? mSampleRateDriver : nullptr;
}

cParamHubBoolDriver* cIOGridBackend::popupSRCBypassDriver() const
{
    return PopupSRCBypassRequired() ? mSRCBypassDriver : nullptr;
}

cParamHubBoolDriver* cIOGridBackend::popupMicPrePadDriver() const
{
    return PopupMicPreRequired() ? mPadDriver : nullptr;
}

cParamHubBoolDriver* cIOGridBackend::popupMicPre48VDriver() const
{
    return PopupMicPreRequired() ? mPhantomDriver : nullptr;
}

cParamHubCCDriver* cIOGridBackend::popupMicPreGainDriver() const
{
    return PopupMicPreRequired() ? mGainDriver : nullptr;
}
