#include "UnitFirmware/Core/DateTimeDriver.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDate>
#include <QIODevice>
#include <QTime>

// ---------------------------------------------------------------------------------------
// cDateTimeManager

cDateTimeManager::cDateTimeManager(cDateTimeDriver* driver) : cNetObject(OBJECT_NAME, 0), mDriver(driver) {}

cDateTimeManager::~cDateTimeManager() { Unregister(); }

bool cDateTimeManager::IsValidDateTime(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second)
{
    return year >= 1970 && year <= 9999 && QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second);
}

void cDateTimeManager::SetSystemClock(QDateTime const& local, char const* format)
{
    // The seconds the realtime clock would be set to; the host clock is never touched here.
    qint64 const seconds = local.toSecsSinceEpoch();
    (void)seconds;
    QByteArray const text = local.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toLatin1();
    TRACE_DIAG(format, text.constData());
}

void cDateTimeManager::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case STORE_DATE_TIME: StoreDateTime(message); return;
    case GET_DATE_TIME: GetDateTime(message); return;
    default: cNetObject::EntrypointMessage(message); return;
    }
}

void cDateTimeManager::StoreDateTime(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, DATE_TIME_LENGTH)) {
        TRACE_ERR("Date Time Manager - date and time of %d bytes, %d expected; ignored", message.GetLength(),
                  DATE_TIME_LENGTH);
        return;
    }
    UWORD const year = message.GetDataBufferUWORD(0);
    UBYTE const month = message.GetDataBufferUBYTE(2);
    UBYTE const day = message.GetDataBufferUBYTE(3);
    UBYTE const hour = message.GetDataBufferUBYTE(4);
    UBYTE const minute = message.GetDataBufferUBYTE(5);
    UBYTE const second = message.GetDataBufferUBYTE(6);
    if (!IsValidDateTime(year, month, day, hour, minute, second)) {
        TRACE_ERR("Date Time Manager - %04u-%02u-%02u %02u:%02u:%02u is not a valid date and time; ignored",
                  unsigned(year), unsigned(month), unsigned(day), unsigned(hour), unsigned(minute), unsigned(second));
        return;
    }
    if (mDriver)
        mDriver->SetDateTime(year, month, day, hour, minute, second);
    SetSystemClock(QDateTime(QDate(year, month, day), QTime(hour, minute, second, 0), Qt::LocalTime),
                   "Set new system time: %s ");
}

void cDateTimeManager::GetDateTime(cTWNetMessage const& message)
{
    UWORD year = 0;
    UBYTE month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (mDriver)
        mDriver->GetDateTime(year, month, day, hour, minute, second);
    else
        cDateTimeDriver::LocalNow(year, month, day, hour, minute, second);
    cTWNetMessage reply(DATE_TIME_LENGTH);
    reply.SetDataBufferUWORD(year, 0);
    reply.SetDataBufferUBYTE(month, 2);
    reply.SetDataBufferUBYTE(day, 3);
    reply.SetDataBufferUBYTE(hour, 4);
    reply.SetDataBufferUBYTE(minute, 5);
    reply.SetDataBufferUBYTE(second, 6);
    reply.mConnectionId = message.mConnectionId;
    reply.mDestination = message.mSource;
    reply.mSource = GetHandle();
    reply.mMethod = M_REPLY_OK;
    SyscallSendMessage(reply);
}

void cDateTimeManager::SyncDateTime()
{
    UWORD year = 0;
    UBYTE month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!mDriver)
        return;
    mDriver->GetDateTime(year, month, day, hour, minute, second);
    SetSystemClock(QDateTime(QDate(year, month, day), QTime(hour, minute, second, 0), Qt::LocalTime),
                   "RTC system time is %s ");
}

// ---------------------------------------------------------------------------------------
// cDateTimeDriver

cDateTimeDriver::cDateTimeDriver() : mManager(new cDateTimeManager(this)) {}

cDateTimeDriver::~cDateTimeDriver()
{
    delete mManager;
    mManager = nullptr;
}

void cDateTimeDriver::SyncDateTime() { mManager->SyncDateTime(); }

namespace {
void FieldsOf(QDateTime const& t, UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute, UBYTE& second)
{
    year = static_cast<UWORD>(t.date().year());
    month = static_cast<UBYTE>(t.date().month());
    day = static_cast<UBYTE>(t.date().day());
    hour = static_cast<UBYTE>(t.time().hour());
    minute = static_cast<UBYTE>(t.time().minute());
    second = static_cast<UBYTE>(t.time().second());
}
} // namespace

void cDateTimeDriver::LocalNow(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute, UBYTE& second)
{
    FieldsOf(QDateTime::currentDateTime(), year, month, day, hour, minute, second);
}

void cDateTimeDriver::ClockNow(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute,
                               UBYTE& second) const
{
    FieldsOf(QDateTime::currentDateTime().addSecs(mOffsetSeconds.load()), year, month, day, hour, minute, second);
}

void cDateTimeDriver::SetClockTo(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second)
{
    QDateTime const wanted(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    if (wanted.isValid())
        mOffsetSeconds.store(QDateTime::currentDateTime().secsTo(wanted));
}

void cZynqDateTimeDriver::GetDateTime(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute,
                                      UBYTE& second)
{
    ClockNow(year, month, day, hour, minute, second);
}

void cZynqDateTimeDriver::SetDateTime(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second)
{
    SetClockTo(year, month, day, hour, minute, second);
}

// ---------------------------------------------------------------------------------------
// cDateTimeUSBDriver

cDateTimeUSBDriver::cDateTimeUSBDriver(QIODevice* deviceFile, cVBBoxBrindlet* box)
    : mDeviceFile(deviceFile), mBox(box)
{
    (void)mBox;
}

void cDateTimeUSBDriver::GetDateTime(UWORD& year, UBYTE& month, UBYTE& day, UBYTE& hour, UBYTE& minute,
                                     UBYTE& second)
{
    mPendingRequest = REQUEST_READ;
    ClockNow(year, month, day, hour, minute, second);
}

void cDateTimeUSBDriver::SetDateTime(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second)
{
    mTimeWord = static_cast<ULONG>(hour) * 65536u + static_cast<ULONG>(minute) * 256u + second;
    mDateWord = static_cast<ULONG>(year) * 65536u + static_cast<ULONG>(month) * 256u + day;
    mPendingRequest = REQUEST_WRITE;
    SetClockTo(year, month, day, hour, minute, second);
}

namespace {
void PutLittleEndian(char* out, ULONG v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
ULONG GetLittleEndian(char const* in)
{
    ULONG v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<UBYTE>(in[i]);
    return v;
}
} // namespace

void cDateTimeUSBDriver::TickEvent()
{
    if (mDeviceFile && (mPendingRequest == REQUEST_WRITE || mPendingRequest == REQUEST_READ)) {
        char message[MESSAGE_LENGTH] = {0x00, 0x0C, 0x12, 0x00};
        if (mPendingRequest == REQUEST_WRITE) {
            PutLittleEndian(message + 4, mTimeWord);
            PutLittleEndian(message + 8, mDateWord);
        } else {
            message[3] = 0x01;
        }
        if (mDeviceFile->write(message, MESSAGE_LENGTH) != MESSAGE_LENGTH) {
            TRACE_ERR("Error Tx File");
        } else if (mPendingRequest == REQUEST_READ) {
            char answer[ANSWER_LENGTH];
            if (mDeviceFile->read(answer, ANSWER_LENGTH) == ANSWER_LENGTH) {
                mTimeWord = GetLittleEndian(answer);
                mDateWord = GetLittleEndian(answer + 4);
            }
        }
    }
    mPendingRequest = REQUEST_NONE;
}
