#include "UnitFirmware/Core/PortBPlus/OptionCardFPGAImage.h"

cOptionCardFPGAImage::cOptionCardFPGAImage(ULONG size, UBYTE versionMajor, UBYTE versionMinor)
    : mBytes(size), mVersionMajor(versionMajor), mVersionMinor(versionMinor)
{
    // A fixed pseudo-random fill (xorshift), so that every build carries the same payload.
    ULONG state = 0x9E3779B9u ^ (ULONG(versionMajor) << 8) ^ versionMinor ^ size;
    for (UBYTE& b : mBytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = UBYTE(state >> 24);
    }
}
