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

cStoredCells::~cStoredCells() = default;

cStoredCells::sCell cStoredCells::Allocate(size_t size)
{
    UBYTE* data = mStorage ? mStorage->AllocateBBSRAM(size) : nullptr;
    if (data)
        return {data, size, true};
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

bool cStoredCells::Close(bool forceDefaults)
{
    mClosed = true;
    mEnd = Allocate(2);
    bool inStore = mStart.mStored && mEnd.mStored;
    for (sCell const& cell : mCells)
        inStore = inStore && cell.mStored;
    if (inStore) {
        // The store clears the whole group when either sentinel is wrong.
        mValid = mStorage->AreSentinelsCorrect(reinterpret_cast<UWORD*>(mStart.mData), mStartValue,
                                               reinterpret_cast<UWORD*>(mEnd.mData), mEndValue, mBlockName) &&
                 !forceDefaults;
        if (mValid)
            return true;
    }
    mValid = false;
    for (sCell const& cell : mCells)
        std::memset(cell.mData, 0, cell.mSize);
    return false;
}

void cStoredCells::Seal()
{
    WriteCellWord(mStart.mData, mStartValue);
    if (mEnd.mData)
        WriteCellWord(mEnd.mData, mEndValue);
}

qint64 cStoredCells::OffsetOf(UBYTE const* cell) const
{
    if (!mStorage || !mStorage->StartAddress())
        return -1;
    auto stored = [&](sCell const& c) { return c.mData == cell && c.mStored; };
    bool found = stored(mStart) || stored(mEnd);
    for (sCell const& c : mCells)
        found = found || stored(c);
    return found ? static_cast<qint64>(cell - mStorage->StartAddress()) : -1;
}

qint64 cStoredCells::FirstOffset() const
{
    return OffsetOf(mStart.mData);
}
