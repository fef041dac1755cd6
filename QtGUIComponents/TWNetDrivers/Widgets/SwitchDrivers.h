#pragma once
// The drivers that bind a switch-like control to a switch network object (0x1000 the value,
// one byte; 0x1001 a signed step): any switch control, or none (the driver then keeps the
// value), a wrapper that drops its driver under the message-poll lock when the control goes,
// and the combo-box driver, whose value is the current entry.
#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"
#include "TWNet/Core/SwitchObject.h"

#include <QObject>

class cSwitchControl;
class cSwitchControlWidget;
class cSwitchControlObject;
class cComboBoxWidget;

class cSwitchWidgetDriver : public QObject, public cSwitchBaseDriver
{
    Q_OBJECT
public:
    // Whoever makes one directly holds the message-poll lock around its creation and deletion.
    cSwitchWidgetDriver(cSwitchControl* control, const char* name);
    cSwitchWidgetDriver(const char* name, cSwitchControl* control, QObject* parent);

    UBYTE ReadSwitch() override;
    void WriteSwitch(UBYTE value) override;
    virtual void SetSwitchValue(UBYTE value);

signals:
    void Pressed(UBYTE Pressed);
    void StateChanged(UBYTE Value);

private:
    cSwitchControl* mSwitchControl;
    UBYTE mValue = 0;
};

class cSwitchControlDriverWrapper : public QObject
{
    Q_OBJECT
public:
    explicit cSwitchControlDriverWrapper(QObject* parent);
    cSwitchControlDriverWrapper(cSwitchControlWidget* widget, const char* name);
    cSwitchControlDriverWrapper(cSwitchControlObject* object, const char* name);
    ~cSwitchControlDriverWrapper() override;

    // Both ways between (path, parameter) and the switch value; nothing without a driver.
    void Link(const char* path, UWORD parameter, UBYTE remove, UBYTE sync);
    cNetObject* GetAudioObject() const;
    cSwitchWidgetDriver* GetDriver() const { return mDriver; }

signals:
    void Pressed(UBYTE Pressed);

protected slots:
    void SwitchControlAboutToBeDeleted();

private:
    void Create(QObject* control, cSwitchControl* switchControl, const char* name);
    void DeleteDriver();

    cSwitchWidgetDriver* mDriver = nullptr;
    // The control's deletion notice, undone by its first emission.
    QMetaObject::Connection mControlLink;
};

// The combo box is touched on its own thread only: the message-poll thread hands index changes
// to this driver's thread queued, and the driver's deletion takes the message-poll lock, so no
// delivery can run while the combo box is being torn down.
class cComboBoxSwitchDriverQObject : public QObject, public cSwitchBaseDriver
{
    Q_OBJECT
public:
    cComboBoxSwitchDriverQObject(cComboBoxWidget* combo, const char* name, cExternalControllerManagerBase* manager);
    ~cComboBoxSwitchDriverQObject() override;

    UBYTE ReadSwitch() override;
    void WriteSwitch(UBYTE value) override;
    void WriteSwitchDelta(SWORD delta) override;
    // As WriteSwitch, leaving the step position alone.
    void SetValue(UBYTE value);

    UWORD GetDeltaPosition() const { return mDeltaPosition; }

public slots:
    void UserControl(bool Value);

private slots:
    void ComboIndexChanged(int index);
    void CountChanged();
    void ApplyIndex(int index);

private:
    UBYTE ClampIndex(UBYTE value) const;
    void SelectIndex(UBYTE index);

    cComboBoxWidget* mComboBox;
    UBYTE mCurrentIndex = 0;
    UWORD mDeltaPosition = 0;
    // The number of entries, kept from the GUI thread under the message-poll lock.
    int mCount = 0;
    cExternalControllerManagerBase* mExternalControllerManager;
};
