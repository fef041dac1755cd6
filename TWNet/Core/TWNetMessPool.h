/*
 * Splits message storage into a pool that recycles and a pool that allocates and deletes, behind
 * one front that owns both. A borrower gets a raw pointer and hands it back through
 * ReturnTWNetMessage, after which it must not use it, since the message may be deleted or lent
 * again. Each pool can refuse a request with null when its limit is reached.
 */
#pragma once
// Message pools: the static pool lends preallocated 256-byte messages, the dynamic pool
// makes larger ones on request. cTWNetMessagePool is the router's front for both.
#include "TWNetMessage.h"
#include <vector>

class cTWNetMessPoolBase
{
public:
    virtual ~cTWNetMessPoolBase();
    virtual void ReturnTWNetMessage(cTWNetMessage* message) = 0;
};

class cStaticTWNetMessPool : public cTWNetMessPoolBase
{
public:
    cStaticTWNetMessPool(UWORD messageSize, u32 initialCount, u32 maximumCount, u32 growthIncrement);
    ~cStaticTWNetMessPool() override;
    cTWNetMessage* GetTWNetMessage();
    void ReturnTWNetMessage(cTWNetMessage* message) override;
    // Counts messages on loan too, so NumberMade minus NumberFree gives those still out.
    u32 NumberMade() const { return mMade; }
    u32 NumberFree() const { return static_cast<u32>(mFree.size()); }

private:
    void Grow(u32 count);
    UWORD mMessageSize;
    u32 mInitialCount;
    u32 mMaximumCount;
    u32 mGrowthIncrement;
    u32 mMade = 0;
    std::vector<cTWNetMessage*> mFree;
};

class cDynamicTWNetMessPool : public cTWNetMessPoolBase
{
public:
    explicit cDynamicTWNetMessPool(u32 heapCap);
    cTWNetMessage* GetTWNetMessage(UWORD size);
    void ReturnTWNetMessage(cTWNetMessage* message) override;
    u32 BytesInUse() const { return mBytesInUse; }

private:
    // Tested before the new size is added, so the last grant may pass it; 0 turns the test off.
    u32 mHeapCap;
    u32 mBytesInUse = 0;
};

class cTWNetMessagePool
{
public:
    static constexpr UWORD STATIC_MESSAGE_SIZE = 256;
    cTWNetMessagePool();
    ~cTWNetMessagePool();
    cTWNetMessage* GetTWNetMessage(UWORD size);
    void ReturnTWNetMessage(cTWNetMessage* message);
    cStaticTWNetMessPool& StaticPool() { return *mStatic; }
    cDynamicTWNetMessPool& DynamicPool() { return *mDynamic; }

private:
    cStaticTWNetMessPool* mStatic;
    cDynamicTWNetMessPool* mDynamic;
};
