#pragma once
// A group of stored cells between two sentinels.

#include "TWNet/Core/TWNetTypes.h"

#include <initializer_list>
#include <vector>

class cNonVolatileStorageManager;

// A group of stored cells framed by a begin and an end sentinel (16-bit each), allocated in
// order: begin sentinel, the cells, end sentinel. When either sentinel is wrong the area is
// cleared; the owner then writes its defaults and calls WriteSentinels. Without a store (or
// without room in it) the cells live in memory only.
class cStoredCellGroup
{
public:
    cStoredCellGroup(cNonVolatileStorageManager* storage, UWORD beginSentinel, UWORD endSentinel,
                     std::initializer_list<size_t> cellSizes, char const* blockName);
    cStoredCellGroup(cNonVolatileStorageManager* storage, UWORD beginSentinel, UWORD endSentinel,
                     std::vector<size_t> const& cellSizes, char const* blockName);
    cStoredCellGroup(cStoredCellGroup const&) = delete;
    cStoredCellGroup& operator=(cStoredCellGroup const&) = delete;

    UBYTE* Cell(size_t index) const { return index < mCells.size() ? mCells[index] : nullptr; }
    size_t CellSize(size_t index) const { return index < mSizes.size() ? mSizes[index] : 0; }
    size_t NumberOfCells() const { return mCells.size(); }
    // True when the sentinels were wrong at construction (new or damaged store).
    bool NeedsDefaults() const { return mNeedsDefaults; }
    bool IsStored() const { return mStored; }
    void WriteSentinels();

private:
    void Allocate(cNonVolatileStorageManager* storage, std::vector<size_t> const& sizes, char const* blockName);

    UWORD mBeginValue;
    UWORD mEndValue;
    UBYTE* mBegin = nullptr;
    UBYTE* mEnd = nullptr;
    std::vector<UBYTE*> mCells;
    std::vector<size_t> mSizes;
    std::vector<UBYTE> mFallback;
    bool mNeedsDefaults = true;
    bool mStored = false;
};
