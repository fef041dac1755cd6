#pragma once
// Position of a value in an ascending table of 16-bit values, and the fader law built on it:
// the 256 positions of a fader (0-255) and their gain words (offset binary, 0x8000 = 0 dB,
// 1/256 dB a step).
#include "TWNet/Core/TWNetTypes.h"

class cNonLinearLookup
{
public:
    // The table has count + 1 ascending entries, indices 0 to count; it is not owned.
    cNonLinearLookup(const UWORD* table, UBYTE count);
    virtual ~cNonLinearLookup() = default;
    cNonLinearLookup(const cNonLinearLookup&) = default;
    cNonLinearLookup& operator=(const cNonLinearLookup&) = default;

    // The first index whose entry is at least the value; count when the value is at least the
    // last entry, or when count is 0.
    UBYTE GetIndex(UWORD value) const;
    // Logs every pair of neighbouring entries that is not strictly ascending.
    void Diagnose() const;

    const UWORD* Table() const { return mTable; }
    UBYTE Count() const { return mCount; }

protected:
    const UWORD* mTable;
    UBYTE mCount;
};

constexpr int FADER_TABLE_SIZE = 256;
constexpr UBYTE FADER_POSITION_0DB = 196;
// Gain word of each fader position; position 0 is the bottom of the scale.
extern const UWORD gFaderLawTable[FADER_TABLE_SIZE];

class cFaderLookup : public cNonLinearLookup
{
public:
    // count 255 uses the whole table; 196 stops at 0 dB.
    explicit cFaderLookup(UBYTE count);
    // Gain word of a fader position (its low 8 bits index the table).
    static UWORD PositionToGain(unsigned position) { return gFaderLawTable[position & 0xFF]; }
};
