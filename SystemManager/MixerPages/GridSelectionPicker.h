#pragma once
// The pickers of the mixer and processing pages: how a page backend builds the tabbed picker
// that the shared popup (GridSelectionTabs) shows, and how it reads the choice back.
//
// A builder makes the picker without a parent (the QML engine takes it when the backend's
// invokable returns it), adds its tabs one by one, and hands each tab's cells, and then the
// tabs, to their list models in one step, so the popup sees every list whole. Channel grids
// make a cell for every channel, so that cell k is channel k: the left half of a stereo pair
// reads "3/4: Bar", its right half is an empty invisible cell, a mono channel "3: Foo".
//
// The popup reports by calling the result object's invokables with flat lists. The readers
// below check those lists before a backend acts on them: a list whose length does not match
// its states (or an odd one where two parameters make one entry) is refused and logged, as is
// a cell that is not a picker cell. GUI thread only; building sends nothing to the unit.
#include "QtGUIComponents/GridSelectionBackend.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class cGridSelectionPicker
{
public:
    using eMode = cGridSelectionTabsBackend::eGridSelectionMode;

    static constexpr int DEFAULT_MINIMUM_WIDTH = 200;
    static constexpr int DEFAULT_MINIMUM_HEIGHT = 100;
    static constexpr int DEFAULT_MINIMUM_PIXEL_SIZE = 10;

    // One channel of a channel grid; index is 0-based and shown as index + 1.
    struct sChannel {
        int index = 0;
        QString name;
        QColor colour;   // border colour; invalid for none
        bool stereoLeft = false;
        bool stereoRight = false;
        bool selected = false;
        bool selectable = true;
        bool highlighted = false;
        bool dimmed = false;
        int param1 = 0;
        int param2 = -1;
    };

    // One reported cell: its parameters and, for the changed-only modes, its new state.
    struct sChoice {
        int param1 = -1;
        int param2 = -1;
        bool state = true;
        bool operator==(sChoice const& other) const
        {
            return param1 == other.param1 && param2 == other.param2 && state == other.state;
        }
    };

    // Everything a picker is made with; the defaults are those of most pickers.
    struct sOptions {
        int initialTab = 0;
        QString topLevelChoice;   // empty: no extra choice
        bool topLevelChoiceActive = false;
        int topLevelChoiceParam1 = -1;
        int topLevelChoiceParam2 = -1;
        int minimumWidth = DEFAULT_MINIMUM_WIDTH;
        int minimumHeight = DEFAULT_MINIMUM_HEIGHT;
        bool mayNeedConfirm = false;
        bool hasValidation = false;
    };

    // A mode outside 0-4 is logged and taken as single selection.
    cGridSelectionPicker(int gridType, int mode, QString const& title, QObject* resultObject,
                         sOptions const& options);
    cGridSelectionPicker(int gridType, int mode, QString const& title, QObject* resultObject);
    // A picker never finished is deleted with its tabs.
    ~cGridSelectionPicker();
    cGridSelectionPicker(cGridSelectionPicker const&) = delete;
    cGridSelectionPicker& operator=(cGridSelectionPicker const&) = delete;

    // Starts a tab; the tab before it is handed its cells. Columns below 1 are logged and
    // taken as 1, so that rows can always be counted.
    cGridSelectionBackend* AddTab(QString const& title, int columns, int itemWidth, int itemHeight,
                                  QString const& emptyText = QString(), bool elideLabels = true);
    // A cell of the current tab (null, logged, before the first tab). selected is also the
    // cell's initial selection.
    cGridSelectionBackendItem* AddCell(QString const& text, bool selected, bool selectable, bool highlighted,
                                       int param1, int param2, bool visible = true,
                                       int minimumPixelSize = DEFAULT_MINIMUM_PIXEL_SIZE);
    // A channel's cell: labelled as above, bordered in its colour; the right half of a stereo
    // pair an empty, unselected, invisible cell.
    cGridSelectionBackendItem* AddChannelCell(sChannel const& channel);
    // Asks the popup to refresh every cell whenever sender emits signal (a SIGNAL() text);
    // the connection ends with the picker.
    bool RefreshOn(QObject* sender, char const* signal);

    // The picker being built (its tabs so far are not yet in its list).
    cGridSelectionTabsBackend* Picker() const { return mPicker; }
    // Hands the tabs to the picker and gives it up; a second call gives null. An initial tab
    // outside the tabs is logged and taken as the nearest one.
    cGridSelectionTabsBackend* Finish();

    // ---- labels
    // "3: Foo" for a mono channel, "3/4: Bar" for the left half of a pair (index 2).
    static QString ChannelLabel(int index, QString const& name, bool stereoLeft);

    // ---- reading a report
    // gridItemsChosen: entries of paramsPerEntry (1 or 2) values each. False (logged, out
    // left empty) for a list that does not split into whole entries.
    static bool ReadChosen(QList<int> const& params, int paramsPerEntry, QList<sChoice>& out);
    // gridItemsChanged: one state per entry. False (logged, out left empty) when the lengths
    // do not match.
    static bool ReadChanged(QList<int> const& params, QList<bool> const& states, int paramsPerEntry,
                            QList<sChoice>& out);
    // The cell updateGridItem was given, or null for anything else (a position past the last
    // cell gives null from the popup, which is not an error).
    static cGridSelectionBackendItem* CellOf(QObject* item);

private:
    void CloseTab();

    cGridSelectionTabsBackend* mPicker;
    cGridSelectionBackend* mTab = nullptr;
    QList<cGridSelectionBackendItem*> mCells;
    QList<cGridSelectionBackend*> mTabs;
};
