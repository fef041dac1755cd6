/*
 * Builds the one driver that matches a widget's controller type and passes calls on to it. Init
 * picks the driver class and keeps the object under two pointers: mLinearDriver or
 * mNonLinearDriver for calls and deletion, and mValueInterpreter for its Qt side. Plain links and
 * queries go to whichever driver pointer is set, while range links and posted values are for
 * linear drivers only. Value changes travel the other way, from the interpreter's signal through
 * ValueChanged to ValueChangedSignal. The driver's life ends with the widget's notice or the
 * wrapper's destructor, whichever comes first.
 */
#include "QtGUIComponents/TWNetDrivers/Widgets/UserControlDriverWrapper.h"

#include "QtGUIComponents/TWNetDrivers/Widgets/UserControlDrivers.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

// Init is not called here, so the widget's controller type is left as it is and its deletion
// notice is not connected.
cUserControlDriverWrapper::cUserControlDriverWrapper(cUserControl* widget,
                                                     cUserControl::eContinuousControllerType kind)
    : QObject(widget)
    , mKind(kind)
{
}

cUserControlDriverWrapper::cUserControlDriverWrapper(const cTWCCFormat* format, cUserControl* widget,
                                                     const char* name, UWORD lower, UWORD upper, bool levelType,
                                                     cExternalControllerManagerBase* manager,
                                                     cUserControl::eContinuousControllerType kind)
    : QObject(widget)
    , mKind(kind)
{
    Init(format, widget, name, lower, upper, levelType, nullptr, manager);
}

cUserControlDriverWrapper::cUserControlDriverWrapper(const cTWCCFormat* format, cUserControl* widget,
                                                     const char* name, const cNonLinearLookup* lookup,
                                                     cExternalControllerManagerBase* manager)
    : QObject(widget)
    , mKind(cUserControl::NON_LINEAR)
{
    Init(format, widget, name, 0, 0, false, lookup, manager);
}

cUserControlDriverWrapper::~cUserControlDriverWrapper() { DeleteDriver(); }

void cUserControlDriverWrapper::Init(const cTWCCFormat* format, cUserControl* widget, const char* name,
                                     UWORD lower, UWORD upper, bool levelType, const cNonLinearLookup* lookup,
                                     cExternalControllerManagerBase* manager)
{
    // The type is in place before the driver's constructor hands the widget its range settings.
    if (widget)
        widget->SetContinuousControllerType(mKind);
    {
        // The driver's network object registers with the registry the message-poll thread uses.
        cSyscallMessagesPollLocker lock;
        // At most one of mLinearDriver and mNonLinearDriver gets set, and the forwarding methods
        // and DeleteDriver rely on that when they test one and then the other.
        switch (mKind) {
        case cUserControl::LINEAR_WITH_DELTA: {
            auto* driver = new cUserControlCCDeltaDriverQObject(format, widget, name, lower, upper, levelType, manager);
            mLinearDriver = driver;
            mValueInterpreter = driver;
            break;
        }
        case cUserControl::LINEAR: {
            auto* driver = new cUserControlCCDriverQObject(format, widget, name, lower, upper, levelType, manager);
            mLinearDriver = driver;
            mValueInterpreter = driver;
            break;
        }
        case cUserControl::NON_LINEAR: {
            auto* driver = new cUserControlNonLinearCCDriverQObject(format, widget, name, lookup, manager);
            mNonLinearDriver = driver;
            mValueInterpreter = driver;
            break;
        }
        case cUserControl::DELAYED_LINEAR_WITH_DELTA: {
            auto* driver =
                new cUserControlDelayedCCDeltaDriverQObject(format, widget, name, lower, upper, levelType, manager);
            mLinearDriver = driver;
            mValueInterpreter = driver;
            break;
        }
        default:
            // Both driver pointers stay null, so the wrapper then behaves like one made without a
            // driver.
            TRACE_ERR("Unknown continuous controller type %d: no driver", static_cast<int>(mKind));
            break;
        }
        if (mValueInterpreter) {
            // With no Qt parent, the driver is deleted by DeleteDriver alone. A parent would
            // delete it as well, and without taking the message-poll lock.
            mValueInterpreter->setParent(nullptr);
            connect(mValueInterpreter, &cValueInterpreterQObject::ValueChanged, this,
                    &cUserControlDriverWrapper::ValueChanged);
        }
    }
    // The wrapper is a child of the widget, so its own destructor may run only late in the
    // widget's destruction. The direct connection removes the driver during the emission, before
    // the teardown goes on.
    if (widget)
        connect(widget, &cUserControl::AboutToBeDeleted, this, &cUserControlDriverWrapper::UserControlAboutToBeDeleted,
                Qt::DirectConnection);
}

// The widget's notice and the destructor both end here. Clearing all three pointers makes a second
// call return before it takes the lock, and GetValueInterpreter gives null from then on.
void cUserControlDriverWrapper::DeleteDriver()
{
    if (!mLinearDriver && !mNonLinearDriver)
        return;
    cSyscallMessagesPollLocker lock;
    // Through the driver part, whose destructor is virtual: it takes the network object with it.
    if (mLinearDriver)
        delete mLinearDriver;
    else
        delete mNonLinearDriver;
    mLinearDriver = nullptr;
    mNonLinearDriver = nullptr;
    mValueInterpreter = nullptr;
}

void cUserControlDriverWrapper::UserControlAboutToBeDeleted() { DeleteDriver(); }

// Virtual, so a subclass can replace the plain forwarding; the connection made in Init still
// reaches the override.
void cUserControlDriverWrapper::ValueChanged() { emit ValueChangedSignal(); }

// The non-linear kind is refused with a trace, whether or not a driver exists; for the other kinds
// a missing driver is passed over in silence.
void cUserControlDriverWrapper::LinkRange(const char* path, UWORD parameter, UBYTE remove)
{
    if (mKind == cUserControl::NON_LINEAR) {
        TRACE_ERR("LinkRange called for NON_LINEAR");
        return;
    }
    if (mLinearDriver)
        mLinearDriver->LinkRange(path, parameter, remove);
}

void cUserControlDriverWrapper::ReverseLinkRange(const char* path, UWORD parameter, UBYTE remove)
{
    if (mKind == cUserControl::NON_LINEAR) {
        TRACE_ERR("LinkRange called for NON_LINEAR");
        return;
    }
    if (mLinearDriver)
        mLinearDriver->ReverseLinkRange(path, parameter, remove);
}

void cUserControlDriverWrapper::Link(const char* path, UWORD parameter, UBYTE remove, bool bidirect)
{
    if (mLinearDriver)
        mLinearDriver->Link(path, parameter, remove, bidirect);
    else if (mNonLinearDriver)
        mNonLinearDriver->Link(path, parameter, remove, bidirect);
}

void cUserControlDriverWrapper::ReverseLink(const char* path, UWORD parameter, UBYTE remove, bool bidirect)
{
    if (mLinearDriver)
        mLinearDriver->ReverseLink(path, parameter, remove, bidirect);
    else if (mNonLinearDriver)
        mNonLinearDriver->ReverseLink(path, parameter, remove, bidirect);
}

UWORD cUserControlDriverWrapper::GetControllerRangeLower() const
{
    if (mNonLinearDriver)
        return mNonLinearDriver->GetControllerRangeLower();
    return mLinearDriver ? mLinearDriver->GetLower() : 0;
}

UWORD cUserControlDriverWrapper::GetControllerRangeUpper() const
{
    if (mNonLinearDriver)
        return mNonLinearDriver->GetControllerRangeUpper();
    return mLinearDriver ? mLinearDriver->GetUpper() : 0;
}

void cUserControlDriverWrapper::PostContinuousControllerValue(UWORD value)
{
    if (mKind == cUserControl::NON_LINEAR) {
        TRACE_ERR("PostContinuousControllerValue called for NON_LINEAR");
        return;
    }
    if (mLinearDriver)
        mLinearDriver->PostContinuousControllerValue(value);
}

void cUserControlDriverWrapper::PostContinuousControllerRangeAndValue(UWORD lower, UWORD upper, UWORD value)
{
    if (mKind == cUserControl::NON_LINEAR) {
        TRACE_ERR("PostContinuousControllerRangeAndValue called for NON_LINEAR");
        return;
    }
    if (mLinearDriver)
        mLinearDriver->PostContinuousControllerRangeAndValue(lower, upper, value);
}

// The object goes together with the driver, so a caller must not keep the pointer past the
// widget's deletion notice.
cNetObject* cUserControlDriverWrapper::GetAudioObject() const
{
    if (mNonLinearDriver)
        return mNonLinearDriver->GetAudioObject();
    return mLinearDriver ? mLinearDriver->GetAudioObject() : nullptr;
}
