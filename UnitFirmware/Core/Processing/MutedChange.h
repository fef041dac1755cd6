#pragma once
// The tick count behind a block's click-free change (the delay's new delay, the insert's
// switch): the block mutes on the count's first tick and writes its new setting on the tick
// after the count has run out. A block that changes without muting skips the count.
#include "TWNet/Core/TWNetTypes.h"

class cMutedChange
{
public:
    enum eState : UBYTE { IDLE = 0, COUNTING, APPLY };
    // What the block does on this tick.
    enum eStep : UBYTE { WAIT = 0, MUTE, WRITE };

    // Built counting, so that the stored settings are written on the first ticks.
    explicit cMutedChange(UBYTE frames) : mFrames(frames), mCount(frames) {}

    // Starts the count again from the top.
    void Start()
    {
        mState = COUNTING;
        mCount = mFrames;
    }

    eStep Tick(bool muting = true)
    {
        switch (mState) {
        case COUNTING: {
            if (!muting) {
                mState = APPLY;
                return WAIT;
            }
            eStep const step = mCount == mFrames ? MUTE : WAIT;
            if (mCount <= 1)
                mState = APPLY;
            if (mCount > 0)
                --mCount;
            return step;
        }
        case APPLY:
            mState = IDLE;
            return WRITE;
        case IDLE:
            break;
        }
        return WAIT;
    }

    eState State() const { return mState; }

private:
    UBYTE mFrames;
    eState mState = COUNTING;
    UBYTE mCount;
};
