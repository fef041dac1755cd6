/*
 * Keeps a copy of the unit's clock and changes that clock by message. The constructor starts a
 * search for the clock object; FoundObject stores its address and asks for the time, and
 * EntrypointMessage turns an awaited answer of full length into a queued signal, whose slot stores
 * the values and ends a pending set. A set is followed by a read request, so the answer to the
 * read is what confirms it. mFound gates requests and sets, and mSetPending records that the busy
 * state must still be lifted.
 */
#include "SystemManager/UtilityPages/DateTimeUIManager.h"

#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <QLocale>

namespace
{
char const* const NO_UNIT_CLOCK_TEXT = "Unable to set the unit time: the unit's clock was not found";
char const* const NO_ANSWER_TEXT = "The unit did not answer when its time was set";

// Qt's text date form ("Tue Dec 31 23:30:00 2024"), with no zone: the unit's clock keeps none.
QString TextDate(QDate const& date, QTime const& time)
{
    // The C locale gives English day and month names whatever language the computer uses.
    QLocale const c = QLocale::c();
    return c.toString(date, QStringLiteral("ddd MMM d ")) + c.toString(time, QStringLiteral("hh:mm:ss ")) +
           QString::number(date.year());
}
} // namespace

cDateTimeUIManager::cDateTimeUIManager(cSystemManager& systemManager)
    : cQObjectCppOwned(nullptr), cSeekObject(OBJECT_NAME, 0, false, 0), mSystemManager(systemManager)
{
    connect(this, &cDateTimeUIManager::InternalUnitDateReceivedSignal, this,
            &cDateTimeUIManager::InternalUnitDateReceivedSlot, Qt::QueuedConnection);
    mLiveUpdateTimer.setInterval(LIVE_UPDATE_INTERVAL_MS);
    connect(&mLiveUpdateTimer, &QTimer::timeout, this, &cDateTimeUIManager::requestUpdatedTime);
    mSetTimeout.setSingleShot(true);
    mSetTimeout.setInterval(DEFAULT_SET_TIMEOUT_MS);
    connect(&mSetTimeout, &QTimer::timeout, this, &cDateTimeUIManager::SetTimedOut);
    // The search starts last, with the signal already connected: FoundObject sends the first
    // request, and its answer needs that connection.
    SeekObject(mSystemManager.ConnectedUnitPath(UNIT_OBJECT_NAME));
}

cDateTimeUIManager::~cDateTimeUIManager()
{
    Unregister();
    // Still pending only if UnregisterAndDeleteLater did not run first; the busy state would
    // otherwise outlive this object.
    if (mSetPending)
        mSystemManager.SetIsBusy(false);
}

void cDateTimeUIManager::UnregisterAndDeleteLater()
{
    mLiveUpdateTimer.stop();
    mSetTimeout.stop();
    if (mSetPending) {
        // Cleared here so that the destructor does not lift the busy state a second time.
        mSetPending = false;
        mSystemManager.SetIsBusy(false);
    }
    {
        cSyscallMessagesPollLocker lock;
        Unregister();
    }
    deleteLater();
}

QString cDateTimeUIManager::localTimeString() const
{
    QDateTime const now = QDateTime::currentDateTime();
    return TextDate(now.date(), now.time());
}

QString cDateTimeUIManager::unitTimeString() const
{
    return TextDate(QDate(mYear, mMonth, mDay), QTime(mHour, mMinute, mSecond));
}

QDateTime cDateTimeUIManager::UnitDateTime() const
{
    // UTC has no daylight-saving changes, so adding hours to this value moves the clock by exactly
    // that many.
    return QDateTime(QDate(mYear, mMonth, mDay), QTime(mHour, mMinute, mSecond), Qt::UTC);
}

void cDateTimeUIManager::setLiveUpdatesActive(bool active)
{
    if (active == mLiveUpdateTimer.isActive())
        return;
    if (active)
        mLiveUpdateTimer.start();
    else
        mLiveUpdateTimer.stop();
    emit liveUpdatesActiveChanged();
}

void cDateTimeUIManager::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    mLookupFinished = true;
    if (handle == INVALID_HANDLE) {
        TRACE_ERR("The unit's \"%s\" was not found: its time cannot be shown or set", name);
        return;
    }
    // The address is written before mFound: a thread that sees the atomic flag true also sees both
    // numbers.
    mUnitConnectionId = connectionId;
    mUnitHandle = handle;
    mFound = true;
    SendGetRequest();
}

void cDateTimeUIManager::SendGetRequest()
{
    cTWNetMessage request(0);
    request.mConnectionId = mUnitConnectionId;
    request.mDestination = mUnitHandle;
    request.mSource = GetHandle();
    request.mMethod = GET_DATE_TIME;
    // Raised before sending, because EntrypointMessage drops a time answer nobody waits for.
    mAwaitingReply = true;
    SyscallSendMessage(request);
}

void cDateTimeUIManager::requestUpdatedTime()
{
    if (!mFound)
        return;
    cSyscallMessagesPollLocker lock;
    SendGetRequest();
}

void cDateTimeUIManager::EntrypointMessage(cTWNetMessage& message)
{
    // While the search is still running, an OK reply belongs to the base class.
    if (message.mMethod == M_REPLY_OK && !IsLookupPending()) {
        if (!mAwaitingReply)
            return;
        // A short answer leaves mAwaitingReply set, so a complete one after it is still taken.
        if (!message.HasBytes(0, DATE_TIME_LENGTH)) {
            TRACE_ERR("Unit time answer of %d bytes, %d expected; ignored", message.GetLength(), DATE_TIME_LENGTH);
            return;
        }
        mAwaitingReply = false;
        emit InternalUnitDateReceivedSignal(message.GetDataBufferUWORD(0), message.GetDataBufferUBYTE(2),
                                            message.GetDataBufferUBYTE(3), message.GetDataBufferUBYTE(4),
                                            message.GetDataBufferUBYTE(5), message.GetDataBufferUBYTE(6));
        return;
    }
    cSeekObject::EntrypointMessage(message);
}

void cDateTimeUIManager::InternalUnitDateReceivedSlot(int Year, int Month, int Day, int Hour, int Minute, int Second)
{
    mYear = Year;
    mMonth = Month;
    mDay = Day;
    mHour = Hour;
    mMinute = Minute;
    mSecond = Second;
    emit timeChanged();
    if (mFirstAnswerCheckPending) {
        // Cleared before the call, so the check runs for the first answer only.
        mFirstAnswerCheckPending = false;
        mSystemManager.CheckUnitTimeAutoSync();
    }
    if (mSetPending) {
        mSetPending = false;
        // Stopped with the pending flag, or the time-out would later fire for a set already
        // answered.
        mSetTimeout.stop();
        mSystemManager.SetIsBusy(false);
    }
}

bool cDateTimeUIManager::setUnitDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second)
{
    // The unit's clock keeps no zone: the values go as given, with no daylight-saving shift.
    QDateTime const wanted(QDate(Year, Month, Day), QTime(Hour, Minute, Second), Qt::UTC);
    // isValid refuses dates such as 29 February 2023 and an hour of 24; the year limits come on
    // top.
    if (!wanted.isValid() || Year < 1970 || Year > 9999) {
        TRACE_ERR("Unit time %d-%d-%d %d:%d:%d is not a valid date and time; not sent", Year, Month, Day, Hour, Minute,
                  Second);
        return false;
    }
    if (!mFound) {
        TRACE_ERR("%s", NO_UNIT_CLOCK_TEXT);
        mSystemManager.showMainDialog(QString::fromLatin1(NO_UNIT_CLOCK_TEXT));
        return false;
    }
    mSystemManager.SetIsBusy(true);
    // From here a release of the busy state is owed, by the answer, the time-out or the teardown.
    mSetPending = true;
    mSetTimeout.start();
    QDate const date = wanted.date();
    QTime const time = wanted.time();
    cSyscallMessagesPollLocker lock;
    cTWNetMessage set(DATE_TIME_LENGTH);
    // Year in bytes 0 and 1, then one byte each: 31 December 2024, 23:30:00 is sent as 2024, 12,
    // 31, 23, 30, 0.
    set.SetDataBufferUWORD(static_cast<UWORD>(date.year()), 0);
    set.SetDataBufferUBYTE(static_cast<UBYTE>(date.month()), 2);
    set.SetDataBufferUBYTE(static_cast<UBYTE>(date.day()), 3);
    set.SetDataBufferUBYTE(static_cast<UBYTE>(time.hour()), 4);
    set.SetDataBufferUBYTE(static_cast<UBYTE>(time.minute()), 5);
    set.SetDataBufferUBYTE(static_cast<UBYTE>(time.second()), 6);
    set.mConnectionId = mUnitConnectionId;
    set.mDestination = mUnitHandle;
    set.mSource = GetHandle();
    set.mMethod = SET_DATE_TIME;
    SyscallSendMessage(set);
    // Reads the clock back under the same lock, after the set; the answer refreshes the page and
    // ends the wait.
    SendGetRequest();
    return true;
}

bool cDateTimeUIManager::adjustUnitTimeByHours(int Hours)
{
    // Days, months and years carry over: 23:30 on 31 December 2024 plus 1 hour is 00:30 on 1
    // January 2025. The 64-bit product cannot overflow for any int.
    QDateTime const shifted = UnitDateTime().addSecs(qint64(Hours) * 3600);
    if (!shifted.isValid()) {
        TRACE_ERR("The unit time is not known yet: it cannot be shifted by %d hours", Hours);
        return false;
    }
    return setUnitDateTime(shifted.date().year(), shifted.date().month(), shifted.date().day(), shifted.time().hour(),
                           shifted.time().minute(), shifted.time().second());
}

void cDateTimeUIManager::SetTimedOut()
{
    if (!mSetPending)
        return;
    mSetPending = false;
    {
        cSyscallMessagesPollLocker lock;
        // An answer that comes late is then ignored, unless another request has gone out since.
        mAwaitingReply = false;
    }
    mSystemManager.SetIsBusy(false);
    TRACE_ERR("%s", NO_ANSWER_TEXT);
    mSystemManager.showMainDialog(QString::fromLatin1(NO_ANSWER_TEXT));
}
