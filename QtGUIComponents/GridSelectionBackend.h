/*
 * Describes a choice as a tree that QML can read through properties and partly write back: a
 * cell's selected state and the dialog's itemUpdatesActive are the writable ones. Most other
 * properties are CONSTANT, including derived ones such as rows, width and height, so QML is not
 * told when they change. The tree therefore has to be complete before a view binds to it. What may
 * change while the dialog is open, such as a cell's text or border, has its own change signal.
 */
#pragma once
// The grid-selection dialog's model: a dialog (cGridSelectionTabsBackend) holding grids, one
// per tab (cGridSelectionBackend), each holding cells (cGridSelectionBackendItem). A page
// backend builds the tree without a parent and hands it to QML (the engine then owns it); the
// popup "GridSelectionTabs" shows it and reports the choice to the dialog's result object.
#include "QtGUIComponents/QQmlObjectListModel.h"

#include <QColor>
#include <QObject>
#include <QString>

// One cell.
class cGridSelectionBackendItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool initialSelected READ initialSelected CONSTANT)
    Q_PROPERTY(bool selectable READ selectable CONSTANT)
    Q_PROPERTY(bool highlighted READ highlighted CONSTANT)
    Q_PROPERTY(bool visible READ visible CONSTANT)
    Q_PROPERTY(int param1 READ param1 CONSTANT)
    Q_PROPERTY(int param2 READ param2 CONSTANT)
    Q_PROPERTY(int minimumPixelSize READ minimumPixelSize CONSTANT)
    Q_PROPERTY(bool dimmedText READ dimmedText NOTIFY dimmedTextChanged)
    Q_PROPERTY(QString hoveredInfoString READ hoveredInfoString NOTIFY hoveredInfoStringChanged)
    Q_PROPERTY(bool hasBorderColour READ hasBorderColour NOTIFY borderColourChanged)
    Q_PROPERTY(QColor borderColour READ borderColour NOTIFY borderColourChanged)
public:
    // The grid becomes the QObject parent and so deletes the cell. The constructor does not add
    // the cell to the grid's list model; AddItem does both.
    cGridSelectionBackendItem(QObject* grid, QString const& text, bool selected, bool selectable, bool highlighted,
                              int param1, int param2, bool visible = true, int minimumPixelSize = 10);

    QString text() const { return mText; }
    bool selected() const { return mSelected; }
    // The state at construction. Comparing it with selected() tells whether the user changed the
    // cell, which is what a changed-only mode needs.
    bool initialSelected() const { return mInitialSelected; }
    bool selectable() const { return mSelectable; }
    bool highlighted() const { return mHighlighted; }
    bool visible() const { return mVisible; }
    // The two parameters identify the cell to whoever built it. The model stores and returns them
    // without interpreting them.
    int param1() const { return mParam1; }
    int param2() const { return mParam2; }
    int minimumPixelSize() const { return mMinimumPixelSize; }
    bool dimmedText() const { return mDimmedText; }
    QString hoveredInfoString() const { return mHoveredInfoString; }
    // Tells QML whether to use borderColour at all, so a view need not test the colour for
    // validity.
    bool hasBorderColour() const { return mHasBorderColour; }
    QColor borderColour() const { return mBorderColour; }

    // Each stores a different value and emits its change signal; an equal value does nothing.
    Q_INVOKABLE void setText(QString const& text);
    // Reached from QML by assigning the selected property, so unlike its neighbours it needs no
    // Q_INVOKABLE.
    void setSelected(bool selected);
    Q_INVOKABLE void setHoveredInfo(QString const& info);
    Q_INVOKABLE void setDimmedText(bool dimmed);
    // An invalid colour clears the border colour.
    Q_INVOKABLE void setBorderColour(QColor const& colour);

signals:
    void textChanged();
    void selectedChanged();
    void dimmedTextChanged();
    void hoveredInfoStringChanged();
    // Serves both hasBorderColour and borderColour, so bindings to either are refreshed by one
    // emission.
    void borderColourChanged();

private:
    QString mText;
    bool mSelected;
    // Has no setter: it must keep the starting value for the comparison to mean anything.
    bool mInitialSelected;
    bool mSelectable;
    bool mHighlighted;
    bool mVisible;
    int mParam1;
    int mParam2;
    int mMinimumPixelSize;
    bool mDimmedText = false;
    QString mHoveredInfoString;
    // Set together with mBorderColour in setBorderColour, and true exactly when that colour is
    // valid.
    bool mHasBorderColour = false;
    QColor mBorderColour;
};

// One grid (one tab).
class cGridSelectionBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString emptyInfoString READ emptyInfoString CONSTANT)
    Q_PROPERTY(int columns READ columns CONSTANT)
    Q_PROPERTY(int rows READ rows CONSTANT)
    Q_PROPERTY(int itemWidth READ itemWidth CONSTANT)
    Q_PROPERTY(int itemHeight READ itemHeight CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* items READ itemsModel CONSTANT)
    Q_PROPERTY(bool elideLabels READ elideLabels CONSTANT)
public:
    // Makes an empty grid with the dialog as its parent. The dialog's AddGrid also lists it in the
    // model that the tabs are shown from.
    cGridSelectionBackend(QObject* dialog, QString const& title, int columns, int itemWidth, int itemHeight,
                          QString const& emptyText = QString(), bool elideLabels = false);
    ~cGridSelectionBackend() override;

    QString title() const { return mTitle; }
    QString emptyInfoString() const { return mEmptyInfoString; }
    int columns() const { return mColumns; }
    // The item count divided by the columns, rounded up; a grid of no columns has no rows.
    int rows() const;
    // Cell width and height also determine the dialog's size: its width() and height() multiply
    // them by the columns and rows.
    int itemWidth() const { return mItemWidth; }
    int itemHeight() const { return mItemHeight; }
    bool elideLabels() const { return mElideLabels; }
    // The same list offered twice: as the non-template base class for the QML property, and below
    // with its element type for C++ callers.
    QQmlObjectListModelBase* itemsModel() const { return mItems; }
    QQmlObjectListModel<cGridSelectionBackendItem>* items() const { return mItems; }

    // Adds a cell made with this grid as its parent, and returns it.
    Q_INVOKABLE cGridSelectionBackendItem* AddItem(QString const& text, bool selected, bool selectable, bool highlighted,
                                       int param1, int param2, bool visible = true);

private:
    QString mTitle;
    QString mEmptyInfoString;
    // Zero or less is accepted and makes rows() return 0.
    int mColumns;
    int mItemWidth;
    int mItemHeight;
    bool mElideLabels;
    // Created with the grid as parent, but deleted explicitly in the destructor to fix the order
    // relative to the cells.
    QQmlObjectListModel<cGridSelectionBackendItem>* mItems;
};

// The dialog.
class cGridSelectionTabsBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* grids READ gridsModel CONSTANT)
    Q_PROPERTY(bool isSingleSelectionMode READ isSingleSelectionMode CONSTANT)
    Q_PROPERTY(bool isChangedOnlyMode READ isChangedOnlyMode CONSTANT)
    Q_PROPERTY(bool isSingleParamMode READ isSingleParamMode CONSTANT)
    Q_PROPERTY(bool hasTopLevelChoice READ hasTopLevelChoice CONSTANT)
    Q_PROPERTY(bool topLevelChoiceActive READ topLevelChoiceActive CONSTANT)
    Q_PROPERTY(int topLevelChoiceParam1 READ topLevelChoiceParam1 CONSTANT)
    Q_PROPERTY(int topLevelChoiceParam2 READ topLevelChoiceParam2 CONSTANT)
    Q_PROPERTY(QString topLevelChoice READ topLevelChoice CONSTANT)
    Q_PROPERTY(int width READ width CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)
    Q_PROPERTY(int initialTab READ initialTab NOTIFY initialTabChanged)
    Q_PROPERTY(int gridType READ gridType CONSTANT)
    Q_PROPERTY(bool mayNeedConfirm READ mayNeedConfirm CONSTANT)
    Q_PROPERTY(bool hasValidation READ hasValidation CONSTANT)
    Q_PROPERTY(bool itemUpdatesActive READ itemUpdatesActive WRITE setItemUpdatesActive NOTIFY
                   itemUpdatesActiveChanged)
public:
    // The numbers are part of the interface to QML, where create takes the mode as an int. Its
    // range check uses the first and last enumerator, so a mode added after CHANGED_ONLY needs
    // that check extended.
    enum eGridSelectionMode {
        SINGLE_SELECTION = 0,
        MULTI_SELECTION_SINGLE_PARAM = 1,
        MULTI_SELECTION = 2,
        CHANGED_ONLY_SINGLE_PARAM = 3,
        CHANGED_ONLY = 4,
    };
    // Makes the enumerators known to the meta-object system, by name as well as by value.
    Q_ENUM(eGridSelectionMode)

    cGridSelectionTabsBackend(QObject* parent, int gridType, eGridSelectionMode mode, QString const& title,
                              QObject* resultObject, int initialTab = 0, QString const& topLevelChoice = QString(),
                              bool topLevelChoiceActive = false, int topLevelChoiceParam1 = -1,
                              int topLevelChoiceParam2 = -1, int minimumWidth = 0, int minimumHeight = 0);
    ~cGridSelectionTabsBackend() override;

    QString title() const { return mTitle; }
    QQmlObjectListModelBase* gridsModel() const { return mGrids; }
    QQmlObjectListModel<cGridSelectionBackend>* grids() const { return mGrids; }
    eGridSelectionMode mode() const { return mMode; }
    // QML sees the mode through these three tests rather than as a number. They can overlap:
    // CHANGED_ONLY_SINGLE_PARAM answers true to both isChangedOnlyMode and isSingleParamMode,
    // while MULTI_SELECTION answers false to all three.
    bool isSingleSelectionMode() const { return mMode == SINGLE_SELECTION; }
    bool isChangedOnlyMode() const { return mMode == CHANGED_ONLY_SINGLE_PARAM || mMode == CHANGED_ONLY; }
    bool isSingleParamMode() const
    {
        return mMode == MULTI_SELECTION_SINGLE_PARAM || mMode == CHANGED_ONLY_SINGLE_PARAM;
    }
    // The text itself is the switch: with an empty one the dialog reports no top-level choice,
    // whatever the active flag and the two parameters hold.
    bool hasTopLevelChoice() const { return !mTopLevelChoice.isEmpty(); }
    bool topLevelChoiceActive() const { return mTopLevelChoiceActive; }
    int topLevelChoiceParam1() const { return mTopLevelChoiceParam1; }
    int topLevelChoiceParam2() const { return mTopLevelChoiceParam2; }
    QString topLevelChoice() const { return mTopLevelChoice; }
    // The content size the popup needs for the grids as they stand.
    int width() const;
    // Includes the fixed extra for the area around the grid and never falls below the minimum
    // height.
    int height() const;
    int initialTab() const { return mInitialTab; }
    // Emits initialTabChanged only for a different value. The index is not compared with the
    // number of grids.
    void setInitialTab(int tab);
    int gridType() const { return mGridType; }
    bool mayNeedConfirm() const { return mMayNeedConfirm; }
    // Sends no signal, as the property is CONSTANT, so call it before QML reads the dialog. The
    // same holds for setHasValidation.
    void setMayNeedConfirm(bool confirm) { mMayNeedConfirm = confirm; }
    bool hasValidation() const { return mHasValidation; }
    void setHasValidation(bool validation) { mHasValidation = validation; }
    bool itemUpdatesActive() const { return mItemUpdatesActive; }
    void setItemUpdatesActive(bool active);

    // Returns the pointer given at construction, for the popup to report the choice to.
    Q_INVOKABLE QObject* resultObject() const { return mResultObject; }

    // Adds a grid made with this dialog as its parent, and returns it.
    Q_INVOKABLE cGridSelectionBackend* AddGrid(QString const& title, int columns, int itemWidth, int itemHeight,
                                   QString const& emptyText = QString(), bool elideLabels = false);

signals:
    void updateGridItems();
    void initialTabChanged();
    void itemUpdatesActiveChanged();

private:
    int mGridType;
    eGridSelectionMode mMode;
    QString mTitle;
    // Not a child of the dialog, so deleting the dialog leaves it alone.
    QObject* mResultObject;
    int mInitialTab;
    QString mTopLevelChoice;
    bool mTopLevelChoiceActive;
    // The constructor's default for both parameters is -1.
    int mTopLevelChoiceParam1;
    int mTopLevelChoiceParam2;
    // Lower bounds for width() and height(). With the default of 0 the content alone decides.
    int mMinimumWidth;
    int mMinimumHeight;
    bool mMayNeedConfirm = false;
    bool mHasValidation = false;
    // Starts as true, so a first setItemUpdatesActive(true) emits nothing.
    bool mItemUpdatesActive = true;
    QQmlObjectListModel<cGridSelectionBackend>* mGrids;
};

// Builds dialog models from QML (QML type "GridSelectionBuilder" of the module "Brindlet" 1.0),
// as backend code builds them: the dialog is made without a parent and handed to the caller's
// engine, which then owns it; grids and cells are added with AddGrid and AddItem.
class cGridSelectionBuilder : public QObject
{
    Q_OBJECT
public:
    explicit cGridSelectionBuilder(QObject* parent = nullptr) : QObject(parent) {}

    // Const because the builder keeps no record of the dialogs it makes: each call returns a new,
    // empty one. A mode outside the enumeration is treated as SINGLE_SELECTION.
    Q_INVOKABLE cGridSelectionTabsBackend* create(int gridType, int mode, QString const& title, QObject* resultObject,
                                                  int initialTab = 0, QString const& topLevelChoice = QString(),
                                                  bool topLevelChoiceActive = false, int topLevelChoiceParam1 = -1,
                                                  int topLevelChoiceParam2 = -1, int minimumWidth = 0,
                                                  int minimumHeight = 0, bool mayNeedConfirm = false,
                                                  bool hasValidation = false) const;
};
