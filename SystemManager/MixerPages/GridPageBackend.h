#pragma once
// The common ground of the grid pages' backends (the I/O patch grid, the assign grid, the
// crossfade grid): the row and column item models, the cells, the interface the shared
// control GridControl calls, and the scheduling of rebuilds.
//
// A grid rebuilds whole: the old axis items and cells go to deleteLater (QML may still hold
// them until the models change), the models and the cell list are emptied, the subclass makes
// the current mode's items and cells, and cellsChanged comes last. While the grid shows,
// ScheduleRefresh coalesces a burst of notifications (names, colours, stereo or crossover
// changes) into one rebuild 50 ms later; while it is hidden it does nothing, and showing it
// again rebuilds anyway.
//
// Cell colours are common to the three grids: off is black with #dddddd text, on the reverse.
// A dragged line or box is previewed and applied by one rule: 0 when it is empty or every
// cell in it is on (applying switches them all off), 1 when any cell is off (applying
// switches every off cell on), 2 when the outcome is neither (the subclass decides).
//
// Everything QML calls checks its places first: a row or column outside the grid, or a line
// whose row and column lists differ in length, is logged and changes nothing. GUI thread
// only; notifications from the network reach a grid through queued signals.
#include "QtGUIComponents/GridSelectionBackend.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/MixerPages/IOGridCellBackend.h"
#include "SystemManager/MixerPages/IOGridLeftAxisItemBackend.h"
#include "SystemManager/MixerPages/IOGridTopAxisItemBackend.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QVector>

class cSystemManager;
class cParamHubBoolDriver;
class cParamHubCCDriver;

class cGridPageBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* leftAxis READ leftAxisModel NOTIFY leftAxisChanged)
    Q_PROPERTY(QQmlObjectListModelBase* topAxis READ topAxisModel NOTIFY topAxisChanged)
    Q_PROPERTY(QList<QObject*> cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(bool allowControls READ allowControls NOTIFY allowControlsChanged)
    Q_PROPERTY(bool showText READ showText NOTIFY showTextChanged)
public:
    static constexpr int REFRESH_DELAY_MS = 50;
    // Preview colours of a line or box.
    enum eLineColour { LINE_SWITCHES_OFF = 0, LINE_SWITCHES_ON = 1, LINE_NOT_PLAIN = 2 };
    static QColor OffColour() { return QColor(0, 0, 0); }
    static QColor OnColour() { return QColor(221, 221, 221); }

    ~cGridPageBackend() override;

    QQmlObjectListModelBase* leftAxisModel() const { return mLeftAxis; }
    QQmlObjectListModelBase* topAxisModel() const { return mTopAxis; }
    QQmlObjectListModel<cIOGridLeftAxisItemBackend>* LeftAxis() const { return mLeftAxis; }
    QQmlObjectListModel<cIOGridTopAxisItemBackend>* TopAxis() const { return mTopAxis; }
    QList<QObject*> cells() const;
    QList<cIOGridCellBackend*> const& Cells() const { return mCells; }
    int Rows() const { return mLeftAxis->count(); }
    int Columns() const { return mTopAxis->count(); }
    // The cell drawn at that place, or null.
    cIOGridCellBackend* CellAt(int row, int column) const;

    bool showing() const { return mShowing; }
    // True rebuilds the current mode at once; showingChanged follows a change.
    void setShowing(bool showing);
    virtual bool allowControls() const { return false; }
    virtual bool showText() const { return false; }
    bool RefreshPending() const { return mRefreshPending; }

    // ---- the grid interface of GridControl
    Q_INVOKABLE bool valueAt(int row, int column) const;
    Q_INVOKABLE QString textAt(int row, int column) const;
    // A plain click on a cell; true asks the control for the picker of the cell.
    Q_INVOKABLE bool clicked(int row, int column);
    Q_INVOKABLE int getLineColour(QVector<int> const& rows, QVector<int> const& columns) const;
    Q_INVOKABLE cGridSelectionTabsBackend* shiftLineClick(QVector<int> const& rows, QVector<int> const& columns);
    Q_INVOKABLE virtual bool shiftLineForbidRowDupes() const { return false; }
    Q_INVOKABLE virtual bool shiftLineForbidColumnDupes() const { return false; }
    Q_INVOKABLE virtual bool shiftBoxPermitted() const { return false; }
    Q_INVOKABLE int getBoxColour(int minRow, int minColumn, int rows, int columns) const;
    Q_INVOKABLE cGridSelectionTabsBackend* shiftBoxClick(int minRow, int minColumn, int rows, int columns);

    // The cell colours of a state, with the signals of every field that changes.
    static void SetCellState(cIOGridCellBackend& cell, bool on);

public slots:
    // While the grid shows and no refresh is pending: one rebuild REFRESH_DELAY_MS later.
    void ScheduleRefresh();

signals:
    void leftAxisChanged();
    void topAxisChanged();
    void cellsChanged();
    void showingChanged();
    void allowControlsChanged();
    void showTextChanged();

protected:
    cGridPageBackend(cSystemManager& systemManager, QObject* parent = nullptr);

    // Makes the current mode's axis items and cells with the Add... calls below.
    virtual void BuildCurrentMode() = 0;
    // A plain click on a cell inside the grid.
    virtual bool CellClicked(int row, int column) = 0;
    // Switches one cell inside the grid on or off (what that means is the grid's).
    virtual void SetCellValue(int row, int column, bool on) = 0;
    // Whether the place (inside the grid) is on: by default, a displayed cell there is on.
    virtual bool CellValue(int row, int column) const;
    // The text of the place (inside the grid): by default, that of the cell there.
    virtual QString CellText(int row, int column) const;
    // The preview colour of a line or box (places inside the grid); by the common rule.
    virtual int CellsColour(QList<QPoint> const& cells) const;
    // Applies a line or box of that colour: by the common rule, no picker.
    virtual cGridSelectionTabsBackend* ApplyCells(QList<QPoint> const& cells, int colour);

    // Rebuilds the current mode now.
    void Rebuild();
    // Forgets a pending refresh (a rebuild made another way already shows the change).
    void ClearRefreshPending();

    // The items of the mode being built, in row or column order, and its cells.
    cIOGridLeftAxisItemBackend* AddLeftAxisItem(int index, QString const& label, QString const& name,
                                                bool hasColour = false, QColor const& colour = QColor(),
                                                QString const& extraText = QString());
    cIOGridTopAxisItemBackend* AddTopAxisItem(int index, QString const& label, QString const& name,
                                              bool hasColour = false, QColor const& colour = QColor());
    cIOGridCellBackend* AddCell(int row, int column, bool on, QString const& text = QString(), bool displayed = true,
                                cParamHubBoolDriver* muteSwitchDriver = nullptr,
                                cParamHubCCDriver* faderDriver = nullptr);

    cSystemManager& mSystemManager;

private slots:
    void TimerSlotRefreshCurrentMode();

private:
    // Whether a place lies inside the grid; logs who asked when it does not.
    bool Inside(int row, int column, char const* caller) const;
    // The cells of a line, or false (logged) when the lists differ in length or name a place
    // outside the grid.
    bool LineCells(QVector<int> const& rows, QVector<int> const& columns, QList<QPoint>& cells,
                   char const* caller) const;
    // The cells of a box cut to the grid, or false (logged) when boxes are not permitted.
    bool BoxCells(int minRow, int minColumn, int rows, int columns, QList<QPoint>& cells, char const* caller) const;
    static quint64 Key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    QQmlObjectListModel<cIOGridLeftAxisItemBackend>* mLeftAxis;
    QQmlObjectListModel<cIOGridTopAxisItemBackend>* mTopAxis;
    QList<cIOGridCellBackend*> mCells;
    QHash<quint64, cIOGridCellBackend*> mCellIndex;
    QList<cIOGridLeftAxisItemBackend*> mNewLeftItems;
    QList<cIOGridTopAxisItemBackend*> mNewTopItems;
    bool mBuilding = false;
    bool mShowing = false;
    bool mRefreshPending = false;
    QTimer mRefreshTimer;
};
