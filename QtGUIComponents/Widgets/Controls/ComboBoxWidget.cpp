/*
 * Adds a signal for the popup opening and closing to a combo box, and an attached flag whose
 * setters request a repaint.
 */
#include "QtGUIComponents/Widgets/Controls/ComboBoxWidget.h"

#include "QtGUIComponents/Widgets/DrawingUtility.h"

cComboBoxWidget::cComboBoxWidget(QWidget* parent) : QComboBox(parent) {}

void cComboBoxWidget::showPopup()
{
    QComboBox::showPopup();
    // Emitted after the base class call, whether or not a popup actually appeared.
    emit UserControl(true);
}

void cComboBoxWidget::hidePopup()
{
    QComboBox::hidePopup();
    emit UserControl(false);
}

void cComboBoxWidget::ConnectedToExternalControl()
{
    mConnectedToExternalControl = true;
    cDrawingUtility::Update(this);
}

void cComboBoxWidget::DisconnectedFromExternalControl()
{
    mConnectedToExternalControl = false;
    cDrawingUtility::Update(this);
}
