/*
 * Lets a switch network object read and set a Qt control through ReadSwitch and WriteSwitch. The
 * switch driver asks its control directly; a wrapper owns it, forwards links and Pressed, and
 * deletes it when the control announces its end. The combo-box driver answers from its own copy of
 * index and entry count. A network write changes that copy first and reaches the combo box through
 * a queued call, while a user's choice comes back through ComboIndexChanged, which updates the
 * copy under the message-poll lock.
 */
#include "QtGUIComponents/TWNetDrivers/Widgets/SwitchDrivers.h"

#include "QtGUIComponents/Widgets/Controls/ComboBoxWidget.h"
#include "QtGUIComponents/Widgets/Switches/SwitchWidget.h"
#include "TWNet/Core/Syscall.h"

#include <QAbstractItemModel>

// ---- cSwitchWidgetDriver --------------------------------------------------------------------

cSwitchWidgetDriver::cSwitchWidgetDriver(cSwitchControl* control, const char* name)
    : cSwitchWidgetDriver(name, control, nullptr)
{
}

cSwitchWidgetDriver::cSwitchWidgetDriver(const char* name, cSwitchControl* control, QObject* parent)
    : QObject(parent)
    , cSwitchBaseDriver(name, true)
    , mSwitchControl(control)
{
    // A queued Qt connection looks argument types up by name, so UBYTE has to be registered before
    // Pressed or StateChanged can cross threads.
    qRegisterMetaType<UBYTE>("UBYTE");
    // The widget is named like its network object.
    if (control)
        control->SetName(name);
}

UBYTE cSwitchWidgetDriver::ReadSwitch() { return mSwitchControl ? UBYTE(mSwitchControl->mCurrentState) : mValue; }

// Pressed goes out on each write, even of the same value, while StateChanged needs a real change.
// Writing 1 over 1 emits Pressed alone; writing 0 over 1 emits both, Pressed first.
void cSwitchWidgetDriver::WriteSwitch(UBYTE value)
{
    UBYTE const old = ReadSwitch();
    SetSwitchValue(value);
    emit Pressed(value);
    if (value != old)
        emit StateChanged(value);
}

void cSwitchWidgetDriver::SetSwitchValue(UBYTE value)
{
    if (mSwitchControl)
        mSwitchControl->SetState(value);
    else
        mValue = value;
}

// ---- cSwitchControlDriverWrapper ------------------------------------------------------------

cSwitchControlDriverWrapper::cSwitchControlDriverWrapper(QObject* parent)
    : QObject(parent)
{
}

cSwitchControlDriverWrapper::cSwitchControlDriverWrapper(cSwitchControlWidget* widget, const char* name)
    : QObject(widget)
{
    Create(widget, widget, name);
    // As a child of the widget, the wrapper would otherwise be destroyed only while the widget's
    // base classes are torn down. The direct connection deletes the driver inside the emission
    // itself.
    if (widget)
        mControlLink = connect(widget, &cSwitchControlWidget::AboutToBeDeleted, this,
                               &cSwitchControlDriverWrapper::SwitchControlAboutToBeDeleted, Qt::DirectConnection);
}

cSwitchControlDriverWrapper::cSwitchControlDriverWrapper(cSwitchControlObject* object, const char* name)
    : QObject(object)
{
    Create(object, object, name);
    if (object)
        mControlLink = connect(object, &cSwitchControlObject::AboutToBeDeleted, this,
                               &cSwitchControlDriverWrapper::SwitchControlAboutToBeDeleted, Qt::DirectConnection);
}

void cSwitchControlDriverWrapper::Create(QObject*, cSwitchControl* switchControl, const char* name)
{
    {
        cSyscallMessagesPollLocker lock;
        mDriver = new cSwitchWidgetDriver(switchControl, name);
    }
    connect(mDriver, &cSwitchWidgetDriver::Pressed, this, &cSwitchControlDriverWrapper::Pressed);
}

cSwitchControlDriverWrapper::~cSwitchControlDriverWrapper() { DeleteDriver(); }

// Reached from both the destructor and the control's notice. Clearing mDriver makes a second call
// return before it takes the lock.
void cSwitchControlDriverWrapper::DeleteDriver()
{
    if (!mDriver)
        return;
    cSyscallMessagesPollLocker lock;
    delete mDriver;
    mDriver = nullptr;
}

void cSwitchControlDriverWrapper::SwitchControlAboutToBeDeleted()
{
    // The first announcement takes the driver and its object, before any of the control goes.
    DeleteDriver();
    // By the connection itself: a slot-name disconnect does not match a member-pointer connect.
    disconnect(mControlLink);
}

void cSwitchControlDriverWrapper::Link(const char* path, UWORD parameter, UBYTE remove, UBYTE sync)
{
    if (mDriver)
        mDriver->cSwitchBaseDriver::Link(path, parameter, remove, sync, true);
}

cNetObject* cSwitchControlDriverWrapper::GetAudioObject() const
{
    return mDriver ? mDriver->GetAudioObject() : nullptr;
}

// ---- cComboBoxSwitchDriverQObject -----------------------------------------------------------

cComboBoxSwitchDriverQObject::cComboBoxSwitchDriverQObject(cComboBoxWidget* combo, const char* name,
                                                           cExternalControllerManagerBase* manager)
    : QObject(combo)
    , cSwitchBaseDriver(name, true)
    , mComboBox(combo)
    , mExternalControllerManager(manager)
{
    if (!combo)
        return;
    combo->setObjectName(QString::fromLatin1(name ? name : ""));
    mCount = combo->count();
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &cComboBoxSwitchDriverQObject::ComboIndexChanged);
    // Qt emits the signals connected below once the model has changed, so count() already gives
    // the new number in CountChanged. They come from the model the combo box holds at this moment.
    QAbstractItemModel* model = combo->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &cComboBoxSwitchDriverQObject::CountChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &cComboBoxSwitchDriverQObject::CountChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &cComboBoxSwitchDriverQObject::CountChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &cComboBoxSwitchDriverQObject::CountChanged);
    if (manager)
        connect(combo, &cComboBoxWidget::UserControl, this, &cComboBoxSwitchDriverQObject::UserControl);
}

cComboBoxSwitchDriverQObject::~cComboBoxSwitchDriverQObject()
{
    // Under the lock no delivery is running, and once the object is gone none can start; only
    // then may the half-destroyed combo box around us be left behind.
    cSyscallMessagesPollLocker lock;
    DestroyAudioObject();
    // Forgotten without a word: the combo box is half gone already.
    if (mExternalControllerManager)
        mExternalControllerManager->WidgetDriverDeleted(mComboBox);
}

void cComboBoxSwitchDriverQObject::CountChanged()
{
    cSyscallMessagesPollLocker lock;
    mCount = mComboBox->count();
}

UBYTE cComboBoxSwitchDriverQObject::ReadSwitch() { return mCurrentIndex; }

// Bounds a network value to the last entry: with 4 entries, 9 becomes 3.
UBYTE cComboBoxSwitchDriverQObject::ClampIndex(UBYTE value) const
{
    // An empty list gives 255, which selects nothing.
    return value >= mCount ? static_cast<UBYTE>(mCount - 1) : value;
}

// The copy changes at once, so ReadSwitch gives the new index before the combo box shows it. When
// the queued ApplyIndex makes the combo box emit its change signal, ComboIndexChanged finds the
// same index and returns, which keeps the step position from being reset.
void cComboBoxSwitchDriverQObject::SelectIndex(UBYTE index)
{
    if (index == mCurrentIndex)
        return;
    mCurrentIndex = index;
    // On the combo box's thread, never from here.
    QMetaObject::invokeMethod(this, "ApplyIndex", Qt::QueuedConnection, Q_ARG(int, index));
}

void cComboBoxSwitchDriverQObject::ApplyIndex(int index)
{
    if (mComboBox)
        mComboBox->setCurrentIndex(index);
}

void cComboBoxSwitchDriverQObject::WriteSwitch(UBYTE value)
{
    SelectIndex(ClampIndex(value));
    // The step position moves to the start of the entry, index 3 giving 768, so later deltas count
    // on from there.
    mDeltaPosition = static_cast<UWORD>(ReadSwitch() * 256);
}

void cComboBoxSwitchDriverQObject::SetValue(UBYTE value) { SelectIndex(ClampIndex(value)); }

// Moves a position with 256 units per entry, so small deltas add up before the index changes. With
// 5 entries the range is 1024 and the step min(12, 256) = 12: from 0, a delta of 21 reaches 252
// and stays on entry 0, while 22 reaches 264 and selects entry 1. From 87 entries on, the step is
// a whole entry. A single entry has range 0 and stays at 0.
void cComboBoxSwitchDriverQObject::WriteSwitchDelta(SWORD delta)
{
    int const count = mCount;
    UWORD const range = static_cast<UWORD>((count - 1) * 256);
    int const step = range != 0 ? std::min(3 * (count - 1), 256) : 1;
    int p = mDeltaPosition + static_cast<SWORD>(step * delta);
    p = std::max(0, std::min(p, static_cast<int>(range)));
    mDeltaPosition = static_cast<UWORD>(p);
    int index = p / 256;
    if (index >= count)
        index = count - 1;
    SelectIndex(static_cast<UBYTE>(index));
}

// Runs for a user's choice and for the echo of ApplyIndex alike; only an index that differs from
// the copy realigns the step position.
void cComboBoxSwitchDriverQObject::ComboIndexChanged(int index)
{
    cSyscallMessagesPollLocker lock;
    if (index == mCurrentIndex)
        return;
    mCurrentIndex = static_cast<UBYTE>(index);
    mDeltaPosition = static_cast<UWORD>(index * 256);
}

// Acts only when the request differs from the present state: true connects an unconnected combo
// box, false disconnects a connected one. The link uses the network object's name, so without an
// object none is made.
void cComboBoxSwitchDriverQObject::UserControl(bool Value)
{
    if (!mExternalControllerManager || !mComboBox)
        return;
    if (mComboBox->IsConnectedToExternalControl()) {
        if (!Value)
            mExternalControllerManager->DisconnectWidget(mComboBox);
        return;
    }
    if (Value && GetAudioObject())
        mExternalControllerManager->ConnectWidget(mComboBox, QString::fromLatin1(GetAudioObject()->GetName()),
                                                  cSwitchBaseDriver::DELTA_PARAMETER, 0,
                                                  cExternalControllerManagerBase::DELTA_VALUE);
}
