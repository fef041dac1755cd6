/*
 * Holds what a grid backend writes for one cell and passes changes on to QML. A setter stores the
 * new value before it emits, so a binding that rereads the property inside the signal already gets
 * the new value. The equality test up front keeps a grid that rewrites its cells on a rebuild from
 * waking bindings whose values did not change.
 */
#include "SystemManager/MixerPages/IOGridCellBackend.h"

#include "SystemManager/ParamHub.h"

#include <QQmlEngine>

cIOGridCellBackend::cIOGridCellBackend(QObject* parent, int row, int column, cParamHubBoolDriver* muteSwitchDriver,
                                       cParamHubCCDriver* faderDriver)
    : QObject(parent), mRow(row), mColumn(column), mMuteSwitchDriver(muteSwitchDriver), mFaderDriver(faderDriver)
{
    // Set explicitly because the QML engine may otherwise claim a parentless object returned from
    // an invokable call and garbage-collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QObject* cIOGridCellBackend::muteSwitchDriverObject() const { return mMuteSwitchDriver; }
QObject* cIOGridCellBackend::faderDriverObject() const { return mFaderDriver; }

void cIOGridCellBackend::SetActive(bool active)
{
    if (active == mActive)
        return;
    mActive = active;
    emit activeChanged();
}

void cIOGridCellBackend::SetDisplayed(bool displayed)
{
    if (displayed == mDisplayed)
        return;
    mDisplayed = displayed;
    emit displayedChanged();
}

void cIOGridCellBackend::SetRow(int row)
{
    if (row == mRow)
        return;
    mRow = row;
    emit rowChanged();
}

void cIOGridCellBackend::SetColumn(int column)
{
    if (column == mColumn)
        return;
    mColumn = column;
    emit columnChanged();
}

void cIOGridCellBackend::SetText(QString const& text)
{
    if (text == mText)
        return;
    mText = text;
    emit textChanged();
}

void cIOGridCellBackend::SetColour(QColor const& colour)
{
    if (colour == mColour)
        return;
    mColour = colour;
    emit colourChanged();
}

void cIOGridCellBackend::SetTextColour(QColor const& colour)
{
    if (colour == mTextColour)
        return;
    mTextColour = colour;
    emit textColourChanged();
}

void cIOGridCellBackend::SetDrivers(cParamHubBoolDriver* muteSwitchDriver, cParamHubCCDriver* faderDriver)
{
    // The two pointers share one signal, so both must match to skip it, and both are stored before
    // the emit so that no binding sees a mixed pair.
    if (muteSwitchDriver == mMuteSwitchDriver && faderDriver == mFaderDriver)
        return;
    mMuteSwitchDriver = muteSwitchDriver;
    mFaderDriver = faderDriver;
    emit driversChanged();
}
