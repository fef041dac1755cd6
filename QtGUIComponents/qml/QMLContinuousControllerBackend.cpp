/*
 * Passes a continuous control's value and range between QML and the driver it owns. Reads and
 * writes go straight to the driver, and its signals are forwarded as this object's own, so no
 * value is cached here. The driver can be destroyed before the backend; from then on getters
 * return 0 and setters do nothing.
 */
#include "QtGUIComponents/qml/QMLContinuousControllerBackend.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "QtGUIComponents/Widgets/ExternalControllerManagerBase.h"

cQMLContinuousControllerBackend::cQMLContinuousControllerBackend(cControlData const& data, char const* name,
                                                                 UWORD lower, UWORD upper, bool levelType,
                                                                 QObject* parent)
    : cQMLUserControl(data, parent),
      mDriver(new cQtSignalSlotContinuousControllerDriver(name, lower, upper, levelType,
                                                          cQtSignalSlotContinuousControllerDriver::QML_POLL_DIVISOR))
{
    // The overload has to be named because a plain member pointer to an overloaded signal is
    // ambiguous.
    connect(mDriver, QOverload<float>::of(&cQtSignalSlotContinuousControllerDriver::ValueChanged), this,
            &cQMLContinuousControllerBackend::ValueChanged);
    connect(mDriver, &cQtSignalSlotContinuousControllerDriver::rangeChanged, this,
            &cQMLContinuousControllerBackend::rangeChanged);
}

cQMLContinuousControllerBackend::~cQMLContinuousControllerBackend() { DestroyDriver(); }

void cQMLContinuousControllerBackend::DestroyDriver()
{
    delete mDriver;
    // The null pointer is what the other methods test, and it lets the destructor call this again
    // after an explicit call.
    mDriver = nullptr;
}

double cQMLContinuousControllerBackend::GetValue() const { return mDriver ? mDriver->GetValue() : 0.0; }

int cQMLContinuousControllerBackend::GetNetworkValue() const { return mDriver ? mDriver->GetNetworkValue() : 0; }

double cQMLContinuousControllerBackend::GetZeroValue() const
{
    if (!mDriver || mDriver->GetSpan() == 0)
        return 0.0;
    UWORD const lower = mDriver->GetLower();
    UWORD const upper = mDriver->GetUpper();
    // Limits the 0 dB point to the driver's range: bounds 0 to 0x6000 give 0x6000, 0x9000 to
    // 0xFFFF give 0x9000, and 0 to 0xFFFF give 0x8000.
    UWORD const zero = upper < ZERO_DB ? upper : (lower > ZERO_DB ? lower : ZERO_DB);
    return mDriver->valueFromNetworkValue(zero);
}

UWORD cQMLContinuousControllerBackend::GetRange() const { return mDriver ? mDriver->GetSpan() : 0; }

void cQMLContinuousControllerBackend::requestToggleExternalControl()
{
    if (!mDriver)
        return;
    RequestToggleExternalControl(mDriver->netObjectName(), cContinuousControllerDriver::VALUE_PARAMETER,
                                 cContinuousControllerDriver::RANGE_PARAMETER,
                                 cExternalControllerManagerBase::CONTINUOUS_CONTROL);
}

void cQMLContinuousControllerBackend::SetValue(double value)
{
    // No signal is emitted here; ValueChanged follows only when the driver emits its own.
    if (mDriver)
        mDriver->SetValue(static_cast<float>(value));
}

void cQMLContinuousControllerBackend::SetNetworkValue(int value)
{
    if (mDriver)
        mDriver->SetNetworkValue(value);
}

void cQMLContinuousControllerBackend::setRange(UWORD Min, UWORD Max, bool LevelType)
{
    if (mDriver)
        mDriver->setRange(Min, Max, LevelType);
}
