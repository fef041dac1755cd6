/*
 * Converts one ducker input's settings to and from six message bytes; both directions use offsets
 * 0, 2 and 4 for threshold, depth and release, so change them together.
 */
#include "Common/DuckerSettings.h"

#include "TWNet/Core/TWNetMessage.h"

void sDuckerSettings::Reset()
{
    mThreshold = DEFAULT_THRESHOLD;
    mDepth = DEFAULT_DEPTH;
    mRelease = DEFAULT_RELEASE;
}

bool sDuckerSettings::PackMessage(cTWNetMessage& message, int& offset) const
{
    if (!message.HasBytes(offset, MESSAGE_BYTES))
        return false;
    message.SetDataBufferSWORD(mThreshold, offset);
    message.SetDataBufferSWORD(mDepth, offset + 2);
    message.SetDataBufferSWORD(mRelease, offset + 4);
    // Moving the caller's offset lets successive inputs pack back to back, at 0, 6, 12.
    offset += MESSAGE_BYTES;
    return true;
}

bool sDuckerSettings::FromMessage(cTWNetMessage const& message, int& offset)
{
    if (!message.HasBytes(offset, MESSAGE_BYTES))
        return false;
    mThreshold = message.GetDataBufferSWORD(offset);
    mDepth = message.GetDataBufferSWORD(offset + 2);
    mRelease = message.GetDataBufferSWORD(offset + 4);
    offset += MESSAGE_BYTES;
    return true;
}
