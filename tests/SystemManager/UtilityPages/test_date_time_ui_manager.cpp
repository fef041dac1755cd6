// The unit date and time page's backend: what a set and a shift send and when the page stops
// being busy (against a probe in the unit's clock's place), a unit without a clock, and the
// offline unit's own clock, which moves while the host's stays.
#include "ConnectedUnitFixture.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"

#include "SystemManager/UtilityPages/DateTimeUIManager.h"
#include "UnitFirmware/Core/DateTimeDriver.h"

#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>

namespace test_date_time_ui_manager {

namespace
{
QByteArray Pack(int year, int month, int day, int hour, int minute, int second)
{
    QByteArray b;
    b.append(char(year >> 8)).append(char(year & 0xFF));
    b.append(char(month)).append(char(day)).append(char(hour)).append(char(minute)).append(char(second));
    return b;
}
} // namespace

class DateTimeUIManagerTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture<>::SetUp();
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE));
        TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_16_DUNMOLE, 16, 8, 0, 0);
        mDialogs = std::make_unique<QSignalSpy>(&SM(), &cSystemManager::showMainDialogSignal);
        mLog = std::make_unique<cLogCapture>();   // after the core's own logger
    }
    void TearDown() override
    {
        mLog.reset();
        cConnectedUnitFixture<>::TearDown();
    }
    void ReleaseTestObjects() override
    {
        delete mManager;
        mManager = nullptr;
        mProbe.reset();
    }
    // Puts a probe where the unit's "Date Time Manager" was: it records every message and
    // answers 257 with mProbeTime while mAnswer is set. Without a probe the clock is missing.
    void ReplaceUnitClock(bool withProbe)
    {
        cSyscallMessagesPollLocker lock;
        gRegistryRouter->GetObject(gRegistryRouter->FindHandle(cDateTimeManager::OBJECT_NAME))->Unregister();
        if (!withProbe)
            return;
        mProbe = std::make_unique<cRecordingNetObject>(cDateTimeManager::OBJECT_NAME, 0);
        cRecordingNetObject* probe = mProbe.get();
        probe->mObserver = [this, probe](sRecordedMessage const& r) {
            if (r.method != cDateTimeManager::GET_DATE_TIME || !mAnswer)
                return;
            QByteArray const time = mProbeTime;
            cTWNetMessage reply(7);
            for (int i = 0; i < 7; ++i)
                reply.SetDataBufferUBYTE(UBYTE(time[i]), i);
            reply.mConnectionId = r.connectionId;
            reply.mDestination = r.source;
            reply.mSource = probe->GetHandle();
            reply.mMethod = M_REPLY_OK;
            SyscallSendMessage(reply);
        };
    }
    void MakeManager()
    {
        cSyscallMessagesPollLocker lock;
        mManager = new cDateTimeUIManager(SM());
    }
    QVector<sRecordedMessage> Sent() const { return mProbe->Received(); }
    QStringList Dialogs() const
    {
        QStringList texts;
        for (QList<QVariant> const& call : *mDialogs)
            texts << call.at(0).toString();
        return texts;
    }

    std::unique_ptr<cRecordingNetObject> mProbe;
    std::atomic<bool> mAnswer{true};
    QByteArray mProbeTime = Pack(2024, 12, 31, 23, 30, 0);
    cDateTimeUIManager* mManager = nullptr;
    std::unique_ptr<QSignalSpy> mDialogs;
    std::unique_ptr<cLogCapture> mLog;
};

TEST_F(DateTimeUIManagerTest, ASetSendsTheTimeAndAsksAgainAndTheBusyStateEndsEvenWithoutAnAnswer)
{
    ReplaceUnitClock(true);
    MakeManager();
    // The first answer: the values (the drift check it starts does not end a busy state).
    ASSERT_TRUE(WaitFor([this] { return mManager->year() == 2024; }, 10000));
    EXPECT_EQ(mManager->unitTimeString(), QString("Tue Dec 31 23:30:00 2024"));
    EXPECT_FALSE(SM().isBusy());

    // 2024-12-31 23:30:00 goes as 256 with its seven bytes, then 257 alone.
    mAnswer = false;
    mProbe->ClearReceived();
    mManager->SetSetTimeoutMs(300);
    ASSERT_TRUE(mManager->setUnitDateTime(2024, 12, 31, 23, 30, 0));
    EXPECT_TRUE(SM().isBusy());
    ASSERT_TRUE(WaitFor([this] { return Sent().size() == 2; }, 10000));
    EXPECT_EQ(Sent()[0].method, 256);
    EXPECT_EQ(Sent()[0].data.toHex(' ').toStdString(), "07 e8 0c 1f 17 1e 00");
    EXPECT_EQ(Sent()[1].method, 257);
    EXPECT_TRUE(Sent()[1].data.isEmpty());
    // No answer: the page goes on after the time-out and says so.
    ASSERT_TRUE(WaitFor([this] { return !SM().isBusy(); }, 10000));
    EXPECT_EQ(Dialogs(), QStringList{"The unit did not answer when its time was set"});
    EXPECT_EQ(mLog->ErrorCount("The unit did not answer when its time was set"), 1);

    // +1 h from 31 December 23:30 is 1 January 00:30 of the next year; busy until the answer.
    mAnswer = true;
    mProbe->ClearReceived();
    mManager->SetSetTimeoutMs(60000);
    ASSERT_TRUE(mManager->adjustUnitTimeByHours(1));
    EXPECT_TRUE(SM().isBusy());
    ASSERT_TRUE(WaitFor([this] { return !SM().isBusy(); }, 10000));
    ASSERT_GE(Sent().size(), 1);
    EXPECT_EQ(Sent()[0].data, Pack(2025, 1, 1, 0, 30, 0));

    // -1 h from 1 March 00:30 in a leap year is 29 February 23:30.
    mProbeTime = Pack(2024, 3, 1, 0, 30, 0);
    mManager->requestUpdatedTime();
    ASSERT_TRUE(WaitFor([this] { return mManager->month() == 3; }, 10000));
    mProbe->ClearReceived();
    ASSERT_TRUE(mManager->adjustUnitTimeByHours(-1));
    ASSERT_TRUE(WaitFor([this] { return !SM().isBusy(); }, 10000));
    EXPECT_EQ(Sent()[0].data, Pack(2024, 2, 29, 23, 30, 0));

    // A date that does not exist is refused: nothing sent, never busy.
    mProbe->ClearReceived();
    EXPECT_FALSE(mManager->setUnitDateTime(2023, 2, 29, 12, 0, 0));
    EXPECT_FALSE(SM().isBusy());
    EXPECT_EQ(mLog->ErrorCount("is not a valid date and time"), 1);

    // Live updates poll five times a second; setting the same state again emits nothing.
    QSignalSpy live(mManager, &cDateTimeUIManager::liveUpdatesActiveChanged);
    mManager->setLiveUpdatesActive(true);
    mManager->setLiveUpdatesActive(true);
    EXPECT_EQ(live.count(), 1);
    ASSERT_TRUE(WaitFor([this] { return Sent().size() >= 3; }, 10000));
    mManager->setLiveUpdatesActive(false);
    EXPECT_EQ(live.count(), 2);
    EXPECT_FALSE(mManager->liveUpdatesActive());
}

TEST_F(DateTimeUIManagerTest, WithoutTheUnitClockNothingIsSentAndNothingBusy)
{
    ReplaceUnitClock(false);
    MakeManager();
    ASSERT_TRUE(WaitFor([this] { return mLog->ErrorCount("\"Date Time Manager\" was not found") == 1; }, 10000));
    EXPECT_FALSE(mManager->setUnitDateTime(2024, 12, 31, 23, 30, 0));
    EXPECT_FALSE(SM().isBusy());
    EXPECT_EQ(Dialogs(), QStringList{"Unable to set the unit time: the unit's clock was not found"});
    EXPECT_EQ(mManager->year(), 0);
}

TEST_F(DateTimeUIManagerTest, TheOfflineUnitKeepsItsOwnClockAndTheHostClockStays)
{
    qint64 const hostBefore = QDateTime::currentSecsSinceEpoch();
    MakeManager();
    ASSERT_TRUE(WaitFor([this] { return mManager->year() != 0; }, 10000));
    ASSERT_TRUE(mManager->setUnitDateTime(2024, 12, 31, 23, 30, 0));
    ASSERT_TRUE(WaitFor([this] { return !SM().isBusy(); }, 10000));
    EXPECT_EQ(mManager->year(), 2024);
    EXPECT_EQ(mManager->hour(), 23);
    EXPECT_EQ(mManager->minute(), 30);
    ASSERT_TRUE(mManager->adjustUnitTimeByHours(1));
    ASSERT_TRUE(WaitFor([this] { return !SM().isBusy(); }, 10000));
    EXPECT_EQ(mManager->UnitDateTime().date(), QDate(2025, 1, 1));
    EXPECT_EQ(mManager->hour(), 0);
    EXPECT_EQ(mManager->minute(), 30);
    // The host clock went on as it was.
    qint64 const hostAfter = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(hostAfter, hostBefore);
    EXPECT_LE(hostAfter - hostBefore, 120);
    EXPECT_GE(QDate::currentDate().year(), 2025);
}

} // namespace test_date_time_ui_manager
