// The zone mixer as the audio core builds it, with the unit's priority ducker and MIDI
// manager: the ducker's ducking reaches the crosspoints it names, a stereo zone pair uses its
// first zone's priority inputs, and the MIDI manager has the mixer's values from the start.
#include "AudioCoreTestUnit.h"
#include "MixerFixture.h"
#include "RecordingNetObject.h"

#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/FPGAMixer.h"
#include "MIDIPortRecorder.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"

#include <gtest/gtest.h>

#include <map>

namespace test_mixer_in_audio_core {

namespace {

using nMixerTest::Word;
using nMixerTest::XPointWord;

class MixerInAudioCore : public cAudioCoreFixture
{
protected:
    void Start(sTestLayout const& layout)
    {
        Build(layout);
        mMixer = mCore->GetMixerDriver()->GetMixer();
        mDucker = mCore->GetMultiPriorityDucker();
        mPage.reset(new cRecordingNetObject("Mixer Test Page", 16));
        Drain();
    }
    void TearDown() override
    {
        mPage.reset();
        cAudioCoreFixture::TearDown();
    }
    void Send(cNetObject& to, UWORD method, QByteArray const& data)
    {
        mPage->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        Pump();
    }
    void Open(int input, int zone)
    {
        Send(*mMixer, UWORD(cMixer::INPUT_GAIN + input), Word(0x8000));
        Send(*mMixer, cMixer::XPointMethod(cMixer::XPOINT_GAIN, input, zone), Word(0x8000));
        Send(*mMixer, cMixer::XPointMethod(cMixer::XPOINT_ON, input, zone), QByteArray(1, '\1'));
    }
    // The crosspoint words the engine's queue took since the last drain.
    std::map<std::pair<int, int>, ULONG> Drain()
    {
        auto* driver = static_cast<cQueueingFDSPDriver*>(mCore->GetFDSPDriver());
        cFPGAMixer* engine = mCore->GetFPGAMixer();
        std::map<UWORD, std::pair<int, int>> addresses;
        for (int i = 0; i < mCore->GetNumberOfInputs(); ++i)
            for (int z = 0; z < mCore->GetNumberOfMixes(); ++z)
                addresses[engine->GetInputMixAddress(UBYTE(i), UBYTE(z))] = {i, z};
        std::map<std::pair<int, int>, ULONG> words;
        for (sQueuedCommand const& c : driver->Drain(FDSP_MIXER)) {
            auto it = addresses.find(c.mAddress);
            if (it != addresses.end() && c.mWords.size() == 1)
                words[it->second] = c.mWords[0];
        }
        return words;
    }
    void Meter(int input, SWORD level) { Send(*mDucker, UWORD(cMultiPriorityDucker::METER_LEVEL_METHOD + input), Word(UWORD(level))); }

    cMixer* mMixer = nullptr;
    cMultiPriorityDucker* mDucker = nullptr;
    std::unique_ptr<cRecordingNetObject> mPage;
};

} // namespace

TEST_F(MixerInAudioCore, TheDuckersGainsReachTheCrosspointsOfItsZones)
{
    sTestLayout layout;
    layout.mZones = 8;
    layout.mZonePairs = {2};   // zones 4, 5
    Start(layout);
    for (int input : {1, 6, 9})
        for (int zone : {2, 4, 5})
            Open(input, zone);
    Drain();

    // Zone 2: input 6 first priority, input 9 second; zone pair (4, 5) by its first zone.
    Send(*mDucker, UWORD(PARAMETER_BASE + cMultiPriorityDucker::PRIORITY_1 + 2), QByteArray(1, '\6'));
    Send(*mDucker, UWORD(PARAMETER_BASE + cMultiPriorityDucker::PRIORITY_2 + 2), QByteArray(1, '\x09'));
    Send(*mDucker, UWORD(PARAMETER_BASE + cMultiPriorityDucker::PRIORITY_1 + 4), QByteArray(1, '\6'));
    ASSERT_TRUE(PumpUntilLinked());
    Drain();

    // Input 6 above its threshold (-48 dB), input 9 below: the zones duck by the depth (-30 dB).
    Meter(6, -10240);
    Meter(9, -30000);
    auto const words = Drain();
    ASSERT_EQ(mDucker->GetDucking1(2), -7680);
    EXPECT_EQ(mMixer->GetTotalMatrixGain(6, 2), 0) << "the priority input itself is not ducked";
    EXPECT_EQ(mMixer->GetTotalMatrixGain(9, 2), -7680) << "the second priority input by the first's ducking";
    EXPECT_EQ(mMixer->GetTotalMatrixGain(1, 2), -7680) << "everything else by the deeper of the two";
    EXPECT_EQ(words.at({9, 2}), XPointWord(-7680));
    EXPECT_EQ(words.at({1, 2}), XPointWord(-7680));
    EXPECT_EQ(words.count({6, 2}), 0u);
    // Zone 5 follows zone 4's priority input and ducking.
    EXPECT_EQ(mMixer->GetTotalMatrixGain(6, 5), 0);
    EXPECT_EQ(mMixer->GetTotalMatrixGain(1, 5), -7680);
    EXPECT_EQ(mMixer->GetResultGain(1, 5), -7680);
}

TEST_F(MixerInAudioCore, TheUnitsMIDIManagerHasTheMixersValues)
{
    sTestLayout layout;
    layout.mChannels = 16;
    layout.mZones = 16;
    Start(layout);
    cUnitMIDIManager* midi = mCore->GetMIDIManager();
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(mMixer->GetUnitMIDIManager(), midi);
    // The group levels start at 0 dB: the manager holds the mixer's values, not its own zeros.
    EXPECT_EQ(int(midi->GetGroupLevel(0)), 105);
    cMIDIPortRecorder port;
    midi->SetPort(&port);
    Send(*mMixer, UWORD(cMixer::ZONE_MUTE + 3), QByteArray(1, '\1'));
    EXPECT_EQ(port.Sent(), QStringList{"91 03 7F 03 00"});
    midi->SetPort(nullptr);
}

}  // namespace test_mixer_in_audio_core
