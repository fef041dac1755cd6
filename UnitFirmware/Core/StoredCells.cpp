/*
 * Keeps an object's settings in non-volatile storage and tells it when they have to be rebuilt.
 * Space comes from the storage manager, or from zeroed heap memory when it gives none, and each
 * cell records which it was. Closing a framed group keeps the old contents only if all cells are
 * stored and both sentinel words match.
 */
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <cstring>

cStoredCells::cStoredCells(cNonVolatileStorageManager* storage, UWORD startSentinel, UWORD endSentinel,
                           char const* blockName)
    : mStorage(storage), mStartValue(startSentinel), mEndValue(endSentinel), mBlockName(blockName)
{
    mStart = Allocate(2);
}

cStoredCells::cStoredCells(cNonVolatileStorageManager* storage, char const* blockName)
    : mStorage(storage), mStartValue(0), mEndValue(0), mBlockName(blockName), mFramed(false)
{
}

cStoredCells::~cStoredCells() = default;

cStoredCells::sCell cStoredCells::Allocate(size_t size)
{
    UBYTE* data = mStorage ? mStorage->AllocateBBSRAM(size) : nullptr;
    if (data)
        return {data, size, true};
    // A size of 0 still allocates one byte. The buffer does not move when mMemory grows, so
    // pointers already handed out stay good.
    mMemory.emplace_back(new UBYTE[size ? size : 1]());
    return {mMemory.back().get(), size, false};
}

UBYTE* cStoredCells::Take(size_t size)
{
    if (mClosed)
        TRACE_ERR("%s: cell taken after its group was closed", mBlockName);
    mCells.push_back(Allocate(size));
    return mCells.back().mData;
}

bool cStoredCells::InStore() const
{
    // mEnd is empty until Close() fills it, so it counts only once the group is closed.
    bool inStore = !mFramed || (mStart.mStored && (!mClosed || mEnd.mStored));
    for (sCell const& cell : mCells)
        inStore = inStore && cell.mStored;
    return inStore;
}

bool cStoredCells::Close(bool forceDefaults)
{
    mClosed = true;
    if (!mFramed) {
        mValid = true;
        return true;
    }
    mEnd = Allocate(2);
    bool inStore = mStart.mStored && mEnd.mStored;
    for (sCell const& cell : mCells)
        inStore = inStore && cell.mStored;
    if (inStore) {
        // The sentinels are read bytewise: a store that does not align its regions hands out
        // cells at odd offsets. When either is wrong the group is cleared from the start
        // sentinel up to the end sentinel, as the store clears a block.
        bool const correct = ReadCellWord(mStart.mData) == mStartValue && ReadCellWord(mEnd.mData) == mEndValue;
        // With a 4-byte and a 1-byte cell packed after the 2-byte start sentinel, the end sentinel
        // lies at offset 7: 7 bytes are cleared and the end word is left alone.
        if (!correct)
            std::memset(mStart.mData, 0, static_cast<size_t>(mEnd.mData - mStart.mData));
        mValid = correct && !forceDefaults;
        if (mValid)
            return true;
    }
    mValid = false;
    // Also reached with matching sentinels when forceDefaults is set, and with cells on the heap.
    for (sCell const& cell : mCells)
        std::memset(cell.mData, 0, cell.mSize);
    return false;
}

void cStoredCells::Seal()
{
    if (!mFramed)
        return;
    WriteCellWord(mStart.mData, mStartValue);
    if (mEnd.mData)
        WriteCellWord(mEnd.mData, mEndValue);
}

qint64 cStoredCells::OffsetOf(UBYTE const* cell) const
{
    if (!mStorage || !mStorage->StartAddress())
        return -1;
    // Only the first address of a stored cell matches; a heap address has no meaningful distance
    // from the store's start.
    auto stored = [&](sCell const& c) { return c.mData == cell && c.mStored; };
    bool found = stored(mStart) || stored(mEnd);
    for (sCell const& c : mCells)
        found = found || stored(c);
    return found ? static_cast<qint64>(cell - mStorage->StartAddress()) : -1;
}

qint64 cStoredCells::FirstOffset() const
{
    if (!mFramed)
        return mCells.empty() ? -1 : OffsetOf(mCells.front().mData);
    return OffsetOf(mStart.mData);
}
