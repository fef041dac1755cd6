#pragma once
// A zone mixer built as the audio core builds it, over a store file of its own (kept across
// rebuilds unless fresh), a heap mixer configuration and the recording mixing engine; two
// page objects stand for the application (A sends, B sees the echo), and the recall filter
// starts with nothing protected.
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace nMixerTest {

inline QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}
inline QByteArray Byte(UBYTE v) { return QByteArray(1, char(v)); }
inline UWORD WordOf(QByteArray const& b, int offset = 0)
{
    return UWORD((UBYTE(b[offset]) << 8) | UBYTE(b[offset + 1]));
}
inline UWORD Gain(SWORD g) { return GainToUWORD(g); }
// The words the engine should hold, worked out here from the lookup (its writers clear the
// low four bits).
inline ULONG XPointWord(SWORD gain)
{
    return gain <= GAIN_OFF || gain < -26603 ? 0 : ULONG(COEFF_LOOKUP.GetCoeffS4d27(gain)) & ~ULONG(0xF);
}
inline ULONG LevelWord(SWORD gain, bool inverted = false)
{
    if (gain <= GAIN_OFF || gain < -26603)
        return 0;
    SLONG const c = COEFF_LOOKUP.GetCoeffS3d24(gain, false) >> 2;
    return ULONG(inverted ? -c : c) & ~ULONG(0xF);
}

// Where the fields of one version 2 status record lie.
struct sStatusLayout {
    int inputs;
    int zones;
    int Zone(int z) const { return 3 + z * (38 + 10 * inputs); }
    int XPoint(int i, int z) const { return Zone(z) + 38 + 10 * i; }
    int Input(int i) const { return 3 + zones * (38 + 10 * inputs) + 37 * i; }
    int Group(int g) const { return Input(inputs) + 5 * g; }
};

inline void PutWord(QByteArray& b, int offset, UWORD w)
{
    b[offset] = char(w >> 8);
    b[offset + 1] = char(w & 0xFF);
}

} // namespace nMixerTest

class cMixerFixture : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        ClearFilter();
    }
    void TearDown() override
    {
        EXPECT_FALSE(mLog.HasError("not unique")) << mLog.Errors().join("\n").toStdString();
        Destroy();
        cSyscallFixture::TearDown();
    }

    void ClearFilter()
    {
        mFilter.Reset();
        for (auto& a : mFilter.mInputs)
            for (bool& f : a.mFlags)
                f = false;
        for (auto& a : mFilter.mMixes)
            for (bool& f : a.mFlags)
                f = false;
        for (auto& a : mFilter.mGroups)
            for (bool& f : a.mFlags)
                f = false;
        for (bool& f : mFilter.mOther.mFlags)
            f = false;
    }

    // zones: the configured zone count (the mixer always has channels zones).
    void Build(UBYTE channels = 64, int zones = -1, bool fresh = false, bool filters = true)
    {
        Destroy();
        mStore.reset(new cNonVolatileStorageManager(mFolder.filePath("nv.bin"), 0x100000, fresh, true));
        if (!mConfiguration || mConfiguration->GetMaxMixes() != channels)
            mConfiguration.reset(new cMixerConfiguration(channels, channels));
        mConfiguration->SetNumberOfZones(UBYTE(zones < 0 ? channels : zones));
        mEngine.reset(new cRecordingMixerEngine(channels, channels));
        mDriver.reset(new cMixerDriver(&mEngine->Mixer(), &mEngine->MixProcessor(), *mStore, *mConfiguration,
                                       channels, channels, nullptr));
        mMixer = mDriver->GetMixer();
        // What construction wrote; later reads see only what follows.
        mBuildXPointWrites = mEngine->InputMixWrites();
        mBuildLevelWrites = mEngine->ZoneLevelWrites();
        mEngine->Mark();
        if (filters)
            mMixer->SetRecallFilters(mFilter);
        mA.reset(new cRecordingNetObject("Mixer Page A", cMixer::NUMBER_OF_PARAMETERS));
        mB.reset(new cRecordingNetObject("Mixer Page B", cMixer::NUMBER_OF_PARAMETERS));
    }

    void Destroy()
    {
        mMIDI.reset();
        mA.reset();
        mB.reset();
        mMixer = nullptr;
        mDriver.reset();
        mEngine.reset();
        mStore.reset();
    }

    // Links mixer parameters (methods) to both pages.
    void Link(std::initializer_list<UWORD> methods, bool sync = false)
    {
        for (UWORD m : methods)
            for (char const* page : {"Mixer Page A", "Mixer Page B"})
                gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Mixer", m, page, m, sync), false);
        ASSERT_TRUE(PumpUntilLinked());
    }

    // A message from page A to the mixer, delivered.
    void Send(UWORD method, QByteArray const& data)
    {
        mA->Send(LOCAL_CONNECTION_ID, mMixer->GetHandle(), method, data);
        Pump();
    }
    void SendGain(UWORD method, SWORD gain) { Send(method, nMixerTest::Word(GainToUWORD(gain))); }
    void SendSwitch(UWORD method, bool on) { Send(method, nMixerTest::Byte(on ? 1 : 0)); }

    // The status record the mixer answers to 11.
    QByteArray Status()
    {
        mA->ClearReceived();
        Send(M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const replies = mA->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.last().data;
    }
    // The value of one parameter as a new link with sync is given it.
    QByteArray SyncValue(UWORD method)
    {
        mA->ClearReceived();
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Mixer", method, "Mixer Page A", method, true),
                                             false);
        EXPECT_TRUE(PumpUntilLinked());
        auto const values = mA->ReceivedWithMethod(method);
        return values.isEmpty() ? QByteArray() : values.last().data;
    }
    // Words a page was sent on a parameter, in order.
    static std::vector<UWORD> WordsTo(cRecordingNetObject& page, UWORD method)
    {
        std::vector<UWORD> out;
        for (auto const& r : page.ReceivedWithMethod(method))
            if (r.data.size() >= 2)
                out.push_back(nMixerTest::WordOf(r.data));
        return out;
    }

    // The configuration as the stored configuration object would change it, then the call
    // the audio core makes.
    void SetInputPair(int pair, bool stereo)
    {
        mConfiguration->SetInputStereoPair(pair, stereo);
        mMixer->InputStereoChanged(UBYTE(pair));
    }
    void SetZonePair(int pair, bool stereo)
    {
        mConfiguration->SetZoneStereoPair(pair, stereo);
        mMixer->ZoneStereoChanged(UBYTE(pair));
    }

    // Crosspoint (i, z) open at 0 dB with input i at 0 dB.
    void OpenXPoint(int i, int z, SWORD gain = 0)
    {
        SendGain(UWORD(cMixer::INPUT_GAIN + i), 0);
        SendGain(cMixer::XPointMethod(cMixer::XPOINT_GAIN, i, z), gain);
        SendSwitch(cMixer::XPointMethod(cMixer::XPOINT_ON, i, z), true);
    }

    QTemporaryDir mFolder;
    cUnitSceneSafesOrRecallFilter mFilter;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cMixerConfiguration> mConfiguration;
    std::unique_ptr<cRecordingMixerEngine> mEngine;
    std::unique_ptr<cMixerDriver> mDriver;
    cMixer* mMixer = nullptr;
    std::unique_ptr<cRecordingNetObject> mA;
    std::unique_ptr<cRecordingNetObject> mB;
    std::unique_ptr<cUnitMIDIManager> mMIDI;
    std::vector<cRecordingMixerEngine::sCrosspointWrite> mBuildXPointWrites;
    std::vector<cRecordingMixerEngine::sZoneLevelWrite> mBuildLevelWrites;
};
