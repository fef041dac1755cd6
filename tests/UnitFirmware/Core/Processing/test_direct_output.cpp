// An input's direct output on the input processor of a recording FDSP driver, with a
// recording "Mixer" that the output follows: the trim words as a table of trims and follow
// settings (the 0.2 dB snap to 0 dB, offsets in 32 bits held to the gain range), silence
// until the global settings have arrived, the source point words, what is and is not passed
// on, stereo pairs following the left input, status, restart over the same store, and
// "Global Direct Outputs" linked to every input's direct output.
#include "ChannelBlockFixture.h"

#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Processing/DirectOutput.h"
#include "UnitFirmware/Core/Processing/DirectOutputGlobal.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/ValueConversions.h"

#include <QFile>
#include <cmath>
#include <cstdio>

namespace test_direct_output {

using namespace nChannelBlockTest;

namespace {

constexpr ULONG LOW_BITS = 0xF;
constexpr UWORD SOURCE_POINT_ADDRESS = 0xE01E;   // the input processor's constants word 0x1E

// The trim word of a gain: the gain table's 2^28 word, four low bits clear.
ULONG TrimWord(SWORD gain) { return ULONG(COEFF_LOOKUP.GetCoeffS3d24(gain, false)) & ~LOW_BITS; }

UWORD TrimAddress(UBYTE channel) { return UWORD(cFPGAInputProc::GetChannelBaseAddress(channel) + 96); }

char const* Name(UBYTE channel)
{
    static char names[64][40];
    std::snprintf(names[channel], sizeof(names[channel]), "Direct Output, Input Channel %02d", channel + 1);
    return names[channel];
}

// "Mixer" as far as a direct output sees it: it tells of its input gains, mutes and totals.
// It answers no sync here: a direct output starts with fader and total off, mute on.
class cFakeMixer : public cRecordingNetObject
{
public:
    cFakeMixer() : cRecordingNetObject("Mixer", 33504) {}
    void UpdateNewObject(UWORD, UWORD, UWORD, UWORD) override {}
};

class DirectOutputTest : public cChannelBlockFixture
{
protected:
    void SetUp() override
    {
        cChannelBlockFixture::SetUp();
        mMixer = std::make_unique<cFakeMixer>();
    }
    void TearDown() override
    {
        mMixer.reset();
        cChannelBlockFixture::TearDown();
    }
    std::unique_ptr<cDirectOutputDriver> NewOutput(UBYTE channel, bool stereo = false)
    {
        auto driver = std::make_unique<cDirectOutputDriver>(Name(channel), channel, stereo, mStore.get(),
                                                            mInputProcessor.get(), TrimAddress(channel));
        EXPECT_TRUE(PumpUntilLinked());
        return driver;
    }
    // "Mixer" tells its subscribers of a new value of one of its parameter methods.
    void MixerSays(UWORD method, QByteArray const& value)
    {
        cTWNetMessage m(UWORD(value.size()));
        m.SetLength(UWORD(value.size()));
        for (int i = 0; i < value.size(); ++i)
            m.SetDataBufferUBYTE(UBYTE(value[i]), i);
        m.mConnectionId = 0xFFFF;
        m.mSource = mMixer->GetHandle();
        m.mMethod = method;
        mMixer->InformOtherObjects(m);
        Pump();
    }
    void Fader(UBYTE input, SWORD gain) { MixerSays(UWORD(cDirectOutput::MIXER_INPUT_GAIN + input), Word(GainToUWORD(gain))); }
    void Mute(UBYTE input, bool mute) { MixerSays(UWORD(cDirectOutput::MIXER_INPUT_MUTE + input), Bytes({mute ? 1 : 0})); }
    void Total(UBYTE input, SWORD gain)
    {
        MixerSays(UWORD(cDirectOutput::MIXER_TOTAL_INPUT_MAIN_GAIN + input), Word(GainToUWORD(gain)));
    }
    void Set(cNetObject const& to, UWORD parameter, QByteArray const& value)
    {
        Send(to, UWORD(PARAMETER_BASE + parameter), value);
    }
    // The trim words written at one channel's address since the last call.
    std::vector<ULONG> Trims(UBYTE channel)
    {
        std::vector<ULONG> out;
        for (auto const& w : InputWritten())
            if (w.first == TrimAddress(channel))
                out.push_back(w.second);
        return out;
    }

    std::unique_ptr<cFakeMixer> mMixer;
};

} // namespace

TEST_F(DirectOutputTest, UnityWordIsTheTablesZeroDecibels)
{
    EXPECT_NEAR(double(TrimWord(0)), 268435456.0, 268435456.0 * 0.012);
    EXPECT_NEAR(double(TrimWord(1536)), 268435456.0 * std::pow(10.0, 6.0 / 20.0), 268435456.0 * 2 * 0.012);
    EXPECT_EQ(TrimWord(GAIN_OFF), 0u);
}

// Each row sets the follow flags, the channel's fader, mute and total gain, and the trim,
// and must leave the trim word of the gain given.
TEST_F(DirectOutputTest, TrimWordsAsATable)
{
    auto driver = NewOutput(4);
    cDirectOutput& output = *driver->GetDirectOutput();
    Set(output, cDirectOutput::FOLLOW_MUTE, Bytes({0}));   // the global settings have arrived
    struct sCase {
        char const* what;
        SWORD trim;
        int followFader, followMute, followAll;
        SWORD fader;
        bool mute;
        SWORD total;
        SWORD result;
    } const cases[] = {
        {"0 dB", 0, 0, 0, 0, GAIN_OFF, true, GAIN_OFF, 0},
        {"+0.15 dB (38 steps) is written as 0 dB", 38, 0, 0, 0, 0, false, 0, 0},
        {"-51/256 dB is 0 dB", -51, 0, 0, 0, 0, false, 0, 0},
        {"+0.25 dB (64 steps) as it is", 64, 0, 0, 0, 0, false, 0, 64},
        {"-52/256 dB as it is", -52, 0, 0, 0, 0, false, 0, -52},
        {"trim alone: the channel mute does nothing", -1536, 0, 0, 0, 0, true, 0, -1536},
        {"follow fader, fader off: off whatever the trim", 1536, 1, 0, 0, GAIN_OFF, false, 0, GAIN_OFF},
        {"follow fader: trim plus fader", -768, 1, 0, 0, -1536, false, 0, -2304},
        {"follow fader ignores the mute", -768, 1, 0, 0, -1536, true, 0, -2304},
        {"follow mute, muted: off", 0, 0, 1, 0, 0, true, 0, GAIN_OFF},
        {"follow mute, not muted: the trim", 512, 0, 1, 0, GAIN_OFF, false, GAIN_OFF, 512},
        {"follow all: trim plus total main gain", -768, 1, 0, 1, -6000, false, 1536, 768},
        {"follow all, muted: off", -768, 0, 0, 1, 0, true, 1536, GAIN_OFF},
        {"follow all, total off", 0, 0, 0, 1, 0, false, GAIN_OFF, GAIN_OFF},
        {"follow all, trim and total within 0.2 dB of 0 dB", 300, 0, 0, 1, 0, false, -260, 0},
        {"sum above +128 dB held at the top", 32000, 0, 0, 1, 0, false, 32000, 32767},
        {"sum at or below -128 dB is off", -20000, 1, 0, 0, -12767, false, 0, GAIN_OFF},
        {"sum just above off", -20000, 1, 0, 0, -12766, false, 0, -32766},
        {"trim off stays off", GAIN_OFF, 1, 0, 0, 3000, false, 0, GAIN_OFF},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cDirectOutput::OutputGain(c.trim, c.followFader, c.followMute, c.followAll, c.fader, c.mute, c.total),
                  c.result);
        Fader(4, c.fader);
        Mute(4, c.mute);
        Total(4, c.total);
        Set(output, cDirectOutput::FOLLOW_FADER, Bytes({c.followFader}));
        Set(output, cDirectOutput::FOLLOW_MUTE, Bytes({c.followMute}));
        Set(output, cDirectOutput::FOLLOW_ALL, Bytes({c.followAll}));
        Trims(4);
        Set(output, cDirectOutput::TRIM, Word(GainToUWORD(c.trim)));
        EXPECT_EQ(Trims(4), std::vector<ULONG>{TrimWord(c.result)});
        EXPECT_EQ(output.GetTrim(), c.trim);
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("|").toStdString();
}

// A new direct output writes the off word once and nothing more until the global settings'
// follow-mute flag arrives; trims meanwhile are stored and passed on. The fader, mute and
// total gain update the trim only while it follows them.
TEST_F(DirectOutputTest, SilentUntilTheGlobalSettingsArrive)
{
    auto driver = NewOutput(0);
    cDirectOutput& output = *driver->GetDirectOutput();
    EXPECT_EQ(Trims(0), std::vector<ULONG>{0});
    Link(output.GetName(), cDirectOutput::TRIM, "Other Page", 1, false);
    Set(output, cDirectOutput::TRIM, Word(GainToUWORD(-600)));
    Set(output, cDirectOutput::FOLLOW_FADER, Bytes({1}));
    Fader(0, 0);
    EXPECT_TRUE(Trims(0).empty());
    EXPECT_FALSE(output.GetSettingsReceived());
    EXPECT_EQ(output.GetTrim(), -600);

    Set(output, cDirectOutput::FOLLOW_MUTE, Bytes({0}));
    EXPECT_TRUE(output.GetSettingsReceived());
    EXPECT_EQ(Trims(0), std::vector<ULONG>{TrimWord(-600)});
    Fader(0, -1000);
    EXPECT_EQ(Trims(0), std::vector<ULONG>{TrimWord(-1600)});
    Mute(0, true);
    Total(0, 6000);
    EXPECT_TRUE(Trims(0).empty()) << "neither followed";
    Set(output, cDirectOutput::FOLLOW_FADER, Bytes({0}));
    EXPECT_EQ(Trims(0), std::vector<ULONG>{TrimWord(-600)});
    Set(output, cDirectOutput::FOLLOW_MUTE, Bytes({1}));
    EXPECT_EQ(Trims(0), std::vector<ULONG>{0});
    Mute(0, false);
    EXPECT_EQ(Trims(0), std::vector<ULONG>{TrimWord(-600)});
    Set(output, cDirectOutput::FOLLOW_ALL, Bytes({1}));
    EXPECT_EQ(Trims(0), std::vector<ULONG>{TrimWord(5400)});
    Total(0, 0);
    EXPECT_EQ(Trims(0), std::vector<ULONG>{TrimWord(-600)});
}

// The source point goes to the input processor's source word; an unknown point writes 0
// and is logged. Source point and trim are passed on; the follow settings, the total gain
// and the mixer's fader and mute are not.
TEST_F(DirectOutputTest, SourcePointWordsAndWhatIsPassedOn)
{
    auto driver = NewOutput(7);
    cDirectOutput& output = *driver->GetDirectOutput();
    for (UWORD p = 0; p < cDirectOutput::NUMBER_OF_PARAMETERS; ++p)
        Link(output.GetName(), p, "Other Page", p, false);
    EXPECT_EQ(InputWritten(), (tWrites{{TrimAddress(7), 0}}));
    struct sCase {
        UBYTE point;
        ULONG word;
    } const points[] = {{0, 0x60}, {2, 0x160}, {3, 0x170}, {4, 0x390}, {5, 0x560}, {6, 0x570}, {7, 0}, {1, 0}, {8, 0}};
    for (sCase const& c : points) {
        mLog.Clear();
        Set(output, cDirectOutput::SOURCE_POINT, Bytes({c.point}));
        EXPECT_EQ(InputWritten(), (tWrites{{SOURCE_POINT_ADDRESS, c.word}})) << int(c.point);
        EXPECT_EQ(mLog.HasError("Unknown Direct Output Source"), c.point == 1 || c.point > 7) << int(c.point);
        EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, QByteArray(1, char(c.point)).toHex().toStdString()}}));
        EXPECT_EQ(output.GetSource(), c.point);
    }
    Set(output, cDirectOutput::TRIM, Word(0x8100));
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 1, "8100"}}));
    for (UWORD p : {cDirectOutput::FOLLOW_FADER, cDirectOutput::FOLLOW_MUTE, cDirectOutput::FOLLOW_ALL}) {
        Set(output, p, Bytes({1}));
        EXPECT_TRUE(Announced(*mOther).empty()) << p;
    }
    Set(output, cDirectOutput::TOTAL_MAIN_GAIN, Word(0x8000));
    Send(output, cDirectOutput::M_CHANNEL_FADER_GAIN, Word(0x8000));
    Send(output, cDirectOutput::M_CHANNEL_MUTE, Bytes({0}));
    EXPECT_TRUE(Announced(*mOther).empty());
    // Short messages are refused and go nowhere.
    mLog.Clear();
    Set(output, cDirectOutput::TRIM, Bytes({0x80}));
    Send(output, cDirectOutput::M_CHANNEL_FADER_GAIN, Bytes({0x80}));
    Send(output, cDirectOutput::M_CHANNEL_MUTE);
    EXPECT_TRUE(Announced(*mOther).empty());
    EXPECT_EQ(output.GetTrim(), 256);
    EXPECT_EQ(mLog.ErrorCount("too short"), 3);
    // Sync answers in each parameter's own form; the total gain is the mixer's, not answered.
    cRecordingNetObject late("Late Page", 8);
    for (UWORD p = 0; p < 5; ++p)
        Link(output.GetName(), p, "Late Page", p);
    EXPECT_EQ(Announced(late), (tAnnounced{{PARAMETER_BASE + 0, "08"}, {PARAMETER_BASE + 1, "8100"},
                                           {PARAMETER_BASE + 2, "01"}, {PARAMETER_BASE + 3, "01"},
                                           {PARAMETER_BASE + 4, "01"}}));
    mLog.Clear();
    Link(output.GetName(), cDirectOutput::TOTAL_MAIN_GAIN, "Late Page", 5);
    EXPECT_TRUE(mLog.HasError("UpdateNewObject needs overloading"));
}

// The right input of a stereo pair follows the left (even) input's fader, mute and total;
// a change of pairing takes the links to the mixer down and up again.
TEST_F(DirectOutputTest, StereoRightInputFollowsTheLeftOne)
{
    auto driver = NewOutput(3, true);
    cDirectOutput& output = *driver->GetDirectOutput();
    EXPECT_EQ(output.GetMixerInput(), 2);
    Set(output, cDirectOutput::FOLLOW_FADER, Bytes({1}));
    Set(output, cDirectOutput::FOLLOW_MUTE, Bytes({0}));
    Trims(3);
    Fader(3, -256);
    EXPECT_TRUE(Trims(3).empty()) << "its own input is not followed";
    Fader(2, -512);
    EXPECT_EQ(Trims(3), std::vector<ULONG>{TrimWord(-512)});

    driver->SetStereo(false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(output.GetMixerInput(), 3);
    Trims(3);
    Fader(2, -1024);
    EXPECT_TRUE(Trims(3).empty());
    Fader(3, -2048);
    EXPECT_EQ(Trims(3), std::vector<ULONG>{TrimWord(-2048)});
    EXPECT_EQ(mMixer->InformListSize(UWORD(cDirectOutput::MIXER_INPUT_GAIN - PARAMETER_BASE + 2)), 0);
    EXPECT_EQ(mMixer->InformListSize(UWORD(cDirectOutput::MIXER_INPUT_GAIN - PARAMETER_BASE + 3)), 1);
}

// Status version 1 (trim as SWORD); another version or a short record changes nothing; a
// changed trim is applied and sent; 14 is refused while the recall filter (clear when built)
// is set. Defaults (12) and the chain's reset give 0 dB. A restart finds the trim.
TEST_F(DirectOutputTest, StatusDefaultsAndRestart)
{
    {
        auto driver = NewOutput(10);
        cDirectOutput& output = *driver->GetDirectOutput();
        EXPECT_FALSE(output.Cells().WereValid());
        EXPECT_EQ(ReadCellWord(output.Cells().StartSentinelCell()), cDirectOutput::SENTINEL_BEGINNING);
        EXPECT_EQ(ReadCellWord(output.Cells().EndSentinelCell()), cDirectOutput::SENTINEL_END);
        EXPECT_FALSE(output.GetRecallFilter());
        Set(output, cDirectOutput::FOLLOW_MUTE, Bytes({0}));
        Link(output.GetName(), cDirectOutput::TRIM, "Other Page", 1, false);
        Trims(10);

        Send(output, M_ALL_SET_CURRENT_STORE, Bytes({1, 0xFD, 0x00}));
        EXPECT_EQ(output.GetTrim(), -768);
        EXPECT_EQ(Trims(10), std::vector<ULONG>{TrimWord(-768)});
        EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 1, "7d00"}}));
        Send(output, M_ALL_GET_CURRENT_STORE);
        EXPECT_EQ(Reply(*mPage), (std::pair<UWORD, std::string>{M_REPLY_OK, "01fd00"}));
        Send(output, M_ALL_SET_CURRENT_STORE, Bytes({1, 0xFD, 0x00}));
        EXPECT_TRUE(Announced(*mOther).empty()) << "unchanged";
        EXPECT_TRUE(Trims(10).empty());
        for (QByteArray const& bad : {Bytes({2, 0, 0}), Bytes({0, 0, 0}), Bytes({1, 0}), QByteArray()}) {
            Send(output, M_ALL_SET_CURRENT_STORE, bad);
            EXPECT_EQ(output.GetTrim(), -768) << bad.toHex().toStdString();
            EXPECT_TRUE(Trims(10).empty());
        }
        EXPECT_TRUE(mLog.HasError("Direct output version mismatch"));
        Send(output, M_ALL_SET_CURRENT_STORE, Bytes({1, 0x80, 0x00}));
        EXPECT_EQ(output.GetTrim(), GAIN_OFF) << "-32768 reads as off";

        driver->SetRecallFilter(true);
        Send(output, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0x01, 0x00}));
        EXPECT_EQ(output.GetTrim(), GAIN_OFF);
        driver->SetRecallFilter(false);
        Send(output, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0x01, 0x00}));
        EXPECT_EQ(output.GetTrim(), 256);

        Trims(10);
        Send(output, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
        EXPECT_EQ(output.GetTrim(), 0);
        EXPECT_EQ(Trims(10), std::vector<ULONG>{TrimWord(0)});
        EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 1, "8000"}}));
        Set(output, cDirectOutput::TRIM, Word(0x8000 - 3 * 256));
        Trims(10);
    }
    OpenStore();
    auto driver = NewOutput(10);
    EXPECT_TRUE(driver->GetDirectOutput()->Cells().WereValid());
    EXPECT_EQ(driver->GetDirectOutput()->GetTrim(), -3 * 256);
    EXPECT_EQ(Trims(10), std::vector<ULONG>{0}) << "silent until the global settings arrive";
    driver->Reset();
    EXPECT_EQ(driver->GetDirectOutput()->GetTrim(), 0);
}

// "Global Direct Outputs" links source point and follow settings to every input's direct
// output with sync, follow mute last, so that a direct output built before it has its
// settings and writes its trim; its own changes go to every direct output.
TEST_F(DirectOutputTest, GlobalSettingsReachEveryDirectOutput)
{
    std::vector<std::unique_ptr<cDirectOutputDriver>> outputs;
    for (UBYTE c = 0; c < 3; ++c)
        outputs.push_back(NewOutput(c));
    InputWritten();
    {
        cDirectOutputGlobal global(*mStore, 3);
        ASSERT_TRUE(PumpUntilLinked());
        EXPECT_FALSE(global.Cells().WereValid());
        EXPECT_EQ(global.GetSourcePoint(), 2);
        tWrites const written = InputWritten();
        for (UBYTE c = 0; c < 3; ++c) {
            cDirectOutput const& output = *outputs[c]->GetDirectOutput();
            EXPECT_TRUE(output.GetSettingsReceived()) << int(c);
            EXPECT_EQ(output.GetSource(), 2);
            EXPECT_FALSE(output.GetFollowFader());
            // Its source word, then its 0 dB trim once the follow-mute flag came.
            tWrites const expected{{SOURCE_POINT_ADDRESS, 0x160}, {TrimAddress(c), TrimWord(0)}};
            EXPECT_EQ(tWrites(written.begin() + 2 * c, written.begin() + 2 * c + 2), expected) << int(c);
        }
        EXPECT_EQ(written.size(), 6u);

        Link("Global Direct Outputs", cDirectOutputGlobal::FOLLOW_MUTE, "Other Page", 2, false);
        Set(global, cDirectOutputGlobal::FOLLOW_FADER, Bytes({1}));
        for (auto const& o : outputs)
            EXPECT_TRUE(o->GetDirectOutput()->GetFollowFader());
        EXPECT_EQ(InputWritten().size(), 3u) << "each output now follows its fader (off)";
        Set(global, cDirectOutputGlobal::FOLLOW_FADER, Bytes({1}));
        EXPECT_TRUE(InputWritten().empty()) << "the same value goes no further";
        Set(global, cDirectOutputGlobal::SOURCE_POINT, Bytes({5}));
        EXPECT_EQ(outputs[2]->GetDirectOutput()->GetSource(), 5);

        // Status: 14 as 10; unchanged fields are not announced.
        Send(global, M_ALL_GET_CURRENT_STORE);
        EXPECT_EQ(Reply(*mPage), (std::pair<UWORD, std::string>{M_REPLY_OK, "010501000000"}));
        Send(global, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 5, 1, 0, 0, 0}));
        EXPECT_TRUE(Announced(*mOther).empty());
        Send(global, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 5, 1, 1, 0, 0}));
        EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 2, "01"}}));
        for (auto const& o : outputs)
            EXPECT_TRUE(o->GetDirectOutput()->GetFollowMute());
        for (QByteArray const& bad : {Bytes({2, 0, 0, 0, 0, 0}), Bytes({1, 0, 0, 0, 0}), QByteArray()}) {
            Send(global, M_ALL_SET_CURRENT_STORE, bad);
            EXPECT_EQ(global.GetSourcePoint(), 5);
            EXPECT_TRUE(global.GetFollowMute());
        }
        EXPECT_TRUE(mLog.HasError("Version number mismatch"));
    }
    Pump();
    for (auto& o : outputs)
        o.reset();
    OpenStore();
    for (UBYTE c = 0; c < 3; ++c)
        outputs[c] = NewOutput(c);
    cDirectOutputGlobal global(*mStore, 3);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(global.Cells().WereValid());
    EXPECT_EQ(global.GetSourcePoint(), 5);
    EXPECT_TRUE(global.GetFollowFader());
    EXPECT_TRUE(global.GetFollowMute());
    EXPECT_FALSE(global.GetFollowAll());
    EXPECT_EQ(outputs[1]->GetDirectOutput()->GetSource(), 5);
}

// A damaged begin or end sentinel in the store: the next start finds the default settings
// (source point post gate, no following), sends them to the direct outputs, and seals the
// cells again, so that the start after that keeps what is set then.
TEST_F(DirectOutputTest, GlobalSettingsAfterDamagedSentinelsAreTheDefaults)
{
    for (bool const damageEnd : {false, true}) {
        SCOPED_TRACE(damageEnd ? "end sentinel" : "begin sentinel");
        QFile::remove(mPath);
        OpenStore();
        auto output = NewOutput(0);
        {
            cDirectOutputGlobal global(*mStore, 1);
            ASSERT_TRUE(PumpUntilLinked());
            Set(global, cDirectOutputGlobal::SOURCE_POINT, Bytes({6}));
            for (UWORD p : {cDirectOutputGlobal::FOLLOW_FADER, cDirectOutputGlobal::FOLLOW_MUTE, cDirectOutputGlobal::FOLLOW_ALL})
                Set(global, p, Bytes({1}));
            UBYTE* sentinel = damageEnd ? global.Cells().EndSentinelCell() : global.Cells().StartSentinelCell();
            WriteCellWord(sentinel, UWORD(ReadCellWord(sentinel) ^ 0x0100));
            Pump();
        }
        output.reset();
        OpenStore();
        output = NewOutput(0);
        {
            cDirectOutputGlobal global(*mStore, 1);
            ASSERT_TRUE(PumpUntilLinked());
            EXPECT_FALSE(global.Cells().WereValid());
            EXPECT_EQ(global.GetSourcePoint(), cDirectOutputGlobal::DEFAULT_SOURCE_POINT);
            EXPECT_FALSE(global.GetFollowFader());
            EXPECT_FALSE(global.GetFollowMute());
            EXPECT_FALSE(global.GetFollowAll());
            EXPECT_EQ(ReadCellWord(global.Cells().StartSentinelCell()), cDirectOutputGlobal::SENTINEL_BEGINNING);
            EXPECT_EQ(ReadCellWord(global.Cells().EndSentinelCell()), cDirectOutputGlobal::SENTINEL_END);
            EXPECT_EQ(output->GetDirectOutput()->GetSource(), cDirectOutputGlobal::DEFAULT_SOURCE_POINT);
            EXPECT_FALSE(output->GetDirectOutput()->GetFollowFader());
            Set(global, cDirectOutputGlobal::FOLLOW_MUTE, Bytes({1}));
        }
        output.reset();
        OpenStore();
        output = NewOutput(0);   // the cells in the same order as before
        cDirectOutputGlobal global(*mStore, 1);
        ASSERT_TRUE(PumpUntilLinked());
        EXPECT_TRUE(global.Cells().WereValid());
        EXPECT_TRUE(global.GetFollowMute());
        EXPECT_EQ(global.GetSourcePoint(), cDirectOutputGlobal::DEFAULT_SOURCE_POINT);
    }
}

}  // namespace test_direct_output
