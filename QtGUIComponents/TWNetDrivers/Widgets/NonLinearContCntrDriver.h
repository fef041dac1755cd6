#pragma once
// A continuous control that moves through equal steps of an index (the linear value) while the
// network sees the entry of an ascending table at that index (the table value, for a fader law a
// gain word). The driver keeps both and converts between them; its network object carries both:
//   0x1000 table value UWORD        0x1001 touched (read only, always 0)
//   0x1002 table range (first and last entry, level-type byte 0)
//   0x1003 fader null (unused)      0x1004 linear value UWORD
//   0x1005 linear range (lower and upper index, byte 0)
#include "Common/Misc/NonLinearLookup.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/OwnValueMessage.h"

class cNonLinearContCntrNetObject;

// The value limited to [lower, upper]; upper wins should the two be the wrong way round.
inline UWORD LimitToRange(long value, UWORD lower, UWORD upper)
{
    if (value > upper)
        return upper;
    if (value < lower)
        return lower;
    return static_cast<UWORD>(value);
}

class cNonLinearContCntrDriver : public cAudioDriver
{
public:
    static constexpr UWORD VALUE_PARAMETER = 0x1000;
    static constexpr UWORD TOUCHED_PARAMETER = 0x1001;
    static constexpr UWORD RANGE_PARAMETER = 0x1002;
    static constexpr UWORD FADER_NULL_PARAMETER = 0x1003;
    static constexpr UWORD LINEAR_VALUE_PARAMETER = 0x1004;
    static constexpr UWORD LINEAR_RANGE_PARAMETER = 0x1005;
    static constexpr UWORD NUMBER_OF_PARAMETERS = 6;

    // With a name, creates the network object under it. The lookup is not owned.
    cNonLinearContCntrDriver(const char* name, const cNonLinearLookup* lookup);
    ~cNonLinearContCntrDriver() override;

    // (path, parameter) -> own table value, synced.
    virtual void Link(const char* path, UWORD parameter, UBYTE remove, bool bidirect);
    // Own table value -> (path, parameter), synced.
    virtual void ReverseLink(const char* path, UWORD parameter, UBYTE remove, bool bidirect);
    // Called whenever the linear value (or the table value at the same index) changed.
    virtual void InternalValueChanged() {}
    // Called by the network object at the start of every tick.
    virtual void SyncControl() {}

    UWORD GetControllerRangeLower() const;
    UWORD GetControllerRangeUpper() const;

    UWORD RangeLimitLinearValue(UWORD value) const;
    void SetLinearValue(UWORD value);
    UWORD FlushLinearValueTodBValue(UWORD index);
    UWORD SetAndFlushLinearValueToNonLinearValue(UWORD value);
    void SyncLinearValue(UWORD value);
    UWORD WritedBControllerValue(UWORD value);
    UWORD SetAndFlushNonLinearValueToLinearValue(UWORD value);
    void FlushdBValueToLinearValue();

    UWORD GetTableValue() const { return mTableValue; }
    UWORD GetLinearValue() const { return mLinearValue; }
    UWORD GetLowerLinear() const { return mLowerLinear; }
    UWORD GetUpperLinear() const { return mUpperLinear; }
    const cNonLinearLookup* GetLookup() const { return mLookup; }
    // The table entry at an index (its low 8 bits).
    UWORD TableAt(UWORD index) const;
    cNonLinearContCntrNetObject* GetNetObject() const;

protected:
    UWORD LimitTableValue(UWORD value) const;
    // The table value at a new linear index, then the index itself, then InternalValueChanged.
    void MoveToLinear(UWORD linear);

    const cNonLinearLookup* mLookup;
    UWORD mTableValue;
    UWORD mLinearValue = 0;
    UWORD mLowerLinear = 0;
    UWORD mUpperLinear;
};

class cNonLinearContCntrNetObject : public cNetObject
{
public:
    cNonLinearContCntrNetObject(const char* name, cNonLinearContCntrDriver* driver, UWORD numberOfParameters);
    ~cNonLinearContCntrNetObject() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // A received value, without passing it on; false when the message is too short.
    bool ContinuousControllerValue(cTWNetMessage* message);
    bool LinearContinuousControllerValue(cTWNetMessage* message);
    void InformObjectsOfNewControllerValue();
    void InformObjectsOfNewLinearValue();

    UWORD GetLastTableValueSent() const { return mLastTableValue; }
    UWORD GetLastLinearValueSent() const { return mLastLinearValue; }

private:

    UWORD mLastTableValue = 0;
    UWORD mLastLinearValue = 0;
    UBYTE mFirstTick = 1;
    cNonLinearContCntrDriver* mDriver;
    cOwnValueMessage mOwnValue;
};
