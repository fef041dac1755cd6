// The scheduled-events page's backend against an offline unit in this process: rows read as
// the page shows them, an edit reaches the unit's scheduler, and events that fire on the
// unit's clock (driven by the test, never the host's) come back to the rows on their own.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"
#include "TestClock.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/ScenePages/ScheduledEventsManagerBackend.h"
#include "UnitFirmware/Core/Services/ScheduledEventManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "UnitFirmware/Core/VBBox.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_scheduled_events_backend {

namespace
{

class cScheduledEventsBackendTest : public cInputStripUnitFixture
{
protected:
    void ReleaseTestObjects() override
    {
        if (mUnit && mUnit->GetScheduledEventManager())
            mUnit->GetScheduledEventManager()->SetClock(nullptr);
        mPeer.reset();
        cInputStripUnitFixture::ReleaseTestObjects();
    }

    bool Start()
    {
        if (!RunOffline(nZRXUnitType::ZRX_16_DUNMOLE))
            return false;
        mUnit = SM().OfflineUnit();
        mBackend = SM().scheduledEventsManager();
        return mBackend && mUnit;
    }
    cScheduledEventBackend* Row(int n) { return mBackend->events()->at(n); }
    cScheduledEvent UnitEvent(int n)
    {
        cSyscallMessagesPollLocker lock;
        return mUnit->GetScheduledEventManager()->GetEvent(n);
    }
    void UseClock(QDateTime now)
    {
        mClock.Set(std::move(now));
        cSyscallMessagesPollLocker lock;
        mUnit->GetScheduledEventManager()->SetClock(&mClock);
    }

    cVBBox* mUnit = nullptr;
    cScheduledEventsManagerBackend* mBackend = nullptr;
    cTestClock mClock;
    std::unique_ptr<cRecordingNetObject> mPeer;
};

// Monday 14 December 2026.
QDate const MONDAY(2026, 12, 14);

TEST_F(cScheduledEventsBackendTest, RowsReadAsThePageShowsThem)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(mBackend->events()->count(), 50);
    EXPECT_EQ(Row(0)->isActiveString(), "Inactive");
    EXPECT_EQ(Row(0)->daysString(), "No days");
    EXPECT_EQ(Row(0)->eventDescription(), "");

    struct sCase {
        char const* name;
        bool active, once;
        bool days[7];
        int scene, track, channel;
        bool email;
        int h, m, s;
        char const* activeText;
        char const* daysText;
        char const* timeText;
        char const* description;
        int sceneNumber, trackNumber;
    } const cases[] = {
        {"a preset on three days", true, true, {1, 0, 1, 0, 1, 0, 0}, 0, -1, 0, false, 7, 5, 9, "Once",
         "Mo--We--Fr----", " 07:05:09", "Preset 1", 0, -1},
        {"mail the logs every day", true, false, {1, 1, 1, 1, 1, 1, 1}, -1, -1, 0, true, 23, 59, 0, "Repeat",
         "Every day", " 23:59:00", "Email Logs", -1, -1},
        {"a track that is not stored", true, false, {0, 0, 0, 0, 0, 0, 1}, -1, 7, 1, true, 0, 0, 0, "Repeat",
         "------------Su", " 00:00:00", "Track 7 (<Track deleted>)", -1, 7},
        {"nothing to do, off", false, false, {0, 0, 0, 0, 0, 0, 0}, -1, -1, 0, false, 12, 0, 1, "Inactive",
         "No days", " 12:00:01", "", -1, -1},
    };
    int n = 0;
    for (sCase const& c : cases) {
        QSignalSpy changed(Row(n), &cScheduledEventBackend::eventChanged);
        mBackend->updateEvent(n, c.active, c.once, c.days[0], c.days[1], c.days[2], c.days[3], c.days[4], c.days[5],
                              c.days[6], c.scene, c.track, c.channel, c.email, c.h, c.m, c.s);
        EXPECT_EQ(changed.count(), 1) << c.name;
        EXPECT_EQ(Row(n)->isActiveString(), c.activeText) << c.name;
        EXPECT_EQ(Row(n)->daysString(), c.daysText) << c.name;
        EXPECT_EQ(Row(n)->timeString(), c.timeText) << c.name;
        EXPECT_EQ(Row(n)->eventDescription(), c.description) << c.name;
        EXPECT_EQ(Row(n)->sceneNumber(), c.sceneNumber) << c.name;
        EXPECT_EQ(Row(n)->trackNumber(), c.trackNumber) << c.name;
        // The unit took the event as the row shows it.
        ASSERT_TRUE(WaitFor([&] { return UnitEvent(n) == Row(n)->Event(); }, 10000)) << c.name;
        ++n;
    }
    // A track event keeps its channel; the kind that a scene gives wins over a track.
    EXPECT_EQ(UnitEvent(2).mChannel, 1);
    EXPECT_EQ(UnitEvent(2).mEventType, cScheduledEvent::EVENT_TRACK_PLAYBACK);

    // Numbers the unit cannot hold change nothing, here or there.
    cScheduledEvent const before = Row(0)->Event();
    cLogCapture log;
    mBackend->updateEvent(50, true, false, true, true, true, true, true, true, true, 1, -1, 0, false, 1, 2, 3);
    mBackend->updateEvent(0, true, false, true, true, true, true, true, true, true, 1, -1, 0, false, 24, 0, 0);
    mBackend->updateEvent(0, true, false, true, true, true, true, true, true, true, -1, -1, 5, false, 1, 0, 0);
    EXPECT_TRUE(Row(0)->Event() == before);
    EXPECT_TRUE(log.HasError("No scheduled event 51")) << log.Errors().join('\n').toStdString();
    EXPECT_EQ(log.ErrorCount("Scheduled event 1 refused"), 2) << log.Errors().join('\n').toStdString();
}

// Events made on the page fire on the unit's clock; a once-event turns itself off there and
// the row follows without the page asking, a repeating one stays on.
TEST_F(cScheduledEventsBackendTest, EventsFireOnTheUnitAndTheRowsFollow)
{
    ASSERT_TRUE(Start());
    UseClock(QDateTime(MONDAY, QTime(7, 5, 0)));
    cLogCapture log;
    mBackend->updateEvent(4, true, false, true, false, false, false, false, false, false, -1, -1, 0, true, 7, 5, 8);
    mBackend->updateEvent(3, true, true, true, false, false, false, false, false, false, 0, -1, 0, false, 7, 5, 9);
    ASSERT_TRUE(WaitFor([&] { return UnitEvent(3) == Row(3)->Event() && UnitEvent(4) == Row(4)->Event(); }, 10000));
    EXPECT_EQ(Row(3)->isActiveString(), "Once");

    mClock.Set(QDateTime(MONDAY, QTime(7, 5, 8)));
    ASSERT_TRUE(WaitFor(
        [&] { return log.Others().join('\n').contains("EMAIL SYSTEM: SCHEDULED EMAIL OF LOGS REQUESTED"); }, 10000));
    EXPECT_EQ(Row(3)->isActiveString(), "Once");

    QSignalSpy changed(Row(3), &cScheduledEventBackend::eventChanged);
    mClock.Set(QDateTime(MONDAY, QTime(7, 5, 9)));
    ASSERT_TRUE(WaitFor([&] { return !Row(3)->isActive(); }, 10000));
    EXPECT_EQ(Row(3)->isActiveString(), "Inactive");
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(UnitEvent(3).mActive);
    // The rest of the event is as it was made.
    EXPECT_EQ(Row(3)->sceneNumber(), 0);
    EXPECT_EQ(Row(3)->timeString(), " 07:05:09");
    EXPECT_EQ(Row(4)->isActiveString(), "Repeat");
    EXPECT_TRUE(UnitEvent(4).mActive);
}

// What the unit sends is read only when it is whole: a cut-short event changes no row.
TEST_F(cScheduledEventsBackendTest, ACutShortEventFromTheUnitIsRefused)
{
    ASSERT_TRUE(Start());
    mBackend->updateEvent(6, true, false, true, true, true, true, true, true, true, -1, -1, 0, true, 1, 2, 3);
    cScheduledEvent const shown = Row(6)->Event();
    {
        cSyscallMessagesPollLocker lock;
        mPeer = std::make_unique<cRecordingNetObject>("Scheduled Events Test Peer", 1);
    }
    cLogCapture log;
    {
        cSyscallMessagesPollLocker lock;
        // A version-2 record of 10 bytes, and a record of an unknown version.
        mPeer->Send(LOCAL_CONNECTION_ID, mBackend->GetHandle(), PARAMETER_BASE + 6, QByteArray("\x02\x01\x00\x00\x00\x01\x00\x01\x01\x01", 10));
        mPeer->Send(LOCAL_CONNECTION_ID, mBackend->GetHandle(), PARAMETER_BASE + 6, QByteArray(17, '\x09'));
    }
    ASSERT_TRUE(WaitFor([&] { return log.ErrorCount("Scheduled event 7") == 2; }, 10000))
        << log.Errors().join('\n').toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Row(6)->Event() == shown);
}

// An edit the unit cannot hold is refused with the reason in the main dialog: among them an
// event another client stored with a channel the page has no choice for, whose edit the page
// sends with that channel, whatever kind of event is chosen.
TEST_F(cScheduledEventsBackendTest, ARefusedEditTellsTheUserWhy)
{
    ASSERT_TRUE(Start());
    bool const everyDay[cScheduledEvent::NUMBER_OF_DAYS] = {true, true, true, true, true, true, true};
    cScheduledEvent const stored(true, false, cScheduledEvent::EVENT_TRACK_PLAYBACK, 3, 7, everyDay, 9, 0, 0);
    {
        cSyscallMessagesPollLocker lock;
        mPeer = std::make_unique<cRecordingNetObject>("Scheduled Events Test Peer", 1);
        cTWNetMessage packed;
        stored.SetLengthAndPackMessage(packed);
        UWORD const manager = gRegistryRouter->FindHandle(cScheduledEventsManagerBackend::UNIT_OBJECT_NAME);
        mPeer->Send(LOCAL_CONNECTION_ID, manager, PARAMETER_BASE + 8,
                    QByteArray(reinterpret_cast<char const*>(packed.GetDataBuffer()), packed.GetLength()));
    }
    ASSERT_TRUE(WaitFor([&] { return Row(8)->trackChannel() == 7; }, 10000));
    cScheduledEvent const shown = Row(8)->Event();

    struct sCase {
        int scene, track, channel, h, m, s;
        char const* told;
    } const cases[] = {
        {2, -1, 7, 9, 0, 0, "Scheduled event 9 was not changed: its playback channel (7) is neither Mono1 nor Mono2"},
        {-1, 3, 7, 9, 0, 0, "Scheduled event 9 was not changed: its playback channel (7) is neither Mono1 nor Mono2"},
        {2, -1, 0, 9, 60, 0, "Scheduled event 9 was not changed: 9:60:0 is not a time of day"},
        {-1, 70000, 0, 9, 0, 0, "Scheduled event 9 was not changed: there is no track 70000"},
    };
    QSignalSpy dialog(&SM(), &cSystemManager::showMainDialogSignal);
    for (sCase const& c : cases) {
        dialog.clear();
        mBackend->updateEvent(8, true, false, true, true, true, true, true, true, true, c.scene, c.track, c.channel,
                              false, c.h, c.m, c.s);
        ASSERT_EQ(dialog.count(), 1) << c.told;
        EXPECT_EQ(dialog.first().first().toString(), QString::fromLatin1(c.told));
        EXPECT_TRUE(Row(8)->Event() == shown) << c.told;
    }
    WaitFor([] { return false; }, 200);
    EXPECT_TRUE(UnitEvent(8) == stored);
}

// The pickers report to the backend; the page hears which field the choice is for.
TEST_F(cScheduledEventsBackendTest, PickersReportScenesAndTracks)
{
    ASSERT_TRUE(Start());
    std::unique_ptr<QObject> scenes(mBackend->createSceneGridSelection(12));
    auto* picker = qobject_cast<cGridSelectionTabsBackend*>(scenes.get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), "Select Preset");
    std::unique_ptr<QObject> tracks(mBackend->createTrackGridSelection(3));
    auto* trackPicker = qobject_cast<cGridSelectionTabsBackend*>(tracks.get());
    ASSERT_NE(trackPicker, nullptr);
    EXPECT_EQ(trackPicker->title(), "Select track");

    QSignalSpy scene(mBackend, &cScheduledEventsManagerBackend::sceneSelected);
    QSignalSpy track(mBackend, &cScheduledEventsManagerBackend::trackSelected);
    mBackend->gridItemChosen(cScheduledEventsManagerBackend::SCENE_GRID, 12, 0);
    mBackend->gridItemChosen(cScheduledEventsManagerBackend::TRACK_GRID, 3, 0);
    ASSERT_EQ(scene.count(), 1);
    EXPECT_EQ(scene.at(0).at(0).toInt(), 12);
    ASSERT_EQ(track.count(), 1);
    EXPECT_EQ(track.at(0).at(0).toInt(), 3);
}

} // namespace
} // namespace test_scheduled_events_backend
