/*
 * Keeps parameter values in the GUI and in a network unit in step, with at most one driver object
 * per parameter. A change on a driver marks its index dirty; a tick is queued to the hub's thread,
 * where actionTickSlot sends the values through SendOutgoing. In the other direction
 * EntrypointMessage decodes a message, HandOver passes it to the hub's thread, and a slot there
 * asks TakeAnswer whether the driver may have it. The driver tables change under
 * cSyscallMessagesPollLocker because message handling reads them too; the dirty list has no lock
 * and has to stay on the hub's thread.
 */
#include "SystemManager/ParamHub.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <cmath>
#include <cstring>

namespace {
// How long a value may wait for its parameter's link.
constexpr int kLinkHoldMs = 3000;
// Milliseconds on a monotonic clock, so setting the system time neither shortens nor stretches a
// hold.
qint64 nowMs() { return QDeadlineTimer::current(Qt::PreciseTimer).deadline(); }
}   // namespace

// One callback shared by all hubs, null until one is set. It is atomic because EntrypointMessage
// loads it without taking a lock of its own.
std::atomic<cParamHubUpdateCallback*> cParamHub::mUpdateCallback{nullptr};

cParamHubUpdateCallback::~cParamHubUpdateCallback() = default;

namespace {

// min + round(span x position), halves away from zero.
int Scaled(int min, float span, float position)
{
    // The offset is rounded, not the sum. With min -10, span 5 and position 0.5 the offset 2.5
    // becomes 3 and the result is -7; rounding -7.5 would have given -8.
    return min + static_cast<int>(std::lround(static_cast<double>(span) * static_cast<double>(position)));
}

// The inverse of Scaled: 37 in a range from 0 with span 74 gives 0.5. It does not clamp, so
// callers deal with values beyond the ends first.
float PositionIn(int value, int min, float span)
{
    // A range whose ends are equal has no travel; 0 is returned in place of a division by zero.
    return span != 0.0f ? static_cast<float>(value - min) / span : 0.0f;
}

void RegisterHubMetaTypes()
{
    // A static local is initialised once, also when hubs are built on several threads. Queued
    // connections copy their arguments by meta type, so QList<int> has to be known before the
    // first queued signal carries one.
    static bool const registered = [] {
        nQtDriverSupport::RegisterDriverMetaTypes();
        qRegisterMetaType<QList<int>>("QList<int>");
        return true;
    }();
    (void)registered;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Drivers

cParamHubBoolDriver::cParamHubBoolDriver(cParamHub& hub, int index, bool invert)
    : QObject(&hub), mHub(hub), mIndex(index), mInvert(invert)
{
}

// Entry for changes made on this side: it marks the parameter for sending, which setValueFromHub
// does not.
void cParamHubBoolDriver::setValue(bool value)
{
    if (value == mValue)
        return;
    // The value is stored before the signal goes out, so a slot that reads it back sees the new
    // one, and a slot that sets the same value again ends at the test above.
    mValue = value;
    mHub.setDirty(mIndex);
    emit valueChanged();
}

void cParamHubBoolDriver::setValueFromHub(bool received)
{
    // Inequality of two bools works as an exclusive or: with mInvert set, a received true becomes
    // false; without it the value passes unchanged.
    bool const value = received != mInvert;
    if (value == mValue)
        return;
    // No setDirty here: the value came from the unit, and marking it would send it straight back.
    mValue = value;
    emit valueChanged();
}

cParamHubUBYTEDriver::cParamHubUBYTEDriver(cParamHub& hub, int index) : QObject(&hub), mHub(hub), mIndex(index) {}

void cParamHubUBYTEDriver::setValue(UBYTE value)
{
    if (value == mValue)
        return;
    mValue = value;
    mHub.setDirty(mIndex);
    emit valueChanged();
}

// Same rule as in the bool driver: a value from the unit updates and signals but is not marked for
// sending.
void cParamHubUBYTEDriver::setValueFromHub(UBYTE value)
{
    if (value == mValue)
        return;
    mValue = value;
    emit valueChanged();
}

cParamHubCCDriver::cParamHubCCDriver(cParamHub& hub, int index, UWORD min, UWORD max, bool zeroAtMin,
                                     bool zeroInfAtMax)
    : QObject(&hub), mHub(hub), mIndex(index), mMin(min), mMax(max), mSpan(float(int(max) - int(min))),
      mZeroAtMin(zeroAtMin), mZeroInfAtMax(zeroInfAtMax)
{
}

// Takes a position from 0 to 1 and derives the network value from it; setValueUWORD goes the other
// way. Both fields are updated together so that they always describe the same point of the range.
void cParamHubCCDriver::setValue(float x)
{
    // NaN compares false with everything, so it would pass the tests below and reach the rounding,
    // which has no defined result for it.
    if (std::isnan(x)) {
        TRACE_ERR("cParamHubCCDriver::setValue not a number for param %d", PARAMETER_BASE + mIndex);
        return;
    }
    // Positions are compared, not network values. In the range 0 to 74 a move from 0.500 to 0.501
    // still signals and sends, although both round to 37.
    if (x == mPosition)
        return;
    if (x <= 0.0f) {
        mPosition = 0.0f;
        // With mZeroAtMin the bottom of the travel stands for 0, not for the minimum: a range
        // starting at 10 then sends 0 here, otherwise 10.
        mNetworkValue = mZeroAtMin ? 0 : mMin;
    } else if (x > 1.0f) {
        mPosition = 1.0f;
        mNetworkValue = static_cast<UWORD>(Scaled(mMin, mSpan, 1.0f));
    } else {
        // The position is kept as given and not snapped to the rounded value, so a control being
        // dragged does not jump: 0.501 of 0 to 74 is 37.07, sends 37 and stays 0.501.
        mPosition = x;
        mNetworkValue = static_cast<UWORD>(Scaled(mMin, mSpan, x));
    }
    mHub.setDirty(mIndex);
    emit valueChanged();
}

// Takes a network value and brings it into the range. With 10 to 100 and both flags off, 5 becomes
// 10 at position 0, 55 lies at 0.5, and 200 becomes 100 at position 1.
void cParamHubCCDriver::setValueUWORD(UWORD w)
{
    if (w == mNetworkValue)
        return;
    // This has to be tested first: 0 is never above mMin, so the next branch would put it at the
    // bottom instead of the top.
    if (w == 0 && mZeroInfAtMax) {
        mNetworkValue = 0;
        mPosition = 1.0f;
    } else if (w <= mMin) {
        mNetworkValue = mZeroAtMin ? 0 : mMin;
        mPosition = 0.0f;
    } else if (w <= mMax) {
        mNetworkValue = w;
        mPosition = PositionIn(w, mMin, mSpan);
    } else {
        // With mZeroInfAtMax a value beyond the maximum is replaced by 0, the same 0 that the
        // first branch places at the top.
        mNetworkValue = mZeroInfAtMax ? 0 : mMax;
        mPosition = 1.0f;
    }
    mHub.setDirty(mIndex);
    emit valueChanged();
}

void cParamHubCCDriver::setValueUWORDInt(int value)
{
    // Checked before the cast, which would wrap silently: 65536 would arrive as 0.
    if (value < 0 || value > 0xFFFF) {
        TRACE_ERR("cParamHubCCDriver::setValueUWORD value %d out of range for param %d", value,
                  PARAMETER_BASE + mIndex);
        return;
    }
    setValueUWORD(static_cast<UWORD>(value));
}

void cParamHubCCDriver::setValueFromHub(UWORD w)
{
    if (w == mNetworkValue)
        return;
    // The received value is kept as it came, even outside the range; only the position is limited.
    // With 10 to 100 a received 200 stays 200 and is shown at 1.0, so mNetworkValue says what the
    // unit sent.
    mNetworkValue = w;
    if (w == 0 && mZeroInfAtMax)
        mPosition = 1.0f;
    else if (w <= mMin)
        mPosition = 0.0f;
    else if (w >= mMax)
        mPosition = 1.0f;
    else
        mPosition = PositionIn(w, mMin, mSpan);
    emit valueChanged();
}

// Fits the current network value into a range that has just changed. It neither marks nor signals;
// setRange does both afterwards. A value of 55 stays 55 when the range becomes 10 to 100, and
// becomes 50 at position 1 when it becomes 10 to 50 without mZeroInfAtMax.
void cParamHubCCDriver::PlaceNetworkValue()
{
    UWORD const v = mNetworkValue;
    if (v == 0 && mZeroInfAtMax) {
        mPosition = 1.0f;
    } else if (v <= mMin) {
        mNetworkValue = mZeroAtMin ? 0 : mMin;
        mPosition = 0.0f;
    } else if (v <= mMax) {
        mPosition = PositionIn(v, mMin, mSpan);
    } else {
        mNetworkValue = mZeroInfAtMax ? 0 : mMax;
        mPosition = 1.0f;
    }
}

void cParamHubCCDriver::setRange(int min, int max, bool zeroAtMin)
{
    if (min < 0 || min > 0xFFFF || max < 0 || max > 0xFFFF) {
        TRACE_ERR("cParamHubCCDriver::setRange %d..%d out of range for param %d", min, max, PARAMETER_BASE + mIndex);
        return;
    }
    // An unchanged range returns here, so setting it repeatedly causes no traffic.
    if (min == mMin && max == mMax && zeroAtMin == mZeroAtMin)
        return;
    mMin = static_cast<UWORD>(min);
    mMax = static_cast<UWORD>(max);
    mZeroAtMin = zeroAtMin;
    mSpan = float(max - min);
    // Works on the fields set above, mSpan included, so it has to follow them.
    PlaceNetworkValue();
    // Marked even if the value itself did not move: a range change always sends the value again.
    mHub.setDirty(mIndex);
    emit rangeChanged();
    emit valueChanged();
}

// For a range of -240 to 0 the initial value 0 gives position 1.0; for -100 to 100 it gives 0.5.
cParamHubSWORDDriver::cParamHubSWORDDriver(cParamHub& hub, int index, SWORD min, SWORD max)
    : QObject(&hub), mHub(hub), mIndex(index), mMin(min), mMax(max), mSpan(float(int(max) - int(min)))
{
    // The position agrees with the value (0) from the start: a value the unit sends that
    // equals it changes nothing, and a gain reduction at rest must not read as the bottom.
    if (mValue <= mMin)
        mPosition = 0.0f;
    else if (mValue >= mMax)
        mPosition = 1.0f;
    else
        mPosition = PositionIn(mValue, mMin, mSpan);
}

void cParamHubSWORDDriver::setValue(float x)
{
    // As in the CC driver, NaN would slip past the comparisons and reach the rounding.
    if (std::isnan(x)) {
        TRACE_ERR("cParamHubSWORDDriver::setValue not a number for param %d", PARAMETER_BASE + mIndex);
        return;
    }
    if (x == mPosition)
        return;
    if (x <= 0.0f) {
        mPosition = 0.0f;
        mValue = mMin;
    } else if (x > 1.0f) {
        mPosition = 1.0f;
        mValue = static_cast<SWORD>(Scaled(mMin, mSpan, 1.0f));
    } else {
        mPosition = x;
        // With -100 to 100 the span is 200, so position 0.25 gives an offset of 50 and the value
        // -50.
        mValue = static_cast<SWORD>(Scaled(mMin, mSpan, x));
    }
    mHub.setDirty(mIndex);
    emit valueChanged();
}

// Limits the value itself to the range, unlike setValueFromHub, which limits only the position.
void cParamHubSWORDDriver::setValueSWORD(SWORD s)
{
    if (s == mValue)
        return;
    if (s <= mMin) {
        mValue = mMin;
        mPosition = 0.0f;
    } else if (s <= mMax) {
        mValue = s;
        mPosition = PositionIn(s, mMin, mSpan);
    } else {
        mValue = mMax;
        mPosition = 1.0f;
    }
    mHub.setDirty(mIndex);
    emit valueChanged();
}

void cParamHubSWORDDriver::setValueSWORDInt(int value)
{
    // The cast would change the sign of values that do not fit: 40000 would turn into -25536.
    if (value < -32768 || value > 32767) {
        TRACE_ERR("cParamHubSWORDDriver::setValueSWORD value %d out of range for param %d", value,
                  PARAMETER_BASE + mIndex);
        return;
    }
    setValueSWORD(static_cast<SWORD>(value));
}

void cParamHubSWORDDriver::setValueFromHub(SWORD s)
{
    if (s == mValue)
        return;
    // Stored without limiting, so that the driver holds what the unit sent even if its range is
    // narrower; the position stops at 0 or 1.
    mValue = s;
    if (s <= mMin)
        mPosition = 0.0f;
    else if (s >= mMax)
        mPosition = 1.0f;
    else
        mPosition = PositionIn(s, mMin, mSpan);
    emit valueChanged();
}

void cParamHubSWORDDriver::setRange(int min, int max)
{
    if (min < -32768 || min > 32767 || max < -32768 || max > 32767) {
        TRACE_ERR("cParamHubSWORDDriver::setRange %d..%d out of range for param %d", min, max,
                  PARAMETER_BASE + mIndex);
        return;
    }
    if (min == mMin && max == mMax)
        return;
    mMin = static_cast<SWORD>(min);
    mMax = static_cast<SWORD>(max);
    mSpan = float(max - min);
    // The value follows the range inwards: -80 in -100 to 100 becomes -50 at position 0 when the
    // range shrinks to -50 to 50. A value still inside keeps its number and only gets a new
    // position.
    if (mValue <= mMin) {
        mValue = mMin;
        mPosition = 0.0f;
    } else if (mValue <= mMax) {
        mPosition = PositionIn(mValue, mMin, mSpan);
    } else {
        mValue = mMax;
        mPosition = 1.0f;
    }
    // The new limits and the fitted value are both in place before the two signals, so a slot on
    // either one reads a consistent state.
    mHub.setDirty(mIndex);
    emit rangeChanged();
    emit valueChanged();
}

cParamHubMultiValDriver::cParamHubMultiValDriver(cParamHub& hub, int index, bool isSigned, int itemSize, int count)
    : QObject(&hub), mHub(hub), mIndex(index), mSigned(isSigned), mItemSize(itemSize)
{
    // The count only sets how many zeros the list starts with. Later lists may have another
    // length; neither setValue nor setValueFromHub checks it.
    for (int i = 0; i < count; ++i)
        mValue.append(0);
}

void cParamHubMultiValDriver::setValue(QList<int> const& value)
{
    if (value == mValue)
        return;
    // Limits for unsigned words, the default; they are narrowed to bytes or moved to the signed
    // range below, each with its own trace text.
    int low = 0, high = 0xFFFF;
    char const* message = "cParamHubMultiValDriver::setValue non-UWORD value submitted";
    if (mSigned) {
        low = -32768;
        high = 32767;
        message = "cParamHubMultiValDriver::setValue non-SWORD value submitted";
    } else if (mItemSize == 1) {
        high = 255;
        message = "cParamHubMultiValDriver::setValue non-byte value submitted";
    }
    for (int element : value) {
        // The loop ends at the first element outside the limits, so one call traces at most one
        // line.
        if (element < low || element > high) {
            TRACE_ERR("%s", message);
            break;
        }
    }
    mValue = value;
    mHub.setDirty(mIndex);
    emit valueChanged();
}

void cParamHubMultiValDriver::setValueFromHub(QList<int> const& value)
{
    // Compares length and all elements, so a change in a single element passes the whole list on.
    if (value == mValue)
        return;
    mValue = value;
    emit valueChanged();
}

cParamHubStringDriver::cParamHubStringDriver(cParamHub& hub, int index) : QObject(&hub), mHub(hub), mIndex(index) {}

void cParamHubStringDriver::setValue(QString const& value)
{
    if (value == mValue)
        return;
    mValue = value;
    mHub.setDirty(mIndex);
    emit valueChanged();
}

void cParamHubStringDriver::setValueFromHub(QString const& value)
{
    if (value == mValue)
        return;
    mValue = value;
    emit valueChanged();
}

cParamHubRangeDriver::cParamHubRangeDriver(cParamHub& hub, int index) : QObject(&hub), mHub(hub), mIndex(index) {}

// Has no equality test, unlike the other drivers: the same range received twice is signalled
// twice. The fields are set before the signal, so a slot may read them from the driver as well.
void cParamHubRangeDriver::setRangeFromHub(UWORD min, UWORD max, bool zeroAtMin)
{
    mMin = min;
    mMax = max;
    mZeroAtMin = zeroAtMin;
    emit rangeChanged(min, max, zeroAtMin);
}

// ---------------------------------------------------------------------------------------
// The hub

char const* cParamHub::NameForType(int type)
{
    switch (type) {
    case DRIVER_TYPE_NONE: return "None";
    case DRIVER_TYPE_BOOL: return "Bool";
    case DRIVER_TYPE_CC: return "CC";
    case DRIVER_TYPE_UBYTE: return "UBYTE";
    case DRIVER_TYPE_SWORD: return "SWORD";
    case DRIVER_TYPE_MULTIVAL: return "MultiVal";
    case DRIVER_TYPE_STRING: return "String";
    case DRIVER_TYPE_RANGE: return "Range";
    default: return "Unknown";
    }
}

cParamHub::cParamHub(char const* hubName, char const* targetPath, UWORD numberOfParameters)
    : QObject(nullptr), cNetObject(hubName, numberOfParameters, false, false),
      mDrivers(numberOfParameters, nullptr), mKinds(numberOfParameters, DRIVER_TYPE_NONE),
      mNumberOfParams(numberOfParameters), mDirtyBits(numberOfParameters, false), mSyncFlags(numberOfParameters, 0xFF),
      mLinkPendingUntil(new std::atomic<qint64>[numberOfParameters]),
      mSentWhileLinkPending(new std::atomic<bool>[numberOfParameters])
{
    // The arrays come from new without initial values, so both are filled here before a link or a
    // message can read them. A hold time of 0 means that no link is awaited.
    for (int i = 0; i < numberOfParameters; ++i) {
        mLinkPendingUntil[size_t(i)] = 0;
        mSentWhileLinkPending[size_t(i)] = false;
    }
    RegisterHubMetaTypes();
    cGuiHandOver::Instance();
    // The hand-over slots run on the application's thread, wherever the hub was built.
    if (QCoreApplication* app = QCoreApplication::instance())
        if (thread() != app->thread())
            moveToThread(app->thread());
    // mLinkCommand is a template that QueueLink completes for each parameter. The destination is
    // always this hub; the source is the target object and changes with Retarget.
    mLinkCommand.SetDestinationPath(hubName);
    mLinkCommand.DataGram = false;
    mLinkCommand.Remove = false;
    // A null or empty target is allowed. The hub then makes drivers without links until Retarget
    // names a target.
    if (targetPath && *targetPath) {
        if (std::strlen(targetPath) > size_t(MAX_PATH_LENGTH))
            TRACE_ERR("Target path of %s too long: %s", hubName ? hubName : "", targetPath);
        mLinkCommand.SetSourcePath(targetPath);
        mHasTarget = true;
    }
    // These signals are the second way in for received values, used when HandOver cannot queue an
    // entry. Queued connections make the slots run on the hub's thread, whichever thread emits.
    connect(this, &cParamHub::setValueForBoolFromNWSignal, this, &cParamHub::setValueForBoolFromNWSlot,
            Qt::QueuedConnection);
    connect(this, &cParamHub::setValueForCCFromNWSignal, this, &cParamHub::setValueForCCFromNWSlot,
            Qt::QueuedConnection);
    connect(this, &cParamHub::setValueForUBYTEFromNWSignal, this, &cParamHub::setValueForUBYTEFromNWSlot,
            Qt::QueuedConnection);
    connect(this, &cParamHub::setValueForSWORDFromNWSignal, this, &cParamHub::setValueForSWORDFromNWSlot,
            Qt::QueuedConnection);
    connect(this, &cParamHub::setValueForMultiValFromNWSignal, this, &cParamHub::setValueForMultiValFromNWSlot,
            Qt::QueuedConnection);
    connect(this, &cParamHub::setValueForStringFromNWSignal, this, &cParamHub::setValueForStringFromNWSlot,
            Qt::QueuedConnection);
    connect(this, &cParamHub::setValueForRangeFromNWSignal, this, &cParamHub::setValueForRangeFromNWSlot,
            Qt::QueuedConnection);
    // ActionTick only emits; the queue brings the sending to the thread on which the drivers are
    // changed.
    connect(this, &cParamHub::actionTickSignal, this, &cParamHub::actionTickSlot, Qt::QueuedConnection);
}

cParamHub::~cParamHub()
{
    // Held until the tables are empty, so that message handling cannot be in the middle of using a
    // driver while the hub is taken apart.
    cSyscallMessagesPollLocker lock;
    // The hub may already have been unregistered by UnregisterAndDeleteLater, hence the test.
    if (IsRegistered())
        Unregister();
    cGuiHandOver::Instance()->Forget(*this);
    // The drivers go with the hub as its QObject children; clear the tables first so that
    // nothing on the message-poll thread can find them.
    std::fill(mDrivers.begin(), mDrivers.end(), nullptr);
    std::fill(mKinds.begin(), mKinds.end(), DRIVER_TYPE_NONE);
}

// Queues a command that makes or removes the link between a parameter of this hub and the one with
// the same id in the target. Callers have to make sure that a target is set.
void cParamHub::QueueLink(int index, bool remove)
{
    // Leaves before a hold is started, so a value does not wait for a link that was not requested.
    if (!gSystemBuilder) {
        TRACE_ERR("No system builder for the links of %s", GetName());
        return;
    }
    UWORD const id = static_cast<UWORD>(PARAMETER_BASE + index);
    mLinkCommand.SourceParam = id;
    mLinkCommand.DestParam = id;
    // The flag is read when the command is queued; a later SetSyncForParam takes effect with the
    // next link.
    mLinkCommand.Sync = mSyncFlags[size_t(index)] != 0;
    mLinkCommand.Remove = remove;
    mLinkCommand.DataGram = false;
    gSystemBuilder->AddLinkCommandToList(mLinkCommand, true);
    // Put back so that the template at rest describes a link to be added.
    mLinkCommand.Remove = false;
    // A new link holds outgoing values for up to 3000 ms from now; a removal ends the hold, since
    // no link is then awaited.
    mLinkPendingUntil[size_t(index)] = remove ? 0 : nowMs() + kLinkHoldMs;
    mSentWhileLinkPending[size_t(index)] = false;
}

// Decides whether a value received for this index may go to the driver: true to take it, false to
// drop it. It also closes the hold, so it must be called once for each message. For example, a
// link is queued, the user sets a value and it goes out, then the unit's old value arrives: it is
// dropped and the user's value is marked again.
bool cParamHub::TakeAnswer(int index)
{
    if (index < 0 || index >= mNumberOfParams)
        return false;
    // Exchanging with 0 lets only the first message after a new link count as its answer; the next
    // one finds no hold and is treated as an ordinary change.
    qint64 const until = mLinkPendingUntil[size_t(index)].exchange(0);
    bool const sent = mSentWhileLinkPending[size_t(index)].exchange(false);
    // A value set here and not yet sent is newer than anything the unit sent before it got
    // that value: it goes out on the next tick, and the unit's answer to it is taken as usual.
    if (until == 0 || nowMs() >= until)
        return !mDirtyBits[size_t(index)];
    // The unit's answer to a new link carries what it held before: a value set meanwhile is
    // newer and goes out on the next tick. One sent meanwhile is sent once more, so that the
    // unit and the driver agree even if the message was not the answer but another change.
    if (sent) {
        setDirty(index);
        return false;
    }
    // The answer has come and nothing was sent meanwhile. It is taken unless a value set here
    // still waits for its tick.
    return !mDirtyBits[size_t(index)];
}

// True keeps a dirty value back for a later tick, false lets it go out now. Only actionTickSlot
// needs it, just before sending.
bool cParamHub::LinkStillPending(int index)
{
    qint64 const until = mLinkPendingUntil[size_t(index)].load();
    if (until == 0)
        return false;
    if (nowMs() >= until) {
        // Traced once per hold, because the time is cleared below and the next call returns at the
        // first test.
        TRACE_ERR("%s: no link for param %d after %d ms; its value is sent anyway", GetName(),
                  PARAMETER_BASE + index, kLinkHoldMs);
        mLinkPendingUntil[size_t(index)] = 0;
        return false;
    }
    {
        // The inform list is also used by message handling, so it is read under the lock. While it
        // is empty nobody would receive the value, hence the wait.
        cSyscallMessagesPollLocker lock;
        if (GetNumberOfInformListItems(UWORD(PARAMETER_BASE + index)) == 0)
            return true;
    }
    // The hub's side of the link is made, and the unit has the link request ahead of the
    // value on the same connection. With Sync its answer (the old value) is still to come.
    if (mSyncFlags[size_t(index)] != 0)
        mSentWhileLinkPending[size_t(index)] = true;
    else
        mLinkPendingUntil[size_t(index)] = 0;
    // With Sync the hold stays set although the value goes out now: TakeAnswer needs it, together
    // with mSentWhileLinkPending, to recognise the old value when it comes.
    return false;
}

// Moves every driver to another target object. The drivers keep their values, and users of a
// driver need not fetch it again.
void cParamHub::Retarget(char const* targetPath, bool keepOldLinks)
{
    cSyscallMessagesPollLocker lock;
    // The removals have to be queued while mLinkCommand still carries the old source path; after
    // SetSourcePath they would name the wrong object.
    if (!keepOldLinks && mHasTarget) {
        for (int i = 0; i < mNumberOfParams; ++i)
            if (mDrivers[size_t(i)])
                QueueLink(i, true);
    }
    if (!targetPath || !*targetPath) {
        // Holds can still be running here if the old links were kept. Without a target there is no
        // answer to wait for.
        for (int i = 0; i < mNumberOfParams; ++i)
            mLinkPendingUntil[size_t(i)] = 0;
        mHasTarget = false;
        mLinkCommand.SetSourcePath("");
        return;
    }
    mLinkCommand.SetSourcePath(targetPath);
    mHasTarget = true;
    // Only parameters with a driver are linked; the others get their link from Install when a
    // driver is first requested.
    for (int i = 0; i < mNumberOfParams; ++i)
        if (mDrivers[size_t(i)])
            QueueLink(i, false);
}

void cParamHub::RefreshLink(UWORD id)
{
    if (!IsValidId(id))
        return;
    int const index = id - PARAMETER_BASE;
    cSyscallMessagesPollLocker lock;
    if (!mHasTarget || !mDrivers[size_t(index)])
        return;
    // Removing first makes the second command a new link, which starts a fresh hold and, with the
    // sync flag set, asks for the current value again.
    QueueLink(index, true);
    QueueLink(index, false);
}

void cParamHub::ClearParam(UWORD id)
{
    if (!IsValidId(id)) {
        TRACE_ERR("Invalid param %d requested", id);
        return;
    }
    int const index = id - PARAMETER_BASE;
    cSyscallMessagesPollLocker lock;
    // Clearing a parameter without a driver is no error and changes nothing.
    QObject* driver = mDrivers[size_t(index)];
    if (!driver)
        return;
    if (mHasTarget)
        QueueLink(index, true);
    // Needed besides QueueLink, which is skipped without a target and returns early without a
    // system builder.
    mLinkPendingUntil[size_t(index)] = 0;
    mDrivers[size_t(index)] = nullptr;
    mKinds[size_t(index)] = DRIVER_TYPE_NONE;
    // Deferred, because this may be called from a slot of the driver's own signal. The tables are
    // already empty, so the same id can get a new driver, even of another kind, before the old one
    // is gone. A dirty entry left in the list is skipped by actionTickSlot.
    driver->deleteLater();
}

void cParamHub::SetSyncForParam(UWORD id, bool sync)
{
    if (!IsValidId(id)) {
        TRACE_ERR("Invalid param %d requested", id);
        return;
    }
    // Changes only the flag; a link already made stays as it is until RefreshLink or Retarget
    // queues it again.
    mSyncFlags[size_t(id - PARAMETER_BASE)] = sync ? 1 : 0;
}

// Arms a single signal for the next message. An id of 0 stands for any parameter; another id waits
// for that one.
void cParamHub::RequestSignalOnFirstMessage(UWORD id)
{
    {
        // EntrypointMessage reads both fields while handling messages, so they are changed
        // together under the lock.
        cSyscallMessagesPollLocker lock;
        mFirstMessageParam = id;
        mFirstMessageArmed = true;
    }
    // One connection, however often it is armed: the signal is delivered once per firing.
    if (!mFirstMessageConnected) {
        // Needed only where HandOver falls back to signals; TakeHandOver calls the slot itself.
        connect(this, &cParamHub::firstMessageReceivedInternalSignal, this,
                &cParamHub::firstMessageReceivedInternalSlot, Qt::QueuedConnection);
        mFirstMessageConnected = true;
    }
}

void cParamHub::UnregisterAndDeleteLater()
{
    {
        cSyscallMessagesPollLocker lock;
        if (IsRegistered())
            Unregister();
        // From here on slots and ticks still in the event queue find no driver and do nothing,
        // although the hub lives until the event loop deletes it.
        for (size_t i = 0; i < mDrivers.size(); ++i) {
            if (mDrivers[i])
                mDrivers[i]->deleteLater();
            mDrivers[i] = nullptr;
            mKinds[i] = DRIVER_TYPE_NONE;
        }
        // A tick already queued then returns at its first test.
        mAnyDirty = false;
    }
    // After the lock has been released; the destructor runs later from the event loop and takes
    // the lock itself.
    deleteLater();
}

int cParamHub::KindOfParam(UWORD id) const
{
    return IsValidId(id) ? mKinds[size_t(id - PARAMETER_BASE)] : DRIVER_TYPE_NONE;
}

QObject* cParamHub::DriverOfParam(UWORD id) const
{
    return IsValidId(id) ? mDrivers[size_t(id - PARAMETER_BASE)] : nullptr;
}

int cParamHub::NumberOfDrivers() const
{
    int n = 0;
    for (QObject* d : mDrivers)
        n += d ? 1 : 0;
    return n;
}

// False means the request is refused. True with existing set means that driver is to be shared;
// true with null means the caller makes a new one. Callers hold the lock across this check and
// Install, so that no second driver can get in between.
bool cParamHub::CheckRequest(UWORD id, eParamHubDriverType kind, QObject*& existing) const
{
    existing = nullptr;
    if (!IsValidId(id)) {
        TRACE_ERR("Invalid param %d requested", id);
        return false;
    }
    int const index = id - PARAMETER_BASE;
    int const inPlace = mKinds[size_t(index)];
    // A parameter keeps its kind until ClearParam. This test is what allows the callers to cast
    // existing without checking.
    if (mDrivers[size_t(index)] && inPlace != kind) {
        TRACE_ERR("Requested %s driver for param %d but %sw driver already in use", NameForType(kind), id,
                  NameForType(inPlace));
        return false;
    }
    existing = mDrivers[size_t(index)];
    return true;
}

// Makes a finished driver visible to message handling, so nothing may be left to set up on it. The
// link is requested last, when the table can already take the answer. Without a target, Retarget
// makes the link later.
void cParamHub::Install(int index, QObject* driver, eParamHubDriverType kind)
{
    mDrivers[size_t(index)] = driver;
    mKinds[size_t(index)] = kind;
    if (mHasTarget)
        QueueLink(index, false);
}

template <typename T> T* cParamHub::DriverAt(int index, eParamHubDriverType kind) const
{
    // The kind test makes the cast valid. It also drops a value that was decoded for a driver
    // which has since been cleared or replaced by one of another kind.
    if (index < 0 || index >= mNumberOfParams || mKinds[size_t(index)] != kind)
        return nullptr;
    return static_cast<T*>(mDrivers[size_t(index)]);
}

// Returns the one driver for this parameter and makes it on the first request; the other driver
// requests follow the same pattern. The hub owns the driver as its QObject parent, so callers must
// not delete it, and must call on the hub's thread, since a child has to live on its parent's
// thread. Null means the id is invalid or used by another kind.
cParamHubBoolDriver* cParamHub::BoolDriverForParam(UWORD id, bool invert)
{
    cSyscallMessagesPollLocker lock;
    QObject* existing = nullptr;
    if (!CheckRequest(id, DRIVER_TYPE_BOOL, existing))
        return nullptr;
    if (auto* d = static_cast<cParamHubBoolDriver*>(existing)) {
        // The first request decides: a later one with another setting gets the existing driver
        // unchanged and a trace.
        if (d->invert() != invert)
            TRACE_ERR("Bool driver requested with different param");
        return d;
    }
    int const index = id - PARAMETER_BASE;
    auto* d = new cParamHubBoolDriver(*this, index, invert);
    Install(index, d, DRIVER_TYPE_BOOL);
    return d;
}

cParamHubCCDriver* cParamHub::CCDriverForParam(UWORD id, UWORD min, UWORD max, bool zeroAtMin, bool zeroInfAtMax)
{
    cSyscallMessagesPollLocker lock;
    QObject* existing = nullptr;
    if (!CheckRequest(id, DRIVER_TYPE_CC, existing))
        return nullptr;
    if (auto* d = static_cast<cParamHubCCDriver*>(existing)) {
        // Differences are only traced; setRange on the driver is the way to change the range
        // afterwards.
        if (d->min() != min || d->max() != max || d->zeroAtMin() != zeroAtMin || d->zeroInfAtMax() != zeroInfAtMax)
            TRACE_ERR("Requested CCDriver, one already exists for that param but with different range or zero "
                      "behaviour");
        return d;
    }
    int const index = id - PARAMETER_BASE;
    auto* d = new cParamHubCCDriver(*this, index, min, max, zeroAtMin, zeroInfAtMax);
    Install(index, d, DRIVER_TYPE_CC);
    return d;
}

cParamHubCCDriver* cParamHub::GainDriverForParam(UWORD id, UWORD min, UWORD max, bool zeroAtMin)
{
    // With the last flag off, a received 0 is never read as the top of the travel but as the
    // bottom.
    return CCDriverForParam(id, min, max, zeroAtMin, false);
}

// The 75 steps from 0 to 74 have an exact middle: position 0.5 gives 37.
cParamHubCCDriver* cParamHub::BalanceDriverForParam(UWORD id) { return CCDriverForParam(id, 0, 74, false, false); }

cParamHubUBYTEDriver* cParamHub::UBYTEDriverForParam(UWORD id)
{
    cSyscallMessagesPollLocker lock;
    QObject* existing = nullptr;
    if (!CheckRequest(id, DRIVER_TYPE_UBYTE, existing))
        return nullptr;
    // This kind has no settings, so there is nothing to compare before sharing the driver.
    if (existing)
        return static_cast<cParamHubUBYTEDriver*>(existing);
    int const index = id - PARAMETER_BASE;
    auto* d = new cParamHubUBYTEDriver(*this, index);
    Install(index, d, DRIVER_TYPE_UBYTE);
    return d;
}

cParamHubSWORDDriver* cParamHub::SWORDDriverForParam(UWORD id, SWORD min, SWORD max)
{
    cSyscallMessagesPollLocker lock;
    QObject* existing = nullptr;
    if (!CheckRequest(id, DRIVER_TYPE_SWORD, existing))
        return nullptr;
    if (auto* d = static_cast<cParamHubSWORDDriver*>(existing)) {
        if (d->min() != min || d->max() != max)
            TRACE_ERR("Requested SWORDDriver, one already exists for that param but with different range or zero "
                      "behaviour");
        return d;
    }
    int const index = id - PARAMETER_BASE;
    auto* d = new cParamHubSWORDDriver(*this, index, min, max);
    Install(index, d, DRIVER_TYPE_SWORD);
    return d;
}

cParamHubMultiValDriver* cParamHub::MultiValDriverForParam(UWORD id, bool isSigned, int itemSize, int count)
{
    cSyscallMessagesPollLocker lock;
    QObject* existing = nullptr;
    if (!CheckRequest(id, DRIVER_TYPE_MULTIVAL, existing))
        return nullptr;
    if (auto* d = static_cast<cParamHubMultiValDriver*>(existing)) {
        if (d->isSigned() != isSigned)
            TRACE_ERR("Requested MultiVal driver for param %d but one exists with differing underlying sign", id);
        if (d->itemSize() != itemSize)
            TRACE_ERR("Requested MultiVal driver for param %d but one exists with differing underlying item size", id);
        return d;
    }
    // Signed elements are words; an unsigned list holds bytes or words.
    if (isSigned)
        itemSize = 2;
    // EntrypointMessage divides the message length by this size, so 0 in particular must not get
    // through.
    if (itemSize != 1 && itemSize != 2) {
        TRACE_ERR("Requested MultiVal driver for param %d with item size %d", id, itemSize);
        return nullptr;
    }
    // A negative count is taken as an empty start list.
    if (count < 0)
        count = 0;
    int const index = id - PARAMETER_BASE;
    auto* d = new cParamHubMultiValDriver(*this, index, isSigned, itemSize, count);
    Install(index, d, DRIVER_TYPE_MULTIVAL);
    return d;
}

cParamHubMultiValDriver* cParamHub::MultiUBYTEDriverForParam(UWORD id, int count)
{
    return MultiValDriverForParam(id, false, 1, count);
}

cParamHubMultiValDriver* cParamHub::MultiUWORDDriverForParam(UWORD id, int count)
{
    return MultiValDriverForParam(id, false, 2, count);
}

cParamHubMultiValDriver* cParamHub::MultiSWORDDriverForParam(UWORD id, int count)
{
    return MultiValDriverForParam(id, true, 2, count);
}

cParamHubStringDriver* cParamHub::StringDriverForParam(UWORD id)
{
    cSyscallMessagesPollLocker lock;
    QObject* existing = nullptr;
    if (!CheckRequest(id, DRIVER_TYPE_STRING, existing))
        return nullptr;
    if (existing)
        return static_cast<cParamHubStringDriver*>(existing);
    int const index = id - PARAMETER_BASE;
    auto* d = new cParamHubStringDriver(*this, index);
    Install(index, d, DRIVER_TYPE_STRING);
    return d;
}

cParamHubRangeDriver* cParamHub::RangeDriverForParam(UWORD id)
{
    cSyscallMessagesPollLocker lock;
    QObject* existing = nullptr;
    if (!CheckRequest(id, DRIVER_TYPE_RANGE, existing))
        return nullptr;
    if (existing)
        return static_cast<cParamHubRangeDriver*>(existing);
    int const index = id - PARAMETER_BASE;
    auto* d = new cParamHubRangeDriver(*this, index);
    Install(index, d, DRIVER_TYPE_RANGE);
    return d;
}

void cParamHub::setDirty(int index)
{
    if (index < 0 || index >= mNumberOfParams)
        return;
    // The bit keeps each index in the list once. Several changes between two ticks therefore lead
    // to one message, which carries the last value.
    if (mDirtyBits[size_t(index)])
        return;
    mDirtyBits[size_t(index)] = true;
    mDirtyList.push_back(index);
    mAnyDirty = true;
    // Ticks are asked for only while there is something to send; actionTickSlot gives them up
    // again when all is sent.
    WantTicks();
}

void cParamHub::WantTicks()
{
    // The first test saves taking the lock for every change; it is repeated under the lock because
    // the state may have changed while waiting.
    if (mOnTickList.load())
        return;
    cSyscallMessagesPollLocker lock;
    if (mOnTickList.load() || !IsRegistered() || !gRegistryRouter)
        return;
    gRegistryRouter->AddObjectToScan(this);
    mOnTickList = true;
}

void cParamHub::LeaveTicksWhenClean()
{
    // Values held back for a link set mAnyDirty again, so the hub then stays on the list and gets
    // the later tick it needs.
    if (!mOnTickList.load() || mAnyDirty.load())
        return;
    cSyscallMessagesPollLocker lock;
    if (!mOnTickList.load() || mAnyDirty.load() || !gRegistryRouter)
        return;
    gRegistryRouter->RemoveObjectFromScan(this);
    mOnTickList = false;
}

// Fills the one message buffer of the hub and gives it to the objects linked to the parameter. The
// fill function runs before this returns, so it may capture the caller's variables by reference.
void cParamHub::SendOutgoing(int index, UWORD length, std::function<void(cTWNetMessage&)> const& fill)
{
    if (index < 0 || index >= mNumberOfParams)
        return;
    // Covers the whole use of mOutgoingMessage, which all sends share.
    cSyscallMessagesPollLocker lock;
    if (!IsRegistered())
        return;
    mOutgoingMessage.mConnectionId = INVALID_CONNECTION_ID;
    mOutgoingMessage.mDestination = INVALID_HANDLE;
    mOutgoingMessage.mSource = GetHandle();
    mOutgoingMessage.mMethod = static_cast<UWORD>(PARAMETER_BASE + index);
    // Set before fill runs, because fill writes into a buffer of this length.
    mOutgoingMessage.SetLength(length);
    fill(mOutgoingMessage);
    InformOtherObjects(mOutgoingMessage);
}

void cParamHub::setValueForBoolFromDriver(int index, bool value)
{
    SendOutgoing(index, 1, [&](cTWNetMessage& m) { m.SetDataBufferUBYTE(BoolToUBYTE(value), 0); });
}

void cParamHub::setValueForCCFromDriver(int index, UWORD value)
{
    SendOutgoing(index, 2, [&](cTWNetMessage& m) { m.SetDataBufferUWORD(value, 0); });
}

void cParamHub::setValueForUBYTEFromDriver(int index, UBYTE value)
{
    SendOutgoing(index, 1, [&](cTWNetMessage& m) { m.SetDataBufferUBYTE(value, 0); });
}

void cParamHub::setValueForSWORDFromDriver(int index, SWORD value)
{
    SendOutgoing(index, 2, [&](cTWNetMessage& m) { m.SetDataBufferSWORD(value, 0); });
}

void cParamHub::setValueForMultiUBYTEFromDriver(int index, QList<int> value)
{
    // The length field is a UWORD, so at most 65535 bytes go out; further elements are left off.
    int const n = std::min(value.size(), 0xFFFF);
    SendOutgoing(index, UWORD(n), [&](cTWNetMessage& m) {
        for (int i = 0; i < n; ++i)
            m.SetDataBufferUBYTE(static_cast<UBYTE>(value[i]), i);
    });
}

void cParamHub::setValueForMultiUWORDFromDriver(int index, QList<int> value)
{
    // 0xFFFF / 2 is 32767 words, or 65534 bytes, the most that an even length in a UWORD can hold.
    int const n = std::min(value.size(), 0xFFFF / 2);
    SendOutgoing(index, UWORD(n * 2), [&](cTWNetMessage& m) {
        for (int i = 0; i < n; ++i)
            m.SetDataBufferUWORD(static_cast<UWORD>(value[i]), i * 2);
    });
}

void cParamHub::setValueForMultiSWORDFromDriver(int index, QList<int> value)
{
    int const n = std::min(value.size(), 0xFFFF / 2);
    SendOutgoing(index, UWORD(n * 2), [&](cTWNetMessage& m) {
        for (int i = 0; i < n; ++i)
            m.SetDataBufferSWORD(static_cast<SWORD>(value[i]), i * 2);
    });
}

void cParamHub::setValueForStringFromDriver(int index, QString value)
{
    // Cut to 65534 bytes so that the text and its closing NUL fit into a UWORD length. Characters
    // outside Latin-1 do not survive the conversion.
    QByteArray const text = value.toLatin1().left(0xFFFE);
    // A NUL inside the text would end it early at the other side; the text is cut there.
    int const n = static_cast<int>(qstrnlen(text.constData(), uint(text.size())));
    // The NUL counts in the length: an empty text is sent as one byte, "abc" as four.
    SendOutgoing(index, UWORD(n + 1), [&](cTWNetMessage& m) {
        std::memcpy(m.GetDataBuffer(), text.constData(), size_t(n));
        m.SetDataBufferUBYTE(0, n);
    });
}

void cParamHub::ActionTick()
{
    // Several of these can be queued before the slot runs; the first does the work and the rest
    // find the flag cleared.
    if (mAnyDirty.load())
        emit actionTickSignal();
}

void cParamHub::actionTickSlot()
{
    // Cleared before the list is taken, so that a change made during the loop sets it again and is
    // not lost.
    if (!mAnyDirty.exchange(false))
        return;
    std::vector<int> dirty;
    // Works on a copy of its own: entries added during the loop go into the now empty member list
    // and do not disturb the iteration.
    dirty.swap(mDirtyList);
    for (int index : dirty) {
        QObject* driver = mDrivers[size_t(index)];
        if (driver && LinkStillPending(index)) {
            // Held for the link: stays dirty, in its place, for a later tick.
            mDirtyList.push_back(index);
            mAnyDirty = true;
            continue;
        }
        // Cleared before sending, so that a change made from now on is listed again.
        mDirtyBits[size_t(index)] = false;
        if (!driver)
            continue;
        // The value is read only now, so the message carries the newest one and not the one that
        // first marked the index.
        switch (mKinds[size_t(index)]) {
        case DRIVER_TYPE_BOOL:
            setValueForBoolFromDriver(index, static_cast<cParamHubBoolDriver*>(driver)->networkValue());
            break;
        case DRIVER_TYPE_CC:
            setValueForCCFromDriver(index, static_cast<cParamHubCCDriver*>(driver)->networkValue());
            break;
        case DRIVER_TYPE_UBYTE:
            setValueForUBYTEFromDriver(index, static_cast<cParamHubUBYTEDriver*>(driver)->value());
            break;
        case DRIVER_TYPE_SWORD:
            setValueForSWORDFromDriver(index, static_cast<cParamHubSWORDDriver*>(driver)->valueSWORD());
            break;
        case DRIVER_TYPE_MULTIVAL: {
            auto* d = static_cast<cParamHubMultiValDriver*>(driver);
            if (d->isSigned())
                setValueForMultiSWORDFromDriver(index, d->value());
            else if (d->itemSize() == 1)
                setValueForMultiUBYTEFromDriver(index, d->value());
            else
                setValueForMultiUWORDFromDriver(index, d->value());
            break;
        }
        case DRIVER_TYPE_STRING:
            setValueForStringFromDriver(index, static_cast<cParamHubStringDriver*>(driver)->value());
            break;
        // A range driver has nothing to send.
        default:
            break;
        }
    }
    // Has an effect only if nothing was held back or newly marked above.
    LeaveTicksWhenClean();
}

// Decodes a message by the kind of driver its parameter has and passes the result on; the driver's
// value is not touched here, because that belongs to the hub's thread.
void cParamHub::EntrypointMessage(cTWNetMessage& message)
{
    UWORD const method = message.mMethod;
    // Messages that are not for a parameter belong to the base class. The lower bound is tested
    // first, so the subtraction cannot go negative.
    if (method < PARAMETER_BASE || method - PARAMETER_BASE >= mNumberOfParams) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    if (cParamHubUpdateCallback* callback = mUpdateCallback.load())
        callback->ParamHubUpdateCallback();
    // Comes before the driver test, so the signal also fires for a parameter without a driver.
    // Disarming first gives one signal for each arming.
    if (mFirstMessageArmed && (mFirstMessageParam == 0 || mFirstMessageParam == method)) {
        mFirstMessageArmed = false;
        HandOver(sFromUnit{});
    }
    int const index = method - PARAMETER_BASE;
    if (!mDrivers[size_t(index)])
        return;
    int const kind = mKinds[size_t(index)];
    int const length = message.GetLength();
    // True means the message is traced and dropped. Bytes beyond those needed are ignored, so a
    // longer message is accepted.
    auto tooShort = [&](int need) {
        if (message.HasBytes(0, need))
            return false;
        TRACE_ERR("%s: %s message for param %d too short (%d bytes)", GetName(), NameForType(kind), method, length);
        return true;
    };
    sFromUnit entry;
    entry.index = index;
    entry.kind = kind;
    switch (kind) {
    case DRIVER_TYPE_BOOL:
        if (tooShort(1))
            return;
        entry.value = UBYTEToBool(message.GetDataBufferUBYTE(0)) ? 1 : 0;
        break;
    case DRIVER_TYPE_CC:
        if (tooShort(2))
            return;
        entry.value = message.GetDataBufferUWORD(0);
        break;
    case DRIVER_TYPE_UBYTE:
        if (tooShort(1))
            return;
        entry.value = message.GetDataBufferUBYTE(0);
        break;
    case DRIVER_TYPE_SWORD:
        if (tooShort(2))
            return;
        entry.value = message.GetDataBufferSWORD(0);
        break;
    case DRIVER_TYPE_MULTIVAL: {
        // Sign and item size are fixed when the driver is made, before it is published here.
        auto const* d = static_cast<cParamHubMultiValDriver const*>(mDrivers[size_t(index)]);
        int const size = d->itemSize();
        QList<int> values;
        // An incomplete last element is dropped: 5 bytes of words give 2 elements. A length below
        // one element gives an empty list.
        int const n = length / size;
        values.reserve(n);
        for (int i = 0; i < n; ++i) {
            if (d->isSigned())
                values.append(message.GetDataBufferSWORD(i * 2));
            else if (size == 1)
                values.append(message.GetDataBufferUBYTE(i));
            else
                values.append(message.GetDataBufferUWORD(i * 2));
        }
        entry.values = std::move(values);
        break;
    }
    case DRIVER_TYPE_STRING: {
        char const* text = reinterpret_cast<char const*>(message.GetDataBuffer());
        // The search stops at the message length, so a text without a closing NUL is taken whole
        // and nothing behind the buffer is read.
        int const n = length > 0 ? static_cast<int>(qstrnlen(text, uint(length))) : 0;
        entry.text = QString::fromLatin1(text, n);
        break;
    }
    case DRIVER_TYPE_RANGE:
        // Five bytes: the minimum at 0, the maximum at 2 and the zero-at-minimum flag at 4.
        if (tooShort(5))
            return;
        entry.value = message.GetDataBufferUWORD(0);
        entry.maximum = message.GetDataBufferUWORD(2);
        entry.flag = UBYTEToBool(message.GetDataBufferUBYTE(4));
        break;
    default:
        return;
    }
    HandOver(std::move(entry));
}

// Passes an entry to the hub's thread, by the shared queue if it accepts it, otherwise by one
// queued signal per kind.
void cParamHub::HandOver(sFromUnit&& entry)
{
    // The lambda moves the entry away, so the signals below rely on it not having run when Queue
    // returns false.
    if (cGuiHandOver::Instance()->Queue(*this, *this, [&] { mFromUnit.push_back(std::move(entry)); }))
        return;
    switch (entry.kind) {
    // An entry without a kind is the first-message notice, which carries no value.
    case DRIVER_TYPE_NONE: emit firstMessageReceivedInternalSignal(); break;
    case DRIVER_TYPE_BOOL: emit setValueForBoolFromNWSignal(entry.index, entry.value != 0); break;
    case DRIVER_TYPE_CC: emit setValueForCCFromNWSignal(entry.index, UWORD(entry.value)); break;
    case DRIVER_TYPE_UBYTE: emit setValueForUBYTEFromNWSignal(entry.index, UBYTE(entry.value)); break;
    case DRIVER_TYPE_SWORD: emit setValueForSWORDFromNWSignal(entry.index, SWORD(entry.value)); break;
    case DRIVER_TYPE_MULTIVAL: emit setValueForMultiValFromNWSignal(entry.index, entry.values); break;
    case DRIVER_TYPE_STRING: emit setValueForStringFromNWSignal(entry.index, entry.text); break;
    case DRIVER_TYPE_RANGE:
        emit setValueForRangeFromNWSignal(entry.index, UWORD(entry.value), entry.maximum, entry.flag);
        break;
    default: break;
    }
}

void cParamHub::TakeHandOver()
{
    std::vector<sFromUnit> taken;
    // Starts with the storage kept from the last round, so that in steady running no vector has to
    // grow again.
    taken.swap(mFromUnitSpare);
    {
        QMutexLocker lock(&cGuiHandOver::Instance()->Lock());
        // Only the swap is done under the lock. The slots below run without it, so they can take
        // their time and new entries can be queued meanwhile.
        taken.swap(mFromUnit);
    }
    // In the order they came; what comes meanwhile waits for the next round.
    for (sFromUnit& entry : taken) {
        switch (entry.kind) {
        case DRIVER_TYPE_NONE: firstMessageReceivedInternalSlot(); break;
        case DRIVER_TYPE_BOOL: setValueForBoolFromNWSlot(entry.index, entry.value != 0); break;
        case DRIVER_TYPE_CC: setValueForCCFromNWSlot(entry.index, UWORD(entry.value)); break;
        case DRIVER_TYPE_UBYTE: setValueForUBYTEFromNWSlot(entry.index, UBYTE(entry.value)); break;
        case DRIVER_TYPE_SWORD: setValueForSWORDFromNWSlot(entry.index, SWORD(entry.value)); break;
        case DRIVER_TYPE_MULTIVAL: setValueForMultiValFromNWSlot(entry.index, std::move(entry.values)); break;
        case DRIVER_TYPE_STRING: setValueForStringFromNWSlot(entry.index, std::move(entry.text)); break;
        case DRIVER_TYPE_RANGE:
            setValueForRangeFromNWSlot(entry.index, UWORD(entry.value), entry.maximum, entry.flag);
            break;
        default: break;
        }
    }
    // Drops the entries but keeps the storage, which goes back as the spare.
    taken.clear();
    // A take made meanwhile (a slot that ran the event loop) left a spare of its own.
    if (mFromUnitSpare.capacity() < taken.capacity())
        mFromUnitSpare.swap(taken);
}

void cParamHub::setValueForBoolFromNWSlot(int HubIndex, bool Value)
{
    // Asked before looking for the driver, because the call also closes the hold for the link.
    if (!TakeAnswer(HubIndex))
        return;
    if (auto* d = DriverAt<cParamHubBoolDriver>(HubIndex, DRIVER_TYPE_BOOL))
        d->setValueFromHub(Value);
}

void cParamHub::setValueForCCFromNWSlot(int CCHubIndex, UWORD Value)
{
    if (!TakeAnswer(CCHubIndex))
        return;
    if (auto* d = DriverAt<cParamHubCCDriver>(CCHubIndex, DRIVER_TYPE_CC))
        d->setValueFromHub(Value);
}

void cParamHub::setValueForUBYTEFromNWSlot(int HubIndex, UBYTE Value)
{
    if (!TakeAnswer(HubIndex))
        return;
    if (auto* d = DriverAt<cParamHubUBYTEDriver>(HubIndex, DRIVER_TYPE_UBYTE))
        d->setValueFromHub(Value);
}

void cParamHub::setValueForSWORDFromNWSlot(int HubIndex, SWORD Value)
{
    if (!TakeAnswer(HubIndex))
        return;
    if (auto* d = DriverAt<cParamHubSWORDDriver>(HubIndex, DRIVER_TYPE_SWORD))
        d->setValueFromHub(Value);
}

void cParamHub::setValueForMultiValFromNWSlot(int HubIndex, QList<int> Value)
{
    if (TakeAnswer(HubIndex))
        if (auto* d = DriverAt<cParamHubMultiValDriver>(HubIndex, DRIVER_TYPE_MULTIVAL))
            d->setValueFromHub(Value);
    // Emitted even when the driver did not take the list, so a listener gets every list received
    // while the driver keeps a newer value set here. HubIndex counts from 0 and is not the
    // parameter id.
    emit multiValueFromUnit(HubIndex, Value);
}

void cParamHub::setValueForStringFromNWSlot(int HubIndex, QString Value)
{
    if (!TakeAnswer(HubIndex))
        return;
    if (auto* d = DriverAt<cParamHubStringDriver>(HubIndex, DRIVER_TYPE_STRING))
        d->setValueFromHub(Value);
}

void cParamHub::setValueForRangeFromNWSlot(int HubIndex, UWORD Min, UWORD Max, bool ZeroAtMin)
{
    // TakeAnswer is not asked: a range is never sent from here, so no newer value could be
    // overwritten.
    if (auto* d = DriverAt<cParamHubRangeDriver>(HubIndex, DRIVER_TYPE_RANGE))
        d->setRangeFromHub(Min, Max, ZeroAtMin);
}

// The public signal is emitted from this slot, so its listeners are reached from the hub's thread
// and not from message handling.
void cParamHub::firstMessageReceivedInternalSlot() { emit firstMessageReceivedSignal(); }
