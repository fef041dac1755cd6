#pragma once
// The priority ducker and the zone send matrix built as the audio core builds them, over a
// store file of their own (kept across builds unless fresh), a 16-channel configuration with
// 8 zones and an FPGA mixer on the recording FDSP driver; a stand-in for the unit's metering
// repeater, a page that sends (the test's own object) and a page that watches, and the
// recall filter with every zone area and the priority-input settings open.
#include "CrosspointMatrixFixture.h"
#include "RecordingMixerEngine.h"

#include "UnitFirmware/Core/FPGAMixer.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"

#include "Common/FileLocations.h"
#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class cSendMatrixFixture : public cCrosspointMatrixFixture
{
protected:
    static constexpr UBYTE CHANNELS = 16;

    // The sending and watching pages' names and their parameter count.
    cSendMatrixFixture(char const* sender, char const* watcher, UWORD parameters)
        : cCrosspointMatrixFixture(sender, watcher, parameters)
    {
    }

    void SetUp() override
    {
        cCrosspointMatrixFixture::SetUp();
        mConfiguration.SetNumberOfZones(8);
        mFilter.mOther.mFlags[sOtherSceneSafeRecallFilter::PRIORITY_INPUT_SETTINGS] = false;
        SyscallMessagesPollLock();
        mRepeater.reset(new cRecordingNetObject("Metering Repeater", 1607));
        SyscallMessagesPollUnLock();
    }

    void TearDown() override
    {
        Destroy();
        SyscallMessagesPollLock();
        mRepeater.reset();
        SyscallMessagesPollUnLock();
        cCrosspointMatrixFixture::TearDown();
    }

    // Builds the ducker and the send matrix over the store file (kept across builds unless fresh).
    void Build(bool fresh = false, int unitType = nZRXUnitType::ZRX_32_TOVEMARK)
    {
        Destroy();
        mStore.reset(new cNonVolatileStorageManager(mFolder.filePath("nv.bin"), 0x200000, fresh, true));
        SyscallMessagesPollLock();
        mRecorder.reset(new cRecordingFDSPDriver);
        mFPGA.reset(new cFPGAMixer(mRecorder.get(), CHANNELS, CHANNELS));
        mDucker.reset(new cMultiPriorityDucker("Multi Priority Ducker", *mStore, mConfiguration, unitType, CHANNELS,
                                               CHANNELS));
        mSends.reset(new cMixMixerDriver(*mStore, mFPGA.get(), mConfiguration, CHANNELS, mDucker.get()));
        mDucker->SetMixMixer(mSends->GetMixMixer());
        mDucker->SetRecallFilters(mFilter.mMixes,
                                  mFilter.mOther.mFlags[sOtherSceneSafeRecallFilter::PRIORITY_INPUT_SETTINGS]);
        mSends->SetRecallFilters(mFilter);
        SyscallMessagesPollUnLock();
        ASSERT_TRUE(PumpUntilLinked());
    }

    void Destroy() override
    {
        SyscallMessagesPollLock();
        mSends.reset();
        mDucker.reset();
        mFPGA.reset();
        mRecorder.reset();
        SyscallMessagesPollUnLock();
    }

    // The coefficient the engine holds for send (s, d).
    ULONG SendCoefficient(UBYTE s, UBYTE d) const { return mRecorder->Word(mFPGA->GetMixMixAddress(s, d)) >> 4; }

    cMixerConfiguration mConfiguration{CHANNELS, CHANNELS};
    std::unique_ptr<cRecordingFDSPDriver> mRecorder;
    std::unique_ptr<cFPGAMixer> mFPGA;
    std::unique_ptr<cMultiPriorityDucker> mDucker;
    std::unique_ptr<cMixMixerDriver> mSends;
    std::unique_ptr<cRecordingNetObject> mRepeater;
};
