/*
 * Builds tabbed grid dialogs for choosing a scene, a track, a number or the inverted outputs, one
 * cell per choice. Scenes and tracks come from callbacks set beforehand, and polarity states from
 * the parameter hub given to SetOutputPolarityHub, which has to be called before the polarity
 * dialog is requested. Each cell carries two integers that identify its choice in the result. For
 * polarity they are patch type and output index, which gridItemsChanged reads back and turns into
 * writes through the same driver lookup that filled the dialog.
 */
#include "SystemManager/GridSelectionBuilders.h"

#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <algorithm>

char const* const cGridSelectionBuilders::OUTPUT_POLARITY_HUB_NAME = "SM Output Polarity";
char const* const cGridSelectionBuilders::OUTPUT_POLARITY_OBJECT_NAME = "Output Socket Polarity";

namespace {

// A number picker never offers more cells than this (a popup of more could not be shown and
// a wild range from a page would stall the GUI thread building it).
constexpr qint64 MAX_NUMBERED_ITEMS = 1024;

// Adds one cell with the defaults every cell built here shares (visible, minimum pixel size
// 10, no dimming, hover text or border colour).
void AddCell(cGridSelectionBackend* grid, QString const& text, bool selected, bool selectable, bool highlighted,
             int param1, int param2)
{
    grid->AddItem(text, selected, selectable, highlighted, param1, param2, true);
}

}   // namespace

// Without a result object this object takes that role, so the polarity dialog is given the object
// that has gridItemsChanged.
cGridSelectionBuilders::cGridSelectionBuilders(QObject* resultObject, QObject* parent)
    : QObject(parent), mResultObject(resultObject ? resultObject : this)
{
}

// Either callback may be empty: the scene dialog tests them at each use and falls back to "no
// data" and a plain number.
void cGridSelectionBuilders::SetSceneSource(tSceneHasData hasData, tSceneLabel label)
{
    mSceneHasData = std::move(hasData);
    mSceneLabel = std::move(label);
}

void cGridSelectionBuilders::SetTrackSource(tTrackList tracks) { mTracks = std::move(tracks); }

void cGridSelectionBuilders::SetOutputPolarityHub(cParamHub* hub, int numberOfLocalOutputs, bool hasMirobus)
{
    mPolarityHub = hub;
    // Clamped to 0..LOCAL_OUTPUT_ENTRIES, so every local cell built from this count has an index
    // that OutputPolarityDriver accepts; -3 becomes 0.
    mNumberOfLocalOutputs = std::max(0, std::min<int>(numberOfLocalOutputs, cChannelMapperDiscovery::LOCAL_OUTPUT_ENTRIES));
    mHasMirobus = hasMirobus;
}

// The new hub is only returned, not kept here: the polarity dialog uses it once it has been passed
// to SetOutputPolarityHub.
cParamHub* cGridSelectionBuilders::CreateOutputPolarityHub(char const* targetPath, int numberOfLocalOutputs)
{
    auto* hub = new cParamHub(OUTPUT_POLARITY_HUB_NAME, targetPath, OUTPUT_POLARITY_PARAMETERS);
    int const locals = std::max(0, std::min<int>(numberOfLocalOutputs, cChannelMapperDiscovery::LOCAL_OUTPUT_ENTRIES));
    // Requests the drivers of the local outputs up front, at consecutive parameter numbers from
    // the base. Those of the other patch types are first requested here when OutputPolarityDriver
    // looks them up.
    for (int k = 0; k < locals; ++k)
        hub->BoolDriverForParam(static_cast<UWORD>(LOCAL_OUTPUT_POLARITY_BASE + k));
    return hub;
}

// Gives the dialog to the QML engine, whose garbage collector may delete it once no script refers
// to it. C++ code must therefore not keep the pointer. Null passes through.
QObject* cGridSelectionBuilders::HandOver(cGridSelectionTabsBackend* dialog)
{
    if (dialog)
        QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    return dialog;
}

cGridSelectionTabsBackend* cGridSelectionBuilders::createSceneGridSelection(QString title, QObject* resultObject,
                                                                            int gridID, int currentScene,
                                                                            bool offerNone, bool noneActive,
                                                                            bool includeEmptyScenes,
                                                                            bool multipleSelection)
{
    auto const mode = multipleSelection ? cGridSelectionTabsBackend::MULTI_SELECTION_SINGLE_PARAM
                                        : cGridSelectionTabsBackend::SINGLE_SELECTION;
    auto* dialog = new cGridSelectionTabsBackend(nullptr, gridID, mode, title, resultObject, 0,
                                                 offerNone ? QStringLiteral("None") : QString(), noneActive, -1, -1,
                                                 200, 100);
    // With no scene source every scene counts as empty, so unless empty scenes are included the
    // dialog ends up with no pages.
    auto hasData = [this](int scene) { return mSceneHasData ? mSceneHasData(scene) : false; };
    auto label = [this](int scene) {
        // Scene numbers are zero-based inside and one-based on screen: scene 0 falls back to "1:
        // ".
        return mSceneLabel ? mSceneLabel(scene) : QStringLiteral("%1: ").arg(scene + 1);
    };
    for (int page = 0; page < SCENE_PAGES; ++page) {
        int const first = page * SCENES_PER_PAGE;
        int const last = first + SCENES_PER_PAGE - 1;
        if (currentScene >= first && currentScene <= last) {
            // The number of grids added so far is the tab index this page is about to get, which
            // stays right when earlier pages were skipped. With one page shown and one skipped
            // before it, the current page is tab 1. This must run before AddGrid.
            dialog->setInitialTab(dialog->grids()->count());
        }
        if (!includeEmptyScenes) {
            bool any = false;
            for (int i = first; i <= last && !any; ++i)
                any = hasData(i);
            if (!any)
                continue;
        }
        auto* grid = dialog->AddGrid(QStringLiteral("%1-%2").arg(first + 1).arg(last + 1), 5, 150, 30, QString(), true);
        // Empty scenes are shown on a page that has data but can be picked only when empty scenes
        // are included. The current scene is highlighted, not selected, and only in single
        // selection.
        for (int i = first; i <= last; ++i)
            AddCell(grid, label(i), false, includeEmptyScenes || hasData(i), !multipleSelection && i == currentScene, i,
                    0);
    }
    // The current scene's page was skipped and no page after it shown: open on the last tab
    // shown rather than on one that does not exist.
    int const shown = dialog->grids()->count();
    // For example, two tabs shown and an initial tab of 2 give tab 1. With no tabs at all the
    // index is left alone.
    if (shown > 0 && dialog->initialTab() >= shown) {
        dialog->setInitialTab(shown - 1);
    }
    return dialog;
}

QObject* cGridSelectionBuilders::createTrackGridSelection(QObject* ResultObject, int GridID,
                                                                            int CurrentUniqueIndex)
{
    QList<sTrack> const tracks = mTracks ? mTracks() : QList<sTrack>();
    int const n = tracks.size();
    // Rounds up, so an exactly full page does not start another. No tracks still give one page,
    // which is needed to carry the "No tracks available" text.
    int const pages = n < 1 ? 1 : (n - 1) / TRACKS_PER_PAGE + 1;
    int initialTab = 0;
    for (int k = 0; k < n; ++k) {
        // Matches the track's unique index, not its place in the list; the place then decides the
        // page. If nothing matches, the first tab opens.
        if (tracks[k].uniqueIndex == CurrentUniqueIndex) {
            initialTab = k / TRACKS_PER_PAGE;
            break;
        }
    }
    auto* dialog = new cGridSelectionTabsBackend(nullptr, GridID, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                                 QStringLiteral("Select track"), ResultObject, initialTab, QString(),
                                                 false, -1, -1, 250, 150);
    int columns = 4;
    // A short single page gets fewer columns: 1 for up to two tracks, 2 for three or four,
    // otherwise 4.
    if (pages == 1)
        columns = n <= 2 ? 1 : (n <= 4 ? 2 : 4);
    for (int p = 0; p < pages; ++p) {
        QString const empty = (p == 0 && n == 0) ? QStringLiteral("No tracks available") : QString();
        auto* grid = dialog->AddGrid(QStringLiteral("Page %1").arg(p + 1), columns, 200, 30, empty, true);
        int const end = std::min(TRACKS_PER_PAGE * (p + 1), n);
        for (int k = TRACKS_PER_PAGE * p; k < end; ++k) {
            sTrack const& t = tracks[k];
            // The unique index is the cell's parameter, so the result names the track itself and
            // does not depend on its position or page.
            AddCell(grid, QStringLiteral("%1: %2").arg(t.uniqueIndex).arg(t.name), false, true,
                    t.uniqueIndex == CurrentUniqueIndex, t.uniqueIndex, 0);
        }
    }
    return HandOver(dialog);
}

QObject* cGridSelectionBuilders::createGenericNumberedGridSelection(
    QObject* ResultObject, QString Title, int GridID, int Min, int Max, int Columns, int CurrentValue, bool EvenOnly,
    int MinWidth)
{
    qint64 const step = EvenOnly ? 2 : 1;
    // Worked out in 64 bits because Max - Min can overflow an int. Min 2 and Max 9 in steps of 2
    // give 7 / 2 + 1 = 4 cells: 2, 4, 6 and 8. Max below Min is no error but gives an empty grid.
    qint64 const count = Max < Min ? 0 : (qint64(Max) - Min) / step + 1;
    // Tested before anything is allocated, so a refusal leaves nothing to free; the caller must
    // expect null. 0 to 1023 is the widest range from zero in steps of 1.
    if (Columns < 1 || MinWidth < 0 || count > MAX_NUMBERED_ITEMS) {
        TRACE_ERR("Numbered grid selection refused (min %d, max %d, columns %d, min width %d)", Min, Max, Columns,
                  MinWidth);
        return nullptr;
    }
    auto* dialog = new cGridSelectionTabsBackend(nullptr, GridID, cGridSelectionTabsBackend::SINGLE_SELECTION, Title,
                                                 ResultObject, 0, QString(), false, -1, -1, MinWidth, 100);
    auto* grid = dialog->AddGrid(QString(), Columns, 60, 35, QString(), true);
    for (qint64 i = 0; i < count; ++i) {
        // The narrowing is harmless, as no value exceeds Max.
        int const v = int(Min + i * step);
        AddCell(grid, QString::number(v), false, true, v == CurrentValue, v, v);
    }
    return HandOver(dialog);
}

QObject* cGridSelectionBuilders::createOutputPolaritySelection()
{
    if (!mPolarityHub) {
        TRACE_ERR("Output polarity selection requested without a connected unit");
        return nullptr;
    }
    auto* dialog = new cGridSelectionTabsBackend(
        nullptr, 0, cGridSelectionTabsBackend::CHANGED_ONLY,
        QStringLiteral("Select which Outputs should have Polarities Inverted"), mResultObject, 0, QString(), false, -1,
        -1, 200, 100);
    struct sGroup {
        cChannelMapperDiscovery::ePatchType type;
        int outputs;
        char const* title;
    };
    QList<sGroup> groups;
    groups.append({cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH, mNumberOfLocalOutputs, "Local Outputs"});
    // Without Mirobus its page is left out altogether, whereas the local page is added even with
    // zero outputs.
    if (mHasMirobus)
        groups.append({cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH, 128, "Mirobus Outputs"});
    groups.append({cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH, 128, "I/O Port Outputs"});
    for (sGroup const& g : groups) {
        // More outputs get more and smaller cells: 128 outputs make 16 columns by 8 rows, 17 to 64
        // use 8 columns, and up to 16 use 4.
        int columns = 16, width = 37, height = 25;
        if (g.outputs <= 16) {
            columns = 4, width = 100, height = 30;
        } else if (g.outputs <= 64) {
            columns = 8, width = 100, height = 30;
        }
        auto* grid = dialog->AddGrid(QString::fromLatin1(g.title), columns, width, height, QString(), true);
        for (int k = 0; k < g.outputs; ++k) {
            cParamHubBoolDriver* driver = OutputPolarityDriver(g.type, k);
            // An output without a driver is shown as not inverted.
            bool const inverted = driver && driver->value();
            // The label counts from 1 but the index parameter from 0. Type and index must stay in
            // this order, as gridItemsChanged reads them as a pair.
            AddCell(grid, QString::number(k + 1), inverted, true, false, int(g.type), k);
        }
    }
    return HandOver(dialog);
}

// State i belongs to params[2i] (patch type) and params[2i + 1] (output index), so params must
// hold two entries per state.
void cGridSelectionBuilders::gridItemsChanged(int gridType, QList<int> params, QList<bool> states)
{
    Q_UNUSED(gridType)
    for (int i = 0; i < states.size(); ++i) {
        // Three params for two states: the first state is applied, then i = 1 needs params[3] and
        // the loop ends. Changes already made stay.
        if (2 * i + 1 >= params.size()) {
            TRACE_ERR("Output polarity change %d has no patch type and index (%d params for %d states)", i,
                      params.size(), states.size());
            return;
        }
        int const type = params[2 * i];
        // Other types are passed over before the cast to the enum, and the remaining pairs are
        // still handled.
        if (type != cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH && type != cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH &&
            type != cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH)
            continue;
        cParamHubBoolDriver* driver =
            OutputPolarityDriver(static_cast<cChannelMapperDiscovery::ePatchType>(type), params[2 * i + 1]);
        // Unchanged values are not written, so they do not mark the parameter dirty.
        if (driver && driver->value() != states[i])
            driver->setValue(states[i]);   // marks the parameter dirty and emits valueChanged
    }
}

// Maps a patch type and zero-based index to one hub parameter, base + index. Returns null for
// another type, an index out of range or no hub, so callers must test the result.
cParamHubBoolDriver* cGridSelectionBuilders::OutputPolarityDriver(cChannelMapperDiscovery::ePatchType patchType,
                                                                  int index)
{
    UWORD base = 0;
    int outputs = 0;
    switch (patchType) {
    case cChannelMapperDiscovery::LOCAL_OUTPUT_PATCH:
        base = LOCAL_OUTPUT_POLARITY_BASE, outputs = cChannelMapperDiscovery::LOCAL_OUTPUT_ENTRIES;
        break;
    case cChannelMapperDiscovery::MIROBUS_OUTPUT_PATCH:
        base = MIROBUS_OUTPUT_POLARITY_BASE, outputs = cChannelMapperDiscovery::MIROBUS_OUTPUT_ENTRIES;
        break;
    case cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH:
        base = IO_PORT_OUTPUT_POLARITY_BASE, outputs = cChannelMapperDiscovery::IO_PORT_OUTPUT_ENTRIES;
        break;
    default:
        return nullptr;
    }
    if (index < 0 || index >= outputs) {
        // Checked here: a wild index would otherwise wrap onto another output's parameter.
        TRACE_ERR("Invalid output polarity index %d for patch type %d", index, int(patchType));
        return nullptr;
    }
    if (!mPolarityHub)
        return nullptr;
    cParamHubBoolDriver* driver = mPolarityHub->BoolDriverForParam(static_cast<UWORD>(base + index));
    return driver;
}
