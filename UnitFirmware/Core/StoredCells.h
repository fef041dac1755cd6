#pragma once
// One object's group of cells in the non-volatile store: a start sentinel, the object's data
// cells in the order it takes them, an end sentinel. The object takes its cells once, at
// construction, and then reads and writes its settings in them directly; the two sentinels
// say whether what the cells hold was written by an object of the same class.
//
// Use: construct (takes the start sentinel), Take() each data cell in order, Close() (takes
// the end sentinel and checks both). When Close() returns false the cells between the
// sentinels are zero: the object writes its defaults and then calls Seal().
// A cell the store refuses (store full or absent) is given memory of its own, so the object
// still works, and its settings are simply not kept.
//
// A group without sentinels only keeps its cells in their place in the store (for an object
// that checks them itself, or lays them out for a later one): Close() checks and clears
// nothing, Seal() writes nothing.
#include "TWNet/Core/TWNetTypes.h"

#include <memory>
#include <vector>

class cNonVolatileStorageManager;

class cStoredCells
{
public:
    cStoredCells(cNonVolatileStorageManager* storage, UWORD startSentinel, UWORD endSentinel,
                 char const* blockName);
    // A group without sentinels.
    cStoredCells(cNonVolatileStorageManager* storage, char const* blockName);
    ~cStoredCells();
    cStoredCells(cStoredCells const&) = delete;
    cStoredCells& operator=(cStoredCells const&) = delete;

    // The next data cell, size bytes, never null.
    UBYTE* Take(size_t size);
    // Takes the end sentinel. True when both sentinels hold their values and forceDefaults is
    // not set: the stored settings are valid. Otherwise every data cell is zero.
    bool Close(bool forceDefaults = false);
    // Writes both sentinel values (after the defaults are in the cells).
    void Seal();

    bool WereValid() const { return mValid; }
    // True when every cell taken so far (sentinels included) lies in the store.
    bool InStore() const;
    // Offset of the start sentinel (of the first cell in a group without sentinels) from the
    // start of the store, -1 when it is not in the store.
    qint64 FirstOffset() const;
    // Offset of a cell taken from this group, -1 when it is not in the store.
    qint64 OffsetOf(UBYTE const* cell) const;
    size_t NumberOfCells() const { return mCells.size(); }
    UBYTE* Cell(size_t index) const { return index < mCells.size() ? mCells[index].mData : nullptr; }
    size_t CellSize(size_t index) const { return index < mCells.size() ? mCells[index].mSize : 0; }
    // The sentinels' cells (null until taken, and in a group without sentinels).
    UBYTE* StartSentinelCell() const { return mStart.mData; }
    UBYTE* EndSentinelCell() const { return mEnd.mData; }

private:
    struct sCell {
        UBYTE* mData;
        size_t mSize;
        bool mStored;
    };
    sCell Allocate(size_t size);

    cNonVolatileStorageManager* mStorage;
    UWORD mStartValue;
    UWORD mEndValue;
    char const* mBlockName;
    sCell mStart{};
    sCell mEnd{};
    std::vector<sCell> mCells;
    std::vector<std::unique_ptr<UBYTE[]>> mMemory;   // cells the store refused
    bool mFramed = true;
    bool mClosed = false;
    bool mValid = false;
};
