#pragma once
// Reads a RIFF WAVE file block by block and hands out its samples as 24-bit values in 32-bit
// words, one left and one right sample per frame. Only 16- and 24-bit PCM (or extensible)
// files with at least one channel are played; anything else leaves the decoder at its end.
#include "TWNet/Core/TWNetTypes.h"

#include <cstdio>

class cWAVDecode
{
public:
    static constexpr int BLOCK_BUFFER_SIZE = 2304;
    static constexpr int MAX_FRAMES_IN_BLOCK = 1152;
    static constexpr UWORD FORMAT_PCM = 1;
    static constexpr UWORD FORMAT_EXTENSIBLE = 0xFFFE;

    struct sChunkHeader {
        char mId[4];
        ULONG mSize;   // little-endian in the file
    };
    struct sFormat {
        UWORD mFormatTag;
        UWORD mChannels;
        ULONG mSampleRate;
        ULONG mByteRate;
        UWORD mBlockAlign;
        UWORD mBitsPerSample;
    };

    explicit cWAVDecode(const char* path);
    virtual ~cWAVDecode();
    cWAVDecode(const cWAVDecode&) = delete;
    cWAVDecode& operator=(const cWAVDecode&) = delete;

    // Called in this order for every frame; 0 once the file is exhausted or unusable.
    SLONG GetNextLeftSample();
    SLONG GetNextRightSample();

    void ReadNextBlock();
    // Reads chunk headers, skipping other chunks, until the chunk id is found. False when a
    // chunk to skip is too large for the block buffer or the file ends first.
    bool FindSubChunk(const char* id);

    bool IsAtEnd() const { return mEnd; }
    const sFormat& Format() const { return mFormat; }
    UWORD FramesInBlock() const { return mFramesInBlock; }

private:
    bool ReadChunkHeader();
    bool SkipBytes(ULONG count);
    UWORD FrameSize() const { return static_cast<UWORD>(mFormat.mChannels * mBytesPerSample); }

    bool mEnd = true;
    FILE* mFile = nullptr;
    UBYTE mRIFFHeader[12] = {};
    sChunkHeader mChunkHeader = {};
    sFormat mFormat = {};
    UWORD mBytesPerSample = 0;
    UBYTE mBlockBuffer[BLOCK_BUFFER_SIZE] = {};
    SLONG mLeftSamples[MAX_FRAMES_IN_BLOCK] = {};
    SLONG mRightSamples[MAX_FRAMES_IN_BLOCK] = {};
    UWORD mFramesInBlock = 0;
    UWORD mReadIndex = 0;
};
