/*
 * Tests set the members to play the hardware, the read overrides return them when the network
 * object polls, and the write overrides store what arrives from the network. Movements are queued
 * and used up one per read, so a test can script what each poll sees. Written values are also kept
 * as a history, which tells a write by the network object from a value the test set itself.
 */
#pragma once
// Drivers for tests of the driver/network-object pairs: each holds its side's value in
// plain members and records what the network object wrote to it.
#include "TWNet/Core/ContinuousController.h"
#include "TWNet/Core/LEDObject.h"
#include "TWNet/Core/MeterNet.h"
#include "TWNet/Core/MultiContinuousController.h"
#include "TWNet/Core/SwitchObject.h"

#include <deque>
#include <utility>
#include <vector>

class cTestCCDriver : public cContinuousControllerDriver
{
public:
    // With create false the driver stands alone, which lets range and conversion arithmetic be
    // tested without a registry.
    cTestCCDriver(char const* name, UWORD lower = 0, UWORD upper = 1000, bool levelType = false, bool create = true)
        : cContinuousControllerDriver(name, lower, upper, levelType, create)
    {
    }
    // Takes the network object down while the read and write overrides still exist; in the base
    // destructor they would already be gone.
    ~cTestCCDriver() override { DestroyAudioObject(); }
    UBYTE ReadControllerTouched() override { return mTouched; }
    UWORD ReadControllerValue() override { return mValue; }
    void WriteControllerValue(UWORD value) override
    {
        // The written value is also what the next poll reads, so the poll sees no change and has
        // nothing to report.
        mValue = value;
        mWritten.push_back(value);
    }
    UWORD mValue = 0;
    UBYTE mTouched = 0;
    std::vector<UWORD> mWritten;
};

class cTestDeltaDriver : public cContinuousControllerWithDeltaDriver
{
public:
    explicit cTestDeltaDriver(char const* name, bool create = true)
        : cContinuousControllerWithDeltaDriver(name, 0, 1000, false, create)
    {
    }
    ~cTestDeltaDriver() override { DestroyAudioObject(); }
    UBYTE ReadControllerTouched() override { return 0; }
    UWORD ReadControllerValue() override { return mValue; }
    void WriteControllerValue(UWORD value) override { mValue = value; }
    // Each read takes the next queued movement (0 when none).
    SWORD ReadControllerDelta() override
    {
        if (mDeltas.empty())
            return 0;
        SWORD d = mDeltas.front();
        mDeltas.pop_front();
        return d;
    }
    // Kept apart from mDeltas, so a delta received from the network is not read back as a new
    // movement.
    void WriteControllerDelta(SWORD delta) override { mWrittenDeltas.push_back(delta); }
    UWORD mValue = 0;
    std::deque<SWORD> mDeltas;
    std::vector<SWORD> mWrittenDeltas;
};

class cTestMulti : public cMultiContinuousControllerDriverBase
{
public:
    cTestMulti(char const* name, UBYTE children, char const* assignmentPath)
        : cMultiContinuousControllerDriverBase(name, children, assignmentPath)
    {
    }
    ~cTestMulti() override { Unregister(); }
    SBYTE ReadEncoderDelta() override
    {
        // Counted even when no movement is queued, so a test can prove how many children read the
        // encoder in one tick.
        ++mReads;
        if (mMoves.empty())
            return 0;
        SBYTE m = mMoves.front();
        mMoves.pop_front();
        return m;
    }
    std::deque<SBYTE> mMoves;
    int mReads = 0;
};

class cTestSwitchDriver : public cSwitchBaseDriver
{
public:
    cTestSwitchDriver(char const* name, bool scan) : cSwitchBaseDriver(name, scan) {}
    ~cTestSwitchDriver() override { DestroyAudioObject(); }
    UBYTE ReadSwitch() override
    {
        ++mReads;
        return mValue;
    }
    void WriteSwitch(UBYTE value) override
    {
        mValue = value;
        mWritten.push_back(value);
    }
    // Only recorded: mValue stays as it was, so a delta does not change what ReadSwitch returns.
    void WriteSwitchDelta(SWORD delta) override { mDeltas.push_back(delta); }
    UBYTE mValue = 0;
    int mReads = 0;
    std::vector<UBYTE> mWritten;
    std::vector<SWORD> mDeltas;
};

class cTestLEDDriver : public cLEDBaseDriver
{
public:
    explicit cTestLEDDriver(char const* name) : cLEDBaseDriver(name) {}
    ~cTestLEDDriver() override { DestroyAudioObject(); }
    void WriteLed(UBYTE value) override { mWritten.push_back(value); }
    std::vector<UBYTE> mWritten;
};

class cTestMeterDriver : public cMeterDisplayDriverBase
{
public:
    cTestMeterDriver(char const* name, SWORD attack, SWORD decay, bool peakHold, UBYTE holdTime)
        : cMeterDisplayDriverBase(name, attack, decay, peakHold, holdTime)
    {
    }
    ~cTestMeterDriver() override { DestroyAudioObject(); }
    // Value and peak are stored as one pair per call, which keeps them matched and in order.
    void NewMeterValueLog(SWORD value, SWORD peak) override { mShown.push_back({value, peak}); }
    void MeterDriverFlag(bool on) override { mFlags.push_back(on); }
    std::vector<std::pair<SWORD, SWORD>> mShown;
    std::vector<bool> mFlags;
};
