#pragma once
// A protocol message holding a fuzz input's bytes as its data (at most a message's 65,535).
#include "TWNet/Core/TWNetMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

inline cTWNetMessage FuzzMessage(uint8_t const* data, size_t size)
{
    size_t const n = size > 0xFFFF ? 0xFFFF : size;
    cTWNetMessage m(static_cast<UWORD>(n));
    if (n)
        memcpy(m.GetDataBuffer(), data, n);
    return m;
}
