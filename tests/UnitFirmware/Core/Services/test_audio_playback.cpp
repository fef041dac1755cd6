// Audio file player: play-state changes, the ring refill (a whole ring when the indices
// meet, decoded frames then silence and Idle at the file's end), the private temporary
// file, and a stop that leaves every process of the host alone.
#include "UnitFirmware/Core/Services/AudioPlayback.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/Services/WAVDecode.h"
#include "LogCapture.h"
#include "WavFileBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace test_audio_playback {

namespace {

// Reaches the ring refill with a ring of the test's own.
class cTestPlayer : public cAudioPlayback
{
public:
    explicit cTestPlayer(cLinuxMemoryMapper& mapper) : cAudioPlayback(nullptr, nullptr, mapper) {}
    using cAudioPlayback::FillRing;
    using cAudioPlayback::StartDecoder;
};

class AudioPlaybackTest : public ::testing::Test
{
protected:
    cLogCapture mLog;
    cLinuxMemoryMapper mMapper;
    QTemporaryDir mDir;
};

TEST_F(AudioPlaybackTest, StateChangesWithoutHardware)
{
    cTestPlayer player(mMapper);
    EXPECT_FALSE(player.IsMapped());
    struct sStep {
        char const* request;
        void (cAudioPlayback::*call)();
        cPlayback::ePlaybackState after;
    };
    std::vector<sStep> const steps = {
        {"resume", &cAudioPlayback::ResumePlaying, cPlayback::Playing},
        {"pause", &cAudioPlayback::PausePlaying, cPlayback::Paused},
        {"resume", &cAudioPlayback::ResumePlaying, cPlayback::Playing},
        {"stop", &cAudioPlayback::StopPlaying, cPlayback::Idle},
        {"pause", &cAudioPlayback::PausePlaying, cPlayback::Paused},
        {"stop", &cAudioPlayback::StopPlaying, cPlayback::Idle},
        {"tick", &cAudioPlayback::TickEvent, cPlayback::Idle},
        {"clear", &cAudioPlayback::ClearAudioBuffer, cPlayback::Idle},
    };
    EXPECT_EQ(player.GetPlaybackState(), cPlayback::Idle);
    for (auto const& s : steps) {
        (player.*s.call)();
        EXPECT_EQ(player.GetPlaybackState(), s.after) << s.request;
    }
    player.PlayAudioFile(mDir.filePath("track.wav"));
    EXPECT_EQ(player.GetPlaybackState(), cPlayback::Idle);
    EXPECT_EQ(player.GetWriteIndex(), 0);
}

TEST_F(AudioPlaybackTest, EqualIndicesRefillTheWholeRingAndTheFileEndsInIdle)
{
    std::vector<ULONG> ring(2 * cAudioPlayback::RING_FRAMES + 2, 0xDEADBEEF);
    cTestPlayer player(mMapper);
    // Without a decoder: one call with equal indices writes all 4,096 frames as silence.
    player.FillRing(ring.data(), 0);
    EXPECT_EQ(player.GetWriteIndex(), 0);
    for (int i = 0; i < 2 * cAudioPlayback::RING_FRAMES; ++i)
        ASSERT_EQ(ring[i], 0u) << i;
    EXPECT_EQ(ring[2 * cAudioPlayback::RING_FRAMES], 0xDEADBEEFu);

    // A three-frame stereo file: its frames, then silence, and the player goes Idle.
    QString const path = mDir.filePath("t.wav");
    ASSERT_TRUE(cWavFileBuilder::Write(path, cWavFileBuilder::Pcm(2, 16, {1, -1, 2, -2, 3, -3})));
    player.StartDecoder(new cWAVDecode(path.toLocal8Bit().constData()));
    EXPECT_EQ(player.GetPlaybackState(), cPlayback::Playing);
    player.FillRing(ring.data(), 10);
    EXPECT_EQ(player.GetWriteIndex(), 10);
    std::vector<SLONG> const expected = {256, -256, 512, -512, 768, -768, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(SLONG(ring[i]), expected[i]) << i;
    EXPECT_EQ(player.GetPlaybackState(), cPlayback::Idle);

    // A target beyond the ring wraps into it.
    player.FillRing(ring.data(), cAudioPlayback::RING_FRAMES + 12);
    EXPECT_EQ(player.GetWriteIndex(), 12);
}

TEST_F(AudioPlaybackTest, PausedPlayerWritesSilenceAndKeepsItsPlace)
{
    QString const path = mDir.filePath("p.wav");
    ASSERT_TRUE(cWavFileBuilder::Write(path, cWavFileBuilder::Pcm(1, 24, {10, 20, 30})));
    std::vector<ULONG> ring(2 * cAudioPlayback::RING_FRAMES, 1);
    cTestPlayer player(mMapper);
    player.StartDecoder(new cWAVDecode(path.toLocal8Bit().constData()));
    player.FillRing(ring.data(), 1);
    player.PausePlaying();
    player.FillRing(ring.data(), 3);
    player.ResumePlaying();
    player.FillRing(ring.data(), 5);
    std::vector<SLONG> const expected = {10, 10, 0, 0, 0, 0, 20, 20, 30, 30};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(SLONG(ring[i]), expected[i]) << i;
}

TEST_F(AudioPlaybackTest, TemporaryFileIsPrivateToThePlayer)
{
    QFile::remove("/tmp/Temp.wav");
    cTestPlayer a(mMapper);
    cTestPlayer b(mMapper);
    QString const path = a.TempFilePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_NE(path, QString("/tmp/Temp.wav"));
    EXPECT_NE(path, b.TempFilePath());
    QFileInfo const folder(QFileInfo(path).absolutePath());
    EXPECT_NE(folder.absoluteFilePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(folder.ownerId(), getuid());

    // A stop removes the working copy; a file of the same name in the shared folder is not touched.
    ASSERT_TRUE(cWavFileBuilder::Write(path, "x"));
    ASSERT_TRUE(cWavFileBuilder::Write("/tmp/Temp.wav", "other"));
    a.StopPlaying();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists("/tmp/Temp.wav"));
    QFile::remove("/tmp/Temp.wav");
}

TEST_F(AudioPlaybackTest, StopKillsNoProcess)
{
    // A process named like the player the stop path would end.
    QString const exe = mDir.filePath("mpg123");
    ASSERT_TRUE(QFile::copy("/bin/sleep", exe));
    QProcess victim;
    victim.start(exe, {"30"});
    ASSERT_TRUE(victim.waitForStarted(5000));
    {
        cTestPlayer player(mMapper);
        player.ResumePlaying();
        player.StopPlaying();
        EXPECT_EQ(player.GetPlaybackState(), cPlayback::Idle);
    }
    EXPECT_FALSE(victim.waitForFinished(300));
    EXPECT_EQ(victim.state(), QProcess::Running);
    victim.kill();
    victim.waitForFinished(5000);
}

} // namespace

}  // namespace test_audio_playback
