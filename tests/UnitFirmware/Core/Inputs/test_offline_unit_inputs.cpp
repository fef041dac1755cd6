// The inputs of a real offline ZRX-16, reached by name through the unit's registry: mic-pre
// and trim changes reach the unit's MIDI manager for every input channel patched to the
// socket (and MIDI changes are not sent back to MIDI), a mic-pre gain step is taken back out
// of a compensating trim, and every setting is found again after the unit is torn down and
// built again over the same store file.
#include "OfflineUnitFixture.h"

#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Inputs/AnalogueInput.h"
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_offline_unit_inputs {

namespace {

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

class OfflineUnitInputs : public cOfflineUnitFixture
{
protected:
    OfflineUnitInputs() : cOfflineUnitFixture(nZRXUnitType::ZRX_16_DUNMOLE) {}
    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        Build();
    }
    void Build()
    {
        ASSERT_TRUE(RebuildUnit());
        {
            cSyscallMessagesPollLocker lock;
            mPage = std::make_unique<cRecordingNetObject>("Inputs Page", 0);
        }
        mMIDI = mUnit->GetAudioCore()->GetMIDIManager();
        ASSERT_NE(mMIDI, nullptr);
        mMicPre = FindRegistered<cAnalogueInput>("Unit Analogue Input, Number 01");
        mTrim1 = FindRegistered<cDigitalAttenuator>("Digital Attenuator Input Channel 01");
        mTrim3 = FindRegistered<cDigitalAttenuator>("Digital Attenuator Input Channel 03");
        ASSERT_NE(mMicPre, nullptr);
        ASSERT_NE(mTrim1, nullptr);
        ASSERT_NE(mTrim3, nullptr);
    }
    void Send(cNetObject const& to, UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        }
        Pump();
    }

    cUnitMIDIManager* mMIDI = nullptr;
    cAnalogueInput* mMicPre = nullptr;
    cDigitalAttenuator* mTrim1 = nullptr;
    cDigitalAttenuator* mTrim3 = nullptr;
};

} // namespace

TEST_F(OfflineUnitInputs, ChangesReachMIDIAndSurviveARebuild)
{
    // The sixteen channels take the eight sockets in turn: socket 1 feeds channels 1 and 9.
    Send(*mMicPre, cAnalogueInput::M_PAD, QByteArray(1, '\1'));
    Send(*mMicPre, cAnalogueInput::M_PHANTOM_POWER, QByteArray(1, '\1'));
    for (UBYTE channel : {UBYTE(0), UBYTE(8)}) {
        EXPECT_TRUE(mMIDI->GetMicPrePad(channel)) << int(channel);
        EXPECT_TRUE(mMIDI->GetMicPrePP(channel)) << int(channel);
    }
    EXPECT_FALSE(mMIDI->GetMicPrePad(1));

    // A trim from the network is reported to MIDI; one from MIDI is not sent back.
    Send(*mTrim3, PARAMETER_BASE + cDigitalAttenuator::TRIM, Word(GainToUWORD(-3 * 256)));
    EXPECT_EQ(mMIDI->GetInputTrim(2), cUnitMIDIManager::CCTrimValueToMIDIByte(GainToUWORD(-3 * 256)));
    {
        cSyscallMessagesPollLocker lock;
        mUnit->GetAudioCore()->MIDIInputTrim(2, GainToUWORD(5 * 256));
    }
    Pump();
    EXPECT_EQ(mTrim3->GetTrimGain(), 5 * 256);
    EXPECT_EQ(mMIDI->GetInputTrim(2), cUnitMIDIManager::CCTrimValueToMIDIByte(GainToUWORD(-3 * 256)));

    // With the mic pre's delta linked to the trim and compensation on, a 3 dB gain step is
    // taken back out of the trim; the mic-pre gain reaches MIDI for both channels.
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Unit Analogue Input, Number 01", cAnalogueInput::M_GAIN_TRACKING_DELTA,
                                 "Digital Attenuator Input Channel 01", cDigitalAttenuator::M_PRE_AMP_COMPENSATION_DELTA),
        false);
    ASSERT_TRUE(PumpUntilLinked());
    Send(*mTrim1, PARAMETER_BASE + cDigitalAttenuator::PRE_AMP_COMPENSATION, QByteArray(1, '\1'));
    Send(*mMicPre, cAnalogueInput::M_GAIN_TRACKED, Word(GainToUWORD(30 * 256)));
    EXPECT_EQ(mTrim1->GetTrimGain(), -3 * 256);
    EXPECT_EQ(mMIDI->GetMicPreGain(0), cUnitMIDIManager::MicPreGainToMIDIByte(30 * 256));
    EXPECT_EQ(mMIDI->GetMicPreGain(8), cUnitMIDIManager::MicPreGainToMIDIByte(30 * 256));

    Build();
    EXPECT_EQ(mMicPre->GetGain(), 30 * 256);
    EXPECT_TRUE(mMicPre->GetPad());
    EXPECT_TRUE(mMicPre->GetPhantomPower());
    EXPECT_EQ(mTrim1->GetTrimGain(), -3 * 256);
    EXPECT_TRUE(mTrim1->GetPreAmpCompensation());
    EXPECT_EQ(mTrim3->GetTrimGain(), 5 * 256);
    EXPECT_TRUE(mTrim1->Cells().WereValid());
}

}  // namespace test_offline_unit_inputs
