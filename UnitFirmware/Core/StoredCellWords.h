#pragma once
// 16- and 32-bit values in the cells of the non-volatile store, in native byte order. The
// store hands out cells at any byte offset, so a value is copied bytewise instead of being
// read through a cast pointer.
#include "TWNet/Core/TWNetTypes.h"

#include <cstring>

inline UWORD ReadCellWord(UBYTE const* cell)
{
    UWORD word;
    std::memcpy(&word, cell, sizeof(word));
    return word;
}

inline void WriteCellWord(UBYTE* cell, UWORD word)
{
    std::memcpy(cell, &word, sizeof(word));
}

inline ULONG ReadCellLong(UBYTE const* cell)
{
    ULONG value;
    std::memcpy(&value, cell, sizeof(value));
    return value;
}

inline void WriteCellLong(UBYTE* cell, ULONG value)
{
    std::memcpy(cell, &value, sizeof(value));
}
