/*
 * Turns GUI positions, network values and encoder deltas into one stored UWORD, and hands that
 * value back when the network object polls. Writes that are accepted end in StoreAndReport, which
 * stores first, then asks for a poll and then signals; the GUI setters drop an unchanged value
 * before that, while network writes are reported each time. Creating or deleting the network
 * object and changing the range from the GUI thread happen under the message-poll lock, with the
 * signals sent after it is released. Deltas are first scaled to the span by DeltaSteps, which
 * keeps a remainder between calls for small spans.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/Syscall.h"

#include <cmath>
#include <cstdlib>

namespace {
// Below this span a delta is accumulated until it makes a whole step.
constexpr int SMALL_SPAN_LIMIT = 136;
// Keeps very short ranges responsive: a span of 2 would otherwise need 136 / 2 = 68 delta units
// for one step and now needs 10. The cap takes effect for spans of 12 and less.
constexpr int MAX_SMALL_SPAN_DIVISOR = 10;

// The smallest fraction of the span that one delta message of size a (above 2) moves.
double MinimumDeltaFraction(int a)
{
    switch (a) {
    case 3: return 0.0001;
    case 4: return 0.00033;
    case 5: return 0.001;
    case 6: return 0.0033;
    case 7: return 0.01;
    case 8: return 0.02;
    case 9:
    case 10: return 0.04;
    case 11:
    case 12: return 0.06;
    default: break;
    }
    // The accelerating part counts a - 12 and a - 26 in 8 bits (they wrap at 256).
    double const fraction = 0.06 + 0.007 * static_cast<UBYTE>(a - 12);
    // Up to 26 only the first slope counts: a = 20 gives 0.06 + 0.007 x 8 = 0.116. Above it the
    // second slope is added: a = 30 gives 0.186 + 0.04 = 0.226.
    if (a <= 26)
        return fraction;
    return fraction + 0.01 * static_cast<UBYTE>(a - 26);
}
} // namespace

cQtSignalSlotContinuousControllerDriver::cQtSignalSlotContinuousControllerDriver(char const* name, UWORD lower,
                                                                                 UWORD upper, bool levelType,
                                                                                 UBYTE pollDivisor, QObject* parent)
    : QObject(parent), cContinuousControllerWithDeltaDriver(nullptr, lower, upper, levelType, false),
      mNetworkValue(lower), mPollDivisor(pollDivisor)
{
    // Comes before the name is set, because the network object made there can cause queued signals
    // that need these types.
    nQtDriverSupport::RegisterDriverMetaTypes();
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name));
}

cQtSignalSlotContinuousControllerDriver::cQtSignalSlotContinuousControllerDriver(QObject* parent, char const* name,
                                                                                 UWORD lower, UWORD upper,
                                                                                 bool levelType, UBYTE pollDivisor)
    : cQtSignalSlotContinuousControllerDriver(name, lower, upper, levelType, pollDivisor, parent)
{
}

// The network object calls this class's overrides from the message-poll thread, so it has to go
// before this part of the driver is destroyed.
cQtSignalSlotContinuousControllerDriver::~cQtSignalSlotContinuousControllerDriver() { DestroyDriver(); }

void cQtSignalSlotContinuousControllerDriver::setNetObjectName(QString const& name)
{
    if (!nQtDriverSupport::PrepareForNewName(*this, name))
        return;
    QByteArray const registryName = nQtDriverSupport::RegistryName(name);
    {
        cSyscallMessagesPollLocker lock;
        // Started before the object exists and under the same lock, so the first poll already
        // counts its rounds from here and not from round 0.
        mReadClock.Start();
        mAudioObject = new cContinuousControllerWithDelta(registryName.constData(), this, 5);
    }
    // Sent after the lock is released, so that directly connected slots don't run while message
    // polling is held up.
    emit NetObjectNameChanged();
}

QString cQtSignalSlotContinuousControllerDriver::netObjectName() const
{
    return nQtDriverSupport::NetObjectName(*this);
}

char const* cQtSignalSlotContinuousControllerDriver::GetObjectName() const
{
    return mAudioObject && mAudioObject->HasName() ? mAudioObject->GetName() : nullptr;
}

void cQtSignalSlotContinuousControllerDriver::DestroyDriver() { nQtDriverSupport::ReleaseNetObject(*this); }

void cQtSignalSlotContinuousControllerDriver::LinkRange(char const* path, UWORD method, UBYTE remove)
{
    if (mAudioObject)
        cContinuousControllerWithDeltaDriver::LinkRange(path, method, remove);
}

void cQtSignalSlotContinuousControllerDriver::Link(char const* path, UWORD method, UBYTE remove, bool bidirect)
{
    if (mAudioObject)
        cContinuousControllerWithDeltaDriver::Link(path, method, remove, bidirect);
}

void cQtSignalSlotContinuousControllerDriver::ReverseLinkRange(char const* path, UWORD method, UBYTE remove)
{
    if (mAudioObject)
        cContinuousControllerWithDeltaDriver::ReverseLinkRange(path, method, remove);
}

void cQtSignalSlotContinuousControllerDriver::ReverseLink(char const* path, UWORD method, UBYTE remove,
                                                          bool bidirect)
{
    if (mAudioObject)
        cContinuousControllerWithDeltaDriver::ReverseLink(path, method, remove, bidirect);
}

UWORD cQtSignalSlotContinuousControllerDriver::ReadControllerValue()
{
    // Due moves the clock on when it returns true, so it is asked just once per poll. The signal
    // carries the stored value, while the network gets the encoded one.
    if (mReadClock.Due(mPollDivisor))
        emit ControllerValueRead(GetStoredValue());
    return EncodedValue();
}

void cQtSignalSlotContinuousControllerDriver::StoreAndReport(UWORD value)
{
    // The store precedes the poll request, so the poll it causes reads the new value. Both
    // ValueChanged overloads are then sent, the network value as int and the position as float.
    mNetworkValue.store(value, std::memory_order_relaxed);
    nQtDriverSupport::cReadClock::ChangedSoon(*this);
    emit ValueChanged(static_cast<int>(value));
    emit ValueChanged(GetFloatForUWORD(value));
    emit ValuePropertyChanged();
}

void cQtSignalSlotContinuousControllerDriver::WriteControllerValue(UWORD value) { StoreAndReport(value); }

void cQtSignalSlotContinuousControllerDriver::WriteControllerRange(UWORD lower, UWORD upper, bool levelType)
{
    cContinuousControllerWithDeltaDriver::WriteControllerRange(lower, upper, levelType);
    // The value as it travels depends on the range.
    nQtDriverSupport::cReadClock::ChangedSoon(*this);
    emit rangeChanged();
}

void cQtSignalSlotContinuousControllerDriver::setRange(UWORD Min, UWORD Max, bool LevelType)
{
    {
        // The network object reads the range while it handles messages.
        cSyscallMessagesPollLocker lock;
        // The base version is called by name because this class's override would emit rangeChanged
        // with the lock still held.
        cContinuousControllerWithDeltaDriver::WriteControllerRange(Min, Max, LevelType);
        nQtDriverSupport::cReadClock::ChangedSoon(*this);
    }
    emit rangeChanged();
}

float cQtSignalSlotContinuousControllerDriver::valueFromNetworkValue(int NetworkValue) const
{
    return GetFloatForUWORD(static_cast<UWORD>(NetworkValue));
}

void cQtSignalSlotContinuousControllerDriver::SetNetworkValue(int value)
{
    int clamped = value;
    if (clamped > mUpper)
        clamped = mUpper;
    else if (clamped < mLower)
        clamped = mLower;
    // The bottom becomes 0 only after clamping: with level type and a range of 100 to 200, writing
    // 50 gives 100 and then 0.
    if (mLevelType && clamped == mLower)
        clamped = 0;
    // Compared in stored form, so repeated writes beyond the same end of the range are reported
    // once, and a slot that writes back the value it received doesn't start a loop.
    if (clamped == GetStoredValue())
        return;
    StoreAndReport(static_cast<UWORD>(clamped));
}

void cQtSignalSlotContinuousControllerDriver::SetValue(float position)
{
    if (!(position >= 0.0f))   // also not a number
        position = 0.0f;
    if (position > 1.0f)
        position = 1.0f;
    UWORD value;
    // Just an exact 0 is stored as 0 here; a tiny position that rounds to no step stores mLower,
    // which EncodedValue turns into 0 when it is polled. Otherwise, with lower 0 and span 65535,
    // position 0.5 gives 32767.5, rounded to 32768.
    if (position == 0.0f && mLevelType)
        value = 0;
    else
        value = static_cast<UWORD>(static_cast<int>(static_cast<float>(mLower) +
                                                     std::roundf(static_cast<float>(mSpan) * position)));
    if (value == GetStoredValue())
        return;
    StoreAndReport(value);
}

bool cQtSignalSlotContinuousControllerDriver::DeltaSteps(SWORD delta, int& steps, bool& up)
{
    int const span = mSpan;
    if (span < 2 || delta == 0)
        return false;
    // Small spans need several delta units per step, and the remainder waits for the next call.
    // With span 40 the divisor is 136 / 40 = 3, so a delta of 7 from an empty accumulator gives 2
    // steps and leaves 1.
    if (span < SMALL_SPAN_LIMIT) {
        int divisor = SMALL_SPAN_LIMIT / span;
        if (divisor > MAX_SMALL_SPAN_DIVISOR)
            divisor = MAX_SMALL_SPAN_DIVISOR;
        mDeltaAccumulator = static_cast<SWORD>(mDeltaAccumulator + delta);
        if (mDeltaAccumulator >= divisor) {
            steps = mDeltaAccumulator / divisor;
            mDeltaAccumulator = static_cast<SWORD>(mDeltaAccumulator % divisor);
            up = true;
            return true;
        }
        // Integer division truncates toward zero, so the downward case mirrors the upward one: -7
        // with divisor 3 gives 2 steps down and leaves -1.
        if (mDeltaAccumulator <= -divisor) {
            steps = -(mDeltaAccumulator / divisor);
            mDeltaAccumulator = static_cast<SWORD>(mDeltaAccumulator % divisor);
            up = false;
            return true;
        }
        return false;
    }
    // Widened to int first, because the magnitude of -32768 doesn't fit an SWORD.
    int const a = std::abs(static_cast<int>(delta));
    up = delta > 0;
    // The slowest movements stay exact single steps whatever the span, for fine adjustment.
    if (a <= 2) {
        steps = a;
        return true;
    }
    // The delta moves its own size in steps or the minimum fraction of the span, whichever is
    // larger. For a = 5, span 65535 gives 0.001 x 65535, rounded to 66 steps, while span 200 gives
    // 5 steps.
    double fraction = static_cast<double>(a) / span;
    double const minimum = MinimumDeltaFraction(a);
    if (fraction < minimum)
        fraction = minimum;
    steps = static_cast<int>(fraction * span + 0.5);
    return steps > 0;
}

void cQtSignalSlotContinuousControllerDriver::WriteControllerDelta(SWORD delta)
{
    int steps = 0;
    bool up = true;
    if (!DeltaSteps(delta, steps, up))
        return;
    int const lower = mLower;
    int const upper = mUpper;
    // Moves count from inside the range: a level-type control that is off (0) moves up from
    // the bottom of its range, not from 0.
    int current = EncodedValue();
    if (current < lower)
        current = lower;
    if (current > upper)
        current = upper;
    // Computed in int, so a move past 65535 or below 0 can't wrap before it is clamped to the
    // range.
    int target = up ? current + steps : current - steps;
    if (target > upper)
        target = upper;
    if (target < lower)
        target = lower;
    WriteControllerValue(static_cast<UWORD>(target));
    // Every applied delta moves at least one step until the end of the range.
    if (target == current) {
        if (up && current < upper)
            WriteControllerValue(static_cast<UWORD>(current + 1));
        else if (!up && current > lower)
            WriteControllerValue(static_cast<UWORD>(current - 1));
    }
}
