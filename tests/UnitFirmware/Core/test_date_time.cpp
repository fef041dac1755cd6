// "Date Time Manager": the read answer, the set request as a table of accepted and refused
// values, what reaches the drivers, and the 64-channel driver's USB messages.
#include "UnitFirmware/Core/DateTimeDriver.h"

#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QBuffer>
#include <QDateTime>
#include <cstdlib>
#include <gtest/gtest.h>

namespace test_date_time {

namespace {

// The field order matters: the cases and the recording driver fill this with plain brace lists,
// year first and second last, so a reordered field would silently take another's value.
struct sDateTime {
    UWORD year = 0;
    UBYTE month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// A driver with a fixed clock that records what it is told.
class cFixedClockDriver : public cDateTimeDriver
{
public:
    // Hands out whatever the case put in now, so the expected answer does not depend on the real
    // time.
    void GetDateTime(UWORD& y, UBYTE& mo, UBYTE& d, UBYTE& h, UBYTE& mi, UBYTE& s) override
    {
        y = now.year, mo = now.month, d = now.day, h = now.hour, mi = now.minute, s = now.second;
    }
    // Records the call and leaves now alone, so a read after a set still gives the old time. The
    // size of set tells how many requests got past the manager's checks.
    void SetDateTime(UWORD y, UBYTE mo, UBYTE d, UBYTE h, UBYTE mi, UBYTE s) override
    {
        set.push_back({y, mo, d, h, mi, s});
    }
    sDateTime now;
    std::vector<sDateTime> set;
};

// Builds the seven-byte payload of a set request, year high byte first: 2024-02-29 23:59:58
// becomes 07 e8 02 1d 17 3b 3a. Values are not range-checked, so month 13 or hour 24 reaches the
// unit as given, which the refusal cases rely on.
QByteArray Pack(UWORD year, UBYTE month, UBYTE day, UBYTE hour, UBYTE minute, UBYTE second)
{
    QByteArray b;
    b.append(char(year >> 8)).append(char(year & 0xFF));
    b.append(char(month)).append(char(day)).append(char(hour)).append(char(minute)).append(char(second));
    return b;
}

// The date and time of a 257 answer.
QDateTime Unpack(QByteArray const& d)
{
    // The UBYTE casts keep a signed char from spoiling the year: 0xE7 would otherwise be -25,
    // while 0x07 << 8 | 0xE7 gives 2023. Seven bytes must be present, so callers assert the size
    // first.
    return QDateTime(QDate((UBYTE(d[0]) << 8) | UBYTE(d[1]), UBYTE(d[2]), UBYTE(d[3])),
                     QTime(UBYTE(d[4]), UBYTE(d[5]), UBYTE(d[6])), Qt::LocalTime);
}

class DateTimeTest : public cSyscallFixture
{
};

} // namespace

TEST_F(DateTimeTest, ReadAnswersSevenBytes)
{
    cFixedClockDriver driver;
    driver.now = {2023, 11, 5, 7, 8, 9};
    cRecordingNetObject client("Clock Page", 0);
    // Method 257 without data asks for the time, and 256 with seven bytes sets it. The reply is
    // there to be looked at once Pump() has delivered the messages.
    client.Send(LOCAL_CONNECTION_ID, driver.GetManager()->GetHandle(), 257);
    Pump();
    auto const replies = client.ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    // 07e7 is 2023, then 0b 05 is 5 November and 07 08 09 the time. The distinct values make two
    // swapped fields show.
    EXPECT_EQ(replies[0].data.toHex().toStdString(), "07e70b05070809");
    EXPECT_STREQ(driver.GetManager()->GetName(), "Date Time Manager");
}

TEST_F(DateTimeTest, TheZynqDriverReportsTheHostClock)
{
    // The reported time has whole seconds, so it is bracketed by host readings taken before and
    // after, with one second of slack at both ends.
    qint64 const before = QDateTime::currentSecsSinceEpoch();
    cZynqDateTimeDriver driver;
    cRecordingNetObject client("Clock Page", 0);
    client.Send(LOCAL_CONNECTION_ID, driver.GetManager()->GetHandle(), 257);
    Pump();
    auto const replies = client.ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    QByteArray const d = replies[0].data;
    ASSERT_EQ(d.size(), 7);
    QDateTime const got = Unpack(d);
    EXPECT_GE(got.toSecsSinceEpoch(), before - 1);
    EXPECT_LE(got.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch() + 1);
}

TEST_F(DateTimeTest, TheUnitClockMovesAndTheHostClockStays)
{
    // Both families (one at a time: the object name is one per program): the set time is what
    // the unit reports next, the host clock is untouched.
    QBuffer device;
    // Opened for writing because the USB driver gets it as its device, and declared ahead of that
    // driver so that it outlives it.
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    // A failed ASSERT in here returns from the lambda alone, so a failure with the first driver
    // does not keep the second from being checked.
    auto check = [this](cDateTimeDriver& driver) {
        qint64 const hostBefore = QDateTime::currentSecsSinceEpoch();
        cRecordingNetObject client("Clock Page", 0);
        // The set and the read are both queued before one Pump(), so the read's answer must
        // already reflect the set that was sent ahead of it.
        client.Send(LOCAL_CONNECTION_ID, driver.GetManager()->GetHandle(), 256, Pack(2024, 12, 31, 23, 30, 0));
        client.Send(LOCAL_CONNECTION_ID, driver.GetManager()->GetHandle(), 257);
        Pump();
        auto const replies = client.ReceivedWithMethod(M_REPLY_OK);
        ASSERT_EQ(replies.size(), 1);
        QByteArray const d = replies[0].data;
        ASSERT_EQ(d.size(), 7);
        QDateTime const got = Unpack(d);
        QDateTime const set(QDate(2024, 12, 31), QTime(23, 30, 0), Qt::LocalTime);
        // The unit clock keeps running after the set, so the answer may be up to two seconds away
        // from 23:30:00.
        EXPECT_LE(std::llabs(set.secsTo(got)), 2) << got.toString().toStdString();
        EXPECT_NE(driver.ClockOffsetSeconds(), 0);
        qint64 const hostAfter = QDateTime::currentSecsSinceEpoch();
        // A host clock moved backwards fails the first check, and one moved forward by more than a
        // minute fails the second.
        EXPECT_GE(hostAfter, hostBefore);
        EXPECT_LE(hostAfter - hostBefore, 60);
    };
    {
        cZynqDateTimeDriver zynq;
        check(zynq);
    }
    {
        cDateTimeUSBDriver usb(&device, nullptr);
        check(usb);
    }
}

TEST_F(DateTimeTest, SetRequestsAsATable)
{
    // Refusals come in two kinds: a wrong length is reported with the byte count, and seven bytes
    // of bad values as an invalid date. 31 December 1969 is a real date but lies before the
    // earliest year accepted.
    struct sCase {
        char const* what;
        QByteArray data;
        bool accepted;
        char const* logged;   // diagnostic text, or the error for a refused request
    } const cases[] = {
        {"leap day", Pack(2024, 2, 29, 23, 59, 58), true, "Set new system time: 29/02/2024 23:59:58 "},
        {"first second of a year", Pack(2025, 1, 1, 0, 0, 0), true, "Set new system time: 01/01/2025 00:00:00 "},
        {"no leap day in 2023", Pack(2023, 2, 29, 12, 0, 0), false, "not a valid date and time"},
        {"month 0", Pack(2024, 0, 10, 12, 0, 0), false, "not a valid date and time"},
        {"month 13", Pack(2024, 13, 10, 12, 0, 0), false, "not a valid date and time"},
        {"day 0", Pack(2024, 4, 0, 12, 0, 0), false, "not a valid date and time"},
        {"April 31", Pack(2024, 4, 31, 12, 0, 0), false, "not a valid date and time"},
        {"hour 24", Pack(2024, 4, 1, 24, 0, 0), false, "not a valid date and time"},
        {"minute 60", Pack(2024, 4, 1, 1, 60, 0), false, "not a valid date and time"},
        {"second 60", Pack(2024, 4, 1, 1, 0, 60), false, "not a valid date and time"},
        {"year before 1970", Pack(1969, 12, 31, 23, 59, 59), false, "not a valid date and time"},
        {"all ones", Pack(0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF), false, "not a valid date and time"},
        {"six bytes", Pack(2024, 4, 1, 1, 0, 0).left(6), false, "6 bytes, 7 expected"},
        {"empty", QByteArray(), false, "0 bytes, 7 expected"},
    };
    qint64 const hostBefore = QDateTime::currentSecsSinceEpoch();
    for (auto const& c : cases) {
        // A new driver per case starts with an empty set list, so the count below belongs to this
        // request alone.
        cFixedClockDriver driver;
        cRecordingNetObject client("Clock Page", 0);
        // The log is shared by the whole loop; without clearing it, an earlier refusal's error
        // would satisfy the check of a later one.
        mLog.Clear();
        client.Send(LOCAL_CONNECTION_ID, driver.GetManager()->GetHandle(), 256, c.data);
        Pump();
        EXPECT_TRUE(client.Received().isEmpty()) << c.what;   // no reply
        EXPECT_EQ(driver.set.size(), c.accepted ? 1u : 0u) << c.what;
        if (c.accepted) {
            // The whole entry has to match, including the trailing space of the logged text.
            EXPECT_TRUE(mLog.Others().contains(c.logged)) << c.what << ": " << mLog.Others().join("|").toStdString();
            EXPECT_TRUE(mLog.Errors().isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(mLog.HasError(c.logged)) << c.what << ": " << mLog.Errors().join("|").toStdString();
            // A refused request must not announce a new time either, so no entry may even contain
            // "system time".
            EXPECT_TRUE(mLog.Others().filter("system time").isEmpty()) << c.what;
        }
    }
    // The host clock was never set (it did not jump to 2024 or 2025).
    qint64 const hostAfter = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(hostAfter, hostBefore);
    EXPECT_LE(hostAfter - hostBefore, 60);
}

TEST_F(DateTimeTest, SyncLogsTheDriverClock)
{
    cFixedClockDriver driver;
    driver.now = {2030, 6, 7, 8, 9, 10};
    driver.SyncDateTime();
    // The date is logged day first with leading zeros: 7 June 2030 gives 07/06/2030.
    EXPECT_TRUE(mLog.Others().contains("RTC system time is 07/06/2030 08:09:10 "));
}

TEST_F(DateTimeTest, UsbDriverSendsTheLastRequestAtTheTick)
{
    QBuffer device;
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    cDateTimeUSBDriver driver(&device, nullptr);
    cRecordingNetObject client("Clock Page", 0);
    client.Send(LOCAL_CONNECTION_ID, driver.GetManager()->GetHandle(), 256, Pack(2024, 2, 29, 23, 59, 58));
    Pump();
    // Hour, minute and second are packed as 0x00173B3A; the date is packed the same way with the
    // year in the upper 16 bits, 0x07E8021D.
    EXPECT_EQ(driver.GetTimeWord(), ULONG(23 * 65536 + 59 * 256 + 58));
    EXPECT_EQ(driver.GetDateWord(), ULONG(2024 * 65536 + 2 * 256 + 29));
    EXPECT_EQ(driver.GetPendingRequest(), ULONG(cDateTimeUSBDriver::REQUEST_WRITE));
    // A second set before the tick replaces the first: only it goes out.
    driver.SetDateTime(2025, 3, 4, 5, 6, 7);
    // The tick writes the pending request and clears it. For 5:06:07 the time word is 0x00050607,
    // sent as 07 06 05 00; for 4 March 2025 the date word is 0x07E90304, sent as 04 03 e9 07.
    driver.TickEvent();
    // 00 0C 12 00, then the time word and the date word, least significant byte first.
    EXPECT_EQ(device.data().toHex().toStdString(), "000c1200"
                                                   "07060500"
                                                   "0403e907");
    EXPECT_EQ(driver.GetPendingRequest(), ULONG(cDateTimeUSBDriver::REQUEST_NONE));
    driver.TickEvent();
    // The buffer accumulates what is written, so a size still at 12 (four header bytes and two
    // words) shows that the second tick added nothing.
    EXPECT_EQ(device.data().size(), 12);   // nothing pending, nothing sent
}

TEST_F(DateTimeTest, UsbDriverWithoutDeviceSendsNothing)
{
    cDateTimeUSBDriver driver(nullptr, nullptr);
    UWORD y;
    UBYTE mo, d, h, mi, s;
    // Reading the time also leaves a read request pending for the next tick. The values returned
    // here are not checked.
    driver.GetDateTime(y, mo, d, h, mi, s);
    EXPECT_EQ(driver.GetPendingRequest(), ULONG(cDateTimeUSBDriver::REQUEST_READ));
    driver.TickEvent();
    // The tick drops the request even with no device to send it to, so it does not stay pending,
    // and no error is logged.
    EXPECT_EQ(driver.GetPendingRequest(), ULONG(cDateTimeUSBDriver::REQUEST_NONE));
    EXPECT_TRUE(mLog.Errors().isEmpty());
}

}  // namespace test_date_time
