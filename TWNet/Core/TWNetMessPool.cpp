/*
 * Lends out message buffers and takes them back, choosing by size between a reusable free list and
 * individual heap allocation. A request of up to STATIC_MESSAGE_SIZE pops the free list, which is
 * topped up in steps when it runs empty; a larger one is allocated and counted in bytes. On return
 * the message's own length and capacity decide which pool receives it. Nothing here takes a lock,
 * so calls on one pool must not overlap.
 */
#include "TWNetMessPool.h"
#include "Trace.h"

#include <algorithm>

cTWNetMessPoolBase::~cTWNetMessPoolBase() = default;

cStaticTWNetMessPool::cStaticTWNetMessPool(UWORD messageSize, u32 initialCount, u32 maximumCount,
                                           u32 growthIncrement)
    : mMessageSize(messageSize), mInitialCount(initialCount), mMaximumCount(maximumCount),
      mGrowthIncrement(growthIncrement)
{
    // A mismatch is only logged and construction goes on. A maximum of 0 means no upper limit.
    if (mMaximumCount != 0 && mMaximumCount != mInitialCount) {
        if (mGrowthIncrement == 0)
            TRACE_ERR("No GrowthIncrement set, but Initial != Max, so growth expected!");
        else if ((mMaximumCount - mInitialCount) % mGrowthIncrement != 0)
            TRACE_ERR("GrowthIncrement set, but not a modulo of the Max! %lu",
                      static_cast<unsigned long>((mMaximumCount - mInitialCount) % mGrowthIncrement));
    }
    Grow(initialCount);
}

cStaticTWNetMessPool::~cStaticTWNetMessPool()
{
    // Only messages on the free list are deleted, so those on loan must be returned first.
    for (cTWNetMessage* m : mFree)
        delete m;
}

void cStaticTWNetMessPool::Grow(u32 count)
{
    // The free list must hold every message made; it grows geometrically, so that a pool that
    // grows step by step under a long backlog does not copy its whole list at every step.
    size_t const needed = static_cast<size_t>(mMade) + count;
    // At 10000 made and a capacity of 10000, growing by 1000 reserves 20000, so the next nine such
    // steps copy nothing.
    if (mFree.capacity() < needed)
        mFree.reserve(std::max(needed, 2 * mFree.capacity()));
    for (u32 i = 0; i < count; ++i)
        mFree.push_back(new cTWNetMessage(mMessageSize));
    mMade += count;
}

cTWNetMessage* cStaticTWNetMessPool::GetTWNetMessage()
{
    if (mFree.empty()) {
        if ((mMaximumCount != 0 && mMade >= mMaximumCount) || mGrowthIncrement == 0) {
            TRACE_ERR("Mess Pools Full");
            return nullptr;
        }
        u32 grow = mGrowthIncrement;
        // The last step is cut to fit: with 2000 made, an increment of 1000 and a maximum of 2500,
        // only 500 are added.
        if (mMaximumCount != 0 && mMade + grow > mMaximumCount)
            grow = mMaximumCount - mMade;
        Grow(grow);
    }
    cTWNetMessage* m = mFree.back();
    mFree.pop_back();
    return m;
}

void cStaticTWNetMessPool::ReturnTWNetMessage(cTWNetMessage* message)
{
    if (message)
        mFree.push_back(message);
}

cDynamicTWNetMessPool::cDynamicTWNetMessPool(u32 heapCap) : mHeapCap(heapCap) {}

cTWNetMessage* cDynamicTWNetMessPool::GetTWNetMessage(UWORD size)
{
    if (mHeapCap != 0 && mBytesInUse >= mHeapCap) {
        TRACE_ERR("Heap Memory Cap Reached");
        return nullptr;
    }
    mBytesInUse += size;
    return new cTWNetMessage(size);
}

void cDynamicTWNetMessPool::ReturnTWNetMessage(cTWNetMessage* message)
{
    if (!message)
        return;
    // The count is unsigned, so it is held at zero rather than wrapping: 300 in use less a length
    // of 400 leaves 0.
    mBytesInUse -= (message->GetLength() <= mBytesInUse) ? message->GetLength() : mBytesInUse;
    delete message;
}

// With no maximum, a nonzero increment and no heap cap, neither pool reaches its branch that
// returns null.
cTWNetMessagePool::cTWNetMessagePool()
    : mStatic(new cStaticTWNetMessPool(STATIC_MESSAGE_SIZE, 10000, 0, 1000)), mDynamic(new cDynamicTWNetMessPool(0))
{
}

cTWNetMessagePool::~cTWNetMessagePool()
{
    delete mStatic;
    delete mDynamic;
}

cTWNetMessage* cTWNetMessagePool::GetTWNetMessage(UWORD size)
{
    if (size <= STATIC_MESSAGE_SIZE)
        return mStatic->GetTWNetMessage();
    return mDynamic->GetTWNetMessage(size);
}

void cTWNetMessagePool::ReturnTWNetMessage(cTWNetMessage* message)
{
    if (!message)
        return;
    if (message->GetLength() <= STATIC_MESSAGE_SIZE && message->GetCapacity() == STATIC_MESSAGE_SIZE)
        mStatic->ReturnTWNetMessage(message);
    else
        mDynamic->ReturnTWNetMessage(message);
}
