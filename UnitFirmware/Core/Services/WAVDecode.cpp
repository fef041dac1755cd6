/*
 * Opens a wave file, checks its format and turns its samples into signed 24-bit values, one left
 * and right pair at a time. The constructor walks the chunks from the format to the data, leaves
 * mEnd set unless every check passes, and loads the first block. After that the two sample getters
 * share mReadIndex: the left one refills the block when it is used up and the right one steps on,
 * so they must be called in turn.
 */
#include "UnitFirmware/Core/Services/WAVDecode.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

namespace {
const char* const UNSUPPORTED_FORMAT_TEXT = "Unsupported audio file format";

UWORD LittleUWORD(const UBYTE* p)
{
    return static_cast<UWORD>(p[0] | (p[1] << 8));
}
ULONG LittleULONG(const UBYTE* p)
{
    return static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16) |
           (static_cast<ULONG>(p[3]) << 24);
}
// Multiplying by 256 lifts a 16-bit sample to the 24-bit range with its sign kept: 0x8000 is
// -32768 and becomes -8388608, the lowest 24-bit value.
SLONG Sample16(const UBYTE* p)
{
    return static_cast<SLONG>(static_cast<SWORD>(LittleUWORD(p))) * 256;
}
SLONG Sample24(const UBYTE* p)
{
    ULONG v = static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8) | (static_cast<ULONG>(p[2]) << 16);
    // Bit 23 is the sign, so it is copied through the top byte: 0xFFFFFF becomes 0xFFFFFFFF, which
    // is -1.
    if (v & 0x800000u)
        v |= 0xFF000000u;
    return static_cast<SLONG>(v);
}
} // namespace

cWAVDecode::cWAVDecode(const char* path)
{
    // Stays true through the early returns below, so a file that fails a check yields only zeros.
    mEnd = true;
    mFile = path ? std::fopen(path, "rb+") : nullptr;
    if (!mFile) {
        TRACE_ERR("Unable to open wave file, WavFilePath = %s", path ? path : "");
        return;
    }
    if (std::fread(mRIFFHeader, 1, sizeof(mRIFFHeader), mFile) == 0)
        return;

    if (!FindSubChunk("fmt ")) {
        TRACE_NOTIF("%s", UNSUPPORTED_FORMAT_TEXT);
        return;
    }
    // The first 16 bytes of the format chunk; a shorter chunk cannot describe the samples.
    UBYTE format[16];
    if (mChunkHeader.mSize < sizeof(format) || std::fread(format, 1, sizeof(format), mFile) != sizeof(format)) {
        TRACE_NOTIF("%s", UNSUPPORTED_FORMAT_TEXT);
        return;
    }
    mFormat.mFormatTag = LittleUWORD(format);
    mFormat.mChannels = LittleUWORD(format + 2);
    mFormat.mSampleRate = LittleULONG(format + 4);
    mFormat.mByteRate = LittleULONG(format + 8);
    mFormat.mBlockAlign = LittleUWORD(format + 12);
    mFormat.mBitsPerSample = LittleUWORD(format + 14);
    // Reads what is left of the format chunk so that the search for the data starts at a chunk
    // header; an 18-byte chunk leaves 2 bytes.
    ULONG const rest = (mChunkHeader.mSize - 16) % 256;
    if (rest > 0 && std::fread(mBlockBuffer, 1, rest, mFile) != rest)
        TRACE_ERR("Unexpected file read condition");

    if (!FindSubChunk("data")) {
        TRACE_NOTIF("%s", UNSUPPORTED_FORMAT_TEXT);
        return;
    }
    // Only 16- and 24-bit samples are converted, and a frame must have at least one channel
    // and fit in one block.
    bool const sampleSizeOk = mFormat.mBitsPerSample == 16 || mFormat.mBitsPerSample == 24;
    bool const tagOk = mFormat.mFormatTag == FORMAT_PCM || mFormat.mFormatTag == FORMAT_EXTENSIBLE;
    if (!sampleSizeOk || !tagOk || mFormat.mChannels == 0 ||
        static_cast<int>(mFormat.mChannels) * (mFormat.mBitsPerSample / 8) > BLOCK_BUFFER_SIZE) {
        TRACE_NOTIF("%s", UNSUPPORTED_FORMAT_TEXT);
        return;
    }
    mEnd = false;
    // Must be set before ReadNextBlock, because FrameSize multiplies by it and a frame size of 0
    // ends playback.
    mBytesPerSample = static_cast<UWORD>(mFormat.mBitsPerSample / 8);
    ReadNextBlock();
}

cWAVDecode::~cWAVDecode()
{
    if (mFile)
        std::fclose(mFile);
}

bool cWAVDecode::ReadChunkHeader()
{
    UBYTE raw[8];
    if (std::fread(raw, 1, sizeof(raw), mFile) != sizeof(raw))
        return false;
    std::memcpy(mChunkHeader.mId, raw, 4);
    mChunkHeader.mSize = LittleULONG(raw + 4);
    return true;
}

bool cWAVDecode::SkipBytes(ULONG count)
{
    if (count == 0)
        return true;
    if (count > BLOCK_BUFFER_SIZE - 1)
        return false;
    return std::fread(mBlockBuffer, 1, count, mFile) > 0;
}

bool cWAVDecode::FindSubChunk(const char* id)
{
    if (!mFile || !id)
        return false;
    while (ReadChunkHeader()) {
        if (std::memcmp(mChunkHeader.mId, id, 4) == 0)
            return true;
        if (!SkipBytes(mChunkHeader.mSize))
            return false;
    }
    return false;
}

void cWAVDecode::ReadNextBlock()
{
    mFramesInBlock = 0;
    mReadIndex = 0;
    UWORD const frameSize = FrameSize();
    if (!mFile || frameSize == 0) {
        mEnd = true;
        return;
    }
    // Whole frames only, so that a frame never straddles two blocks and every frame read
    // lies inside the bytes that came.
    size_t const wanted = (BLOCK_BUFFER_SIZE / frameSize) * frameSize;
    // Stereo 24-bit frames take 6 bytes, so a block holds 2304 / 6 = 384 of them; only mono 16-bit
    // reaches all 1152.
    size_t const got = std::fread(mBlockBuffer, 1, wanted, mFile);
    size_t const frames = got / frameSize;
    if (frames == 0) {
        mEnd = true;
        return;
    }
    bool const stereo = mFormat.mChannels == 2;
    for (size_t f = 0; f < frames && f < MAX_FRAMES_IN_BLOCK; ++f) {
        const UBYTE* frame = mBlockBuffer + f * frameSize;
        // A file with one channel, or with more than two, plays its first channel on both sides.
        const UBYTE* right = stereo ? frame + mBytesPerSample : frame;
        if (mBytesPerSample == 2) {
            mLeftSamples[f] = Sample16(frame);
            mRightSamples[f] = Sample16(right);
        } else {
            mLeftSamples[f] = Sample24(frame);
            mRightSamples[f] = Sample24(right);
        }
        ++mFramesInBlock;
    }
}

SLONG cWAVDecode::GetNextLeftSample()
{
    if (!mEnd && mReadIndex >= mFramesInBlock)
        ReadNextBlock();
    if (mEnd)
        return 0;
    return mLeftSamples[mReadIndex];
}

SLONG cWAVDecode::GetNextRightSample()
{
    if (mEnd || mReadIndex >= mFramesInBlock)
        return 0;
    // Only this step moves to the next frame; the left getter leaves the index where it is.
    return mRightSamples[mReadIndex++];
}
