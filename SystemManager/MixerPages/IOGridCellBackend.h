#pragma once
// One cell of a grid page (the I/O patch grid, the assign grid, the crossfade grid). The cell
// has no behaviour of its own: the grid backend that owns it (its parent) writes its fields
// and the control draws them. The application owns it; QML never deletes it.
#include <QColor>
#include <QObject>
#include <QString>

class cParamHubBoolDriver;
class cParamHubCCDriver;

class cIOGridCellBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool displayed READ displayed NOTIFY displayedChanged)
    Q_PROPERTY(int row READ row NOTIFY rowChanged)
    Q_PROPERTY(int column READ column NOTIFY columnChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(QColor textColour READ textColour NOTIFY textColourChanged)
    Q_PROPERTY(QObject* muteSwitchDriver READ muteSwitchDriverObject NOTIFY driversChanged)
    Q_PROPERTY(QObject* faderDriver READ faderDriverObject NOTIFY driversChanged)
public:
    // The crosspoint drivers are borrowed (grids with controls only) and never deleted here;
    // a crosspoint that makes them after the cell hands them over with SetDrivers.
    cIOGridCellBackend(QObject* parent, int row, int column, cParamHubBoolDriver* muteSwitchDriver = nullptr,
                       cParamHubCCDriver* faderDriver = nullptr);

    bool active() const { return mActive; }
    bool displayed() const { return mDisplayed; }
    int row() const { return mRow; }
    int column() const { return mColumn; }
    QString text() const { return mText; }
    QColor colour() const { return mColour; }
    QColor textColour() const { return mTextColour; }
    cParamHubBoolDriver* muteSwitchDriver() const { return mMuteSwitchDriver; }
    cParamHubCCDriver* faderDriver() const { return mFaderDriver; }

    // Plain field writers for the grid backends: each stores a different value and emits
    // its signal; an equal value does nothing.
    void SetActive(bool active);
    void SetDisplayed(bool displayed);
    void SetRow(int row);
    void SetColumn(int column);
    void SetText(QString const& text);
    void SetColour(QColor const& colour);
    void SetTextColour(QColor const& colour);
    void SetDrivers(cParamHubBoolDriver* muteSwitchDriver, cParamHubCCDriver* faderDriver);

signals:
    void activeChanged();
    void displayedChanged();
    void rowChanged();
    void columnChanged();
    void textChanged();
    void colourChanged();
    void textColourChanged();
    void driversChanged();

private:
    QObject* muteSwitchDriverObject() const;
    QObject* faderDriverObject() const;

    bool mActive = false;
    bool mDisplayed = true;
    int mRow;
    int mColumn;
    QString mText;
    QColor mColour = QColor(0, 0, 0);
    QColor mTextColour = QColor(221, 221, 221);
    cParamHubBoolDriver* mMuteSwitchDriver;
    cParamHubCCDriver* mFaderDriver;
};
