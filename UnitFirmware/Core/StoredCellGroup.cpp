/*
 * Lays out a group of cells between two sentinels, in the store when every piece can be had there,
 * otherwise in one zeroed memory buffer. The constructors do all the allocation. The owner then
 * checks NeedsDefaults, fills the cells if told to, and calls WriteSentinels last.
 */
#include "UnitFirmware/Core/StoredCellGroup.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"

cStoredCellGroup::cStoredCellGroup(cNonVolatileStorageManager* storage, UWORD beginSentinel, UWORD endSentinel,
                                   std::initializer_list<size_t> cellSizes, char const* blockName)
    : mBeginValue(beginSentinel), mEndValue(endSentinel)
{
    Allocate(storage, std::vector<size_t>(cellSizes), blockName);
}

cStoredCellGroup::cStoredCellGroup(cNonVolatileStorageManager* storage, UWORD beginSentinel, UWORD endSentinel,
                                   std::vector<size_t> const& cellSizes, char const* blockName)
    : mBeginValue(beginSentinel), mEndValue(endSentinel)
{
    Allocate(storage, cellSizes, blockName);
}

void cStoredCellGroup::Allocate(cNonVolatileStorageManager* storage, std::vector<size_t> const& sizes,
                                char const* blockName)
{
    mSizes = sizes;
    std::vector<UBYTE*> cells;
    bool allStored = storage != nullptr;
    UBYTE* begin = storage ? storage->AllocateBBSRAM(sizeof(UWORD)) : nullptr;
    allStored = allStored && begin;
    // The order of requests is the stored layout, so reordering or resizing cells moves everything
    // after them. One refused piece sends the whole group to memory.
    for (size_t size : sizes) {
        UBYTE* cell = storage ? storage->AllocateBBSRAM(size) : nullptr;
        allStored = allStored && cell;
        cells.push_back(cell);
    }
    UBYTE* end = storage ? storage->AllocateBBSRAM(sizeof(UWORD)) : nullptr;
    allStored = allStored && end;

    if (allStored) {
        mStored = true;
        mBegin = begin;
        mEnd = end;
        mCells = cells;
        // The store aligns its allocations, so the sentinel cells are 16-bit aligned.
        mNeedsDefaults = !storage->AreSentinelsCorrect(reinterpret_cast<UWORD*>(mBegin), mBeginValue,
                                                       reinterpret_cast<UWORD*>(mEnd), mEndValue, blockName);
        return;
    }

    // No store, or no room in it: the values are kept in memory for this run.
    size_t total = 2 * sizeof(UWORD);
    for (size_t size : sizes)
        total += size;
    // The cell pointers point into this buffer, so it must not be resized later. Sizes {2, 1} need
    // 7 bytes: begin at 0, cells at 2 and 4, end at 5.
    mFallback.assign(total, 0);
    UBYTE* p = mFallback.data();
    mBegin = p;
    p += sizeof(UWORD);
    mCells.clear();
    for (size_t size : sizes) {
        mCells.push_back(p);
        p += size;
    }
    mEnd = p;
    mNeedsDefaults = true;
}

void cStoredCellGroup::WriteSentinels()
{
    // Call this only after the defaults are written: valid sentinels make the next start accept
    // the cells as they are.
    WriteCellWord(mBegin, mBeginValue);
    WriteCellWord(mEnd, mEndValue);
    mNeedsDefaults = false;
}
