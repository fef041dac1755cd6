/*
 * Builds a tabbed picker step by step and turns the popup's flat reports back into entries. The
 * builder owns the picker from construction until Finish: AddTab opens a tab, AddCell and
 * AddChannelCell collect cells for it, and CloseTab hands them over when the next tab starts or
 * the picker is finished. After Finish the builder is spent, and its calls give null or false. The
 * static readers share no state with the building and can be called without a builder.
 */
#include "SystemManager/MixerPages/GridSelectionPicker.h"

#include "TWNet/Core/Trace.h"

cGridSelectionPicker::cGridSelectionPicker(int gridType, int mode, QString const& title, QObject* resultObject,
                                           sOptions const& options)
{
    // The range test must come before the cast to eMode, which would accept any number unchecked.
    if (mode < cGridSelectionTabsBackend::SINGLE_SELECTION || mode > cGridSelectionTabsBackend::CHANGED_ONLY) {
        TRACE_ERR("Invalid grid selection mode %d for grid type %d", mode, gridType);
        mode = cGridSelectionTabsBackend::SINGLE_SELECTION;
    }
    mPicker = new cGridSelectionTabsBackend(nullptr, gridType, static_cast<eMode>(mode), title, resultObject,
                                            options.initialTab, options.topLevelChoice, options.topLevelChoiceActive,
                                            options.topLevelChoiceParam1, options.topLevelChoiceParam2,
                                            options.minimumWidth, options.minimumHeight);
    mPicker->setMayNeedConfirm(options.mayNeedConfirm);
    mPicker->setHasValidation(options.hasValidation);
}

cGridSelectionPicker::cGridSelectionPicker(int gridType, int mode, QString const& title, QObject* resultObject)
    : cGridSelectionPicker(gridType, mode, title, resultObject, sOptions())
{
}

// Finish sets mPicker to null, so the delete does nothing once the picker has been given up.
cGridSelectionPicker::~cGridSelectionPicker() { delete mPicker; }

cGridSelectionBackend* cGridSelectionPicker::AddTab(QString const& title, int columns, int itemWidth, int itemHeight,
                                                    QString const& emptyText, bool elideLabels)
{
    if (!mPicker)
        return nullptr;
    // The old tab must take its cells before mTab moves on, or they would end up in the new tab.
    CloseTab();
    if (columns < 1) {
        TRACE_ERR("Grid selection tab with %d columns; using one", columns);
        columns = 1;
    }
    mTab = new cGridSelectionBackend(mPicker, title, columns, itemWidth, itemHeight, emptyText, elideLabels);
    // The tab waits in mTabs and joins the picker's own list only in Finish.
    mTabs.append(mTab);
    return mTab;
}

cGridSelectionBackendItem* cGridSelectionPicker::AddCell(QString const& text, bool selected, bool selectable,
                                                         bool highlighted, int param1, int param2, bool visible,
                                                         int minimumPixelSize)
{
    // Finish clears mTab too, so a cell added after it is refused here in the same way.
    if (!mTab) {
        TRACE_ERR("Grid selection cell added before its tab");
        return nullptr;
    }
    auto* cell = new cGridSelectionBackendItem(mTab, text, selected, selectable, highlighted, param1, param2, visible,
                                               minimumPixelSize);
    mCells.append(cell);
    return cell;
}

cGridSelectionBackendItem* cGridSelectionPicker::AddChannelCell(sChannel const& channel)
{
    // Only the parameters of a right half are kept: its name, colour and selected flag are
    // dropped, so a pair can be chosen only through its left cell.
    if (channel.stereoRight)
        return AddCell(QString(), false, false, false, channel.param1, channel.param2, false);
    cGridSelectionBackendItem* cell =
        AddCell(ChannelLabel(channel.index, channel.name, channel.stereoLeft), channel.selected, channel.selectable,
                channel.highlighted, channel.param1, channel.param2, true);
    if (cell) {
        cell->setBorderColour(channel.colour);
        cell->setDimmedText(channel.dimmed);
    }
    return cell;
}

bool cGridSelectionPicker::RefreshOn(QObject* sender, char const* signal)
{
    if (!mPicker || !sender || !signal)
        return false;
    // A failed connect gives an invalid connection, which compares equal to a default-made one, so
    // the result is false when the signal text does not match.
    return QObject::connect(sender, signal, mPicker, SIGNAL(updateGridItems())) != QMetaObject::Connection();
}

cGridSelectionTabsBackend* cGridSelectionPicker::Finish()
{
    if (!mPicker)
        return nullptr;
    CloseTab();
    // The popup opens on the initial tab: one past the last would show no grid at all.
    int const tabs = mTabs.size();
    int const initialTab = mPicker->initialTab();
    // With two tabs, an initial tab of 5 becomes 1 and one of -1 becomes 0. A picker without tabs
    // is left alone, since tabs - 1 would itself be -1.
    if (tabs > 0 && (initialTab < 0 || initialTab >= tabs)) {
        TRACE_ERR("Grid selection initial tab %d of %d tabs; opening on tab %d", initialTab, tabs,
                  initialTab < 0 ? 0 : tabs - 1);
        mPicker->setInitialTab(initialTab < 0 ? 0 : tabs - 1);
    }
    mPicker->grids()->append(mTabs);
    mTabs.clear();
    cGridSelectionTabsBackend* picker = mPicker;
    // Clearing the pointer passes ownership to the caller; otherwise the destructor would delete
    // the picker just returned.
    mPicker = nullptr;
    return picker;
}

void cGridSelectionPicker::CloseTab()
{
    if (mTab)
        mTab->items()->append(mCells);
    // Clearing both members makes a second call harmless: Finish closes the last tab without
    // handing over any cell twice.
    mCells.clear();
    mTab = nullptr;
}

QString cGridSelectionPicker::ChannelLabel(int index, QString const& name, bool stereoLeft)
{
    // The name is joined on after the numbers are filled in, so a percent sign in it is never
    // taken for a placeholder.
    if (stereoLeft)
        return QStringLiteral("%1/%2: ").arg(index + 1).arg(index + 2) + name;
    return QStringLiteral("%1: ").arg(index + 1) + name;
}

bool cGridSelectionPicker::ReadChosen(QList<int> const& params, int paramsPerEntry, QList<sChoice>& out)
{
    out.clear();
    // This also keeps zero out of the remainder below.
    if (paramsPerEntry != 1 && paramsPerEntry != 2) {
        TRACE_ERR("Grid selection report read with %d parameters per entry", paramsPerEntry);
        return false;
    }
    if (params.size() % paramsPerEntry != 0) {
        TRACE_ERR("Grid selection report of %d parameters does not split into entries of %d", int(params.size()),
                  paramsPerEntry);
        return false;
    }
    // With two parameters per entry, 4, 7, 5, 9 reads as (4, 7) and (5, 9). With one, param2 stays
    // -1; state stays true in both cases.
    for (int i = 0; i < params.size(); i += paramsPerEntry) {
        sChoice choice;
        choice.param1 = params.at(i);
        if (paramsPerEntry == 2)
            choice.param2 = params.at(i + 1);
        out.append(choice);
    }
    return true;
}

bool cGridSelectionPicker::ReadChanged(QList<int> const& params, QList<bool> const& states, int paramsPerEntry,
                                       QList<sChoice>& out)
{
    out.clear();
    if (paramsPerEntry != 1 && paramsPerEntry != 2) {
        TRACE_ERR("Grid selection report read with %d parameters per entry", paramsPerEntry);
        return false;
    }
    // Three states with two parameters each need exactly six parameters. This match is what keeps
    // states.at(i) in range further down.
    if (params.size() != states.size() * paramsPerEntry) {
        TRACE_ERR("Grid selection report of %d parameters for %d states (%d per entry) refused", int(params.size()),
                  int(states.size()), paramsPerEntry);
        return false;
    }
    // Entries gather in a local list and reach out only once their states are filled in, so a
    // caller never sees entries with the default state.
    QList<sChoice> read;
    if (!ReadChosen(params, paramsPerEntry, read))
        return false;
    for (int i = 0; i < read.size(); ++i)
        read[i].state = states.at(i);
    out = read;
    return true;
}

cGridSelectionBackendItem* cGridSelectionPicker::CellOf(QObject* item)
{
    return qobject_cast<cGridSelectionBackendItem*>(item);
}
