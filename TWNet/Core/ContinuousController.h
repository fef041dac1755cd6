#pragma once
// A control with a continuous value (fader, rotary, level, encoder) as a driver and its
// network object. The network object polls the driver on every action tick (or, for a driver
// that tells it of its changes, in the rounds it asks for) and informs its subscribers of each
// change; values from linked objects are written to the driver.
//
// Parameters of the network object:
//   0x1000 value       UWORD
//   0x1001 touched     UBYTE, read only
//   0x1002 range       lower UWORD, upper UWORD, level type UBYTE (0 or 0xFF)[, value UWORD]
//   0x1003 fader null  UBYTE, non-zero = on
//   0x1004 delta       SWORD (only the with-delta variant)
// With level type set the lowest value stands for "off" and is carried as 0.
#include "AudioDriver.h"
#include "NetObject.h"
#include "OwnValueMessage.h"

class cContinuousController;

class cContinuousControllerDriver : public cAudioDriver
{
public:
    static constexpr UWORD VALUE_PARAMETER = 0x1000;
    static constexpr UWORD TOUCHED_PARAMETER = 0x1001;
    static constexpr UWORD RANGE_PARAMETER = 0x1002;
    static constexpr UWORD FADER_NULL_PARAMETER = 0x1003;
    static constexpr UWORD DELTA_PARAMETER = 0x1004;

    // With a name and createObject set, creates the network object under that name.
    cContinuousControllerDriver(char const* name, UWORD lower, UWORD upper, bool levelType, bool createObject);
    ~cContinuousControllerDriver() override;

    // (path, method) -> own range parameter.
    virtual void LinkRange(char const* path, UWORD method, UBYTE remove);
    // (path, method) -> own value parameter.
    virtual void Link(char const* path, UWORD method, UBYTE remove, bool bidirect);
    // Own range parameter -> (path, method).
    virtual void ReverseLinkRange(char const* path, UWORD method, UBYTE remove);
    // Own value parameter -> (path, method).
    virtual void ReverseLink(char const* path, UWORD method, UBYTE remove, bool bidirect);
    virtual UBYTE ReadControllerTouched() = 0;
    virtual UWORD ReadControllerValue() = 0;
    virtual void WriteControllerValue(UWORD value) = 0;
    // Stores the range and recomputes the span.
    virtual void WriteControllerRange(UWORD lower, UWORD upper, bool levelType);
    virtual void WriteControllerFaderNULL(bool on);
    // 0 (the base): the controller is polled every round. A driver whose value changes only
    // when it is told (and which then asks for a poll with TickObjectSoon) answers how many
    // rounds it can wait for its next poll at most; its controller is then ticked on demand.
    virtual u32 RoundsUntilPoll() const { return 0; }

    // Clamps the value into the range and posts it to the network object, which applies it
    // and passes it on like a value from outside.
    void PostContinuousControllerValue(UWORD value);
    // Clamps the value into [lower, upper] and posts the range (with the value), then the value.
    void PostContinuousControllerRangeAndValue(UWORD lower, UWORD upper, UWORD value);
    void InformObjectsOfNewControllerValue();
    void InformObjectsOfNewControllerTouched();

    UWORD ClampValue(int value) const;
    // Level type: lower becomes 0 (off). Other values are unchanged.
    UWORD EncodeLevelTypeValue(UWORD const& value) const;
    // Level type: 0 (off) becomes lower.
    UWORD DecodeLevelTypeValue(UWORD const& value) const;
    // Position 0..1 of a value within the range; 0.0 for an empty range.
    float GetFloatForUWORD(UWORD value) const;
    UWORD GetUWORDForFloat(float position) const;

    UWORD GetLower() const { return mLower; }
    UWORD GetUpper() const { return mUpper; }
    UWORD GetSpan() const { return mSpan; }
    bool IsLevelType() const { return mLevelType; }
    bool GetFaderNULL() const { return mFaderNULL; }
    cContinuousController* GetController() const;

protected:
    UWORD mLower;
    UWORD mUpper;
    UWORD mSpan;
    bool mLevelType;
    bool mFaderNULL = false;
};

class cContinuousController : public cNetObject
{
public:
    cContinuousController(char const* name, cContinuousControllerDriver* driver, UWORD numberOfParameters);
    ~cContinuousController() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    void PostContinuousControllerValue(UWORD value);
    void PostContinuousControllerRangeAndValue(UWORD lower, UWORD upper, UWORD value);
    void InformObjectsOfNewControllerValue();
    void InformObjectsOfNewControllerTouched();

    UWORD GetLastValue() const { return mLastValue; }
    UBYTE GetLastTouched() const { return mLastTouched; }
    cContinuousControllerDriver* GetDriver() const { return mDriver; }

protected:
    // The first poll only takes the driver's state as the starting point.
    void FirstPoll();
    void PollValueAndTouched();
    // Queues a message to this object itself (connection 0, source and destination own handle).
    void PostToSelf(cTWNetMessage& message);

    // After a poll of a controller ticked on demand: its next round.
    void AskForNextPoll(bool nextRound);

    cContinuousControllerDriver* mDriver;
    bool mOnDemand;
    UWORD mLastValue = 0;
    UBYTE mLastTouched = 0;
    bool mFirstPoll = true;
    // Informs the subscribers of one parameter of a value of this object's own.
    cOwnValueMessage mOwnValue;
};

// An encoder: the controller above plus a signed movement parameter (0x1004).
class cContinuousControllerWithDeltaDriver : public cContinuousControllerDriver
{
public:
    cContinuousControllerWithDeltaDriver(char const* name, UWORD lower, UWORD upper, bool levelType,
                                         bool createObject);
    ~cContinuousControllerWithDeltaDriver() override;

    // The movement accumulated since the last read.
    virtual SWORD ReadControllerDelta() = 0;
    virtual void WriteControllerDelta(SWORD delta) = 0;

    // Movements are sent at most every second tick, with the movement of both ticks.
    void UseSlowDeltaGeneration();
    // Own delta parameter -> (path, method), without sync.
    void ReverseLinkDelta(char const* path, UWORD method, UBYTE remove, bool bidirect);
};

class cContinuousControllerWithDelta : public cContinuousController
{
public:
    cContinuousControllerWithDelta(char const* name, cContinuousControllerWithDeltaDriver* driver,
                                   UWORD numberOfParameters = 5);
    ~cContinuousControllerWithDelta() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;

    void SetSlowDeltaMode(bool on);
    bool IsSlowDeltaMode() const { return mSlowDelta; }

protected:
    void DeltaStep();

    cContinuousControllerWithDeltaDriver* mDeltaDriver;
    bool mSlowDelta = false;
    SWORD mHeldDelta = 0;
    bool mHolding = false;
};
