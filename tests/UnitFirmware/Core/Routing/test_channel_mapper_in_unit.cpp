// The channel mapper inside an audio core, with the unit's input channels, zone mix
// channels, mic pres and "Zero dB Mic-Pre": an insert-return patch assigns the channel's
// insert and gives the patched mic pre the zero-dB values once, leaving no link behind; the
// mic pre's gain reaches the coefficient the route reads.
#include "AudioCoreTestUnit.h"

#include "UnitFirmware/Core/Inputs/AnalogueInput.h"
#include "UnitFirmware/Core/Inputs/InputChannel.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Processing/MixChannel.h"
#include "UnitFirmware/Core/Routing/ChannelMapper.h"

#include "RecordingNetObject.h"
#include "TWNet/Core/ValueConversions.h"

#include <gtest/gtest.h>

namespace test_channel_mapper_in_unit {

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

class ChannelMapperInUnit : public cAudioCoreFixture
{
protected:
    void Send(char const* object, UWORD method, QByteArray const& data)
    {
        cRecordingNetObject sender("Routing Test Sender", 0);
        sender.Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle(object), method, data);
        ASSERT_TRUE(PumpUntilLinked());
    }
    QByteArray Returns(cChannelMapper& router, int type, int entry, sAudioSource const& source)
    {
        QByteArray table;
        for (int n = 0; n < router.GetNumberOfEntries(type); ++n) {
            sAudioSource const s = n == entry ? source : router.GetPatchTable(type)[n];
            table.append(Bytes({int(s.mSourceType), s.mSourceNumber >> 8, s.mSourceNumber & 0xFF}));
        }
        return table;
    }
};

TEST_F(ChannelMapperInUnit, AnInsertReturnFromAMicPreGivesItTheZeroDecibelValuesOnce)
{
    sTestLayout layout;
    layout.mChannels = 32;
    layout.mZones = 4;
    Build(layout);
    cChannelMapper* router = mCore->GetChannelMapper();
    ASSERT_NE(router, nullptr);
    cAnalogueInput* pre3 = mMicPre->GetAnalogueInput(2);
    ASSERT_NE(pre3, nullptr);
    Send("Unit Analogue Input, Number 03", PARAMETER_BASE + 2, Bytes({0x80 + 40, 0}));   // 40 dB
    Send("Unit Analogue Input, Number 03", PARAMETER_BASE + 3, Bytes({1}));              // phantom power
    Send("Unit Analogue Input, Number 03", PARAMETER_BASE + 4, Bytes({0}));              // no pad
    ASSERT_EQ(pre3->GetGain(), 40 * 256);

    // Local input 3 into insert A return of input channel 2.
    Send("Channel Mapper", PARAMETER_BASE + 1,
         Returns(*router, cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH, 1, sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 2)));
    EXPECT_TRUE(mCore->GetInputChannel(1)->IsInsert1Assigned());
    EXPECT_FALSE(mCore->GetInputChannel(1)->IsInsert2Assigned());
    EXPECT_FALSE(mCore->GetInputChannel(0)->IsInsert1Assigned());
    EXPECT_EQ(pre3->GetGain(), UWORDToGain(37888));
    EXPECT_FALSE(pre3->GetPhantomPower());
    EXPECT_TRUE(pre3->GetPad());
    cNetObject* zero = gRegistryRouter->GetObject(gRegistryRouter->FindHandle("Zero dB Mic-Pre"));
    ASSERT_NE(zero, nullptr);
    for (UWORD method = PARAMETER_BASE; method < PARAMETER_BASE + 3; ++method)
        EXPECT_EQ(zero->GetNumberOfInformListItems(method), 0) << method;

    // Taken out again: the insert is unassigned.
    Send("Channel Mapper", PARAMETER_BASE + 1,
         Returns(*router, cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH, 1, sAudioSource::Empty()));
    EXPECT_FALSE(mCore->GetInputChannel(1)->IsInsert1Assigned());

    // A zone insert return assigns the zone's insert while the zone is in use.
    Send("Channel Mapper", PARAMETER_BASE + 3,
         Returns(*router, cChannelMapperBase::ZONE_INSERT_RETURN_PATCH, 3, sAudioSource(AUDIO_SOURCE_PLAYBACK, 1)));
    EXPECT_TRUE(mCore->GetMixChannel(3)->IsInsertAssigned());
    EXPECT_FALSE(mCore->GetMixChannel(2)->IsInsertAssigned());
}

TEST_F(ChannelMapperInUnit, TheMicPreGainIsTheCoefficientOfEveryRouteFromIt)
{
    sTestLayout layout;
    layout.mChannels = 16;
    Build(layout);
    cChannelMapper* router = mCore->GetChannelMapper();
    ASSERT_NE(router, nullptr);
    // Input channel 1 takes local input 1 (the default map); local output 1, inverted,
    // takes it too.
    Send("Channel Mapper", PARAMETER_BASE + 4,
         Returns(*router, cChannelMapperBase::LOCAL_OUTPUT_PATCH, 0, sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 0)));
    Send("Output Socket Polarity", PARAMETER_BASE + 0, Bytes({1}));
    EXPECT_EQ(router->GetChannelMap()[144].mCoefficientIndex, 2);
    EXPECT_EQ(router->GetChannelMap()[0].mCoefficientIndex, 3);

    Send("Unit Analogue Input, Number 01", PARAMETER_BASE + 2, Bytes({0x80 + 30, 0}));
    SLONG const gain = router->GetCoefficientRAM()[2].mCoefficient;
    EXPECT_EQ(gain, COEFF_LOOKUP.GetCoeffS4d27(mMicPre->GetGainTrim(0)));
    EXPECT_EQ(router->GetCoefficientRAM()[3].mCoefficient, -gain);
}

} // namespace

}  // namespace test_channel_mapper_in_unit
