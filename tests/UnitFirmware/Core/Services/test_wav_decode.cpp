// WAV decoder: exact samples of 16- and 24-bit mono and stereo files across block borders,
// the header walk (skipped chunks, long format chunks), and files that must be refused or
// cut short without reading or writing past the decoder's arrays.
#include "UnitFirmware/Core/Services/WAVDecode.h"
#include "LogCapture.h"
#include "WavFileBuilder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace test_wav_decode {

namespace {

// Left and right sample of each frame at 24-bit scale. Comparing two lists checks values, order
// and frame count at once.
typedef std::vector<std::pair<int32_t, int32_t>> tFrames;

class WAVDecodeTest : public ::testing::Test
{
protected:
    // The counter gives each file of a test its own name, so a later case cannot overwrite an
    // earlier one. A failed write is reported, but the path is still returned.
    QString Write(QByteArray const& bytes)
    {
        QString const path = mDir.filePath(QString("f%1.wav").arg(mCount++));
        EXPECT_TRUE(cWavFileBuilder::Write(path, bytes));
        return path;
    }
    // Every frame up to the end (bounded).
    static tFrames Drain(cWAVDecode& d, size_t limit = 100000)
    {
        tFrames out;
        // The limit stops a decoder that never reports its end from hanging the test; the longest
        // file here has 2500 frames.
        while (!d.IsAtEnd() && out.size() < limit) {
            // Left is read before right, the order in which a frame is stored.
            int32_t const l = d.GetNextLeftSample();
            int32_t const r = d.GetNextRightSample();
            // The end shows up during the read after the last frame, not with the last frame
            // itself. That pair is silence rather than file data, so it is dropped; without this
            // check each list would be one frame too long.
            if (d.IsAtEnd())
                break;
            out.push_back({l, r});
        }
        return out;
    }
    QTemporaryDir mDir;
    int mCount = 0;
    cLogCapture mLog;
};

// Looks among the messages not logged as errors. It finds a refusal from any decoder since the
// last Clear, so a loop over cases has to clear the log first.
bool Refused(cLogCapture const& log)
{
    for (QString const& s : log.Others())
        if (s.contains("Unsupported audio file format"))
            return true;
    return false;
}

TEST_F(WAVDecodeTest, ValidFilesGiveTheirExactSamples)
{
    struct sCase {
        char const* name;
        uint16_t channels;
        uint16_t bits;
        std::vector<int32_t> values;
        tFrames expected;
    };
    // 16-bit samples are expected multiplied by 256: 32767 becomes 8388352 and -32768 becomes
    // -8388608. 24-bit samples come through unchanged, with -1 and -8388608 checking the sign
    // extension of three bytes. Mono repeats its sample on both sides.
    std::vector<sCase> const cases = {
        {"16-bit mono", 1, 16, {0, 1, -1, 32767, -32768},
         {{0, 0}, {256, 256}, {-256, -256}, {8388352, 8388352}, {-8388608, -8388608}}},
        {"16-bit stereo", 2, 16, {1, 2, -32768, 32767, 0x1234, -0x1234},
         {{256, 512}, {-8388608, 8388352}, {0x123400, -0x123400}}},
        {"24-bit mono", 1, 24, {0, 1, -1, 8388607, -8388608}, {{0, 0}, {1, 1}, {-1, -1}, {8388607, 8388607}, {-8388608, -8388608}}},
        {"24-bit stereo", 2, 24, {0x123456, -0x123456, -8388608, 8388607}, {{0x123456, -0x123456}, {-8388608, 8388607}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The converted path is a temporary that lives until the end of this statement, so the
        // pointer is valid during the constructor call but not afterwards.
        cWAVDecode d(Write(cWavFileBuilder::Pcm(c.channels, c.bits, c.values)).toLocal8Bit().constData());
        ASSERT_FALSE(d.IsAtEnd());
        EXPECT_EQ(d.Format().mChannels, c.channels);
        EXPECT_EQ(d.Format().mBitsPerSample, c.bits);
        EXPECT_EQ(Drain(d), c.expected);
        // Past the end every sample is silence.
        EXPECT_EQ(d.GetNextLeftSample(), 0);
        EXPECT_EQ(d.GetNextRightSample(), 0);
    }
}

TEST_F(WAVDecodeTest, LongFilesCrossBlockBordersWithoutLosingFrames)
{
    // 24-bit stereo: 6 bytes a frame, 384 frames a block; 24-bit mono 768; 16-bit mono 1152.
    for (auto const& shape : std::vector<std::pair<uint16_t, uint16_t>>{{2, 24}, {1, 24}, {1, 16}, {2, 16}, {3, 16}}) {
        uint16_t const channels = shape.first;
        uint16_t const bits = shape.second;
        SCOPED_TRACE(QString("%1 ch %2 bit").arg(channels).arg(bits).toStdString());
        // A block is 2304 bytes or 384 frames of 6 bytes, so 2500 frames leave a last, partly
        // filled block in every shape: 2304 frames fill whole blocks and 196 remain.
        int const frames = 2500;
        std::vector<int32_t> values;
        tFrames expected;
        for (int i = 0; i < frames; ++i) {
            // Both values fit in 16 bits. The left one rises by 7 each frame without wrapping
            // (2499 * 7 = 17493), so a lost or repeated frame shifts the list and fails the
            // comparison.
            int32_t const l = (i * 7) % 30000 - 15000;
            int32_t const r = -(i * 13 % 30000) + 15000;
            values.push_back(l);
            if (channels >= 2)
                values.push_back(r);
            // Filler for the third channel, which must not turn up in the output.
            for (int c = 2; c < channels; ++c)
                values.push_back(999);
            int32_t const scale = bits == 16 ? 256 : 1;
            // Only two-channel files have a separate right side; with three channels the first one
            // goes to both. For i = 1 in 16 bits, l is -14993, so three channels give -3838208
            // twice, while stereo gives 3836672 on the right.
            expected.push_back({l * scale, (channels == 2 ? r : l) * scale});
        }
        cWAVDecode d(Write(cWavFileBuilder::Pcm(channels, bits, values)).toLocal8Bit().constData());
        EXPECT_EQ(Drain(d), expected);
    }
}

TEST_F(WAVDecodeTest, HeaderWalkSkipsChunksAndLongFormatChunks)
{
    // One 16-bit stereo frame, shared by both layouts below.
    QByteArray const data = cWavFileBuilder::Chunk("data", cWavFileBuilder::Samples({5, 6}, 16));
    // A LIST chunk of 100 bytes before "fmt " is skipped.
    {
        cWAVDecode d(Write(cWavFileBuilder::Riff(cWavFileBuilder::Chunk("LIST", QByteArray(100, 'x')) +
                                                 cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 2, 16)) + data))
                         .toLocal8Bit()
                         .constData());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(Drain(d), (tFrames{{5 * 256, 6 * 256}}));
    }
    // An 18-byte format chunk has its last two bytes skipped; extensible is accepted.
    {
        // If the two extra bytes were not skipped, the walk would look for the "data" header two
        // bytes too early.
        cWAVDecode d(Write(cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(0xFFFE, 2, 16, 2)) +
                                                 data))
                         .toLocal8Bit()
                         .constData());
        EXPECT_EQ(Drain(d), (tFrames{{5 * 256, 6 * 256}}));
    }
    // The log is not cleared between the two blocks, so this covers both files.
    EXPECT_FALSE(Refused(mLog));
}

TEST_F(WAVDecodeTest, UnsupportedFilesAreRefused)
{
    QByteArray const data = cWavFileBuilder::Chunk("data", cWavFileBuilder::Samples({1, 2, 3, 4}, 16));
    QByteArray const fmt = cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 2, 16));
    struct sCase {
        char const* name;
        QByteArray bytes;
    };
    // Most cases pair one bad part with otherwise valid chunks. The 4000-byte LIST marks the limit
    // of skipping, as 100 bytes pass in the test above. 65535 channels of 3 bytes make a frame of
    // 196605 bytes, far beyond a 2304-byte block. 0xFFFFFFF0 would be -16 as a signed number,
    // which would move the walk backwards. The last case has 6 of the 8 bytes of a chunk header.
    std::vector<sCase> const cases = {
        {"LIST of 4000 bytes", cWavFileBuilder::Riff(cWavFileBuilder::Chunk("LIST", QByteArray(4000, 'x')) + fmt + data)},
        {"32-bit samples", cWavFileBuilder::Pcm(2, 32, {1, 2})},
        {"8-bit samples", cWavFileBuilder::Pcm(1, 8, {1, 2})},
        {"12-bit samples", cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 1, 12)) + data)},
        {"0-bit samples", cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 1, 0)) + data)},
        {"format tag 3", cWavFileBuilder::Pcm(2, 16, {1, 2}, 3)},
        {"no channels", cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 0, 16)) + data)},
        {"frame larger than a block",
         cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 65535, 24)) + data)},
        {"format chunk of 8 bytes", cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", QByteArray(8, '\1')) + data)},
        {"huge chunk size before data", cWavFileBuilder::Riff(fmt + cWavFileBuilder::Chunk("junk", QByteArray(10, 'j'), 0xFFFFFFF0u) + data)},
        {"no data chunk", cWavFileBuilder::Riff(fmt)},
        {"no format chunk", cWavFileBuilder::Riff(data)},
        {"truncated chunk header", cWavFileBuilder::Riff(QByteArray("fmt \x10\x00", 6))},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the refusal logged by an earlier case would satisfy the check below.
        mLog.Clear();
        cWAVDecode d(Write(c.bytes).toLocal8Bit().constData());
        EXPECT_TRUE(d.IsAtEnd());
        EXPECT_TRUE(Refused(mLog));
        EXPECT_EQ(d.GetNextLeftSample(), 0);
        EXPECT_EQ(d.GetNextRightSample(), 0);
    }
}

TEST_F(WAVDecodeTest, TruncatedFilesEndQuietly)
{
    QByteArray const full = cWavFileBuilder::Pcm(2, 24, {1, 2, 3, 4});
    // Every prefix of a valid file either decodes whole frames only or ends at once.
    for (int n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        cWAVDecode d(Write(full.left(n)).toLocal8Bit().constData());
        tFrames const got = Drain(d);
        // The header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data
        // chunk's header.
        int const dataBytes = n - 44;
        // A cut frame is dropped: n = 49 leaves 5 bytes and no frame, n = 55 leaves 11 bytes and
        // one. The test for a positive count keeps a negative quotient from becoming a huge
        // size_t.
        EXPECT_EQ(got.size(), size_t(dataBytes > 0 ? dataBytes / 6 : 0));
        EXPECT_TRUE(d.IsAtEnd());
    }
    // A data chunk that claims more than the file holds gives what is there.
    cWAVDecode d(Write(cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 1, 16)) +
                                             cWavFileBuilder::Chunk("data", cWavFileBuilder::Samples({7}, 16), 0xFFFFFFFFu)))
                     .toLocal8Bit()
                     .constData());
    EXPECT_EQ(Drain(d), (tFrames{{7 * 256, 7 * 256}}));
}

TEST_F(WAVDecodeTest, FilesThatCannotBeOpened)
{
    // A missing file and a directory; a directory exists but cannot be opened for writing.
    for (QString const& path : {mDir.filePath("absent.wav"), mDir.path()}) {
        mLog.Clear();
        cWAVDecode d(path.toLocal8Bit().constData());
        EXPECT_TRUE(d.IsAtEnd());
        EXPECT_TRUE(mLog.HasError("Unable to open wave file, WavFilePath = " + path));
    }
    // The decoder opens for update, so a read-only file is refused (root may write anyway).
    if (geteuid() != 0) {
        QString const path = Write(cWavFileBuilder::Pcm(1, 16, {1}));
        QFile::setPermissions(path, QFile::ReadOwner);
        cWAVDecode d(path.toLocal8Bit().constData());
        // The file holds one valid sample, so being at the end here comes from the failed open and
        // not from empty data.
        EXPECT_TRUE(d.IsAtEnd());
    }
}

} // namespace

}  // namespace test_wav_decode
