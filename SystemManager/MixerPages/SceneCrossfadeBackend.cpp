/*
 * Lets the user pick items or crosspoints for scene crossfades and set their times, showing one
 * grid at a time. Picks and time drivers are kept in one list per category; opening a grid points
 * the current selection and drivers at that category's lists and connects the drivers, so a
 * changed time finds its way back to the cell with the same index. Closing a grid saves the picks
 * of an item grid, then drops the connections and the current pointers. Every grid creation
 * therefore starts by closing the previous grid.
 */
#include "SystemManager/MixerPages/SceneCrossfadeBackend.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/CrossfadeGridBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <algorithm>

namespace
{
constexpr int ITEM_GRID_COLUMNS = 6;
constexpr int ITEM_WIDTH = 135;
constexpr int ITEM_HEIGHT = 30;
constexpr int ITEM_MINIMUM_PIXEL_SIZE = 10;
// The zero-based group number is added to these bases: group index 2 has its name at 0x1002 and
// its colour at 0x1022. The gap of 0x20 keeps the two ranges apart for up to 32 groups.
constexpr UWORD GROUP_NAME_BASE = 0x1000;
constexpr UWORD GROUP_COLOUR_BASE = 0x1020;

// Empty lists that live as long as the program, so that the accessors can return a reference even
// for a category out of range.
QList<bool> const gNoPicks;
QList<cParamHubCCDriver*> const gNoDrivers;
} // namespace

cSceneCrossfadeBackend::cSceneCrossfadeBackend(cSystemManager& systemManager) : mSystemManager(systemManager)
{
    using G = cCrossfadeGridBackend;
    int const inputs = G::Inputs(systemManager);
    int const mixes = G::Mixes(systemManager);
    int const returns = G::ExpanderReturns(systemManager);
    // The order here must agree with Slot(), because the index is the slot. Crosspoint categories
    // hold one flag per row and column pair: 32 inputs and 16 mixes would give 512 flags.
    int const sizes[nCrossfade::NUMBER_OF_CATEGORIES] = {inputs,         mixes,         nCrossfade::NUMBER_OF_GROUPS,
                                                          inputs * mixes, mixes * mixes, returns * mixes};
    for (int slot = 0; slot < nCrossfade::NUMBER_OF_CATEGORIES; ++slot)
        mSelections[slot] = QList<bool>(QVector<bool>(sizes[slot], false).toList());

    cParamHub* mixer = systemManager.MixerHub();
    // Only the three item categories get their drivers now; those of the crosspoints wait until
    // their grid is first opened.
    AppendDrivers(mDrivers[Slot(CROSSFADE_INPUTS)], mixer, "SM Mixer Hub", INPUT_TIME_BASE, inputs, 1, 1);
    AppendDrivers(mDrivers[Slot(CROSSFADE_ZONES)], mixer, "SM Mixer Hub", ZONE_TIME_BASE, mixes, 1, 1);
    AppendDrivers(mDrivers[Slot(CROSSFADE_GROUPS)], mixer, "SM Mixer Hub", GROUP_TIME_BASE,
                  nCrossfade::NUMBER_OF_GROUPS, 1, 1);
}

cSceneCrossfadeBackend::~cSceneCrossfadeBackend() = default;

// Appends row by row, so the driver of row r and column c sits at index r * columns + c, while its
// parameter is base + stride * r + c. With 3 columns and a stride of 16, row 2 and column 1 give
// index 7 and parameter base + 33. The stride must not be smaller than the column count, or rows
// would share parameters. Without a hub the list stays as it was.
void cSceneCrossfadeBackend::AppendDrivers(QList<cParamHubCCDriver*>& list, cParamHub* hub, char const* hubName,
                                           UWORD base, int rows, int columns, int stride)
{
    if (!hub) {
        TRACE_ERR("Scene crossfades: no %s for the crossfade times", hubName);
        return;
    }
    list.reserve(rows * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            list.append(hub->CCDriverForParam(UWORD(base + stride * r + c), 0, nCrossfade::MAX_FRAMES, false, false));
}

QList<bool> const& cSceneCrossfadeBackend::Selection(eCrossfadeSelectionType category) const
{
    int const slot = Slot(category);
    return slot >= 0 && slot < nCrossfade::NUMBER_OF_CATEGORIES ? mSelections[slot] : gNoPicks;
}

QList<cParamHubCCDriver*> const& cSceneCrossfadeBackend::Drivers(eCrossfadeSelectionType category) const
{
    int const slot = Slot(category);
    return slot >= 0 && slot < nCrossfade::NUMBER_OF_CATEGORIES ? mDrivers[slot] : gNoDrivers;
}

// Sets the three current members together, as they must always describe the same category. The
// pointers lead into this object's own lists, so picks written through them are kept after the
// grid is gone.
void cSceneCrossfadeBackend::MakeCurrent(eCrossfadeSelectionType category)
{
    mCurrentCategory = category;
    mCurrentSelection = &mSelections[Slot(category)];
    mCurrentDrivers = &mDrivers[Slot(category)];
}

void cSceneCrossfadeBackend::ConnectDrivers()
{
    if (!mCurrentDrivers)
        return;
    // A null driver is skipped but still uses up its index, which keeps k equal to the cell's
    // position. The connections are remembered so that closing the grid can undo exactly these.
    for (int k = 0; k < mCurrentDrivers->size(); ++k)
        if (cParamHubCCDriver* driver = mCurrentDrivers->at(k))
            mDriverConnections << connect(driver, &cParamHubCCDriver::valueChanged, this,
                                          [this, k] { CrossfadeTimeNotificationSlot(k); });
}

// ---- item grids

cGridSelectionBackend* cSceneCrossfadeBackend::createInputGrid() { return CreateItemGrid(CROSSFADE_INPUTS); }

cGridSelectionBackend* cSceneCrossfadeBackend::createZoneGrid() { return CreateItemGrid(CROSSFADE_ZONES); }

cGridSelectionBackend* cSceneCrossfadeBackend::createGroupGrid() { return CreateItemGrid(CROSSFADE_GROUPS); }

cGridSelectionBackend* cSceneCrossfadeBackend::CreateItemGrid(eCrossfadeSelectionType category)
{
    // Closing must come before MakeCurrent: it saves the old grid's picks through the current
    // selection, which would otherwise already belong to the new category. The cells below in turn
    // need the new category, since TextForItem reads it.
    clearGrids();
    MakeCurrent(category);
    ConnectDrivers();

    auto* grid = new cGridSelectionBackend(this, QString(), ITEM_GRID_COLUMNS, ITEM_WIDTH, ITEM_HEIGHT, QString(),
                                           false);
    // Keeps the QML engine from garbage-collecting the returned grid; clearGrids disposes of it.
    QQmlEngine::setObjectOwnership(grid, QQmlEngine::CppOwnership);
    int const count = category == CROSSFADE_INPUTS  ? cCrossfadeGridBackend::Inputs(mSystemManager)
                      : category == CROSSFADE_ZONES ? cCrossfadeGridBackend::Zones(mSystemManager)
                                                    : nCrossfade::NUMBER_OF_GROUPS;
    QList<cGridSelectionBackendItem*> cells;
    cells.reserve(count);
    for (int k = 0; k < count; ++k) {
        cChannelStripBackend const* strip =
            category == CROSSFADE_INPUTS  ? static_cast<cChannelStripBackend const*>(mSystemManager.inputChannelBackend(k))
            : category == CROSSFADE_ZONES ? static_cast<cChannelStripBackend const*>(mSystemManager.zoneChannelBackend(k))
                                          : nullptr;
        // The right half of a stereo pair keeps its cell, so that indices still match channels,
        // but it is never shown as picked and gets no border colour.
        bool const right = strip && strip->isStereoRHS();
        bool const picked = !right && k < mCurrentSelection->size() && mCurrentSelection->at(k);
        auto* cell = new cGridSelectionBackendItem(grid, TextForItem(k), picked, true, false, k, 0, !right,
                                                   ITEM_MINIMUM_PIXEL_SIZE);
        if (!right) {
            QColor const colour = strip ? strip->colour() : category == CROSSFADE_GROUPS ? GroupColour(k) : QColor();
            if (colour.isValid())
                cell->setBorderColour(colour);
        }
        cells << cell;
    }
    grid->items()->append(cells);
    mItemGrid = grid;
    return grid;
}

QString cSceneCrossfadeBackend::GroupName(int group) const
{
    cParamHub* hub = mSystemManager.GroupNamesHub();
    cParamHubStringDriver* name = hub ? hub->StringDriverForParam(UWORD(GROUP_NAME_BASE + group)) : nullptr;
    return name ? name->value() : QString();
}

QColor cSceneCrossfadeBackend::GroupColour(int group) const
{
    cParamHub* hub = mSystemManager.GroupNamesHub();
    cParamHubUBYTEDriver* colour = hub ? hub->UBYTEDriverForParam(UWORD(GROUP_COLOUR_BASE + group)) : nullptr;
    return colour ? mSystemManager.colourForIndex(colour->value()) : QColor();
}

// Builds the label for the current category, so it is only meaningful after MakeCurrent. Index 4
// as the left half of a pair starts with "5/6: ", as a mono strip with "5: "; the name and, where
// a driver exists, the time follow.
QString cSceneCrossfadeBackend::TextForItem(int index) const
{
    if (index < 0)
        return QString();
    QString text;
    switch (mCurrentCategory) {
    case CROSSFADE_INPUTS:
    case CROSSFADE_ZONES: {
        cChannelStripBackend const* strip =
            mCurrentCategory == CROSSFADE_INPUTS
                ? static_cast<cChannelStripBackend const*>(mSystemManager.inputChannelBackend(index))
                : static_cast<cChannelStripBackend const*>(mSystemManager.zoneChannelBackend(index));
        text = strip && strip->isStereoLHS() ? QStringLiteral("%1/%2").arg(index + 1).arg(index + 2)
                                             : QString::number(index + 1);
        text += QStringLiteral(": ") + (strip ? strip->name() : QString()) + QLatin1Char(' ');
        break;
    }
    case CROSSFADE_GROUPS:
        if (index >= nCrossfade::NUMBER_OF_GROUPS)
            return QString();
        text = QString::number(index + 1) + QStringLiteral(": ") + GroupName(index) + QLatin1Char(' ');
        break;
    default: return QString();
    }
    if (mCurrentDrivers && index < mCurrentDrivers->size() && mCurrentDrivers->at(index))
        text += nCrossfade::TimeText(mCurrentDrivers->at(index)->networkValue());
    return text;
}

// The index is a position in the current driver list: a cell number in an item grid, or a
// crosspoint number that the crosspoint grid resolves itself.
void cSceneCrossfadeBackend::CrossfadeTimeNotificationSlot(int index)
{
    if (mItemGrid) {
        if (index >= 0 && index < mItemGrid->items()->count())
            mItemGrid->items()->at(index)->setText(TextForItem(index));
    } else if (mCrosspointGrid) {
        mCrosspointGrid->CrossfadeTimeNotificationSlot(index);
    }
}

// Bad input is traced and refused, not clamped. The label is not touched here; it follows when the
// driver reports valueChanged.
void cSceneCrossfadeBackend::setCrossFadeTimeForItem(int TimeInFrames, int Index)
{
    if (!mCurrentDrivers) {
        TRACE_ERR("Scene crossfades: a time for item %d with no kind of item shown", Index);
        return;
    }
    if (Index < 0 || Index >= mCurrentDrivers->size() || !mCurrentDrivers->at(Index)) {
        TRACE_ERR("Scene crossfades: no item %d of kind %d (%d items)", Index, int(mCurrentCategory),
                  int(mCurrentDrivers->size()));
        return;
    }
    if (TimeInFrames < 0 || TimeInFrames > nCrossfade::MAX_FRAMES) {
        TRACE_ERR("Scene crossfades: a time of %d frames refused", TimeInFrames);
        return;
    }
    mCurrentDrivers->at(Index)->setValueUWORD(UWORD(TimeInFrames));
}

// ---- crosspoint grids

cCrossfadeGridBackend* cSceneCrossfadeBackend::createInputZoneGrid()
{
    return CreateCrosspointGrid(CROSSFADE_INPUT_ZONE);
}

cCrossfadeGridBackend* cSceneCrossfadeBackend::createZoneZoneGrid() { return CreateCrosspointGrid(CROSSFADE_ZONE_ZONE); }

cCrossfadeGridBackend* cSceneCrossfadeBackend::createExpanderZoneGrid()
{
    return CreateCrosspointGrid(CROSSFADE_EXPANDER_ZONE);
}

cCrossfadeGridBackend* cSceneCrossfadeBackend::CreateCrosspointGrid(eCrossfadeSelectionType category)
{
    using G = cCrossfadeGridBackend;
    QList<cParamHubCCDriver*>& drivers = mDrivers[Slot(category)];
    // Built at the first opening and reused afterwards. If the hub was missing the list is still
    // empty, so the next opening tries again.
    if (drivers.isEmpty()) {
        int const mixes = G::Mixes(mSystemManager);
        int const stride = nCrossfade::PARAMETER_ROW_STRIDE;
        switch (category) {
        case CROSSFADE_INPUT_ZONE:
            AppendDrivers(drivers, mSystemManager.MixerHub(), "SM Mixer Hub", INPUT_ZONE_TIME_BASE,
                          G::Inputs(mSystemManager), mixes, stride);
            break;
        case CROSSFADE_ZONE_ZONE:
            AppendDrivers(drivers, mSystemManager.MixMixerHub(), "SM Mix Mixer Hub", ZONE_ZONE_TIME_BASE, mixes,
                          mixes, stride);
            break;
        default:
            AppendDrivers(drivers, mSystemManager.ExpanderReturnMixerHub(), "SM ExpRet Mixer Hub",
                          EXPANDER_ZONE_TIME_BASE, G::ExpanderReturns(mSystemManager), mixes, stride);
            break;
        }
    }
    clearGrids();
    MakeCurrent(category);
    ConnectDrivers();
    // A child of this backend: it works on this backend's lists and must not outlive them.
    mCrosspointGrid = new cCrossfadeGridBackend(mSystemManager, category, *mCurrentSelection, *mCurrentDrivers, this);
    return mCrosspointGrid;
}

// ---- release

void cSceneCrossfadeBackend::clearGrids()
{
    // Only the item grid needs its picks copied back, because the crosspoint grid was given the
    // selection list itself. The smaller of the two counts bounds the copy, since cells and flags
    // are counted separately.
    if (mItemGrid) {
        if (mCurrentSelection) {
            auto* cells = mItemGrid->items();
            int const count = std::min(cells->count(), int(mCurrentSelection->size()));
            for (int k = 0; k < count; ++k)
                (*mCurrentSelection)[k] = cells->at(k)->selected();
        }
        // Deletion waits for the event loop, as the grid may still be in use by the caller;
        // clearing the pointer at once stops further updates to it.
        mItemGrid->deleteLater();
        mItemGrid = nullptr;
    }
    if (mCrosspointGrid) {
        mCrosspointGrid->deleteLater();
        mCrosspointGrid = nullptr;
    }
    mCurrentSelection = nullptr;
    // The drivers outlive the grid, so connections left in place would pile up with each opening
    // and report indices of a category no longer shown.
    for (QMetaObject::Connection const& connection : qAsConst(mDriverConnections))
        disconnect(connection);
    mDriverConnections.clear();
    mCurrentDrivers = nullptr;
}

void cSceneCrossfadeBackend::clearAllGrids()
{
    // Closing first matters: it writes the open grid's picks back, which would undo a reset made
    // before it.
    clearGrids();
    for (QList<bool>& picks : mSelections)
        std::fill(picks.begin(), picks.end(), false);
}

void cSceneCrossfadeBackend::UnregisterAndDeleteLater()
{
    // A second call does nothing. The first one closes the grids and drops the driver connections
    // at once, so no time change is handled while the deletion is pending.
    if (mRetired)
        return;
    mRetired = true;
    clearGrids();
    deleteLater();
}
