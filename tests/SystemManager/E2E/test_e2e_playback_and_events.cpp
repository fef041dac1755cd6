// The audio playback and scheduled events pages of the real main window with an offline
// ZRX-16 (it has one playback slot): tracks chosen in the file dialog go up and come back as
// the unit's list, are deleted, an upload that does not fit is refused with the page's
// warning, and a file named .wav that is none is refused with the reason; an event made in the editor fires on the unit's clock (driven here, never the
// host's) and its row turns inactive without any action on the page.
#include "E2EMainWindow.h"
#include "TestClock.h"
#include "WavFileBuilder.h"

#include "UnitFirmware/Core/Services/ScheduledEventManager.h"
#include "UnitFirmware/Core/VBBox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test_e2e_playback_and_events {

namespace {

class E2EPlaybackAndEvents : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            if (SM().OfflineUnit() && SM().OfflineUnit()->GetScheduledEventManager())
                SM().OfflineUnit()->GetScheduledEventManager()->SetClock(nullptr);
        }
        cE2EMainWindow::TearDown();
    }

    bool OpenManageTab(char const* tab, char const* page)
    {
        return RunOffline(QStringLiteral("runOfflineZRX16Button")) && Click(QStringLiteral("tabManage")) &&
               WaitShown(QStringLiteral("managePage")) && Click(QString::fromLatin1(tab)) &&
               WaitShown(QString::fromLatin1(page));
    }
    // The texts of the list's rows, in order.
    QStringList Rows(QString const& prefix, int count)
    {
        QStringList rows;
        for (int n = 0; n < count; ++n) {
            QObject* row = Find(prefix + QString::number(n));
            rows << (row ? row->property("rowText").toString() : QString());
        }
        return rows;
    }
    bool Choose(QString const& combo, QString const& text) { return ChooseInComboBox(combo, text); }
    bool ClickText(QString const& within, QString const& text)
    {
        return ClickItem(qobject_cast<QQuickItem*>(
            FindIn(Find(within), [&](QObject* o) { return o->property("text").toString() == text && Shown(o); })));
    }
    bool Answer(QString const& dialog, QString const& button)
    {
        return WaitShown(dialog) && ClickItem(In(Find(dialog), button)) && WaitGone(dialog, UI_WAIT_MS);
    }
    static void WriteFile(QString const& path, QByteArray const& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    cTestClock mClock;
};

} // namespace

TEST_F(E2EPlaybackAndEvents, TracksGoUpAreListedAndDeletedAndTooMuchIsRefused)
{
    ASSERT_TRUE(OpenManageTab("manageTabPlayback", "playbackPage")) << mWarnings.join('\n').toStdString();
    cAudioPlaybackBackend* backend = SM().audioPlaybackBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(Shown(QStringLiteral("splitMonoCheckBox")));   // one slot
    EXPECT_FALSE(Item(QStringLiteral("deleteAllTracksButton"))->isEnabled());
    ASSERT_TRUE(WaitShown(QStringLiteral("playbackDiskUsage")));

    QTemporaryDir files;
    // A WAV file the unit plays (16-bit stereo) and an MP3 file with its tag.
    WriteFile(files.filePath("Doorbell.wav"),
              cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 2, 16)) +
                                    cWavFileBuilder::Chunk("data", QByteArray(3000000 - 44, 'd'))));
    WriteFile(files.filePath("Chime.mp3"), "ID3" + QByteArray(797, 'c'));
    ASSERT_TRUE(Click(QStringLiteral("uploadTracksButton")));
    ASSERT_TRUE(WaitFileDialog());
    QString const both =
        QStringLiteral("\"%1\" \"%2\"").arg(files.filePath("Doorbell.wav"), files.filePath("Chime.mp3"));
    ASSERT_TRUE(ChooseInFileDialog(both));
    // The progress shows while the first one goes.
    EXPECT_TRUE(WaitFor([this] { return Shown(QStringLiteral("uploadProgressText")); }, 10000));
    ASSERT_TRUE(WaitFor([&] { return Rows("playbackTrackRow", 2) == QStringList{"1: Doorbell.wav", "2: Chime.mp3"}; },
                        30000))
        << Rows("playbackTrackRow", 2).join(", ").toStdString();
    EXPECT_TRUE(WaitFor([this] { return !Shown(QStringLiteral("uploadProgressText")); }, 10000));
    EXPECT_TRUE(WaitFor([this] { return Text(QStringLiteral("playbackUsedText")) == "2.9MB Used"; }, 10000))
        << Text(QStringLiteral("playbackUsedText")).toStdString();
    EXPECT_TRUE(Text(QStringLiteral("playbackFreeText")).endsWith(" Free"));
    // Offline units play nothing.
    EXPECT_FALSE(Item(QStringLiteral("startSelectedTrackButton"))->isEnabled());
    Screenshot("playback_two_tracks");

    // The first row is selected: it goes after asking.
    ASSERT_TRUE(Click(QStringLiteral("deleteTrackButton")));
    EXPECT_TRUE(ShowsText(QStringLiteral("deleteTrackConfirm"), QStringLiteral("Delete track?")));
    ASSERT_TRUE(Answer(QStringLiteral("deleteTrackConfirm"), QStringLiteral("okButton")));
    EXPECT_TRUE(WaitFor([&] { return Rows("playbackTrackRow", 1) == QStringList{"2: Chime.mp3"}; }, 10000))
        << Rows("playbackTrackRow", 1).join(", ").toStdString();
    ASSERT_EQ(backend->trackList()->count(), 1);
    ASSERT_TRUE(Click(QStringLiteral("deleteAllTracksButton")));
    EXPECT_TRUE(ShowsText(QStringLiteral("deleteAllTracksConfirm"), QStringLiteral("Delete all tracks?")));
    ASSERT_TRUE(Answer(QStringLiteral("deleteAllTracksConfirm"), QStringLiteral("okButton")));
    ASSERT_TRUE(WaitFor([&] { return backend->trackList()->count() == 0; }, 10000));
    EXPECT_TRUE(WaitFor([this] { return !Item(QStringLiteral("deleteAllTracksButton"))->isEnabled(); }, UI_WAIT_MS));
    ASSERT_TRUE(WaitFor([&] { return backend->kBytesUsed() == 0; }, 10000));

    // More than the unit offers: the page says so and nothing goes. (The files go in as the
    // dialog hands them over: Qt's widget dialog opened a second time in this process takes
    // no typed names.)
    backend->SetUnitSpace(2, 0);
    QMetaObject::invokeMethod(backend, "uploadFiles",
                              Q_ARG(QList<QUrl>, (QList<QUrl>{QUrl::fromLocalFile(files.filePath("Doorbell.wav")),
                                                              QUrl::fromLocalFile(files.filePath("Chime.mp3"))})));
    ASSERT_TRUE(WaitShown(QStringLiteral("notEnoughSpaceWarning")));
    EXPECT_TRUE(ShowsText(QStringLiteral("notEnoughSpaceWarning"),
                          QStringLiteral("Not enough space available to upload selected files")));
    Screenshot("playback_not_enough_space");
    EXPECT_FALSE(backend->uploadingFiles());
    EXPECT_EQ(backend->trackList()->count(), 0);
    ASSERT_TRUE(ClickText(QStringLiteral("notEnoughSpaceWarning"), QStringLiteral("OK")));
    ASSERT_TRUE(WaitGone(QStringLiteral("notEnoughSpaceWarning")));

    // Bytes that are no sound, named as a WAV file: the main dialog says why, nothing goes.
    backend->SetUnitSpace(100000, 0);
    WriteFile(files.filePath("Fake.wav"), QByteArray(4000, 'f'));
    QMetaObject::invokeMethod(backend, "uploadFiles",
                              Q_ARG(QList<QUrl>, (QList<QUrl>{QUrl::fromLocalFile(files.filePath("Fake.wav"))})));
    ASSERT_TRUE(WaitShown(QStringLiteral("mainDialog")));
    Screenshot("playback_refused_track");
    EXPECT_EQ(TakeMainDialog(), QStringLiteral("Unable to upload Fake.wav: it is not a WAV file"));
    EXPECT_FALSE(backend->uploadingFiles());
    EXPECT_EQ(backend->trackList()->count(), 0);
}

TEST_F(E2EPlaybackAndEvents, AnEventMadeInTheEditorFiresAndItsRowTurnsInactive)
{
    ASSERT_TRUE(OpenManageTab("manageTabEvents", "scheduledEventsPage")) << mWarnings.join('\n').toStdString();
    QDate const monday(2026, 12, 14);
    mClock.Set(QDateTime(monday, QTime(7, 5, 0)));
    {
        cSyscallMessagesPollLocker lock;
        SM().OfflineUnit()->GetScheduledEventManager()->SetClock(&mClock);
    }
    ASSERT_TRUE(WaitFor([&] { return Rows("scheduledEventRow", 1) == QStringList{"1: Inactive"}; }, 10000))
        << Rows("scheduledEventRow", 1).join(", ").toStdString();

    // The first row is selected; its editor makes a once-event that mails the logs.
    ASSERT_TRUE(Click(QStringLiteral("editSelectedEventButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("scheduledEventEditor")));
    EXPECT_TRUE(ShowsText(QStringLiteral("scheduledEventEditor"), QStringLiteral("Edit selected event")));
    ASSERT_TRUE(ClickText(QStringLiteral("eventActivityBar"), QStringLiteral("Once")));
    ASSERT_TRUE(Choose(QStringLiteral("eventTypeCombo"), QStringLiteral("Preset Recall")));
    EXPECT_TRUE(Shown(QStringLiteral("eventPresetButton")));
    EXPECT_EQ(Text(QStringLiteral("eventPresetButton")), QStringLiteral("None"));
    EXPECT_FALSE(In(Find(QStringLiteral("eventEditorOKCancel")), QStringLiteral("okButton"))->isEnabled());
    ASSERT_TRUE(Choose(QStringLiteral("eventTypeCombo"), QStringLiteral("Email Logs")));
    EXPECT_FALSE(Shown(QStringLiteral("eventPresetButton")));
    ASSERT_TRUE(Choose(QStringLiteral("eventHourCombo"), QStringLiteral("07")));
    ASSERT_TRUE(Choose(QStringLiteral("eventMinuteCombo"), QStringLiteral("05")));
    ASSERT_TRUE(Choose(QStringLiteral("eventSecondCombo"), QStringLiteral("09")));
    ASSERT_TRUE(Click(QStringLiteral("eventSpecificDaysRadio")));
    for (char const* day : {"eventDayMonday", "eventDayWednesday", "eventDayFriday"})
        ASSERT_TRUE(Click(QString::fromLatin1(day))) << day;
    Screenshot("scheduled_event_editor");
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("eventEditorOKCancel")), QStringLiteral("okButton"))));
    ASSERT_TRUE(WaitGone(QStringLiteral("scheduledEventEditor")));
    QString const made = QStringLiteral("1: Once  Email Logs   07:05:09  Mo--We--Fr----");
    EXPECT_EQ(Rows("scheduledEventRow", 1), QStringList{made});
    ASSERT_TRUE(WaitFor(
        [this] {
            cSyscallMessagesPollLocker lock;
            return SM().OfflineUnit()->GetScheduledEventManager()->GetEvent(0).mActive;
        },
        10000));
    Screenshot("scheduled_events_list");

    // The unit's clock reaches it: the row follows the unit.
    mClock.Set(QDateTime(monday, QTime(7, 5, 9)));
    EXPECT_TRUE(WaitFor([&] { return Rows("scheduledEventRow", 1) == QStringList{"1: Inactive  Email Logs"}; }, 10000))
        << Rows("scheduledEventRow", 1).join(", ").toStdString();
}

} // namespace test_e2e_playback_and_events
