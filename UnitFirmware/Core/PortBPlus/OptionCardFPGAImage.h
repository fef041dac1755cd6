#pragma once
// An option card's FPGA bitstream as the program carries it: an opaque payload of a fixed
// size. The build supplies no bitstreams, so each image is a placeholder filled from its
// version pair, made once at first use rather than kept as megabytes of source.

#include "TWNet/Core/TWNetTypes.h"

#include <vector>

class cOptionCardFPGAImage
{
public:
    cOptionCardFPGAImage(ULONG size, UBYTE versionMajor, UBYTE versionMinor);

    UBYTE const* Data() const { return mBytes.data(); }
    ULONG Size() const { return ULONG(mBytes.size()); }
    UBYTE VersionMajor() const { return mVersionMajor; }
    UBYTE VersionMinor() const { return mVersionMinor; }

private:
    std::vector<UBYTE> mBytes;
    UBYTE mVersionMajor;
    UBYTE mVersionMinor;
};
