#pragma once
// The expander firmware images the unit carries. They are opaque to the unit, which only
// streams them to a device; each is made once, the first time it is asked for, so that a
// unit that never meets an expander never holds them.

#include "TWNet/Core/TWNetTypes.h"

class cKelvastorFirmwareImages
{
public:
    enum eImage : int {
        QV32 = 0,
        QV1608,
        QV1604,
        QV012,
        QV_HUB,
        PRELLIX,
        DE4816,
        QV1608LE,
        IMAGES
    };
    static ULONG Size(int image);
    // The image's bytes (Size of them); none for an index outside the table.
    static UBYTE const* Image(int image);
};
