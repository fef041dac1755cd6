// A track uploaded to the playback manager of an offline ZRX-32 that runs in a program of its
// own, with the framework's file sender from this program over loopback, as the application's
// audio page uploads one: the unit stores it under the next track id, lists it to a linked
// peer with its disk usage, and lists it again after the unit restarts.
#include "OfflineUnitPeer.h"

#include "TWNet/QT/TWNetFileSender.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_playback_two_programs {

namespace {

QByteArray TrackList(UWORD id, QByteArray const& name)
{
    QByteArray b = QByteArray::fromHex("0001");
    b.append(char(id >> 8)).append(char(id & 0xFF)).append(name).append('\0');
    return b;
}

class PlaybackTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_32_TOVEMARK);
        StartUnit();
    }
    // The unit's track list as a new link is sent it. Each look at the same unit takes a
    // probe parameter of its own, as a page that connects again takes a new hub: the same
    // link asked for again is the link the unit has, and is not synced again. A restarted
    // unit has none of the links of the one before, so again is given the parameter of the
    // last look.
    QByteArray ListedTracks(bool again = false)
    {
        UWORD const method = UWORD(PARAMETER_BASE + (again ? mLooks - 1 : mLooks++));
        {
            cSyscallMessagesPollLocker lock;
            mProbe->ClearReceived();
        }
        EXPECT_TRUE(Link("Playback Manager", 0x1000, method));
        TickUntil([&] { return !mProbe->ReceivedWithMethod(method).isEmpty(); }, 1000000, 10000);
        cSyscallMessagesPollLocker lock;
        auto const lists = mProbe->ReceivedWithMethod(method);
        return lists.isEmpty() ? QByteArray("(none)") : lists.last().data;
    }

    int mLooks = 0;
};

TEST_F(PlaybackTwoPrograms, ATrackSentFromAnotherProgramIsStoredListedAndKeptOverARestart)
{
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    QByteArray bytes(100000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 13 + 5) & 0xFF);
    QString const path = sources.filePath("Doorbell.wav");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    UWORD connection = 0;
    UWORD handle = 0;
    ASSERT_TRUE(Find("Playback Manager", connection, handle));
    EXPECT_EQ(ListedTracks(), QByteArray::fromHex("0000"));

    cTWNetFileSender* sender = nullptr;
    {
        cSyscallMessagesPollLocker lock;
        sender = new cTWNetFileSender("Track Upload Sender", "127.0.0.1/Playback Manager", 0x100B);
        sender->SetDualFileTransferParameter(0x100B, 256);
        sender->SendFiles({path});
    }
    QSignalSpy finished(sender, &cTWNetFileSenderBase::Finished);
    QSignalSpy errors(sender, &cTWNetFileSenderBase::errorEncountered);
    EXPECT_TRUE(TickAtUnitPace([&] { return finished.count() > 0 || errors.count() > 0; }, 60000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    {
        cSyscallMessagesPollLocker lock;
        delete sender;
    }

    // The unit shares this program's home: its audio folder holds the track under id 1.
    QFile stored(cFileLocations::AudioFileDirectory() + "/00001 - Doorbell.wav");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << stored.fileName().toStdString();
    EXPECT_EQ(stored.readAll(), bytes);
    EXPECT_EQ(ListedTracks(), TrackList(1, "Doorbell.wav"));

    StopUnit();
    StartUnit();
    ASSERT_TRUE(Find("Playback Manager", connection, handle));
    EXPECT_EQ(ListedTracks(true), TrackList(1, "Doorbell.wav"));
}

} // namespace

}  // namespace test_playback_two_programs
