#pragma once
// A combo box that reports the opening and closing of its popup (so that a driver can attach it
// to an external control while the user picks) and keeps an attached flag.
#include <QComboBox>

class cComboBoxWidget : public QComboBox
{
    Q_OBJECT
public:
    explicit cComboBoxWidget(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;
    bool IsConnectedToExternalControl() const { return mConnectedToExternalControl; }

signals:
    void UserControl(bool Value);

public slots:
    void ConnectedToExternalControl();
    void DisconnectedFromExternalControl();

private:
    bool mConnectedToExternalControl = false;
};
