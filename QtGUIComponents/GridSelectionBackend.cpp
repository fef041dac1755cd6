/*
 * Builds and measures the model of a grid-selection dialog. create makes the dialog, AddGrid adds
 * its tabs and AddItem fills them. Each object is a QObject child of the one above it and is also
 * listed in that one's list model: the parent link governs lifetime, the model feeds the view.
 * width and height are computed from the tree on each call, so they are right only once grids and
 * cells have been added.
 */
#include "QtGUIComponents/GridSelectionBackend.h"

#include <QQmlEngine>

#include <algorithm>

// The selected argument sets two fields: mSelected follows later changes, while mInitialSelected
// keeps the starting state for comparison.
cGridSelectionBackendItem::cGridSelectionBackendItem(QObject* grid, QString const& text, bool selected,
                                                     bool selectable, bool highlighted, int param1, int param2,
                                                     bool visible, int minimumPixelSize)
    : QObject(grid),
      mText(text),
      mSelected(selected),
      mInitialSelected(selected),
      mSelectable(selectable),
      mHighlighted(highlighted),
      mVisible(visible),
      mParam1(param1),
      mParam2(param2),
      mMinimumPixelSize(minimumPixelSize)
{
}

void cGridSelectionBackendItem::setText(QString const& text)
{
    if (text == mText)
        return;
    mText = text;
    emit textChanged();
}

void cGridSelectionBackendItem::setSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    emit selectedChanged();
}

void cGridSelectionBackendItem::setHoveredInfo(QString const& info)
{
    if (info == mHoveredInfoString)
        return;
    mHoveredInfoString = info;
    emit hoveredInfoStringChanged();
}

void cGridSelectionBackendItem::setDimmedText(bool dimmed)
{
    if (dimmed == mDimmedText)
        return;
    mDimmedText = dimmed;
    emit dimmedTextChanged();
}

void cGridSelectionBackendItem::setBorderColour(QColor const& colour)
{
    bool const has = colour.isValid();
    // The flag and the colour are compared together, so clearing a border that was never set
    // returns here without a signal.
    if (has == mHasBorderColour && colour == mBorderColour)
        return;
    mHasBorderColour = has;
    mBorderColour = colour;
    emit borderColourChanged();
}

// ---------------------------------------------------------------------------------------------

cGridSelectionBackend::cGridSelectionBackend(QObject* dialog, QString const& title, int columns, int itemWidth,
                                             int itemHeight, QString const& emptyText, bool elideLabels)
    : QObject(dialog),
      mTitle(title),
      mEmptyInfoString(emptyText),
      mColumns(columns),
      mItemWidth(itemWidth),
      mItemHeight(itemHeight),
      mElideLabels(elideLabels),
      mItems(new QQmlObjectListModel<cGridSelectionBackendItem>(this))
{
}

// The model is deleted before the QObject destructor deletes the child cells, so it never lists
// cells that are already gone. Deleting it also removes it from the child list, which prevents a
// second delete.
cGridSelectionBackend::~cGridSelectionBackend() { delete mItems; }

int cGridSelectionBackend::rows() const
{
    // Guards the division below against zero columns.
    if (mColumns <= 0)
        return 0;
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, and no items give 2 / 3 = 0.
    // Cells with visible set to false count as well.
    return (mItems->count() + mColumns - 1) / mColumns;
}

cGridSelectionBackendItem* cGridSelectionBackend::AddItem(QString const& text, bool selected, bool selectable,
                                                          bool highlighted, int param1, int param2, bool visible)
{
    // The minimum pixel size is not passed, so cells added this way get the default of 10.
    auto* item = new cGridSelectionBackendItem(this, text, selected, selectable, highlighted, param1, param2, visible);
    mItems->append(item);
    return item;
}

// ---------------------------------------------------------------------------------------------

cGridSelectionTabsBackend::cGridSelectionTabsBackend(QObject* parent, int gridType, eGridSelectionMode mode,
                                                     QString const& title, QObject* resultObject, int initialTab,
                                                     QString const& topLevelChoice, bool topLevelChoiceActive,
                                                     int topLevelChoiceParam1, int topLevelChoiceParam2,
                                                     int minimumWidth, int minimumHeight)
    : QObject(parent),
      mGridType(gridType),
      mMode(mode),
      mTitle(title),
      mResultObject(resultObject),
      mInitialTab(initialTab),
      mTopLevelChoice(topLevelChoice),
      mTopLevelChoiceActive(topLevelChoiceActive),
      mTopLevelChoiceParam1(topLevelChoiceParam1),
      mTopLevelChoiceParam2(topLevelChoiceParam2),
      mMinimumWidth(minimumWidth),
      mMinimumHeight(minimumHeight),
      mGrids(new QQmlObjectListModel<cGridSelectionBackend>(this))
{
}

// As with the cells of a grid, the model goes first and the grids follow as children.
cGridSelectionTabsBackend::~cGridSelectionTabsBackend() { delete mGrids; }

int cGridSelectionTabsBackend::width() const
{
    int const tabs = mGrids->count();
    int tabWidth = 120;
    // Tabs shrink once they would pass 900 in total: 7 tabs keep 120 each (840), while 8 would
    // need 960 and get 900 / 8 = 112. With no tabs the test is false, so there is no division by
    // zero.
    if (tabs * tabWidth > 900)
        tabWidth = 900 / tabs;
    int width = std::max(mMinimumWidth, tabs * tabWidth);
    // Row check boxes are as wide as a cell is high.
    for (cGridSelectionBackend const* grid : mGrids->toList()) {
        if (grid == nullptr)
            continue;
        int const boxes = isSingleSelectionMode() ? 0 : grid->itemHeight();
        // The widest grid wins: 4 columns of 100 with cells 40 high need 440 in a multi-selection
        // mode and 400 in single selection.
        width = std::max(width, grid->columns() * grid->itemWidth() + boxes);
    }
    return width;
}

int cGridSelectionTabsBackend::height() const
{
    int const tabs = mGrids->count();
    int tallest = 0;
    for (cGridSelectionBackend const* grid : mGrids->toList()) {
        if (grid == nullptr)
            continue;
        // Outside single selection, one extra cell height is reserved above the rows' own height.
        int const boxes = isSingleSelectionMode() ? 0 : grid->itemHeight();
        tallest = std::max(tallest, grid->rows() * grid->itemHeight() + boxes);
    }
    // The fixed extra is larger from two tabs on. Three rows of 40 plus 40 for boxes make 160, so
    // the dialog is 240 high with one tab and 280 with several. The minimum applies to this total,
    // not to the grid alone.
    return std::max(mMinimumHeight, tallest + (tabs <= 1 ? 80 : 120));
}

void cGridSelectionTabsBackend::setInitialTab(int tab)
{
    if (tab == mInitialTab)
        return;
    mInitialTab = tab;
    emit initialTabChanged();
}

void cGridSelectionTabsBackend::setItemUpdatesActive(bool active)
{
    if (active == mItemUpdatesActive)
        return;
    mItemUpdatesActive = active;
    emit itemUpdatesActiveChanged();
}

cGridSelectionBackend* cGridSelectionTabsBackend::AddGrid(QString const& title, int columns, int itemWidth,
                                                          int itemHeight, QString const& emptyText, bool elideLabels)
{
    auto* grid = new cGridSelectionBackend(this, title, columns, itemWidth, itemHeight, emptyText, elideLabels);
    mGrids->append(grid);
    return grid;
}

// ---------------------------------------------------------------------------------------------

cGridSelectionTabsBackend* cGridSelectionBuilder::create(int gridType, int mode, QString const& title,
                                                         QObject* resultObject, int initialTab,
                                                         QString const& topLevelChoice, bool topLevelChoiceActive,
                                                         int topLevelChoiceParam1, int topLevelChoiceParam2,
                                                         int minimumWidth, int minimumHeight, bool mayNeedConfirm,
                                                         bool hasValidation) const
{
    // QML passes the mode as a plain int, so it is checked before the cast: -1 or 5 becomes
    // SINGLE_SELECTION. The test relies on the enumerators being contiguous.
    if (mode < cGridSelectionTabsBackend::SINGLE_SELECTION || mode > cGridSelectionTabsBackend::CHANGED_ONLY)
        mode = cGridSelectionTabsBackend::SINGLE_SELECTION;
    auto* dialog = new cGridSelectionTabsBackend(
        nullptr, gridType, static_cast<cGridSelectionTabsBackend::eGridSelectionMode>(mode), title, resultObject,
        initialTab, topLevelChoice, topLevelChoiceActive, topLevelChoiceParam1, topLevelChoiceParam2, minimumWidth,
        minimumHeight);
    // Both flags are CONSTANT properties without a signal, so they are set before QML receives the
    // dialog.
    dialog->setMayNeedConfirm(mayNeedConfirm);
    dialog->setHasValidation(hasValidation);
    // Lets the engine's garbage collector delete the dialog, and with it the grids and cells
    // below. This goes together with the null parent above, as the collector leaves objects with a
    // parent alone.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    return dialog;
}
