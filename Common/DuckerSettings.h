#pragma once
// The settings of one priority-ducker input, as the unit keeps them and as the processing
// pages edit them: threshold, depth and release, three signed 16-bit values in that order
// (threshold and depth in 1/256 dB on the meter scale, the release a rise in 1/256 dB per
// meter update). In a message they are three big-endian SWORDs.
#include "TWNet/Core/TWNetTypes.h"

class cTWNetMessage;

struct sDuckerSettings {
    static constexpr SWORD DEFAULT_THRESHOLD = -12288;   // -48 dB
    static constexpr SWORD DEFAULT_DEPTH = -7680;        // -30 dB
    static constexpr SWORD DEFAULT_RELEASE = 256;        // 1 dB an update
    static constexpr int MESSAGE_BYTES = 6;

    SWORD mThreshold = DEFAULT_THRESHOLD;
    SWORD mDepth = DEFAULT_DEPTH;
    SWORD mRelease = DEFAULT_RELEASE;

    void Reset();
    // Writes the three values at the running offset and advances it by 6. Nothing is
    // written (false, offset unchanged) when the message's length does not hold them.
    bool PackMessage(cTWNetMessage& message, int& offset) const;
    // Reads the three values from the running offset and advances it by 6. A message too
    // short to hold them is refused: false, settings and offset unchanged.
    bool FromMessage(cTWNetMessage const& message, int& offset);

    bool operator==(sDuckerSettings const& other) const
    {
        return mThreshold == other.mThreshold && mDepth == other.mDepth && mRelease == other.mRelease;
    }
    bool operator!=(sDuckerSettings const& other) const { return !(*this == other); }
};
static_assert(sizeof(sDuckerSettings) == 6, "one input's ducker settings are 6 bytes in storage");
