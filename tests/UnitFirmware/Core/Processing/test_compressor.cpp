// The compressor of an input channel on an input processor whose DSP writes the test reads:
// its defaults and what it reports of them, the coefficient words of each setting (the
// worked words as a table, the time constants against the formulas in single and double
// precision as they are meant), zero times, the makeup clamp, the ratio index beyond the
// table, types that cannot be selected, status records (layout, refusals, what a recall
// reports), the side-chain filter's messages, the stored cells and what a restart keeps;
// then the intermediate: its cache, its echo rules and a stereo pair.
#include "ProcessingFixture.h"

#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Processing/Compressor.h"
#include "UnitFirmware/Core/Processing/CompressorCoefficients.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <gtest/gtest.h>

#include <map>

namespace test_compressor {

using namespace nProcessingTest;

namespace {

constexpr UBYTE CHANNEL = 5;
constexpr char const* NAME = "Compressor Input Channel 06";
constexpr char const* NAME_2 = "Compressor Input Channel 07";
constexpr char const* INTERMEDIATE = "Compressor Input Channel 06 - Intermediate";

using C = cCompressor;
using D = cCompressorDriver;

ULONG Cleared(SLONG word) { return ULONG(word) & ~0xFu; }

// The formulas of the time constants, written out here: the sample period of 1/96,000 s in
// single precision, the 10 dB step a single-precision constant.
double TimeOf(UWORD w) { return w == 0 ? 0.0 : 1e-6 * std::pow(10.0, (w - 1) * 11.0 / 65536.0); }
SLONG ExpWord(UWORD w, double T)
{
    return SLONG(std::trunc((1.0 - std::exp(-T / TimeOf(w))) * WORD_SCALE));
}
double const TS_SINGLE = double(1.0f / 96000.0f);
double const TS_DOUBLE = 1.0 / 96000.0;
SLONG StepWord(UWORD w) { return SLONG(std::trunc(double(7.4953942e-7f) / TimeOf(w) * WORD_SCALE)); }

class CompressorTest : public cProcessingFixture
{
protected:
    void TearDown() override
    {
        mIntermediate.reset();
        mCompressor2.reset();
        mCompressor.reset();
        cProcessingFixture::TearDown();
    }
    std::unique_ptr<D> Make(char const* name, UBYTE channel, bool force = false)
    {
        return std::make_unique<D>(name, mStore.get(), mInput.get(), mInput->GetCompressorParamAddressList(channel),
                                   mInput->GetCompSideChainPEQAddress(channel), channel, force);
    }
    // Builds the compressor and links the page to every parameter.
    void Build(bool force = false)
    {
        mCompressor = Make(NAME, CHANNEL, force);
        for (UWORD p = 0; p < C::NUMBER_OF_PARAMETERS; ++p)
            Link(NAME, p, "Page");
        ASSERT_TRUE(PumpUntilLinked());
        mPage->ClearReceived();
        mDSP->Mark();
    }
    C& Object() { return *mCompressor->GetCompressor(); }
    // The one-word writes since the mark, as (entry, word).
    std::vector<std::pair<int, ULONG>> Entries() const
    {
        std::map<UWORD, int> entryOf;
        sCompressorParamAddressList const* list = mInput->GetCompressorParamAddressList(CHANNEL);
        for (int e = 0; e < sCompressorParamAddressList::COUNT; ++e)
            entryOf[list->mAddress[e]] = e;
        std::vector<std::pair<int, ULONG>> out;
        for (auto const& w : mDSP->Words()) {
            auto const it = entryOf.find(w.first);
            out.push_back({it == entryOf.end() ? -1 : it->second, w.second});
        }
        return out;
    }
    // The last word written to an entry since the mark (-1 when none).
    long long Last(int entry) const
    {
        long long word = -1;
        for (auto const& e : Entries())
            if (e.first == entry)
                word = e.second;
        return word;
    }
    QByteArray Status()
    {
        Send(Object(), M_ALL_GET_CURRENT_STORE);
        return Reply(*mPage);
    }
    std::vector<UWORD> ToldParameters(cRecordingNetObject const& object) const
    {
        std::vector<UWORD> out;
        for (auto const& t : Told(object))
            out.push_back(t.first);
        return out;
    }

    std::unique_ptr<D> mCompressor;
    std::unique_ptr<D> mCompressor2;
    std::unique_ptr<cCompressorIntermediate> mIntermediate;
};

} // namespace

TEST_F(CompressorTest, ConstantsInTheirPrecision)
{
    EXPECT_EQ(nCompressorCoefficients::SAMPLE_PERIOD, 1.0416666555101983e-5);
    float const step = D::TEN_dB_STEP_IN_FS;
    ULONG bits;
    std::memcpy(&bits, &step, sizeof(bits));
    EXPECT_EQ(bits, 0x354933F5u);
    EXPECT_EQ(step, 7.4953942e-7f);
    EXPECT_EQ(C::SIDE_CHAIN_T, 1.0 / 96000.0) << "the side chain's filters run in double precision";
}

TEST_F(CompressorTest, NewCompressorIsManualRmsAndReportsEverything)
{
    Build();
    mCompressor->Reset();
    Pump();
    // Everything, in the order of a front-end update, each in its wire form.
    std::vector<std::pair<UWORD, QByteArray>> const expected = {
        {C::COMPRESS_TYPE, Bytes({1})},
        {C::THRESHOLD, Word(0x7A00)},   // -6 dB
        {C::KNEE, Bytes({0})},
        {C::RATIO, Word(20)},
        {C::ATTACK, Word(21823)},
        {C::RELEASE, Word(31374)},
        {C::ATTACK_STATE, Bytes({0})},
        {C::RECOVERY_STATE, Bytes({0})},
        {C::BURN_STATE, Bytes({0})},
        {C::TRANSIENT_STATE, Bytes({0})},
        {C::DEPTH, Word(0x8000)},
        {C::HOLD, Word(31374)},
        {C::MAKEUP_RANGE, Bytes({0x80, 0x00, 0x92, 0x00, 0x00})},
        {C::MAKEUP_GAIN, Word(0x8000)},
        {C::AMP76_RATIO_STATE, Bytes({0})},
        {C::AMP76_ATTACK, Word(47661)},
        {C::AMP76_RELEASE, Word(33951)},
        {C::AMP76_AB_STATE, Bytes({0})},
        {C::IN_GAIN, Word(0x8000)},
        {C::OUT_GAIN, Word(0x8000)},
        {C::MIGHTY_DETECTOR, Bytes({0})},
        {C::MIGHTY_IN_GAIN, Word(0x8000)},
        {C::MIGHTY_RELEASE, Word(27996)},
        {C::LEVELAMP_R37, Word(0)},
        {C::LEVELAMP_LIMIT, Bytes({0})},
        {C::LEVELAMP_PEAK, Word(0)},
        {C::LEVELAMP_GAIN, Word(0)},
        {C::VEVBUS_FEEDBACK_THRESHOLD, Word(0)},
        {C::VEVBUS_ATTACK, Bytes({0})},
        {C::VEVBUS_RELEASE, Bytes({0})},
        {C::VEVBUS_RATIO, Bytes({0})},
        {C::ENABLE, Bytes({0})},
        {C::WET_GAIN, Word(0x8000)},
        {C::DRY_GAIN, Word(0)},   // off
        {C::PARALLEL, Bytes({0})},
    };
    auto const told = Told(*mPage);
    ASSERT_EQ(told.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(told[i].first, expected[i].first) << "message " << i;
        EXPECT_EQ(told[i].second.toHex().toStdString(), expected[i].second.toHex().toStdString())
            << "parameter " << expected[i].first;
    }
    EXPECT_EQ(told.back().first, C::SC_PARAMETRIC);
    EXPECT_EQ(told.back().second.size(), 62);
}

// The defaults' words: the side chain's two sections, then the wet/dry rule and the RMS full
// send in its order.
TEST_F(CompressorTest, DefaultWordsInTheirOrder)
{
    Build();
    mCompressor->Reset();
    auto const biquads = mDSP->Biquads();
    ASSERT_EQ(biquads.size(), 2u);
    EXPECT_EQ(biquads[0].mAddress, mInput->GetCompSideChainPEQAddress(CHANNEL));
    EXPECT_EQ(biquads[1].mAddress, mInput->GetCompSideChainPEQAddress(CHANNEL) + 5);
    std::vector<std::pair<int, ULONG>> const expected = {
        {D::ENTRY_DRY_GAIN, 0x10000000},   // disabled: only the uncompressed path
        {D::ENTRY_WET_GAIN, 0},
        {D::ENTRY_DETECTOR_1, 0x000A0000},
        {D::ENTRY_DETECTOR_2, 0x00090000},
        {D::ENTRY_PEAK_HOLD_DECAY, 0x0FF779C0},
        {D::ENTRY_HOLD, 0x00000900},
        {D::ENTRY_ATTACK, Cleared(ExpWord(21823, TS_SINGLE))},
        {D::ENTRY_EXPONENTIAL_RELEASE, Cleared(ExpWord(31374, TS_SINGLE))},
        {D::ENTRY_LINEAR_RELEASE, 0},
        {D::ENTRY_THRESHOLD, 0xFBD9D140},
        {D::ENTRY_RATIO, Cleared(SLONG(std::trunc((1.0 / 3.0 - 1.0) * WORD_SCALE)))},
        {D::ENTRY_GAIN_REDUCTION_LIMIT, 0xF5A36C00},
        {D::ENTRY_MAKEUP_GAIN, 0x10000000},
        {D::ENTRY_IN_GAIN, 0x10000000},
        {D::ENTRY_KNEE_1, 0},
        {D::ENTRY_KNEE_2, 0x10000000},
        {D::ENTRY_KNEE_3, 0},
    };
    EXPECT_EQ(Entries(), expected);
}

TEST_F(CompressorTest, SettingWordsAsATable)
{
    Build();
    Send(Object(), PARAMETER_BASE + C::ENABLE, Bytes({1}));
    struct sCase {
        char const* what;
        UWORD parameter;
        QByteArray value;
        std::vector<std::pair<int, ULONG>> words;
    } const cases[] = {
        {"ratio 1:1", C::RATIO, Word(0), {{D::ENTRY_RATIO, 0}, {D::ENTRY_GAIN_REDUCTION_LIMIT, 0xF5A36C00}}},
        {"ratio 2:1", C::RATIO, Word(16), {{D::ENTRY_RATIO, 0xF8000000}, {D::ENTRY_GAIN_REDUCTION_LIMIT, 0xF5A36C00}}},
        {"ratio 60:1", C::RATIO, Word(40), {{D::ENTRY_RATIO, 0xF0444440}, {D::ENTRY_GAIN_REDUCTION_LIMIT, 0xF5A36C00}}},
        {"threshold -6 dB", C::THRESHOLD, Word(0x7A00), {{D::ENTRY_THRESHOLD, 0xFBD9D140}}},
        {"threshold 0 dB", C::THRESHOLD, Word(0x8000),
         {{D::ENTRY_THRESHOLD, Cleared(SLONG(std::trunc(-7690.0 / 5120.0 * std::log(10.0) / 16.0 * WORD_SCALE)))}}},
        {"soft knee", C::KNEE, Bytes({1}),
         {{D::ENTRY_KNEE_1, 0x00D783A0}, {D::ENTRY_KNEE_2, 0x0942CAE0}, {D::ENTRY_KNEE_3, 0x086C8200}}},
        {"hard knee", C::KNEE, Bytes({0}), {{D::ENTRY_KNEE_1, 0}, {D::ENTRY_KNEE_2, 0x10000000}, {D::ENTRY_KNEE_3, 0}}},
        {"makeup +6 dB", C::MAKEUP_GAIN, Word(0x8600),
         {{D::ENTRY_MAKEUP_GAIN, Cleared(COEFF_LOOKUP.GetCoeffS3d24(1536, false))}}},
        {"attack 0.856 ms", C::ATTACK, Word(17471), {{D::ENTRY_ATTACK, Cleared(ExpWord(17471, TS_SINGLE))}}},
        {"release 1 s (RMS: exponential)", C::RELEASE, Word(TimeToUWORD(1.0)),
         {{D::ENTRY_EXPONENTIAL_RELEASE, Cleared(ExpWord(TimeToUWORD(1.0), TS_SINGLE))}, {D::ENTRY_LINEAR_RELEASE, 0}}},
        {"enabled, serial", C::PARALLEL, Bytes({0}), {}},
        {"enabled, parallel, wet -6 dB", C::WET_GAIN, Word(0x7A00), {}},
        {"parallel", C::PARALLEL, Bytes({1}),
         {{D::ENTRY_DRY_GAIN, 0}, {D::ENTRY_WET_GAIN, Cleared(COEFF_LOOKUP.GetCoeffS3d24(-1536, false))}}},
        {"parallel, dry -12 dB", C::DRY_GAIN, Word(0x7400),
         {{D::ENTRY_DRY_GAIN, Cleared(COEFF_LOOKUP.GetCoeffS3d24(-3072, false))},
          {D::ENTRY_WET_GAIN, Cleared(COEFF_LOOKUP.GetCoeffS3d24(-1536, false))}}},
        {"disabled with both gains set", C::ENABLE, Bytes({0}), {{D::ENTRY_DRY_GAIN, 0x10000000}, {D::ENTRY_WET_GAIN, 0}}},
        {"enabled again, parallel", C::ENABLE, Bytes({1}),
         {{D::ENTRY_DRY_GAIN, Cleared(COEFF_LOOKUP.GetCoeffS3d24(-3072, false))},
          {D::ENTRY_WET_GAIN, Cleared(COEFF_LOOKUP.GetCoeffS3d24(-1536, false))}}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mDSP->Mark();
        Send(Object(), UWORD(PARAMETER_BASE + c.parameter), c.value);
        if (!c.words.empty())
            EXPECT_EQ(Entries(), c.words);
    }
    // The serial rule: only the compressed path, at unity.
    Send(Object(), PARAMETER_BASE + C::PARALLEL, Bytes({0}));
    EXPECT_EQ(Last(D::ENTRY_DRY_GAIN), 0);
    EXPECT_EQ(Last(D::ENTRY_WET_GAIN), 0x10000000);
}

// The time constants' sample period is 1/96,000 s in single precision: for some times that
// gives another word than the double-precision period would; those are the words written.
TEST_F(CompressorTest, TimeConstantsUseTheSinglePrecisionSamplePeriod)
{
    Build();
    UWORD differing = 0;
    for (UWORD w = 1; w < 40000 && !differing; ++w)
        if (ExpWord(w, TS_SINGLE) >> 4 != ExpWord(w, TS_DOUBLE) >> 4)
            differing = w;
    ASSERT_NE(differing, 0) << "a time whose word tells the two periods apart";
    Send(Object(), PARAMETER_BASE + C::ATTACK, Word(differing));
    EXPECT_EQ(Last(D::ENTRY_ATTACK), Cleared(ExpWord(differing, TS_SINGLE)));
    EXPECT_NE(Last(D::ENTRY_ATTACK), Cleared(ExpWord(differing, TS_DOUBLE)));

    // Peak detection releases linearly, 10 dB in the release time.
    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + C::COMPRESS_TYPE, Bytes({0}));
    EXPECT_EQ(Last(D::ENTRY_DETECTOR_1), 0);
    EXPECT_EQ(Last(D::ENTRY_DETECTOR_2), 0);
    EXPECT_EQ(Last(D::ENTRY_EXPONENTIAL_RELEASE), 0);
    EXPECT_EQ(Last(D::ENTRY_LINEAR_RELEASE), Cleared(StepWord(31374)));
    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + C::RELEASE, Word(40000));
    EXPECT_EQ(Entries(), (std::vector<std::pair<int, ULONG>>{{D::ENTRY_EXPONENTIAL_RELEASE, 0},
                                                             {D::ENTRY_LINEAR_RELEASE, Cleared(StepWord(40000))}}));
    // Back to RMS: the detector words and the release move back.
    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + C::COMPRESS_TYPE, Bytes({1}));
    EXPECT_EQ(Last(D::ENTRY_DETECTOR_1), 0x000A0000);
    EXPECT_EQ(Last(D::ENTRY_DETECTOR_2), 0x00090000);
    EXPECT_EQ(Last(D::ENTRY_EXPONENTIAL_RELEASE), Cleared(ExpWord(40000, TS_SINGLE)));
    EXPECT_EQ(Last(D::ENTRY_LINEAR_RELEASE), 0);
    EXPECT_EQ(Object().GetRelease(), 40000) << "a type change keeps every setting";
}

// A time word of 0 stands for 0 s: the compressor follows at once, without dividing by it.
TEST_F(CompressorTest, ZeroTimesAreInstantaneous)
{
    Build();
    Send(Object(), PARAMETER_BASE + C::ATTACK, Word(0));
    EXPECT_EQ(Last(D::ENTRY_ATTACK), 0x10000000);
    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + C::RELEASE, Word(0));
    EXPECT_EQ(Last(D::ENTRY_EXPONENTIAL_RELEASE), 0x10000000);
    EXPECT_EQ(Last(D::ENTRY_LINEAR_RELEASE), 0);
    // The linear step of 0 s is that of the shortest time word, already more than the whole
    // 90 dB gain-reduction range in one sample.
    mDSP->Mark();
    Send(Object(), PARAMETER_BASE + C::COMPRESS_TYPE, Bytes({0}));
    EXPECT_EQ(Last(D::ENTRY_LINEAR_RELEASE), Cleared(StepWord(1)));
    EXPECT_GT(StepWord(1), SLONG(0x100000000ull - 0xF5A36C00u));
    EXPECT_EQ(Last(D::ENTRY_ATTACK), 0x10000000);
}

TEST_F(CompressorTest, MakeupGainIsHeldToTheTypesRange)
{
    Build();
    Send(*mOther, Object(), PARAMETER_BASE + C::MAKEUP_GAIN, Word(GainToUWORD(20 * 256)));
    EXPECT_EQ(Object().GetMakeupGain(), 4608);
    EXPECT_EQ(Last(D::ENTRY_MAKEUP_GAIN), Cleared(COEFF_LOOKUP.GetCoeffS3d24(4608, false)));
    // The echo carries what was sent.
    auto const told = Told(*mPage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(UWORD(C::MAKEUP_GAIN), Word(GainToUWORD(20 * 256))));
    Send(*mOther, Object(), PARAMETER_BASE + C::MAKEUP_GAIN, Word(GainToUWORD(-3 * 256)));
    EXPECT_EQ(Object().GetMakeupGain(), 0);
    Send(*mOther, Object(), PARAMETER_BASE + C::MAKEUP_GAIN, Word(0));   // off
    EXPECT_EQ(Object().GetMakeupGain(), 0);
    // The range read-out is only passed on.
    Send(*mOther, Object(), PARAMETER_BASE + C::MAKEUP_RANGE, Bytes({1, 2, 3, 4, 5}));
    ASSERT_EQ(Told(*mPage).size(), 1u);
    EXPECT_EQ(Told(*mPage)[0].second, Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(C::BoundsCheckMakeupGain(4000, 9), 3840);
    EXPECT_EQ(C::BoundsCheckMakeupGain(-2000, 9), -1280);
    EXPECT_EQ(C::BoundsCheckMakeupGain(100, 5), 0);
}

// The ratio table has 41 rows: an index beyond it from a message is kept as it came but
// gives the 3:1 row; a status record's becomes 20.
TEST_F(CompressorTest, RatioIndexBeyondTheTableIsBounded)
{
    Build();
    ULONG const threeToOne = Cleared(SLONG(std::trunc((1.0 / 3.0 - 1.0) * WORD_SCALE)));
    for (UWORD index : {UWORD(41), UWORD(0xFFFF)}) {
        mDSP->Mark();
        Send(Object(), PARAMETER_BASE + C::RATIO, Word(index));
        EXPECT_EQ(Object().GetRatio(), index);
        EXPECT_EQ(Last(D::ENTRY_RATIO), threeToOne);
    }
    QByteArray status = Status();
    status[14] = 0;
    status[15] = 41;
    Send(Object(), PARAMETER_BASE + C::RATIO, Word(16));
    Send(Object(), M_ALL_SET_CURRENT_STORE, status);
    EXPECT_EQ(Object().GetRatio(), 20);
    auto const told = Told(*mPage);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0], std::make_pair(UWORD(C::RATIO), Word(20)));
}

TEST_F(CompressorTest, TypesThatCannotBeSelectedAreEchoedButNotTaken)
{
    Build();
    struct sCase {
        UBYTE type;
        std::vector<char const*> errors;
    } const cases[] = {
        {5, {"Cant SetCompressType: 5"}},
        {8, {"Cant SetCompressType: 8"}},
        {12, {"Unhandled Comp Type! 12", "Cant SetCompressType: 12"}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(int(c.type));
        mLog.Clear();
        mDSP->Mark();
        Send(*mOther, Object(), PARAMETER_BASE + C::COMPRESS_TYPE, Bytes({c.type}));
        for (char const* e : c.errors)
            EXPECT_TRUE(mLog.HasError(e)) << e;
        EXPECT_EQ(Object().GetCompressType(), 1u);
        EXPECT_FALSE(Object().IsType8());
        EXPECT_TRUE(mDSP->Since().empty());
        // The other subscribers hear the message as it came; its sender does not.
        auto const told = Told(*mPage);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], std::make_pair(UWORD(C::COMPRESS_TYPE), Bytes({c.type})));
        EXPECT_TRUE(Told(*mOther).empty());
    }
    // Values for a type's own parameters are not taken by the manual types either.
    Send(Object(), PARAMETER_BASE + C::DEPTH, Word(0x7000));
    Send(Object(), PARAMETER_BASE + C::LEVELAMP_R37, Word(1234));
    EXPECT_EQ(Object().GetValue(C::DEPTH), 0);
    EXPECT_EQ(Object().GetValue(C::LEVELAMP_R37), 0);
    EXPECT_FALSE(C::IsCompressorTypeEnabled(2));
    EXPECT_TRUE(C::IsCompressorTypeEnabled(0));
}

TEST_F(CompressorTest, StatusRecordLayout)
{
    Build();
    Send(Object(), PARAMETER_BASE + C::ENABLE, Bytes({1}));
    Send(Object(), PARAMETER_BASE + C::THRESHOLD, Word(0x7000));
    Send(Object(), PARAMETER_BASE + C::ATTACK, Word(12345));
    Send(Object(), PARAMETER_BASE + C::KNEE, Bytes({1}));
    Send(Object(), PARAMETER_BASE + C::SC_BAND_GAIN + 1, Word(0));   // band 1 gain off
    QByteArray const status = Status();
    ASSERT_EQ(status.size(), 116);
    sRecordField const fields[] = {
        {"version", 0, 1, 1},       {"type", 1, 1, 1},           {"enable", 2, 1, 1},
        {"wet gain", 3, 2, 0},      {"dry gain", 5, 2, 0x8001},  {"parallel", 7, 1, 0},
        {"threshold", 8, 2, 0xF000}, {"attack", 10, 2, 12345},   {"release", 12, 2, 31374},
        {"ratio", 14, 2, 20},       {"makeup", 16, 2, 0},        {"knee", 18, 1, 1},
        {"hold", 25, 2, 31374},     {"Amp76 attack", 28, 2, 47661}, {"Amp76 release", 30, 2, 33951},
        {"Mighty release", 40, 2, 27996},
        {"band 0 frequency", 54 + 22, 2, 16791}, {"band 0 type", 54 + 26, 1, 10},
        {"band 1 gain as it stands", 83 + 20, 2, 0x8001}, {"band 1 type", 83 + 26, 1, 4},
        {"side-chain bypass", 112, 1, 1}, {"band-pass", 113, 1, 0}, {"band-pass frequency", 114, 2, 26007},
    };
    ExpectFields(status, fields);
    sSideChainBand const band0 = Object().SideChain().GetBand(0);
    EXPECT_EQ(LongAt(status, 54), band0.mWords[0]);
    EXPECT_EQ(LongAt(status, 54 + 16), band0.mWords[4]);

    // The same record back reports only the makeup range and writes every word again.
    mDSP->Mark();
    Send(Object(), M_ALL_SET_CURRENT_STORE, status);
    EXPECT_EQ(ToldParameters(*mPage), std::vector<UWORD>{C::MAKEUP_RANGE});
    EXPECT_EQ(Last(D::ENTRY_THRESHOLD), Cleared(nCompressorCoefficients::ThresholdWord(GAIN(-4096))));
    EXPECT_TRUE(mDSP->Biquads().empty()) << "the side chain did not change";
}

TEST_F(CompressorTest, StatusRecallReportsWhatChanged)
{
    Build();
    QByteArray status = Status();
    status[1] = 0;      // manual peak
    status[2] = 1;      // enable
    status[7] = 1;      // parallel
    status[16] = 0x14;  // makeup +20 dB: held to +18 dB
    status[17] = 0x00;
    status[23] = 0x12;  // depth: not a manual type's, back to its default
    status[112] = 0;    // side chain active
    mDSP->Mark();
    Send(Object(), M_ALL_SET_CURRENT_STORE, status);
    EXPECT_EQ(ToldParameters(*mPage),
              (std::vector<UWORD>{C::ENABLE, C::WET_GAIN, C::DRY_GAIN, C::PARALLEL, C::COMPRESS_TYPE,
                                  C::MAKEUP_RANGE, C::MAKEUP_GAIN, C::SC_PARAMETRIC}));
    EXPECT_EQ(Object().GetCompressType(), 0u);
    EXPECT_EQ(Object().GetMakeupGain(), 4608);
    EXPECT_EQ(Object().GetValue(C::DEPTH), 0);
    EXPECT_FALSE(Object().SideChain().IsBypassed());
    EXPECT_EQ(Last(D::ENTRY_DETECTOR_1), 0);
    EXPECT_EQ(mDSP->Biquads().size(), 2u);

    // Scene recall under the recall filter: nothing.
    status[1] = 1;
    mCompressor->SetRecallFilter(true);
    Send(Object(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, status);
    EXPECT_EQ(Object().GetCompressType(), 0u);
    EXPECT_TRUE(Told(*mPage).empty());
}

TEST_F(CompressorTest, ShortAndForeignStatusRecordsChangeNothing)
{
    Build();
    QByteArray const before = Status();
    QByteArray typed = before;
    typed[1] = 5;
    QByteArray unknown = before;
    unknown[1] = 10;
    QByteArray foreign = before;
    foreign[0] = 2;
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        std::vector<char const*> errors;
    } const cases[] = {
        {"type 5", M_ALL_SET_CURRENT_STORE, typed, {"Cant change to CompressType: 5"}},
        {"type 10", M_ALL_SET_CURRENT_STORE, unknown, {"Unhandled Comp Type! 10", "Cant change to CompressType: 10"}},
        {"version 2", M_ALL_SET_CURRENT_STORE, foreign, {"Mismatched version numbers: 2"}},
        {"115 bytes", M_ALL_SET_CURRENT_STORE, before.left(115), {"status record of 115 bytes"}},
        {"empty", M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, QByteArray(), {"empty status record"}},
        {"threshold of one byte", PARAMETER_BASE + C::THRESHOLD, Bytes({0x70}), {"parameter 0 of 1 bytes"}},
        {"empty type", PARAMETER_BASE + C::COMPRESS_TYPE, QByteArray(), {"parameter 8 of 0 bytes"}},
        {"side-chain package of 61 bytes", PARAMETER_BASE + C::SC_PARAMETRIC, QByteArray(61, '\0'),
         {"side-chain package of 61 bytes"}},
        {"band record of 28 bytes", PARAMETER_BASE + C::SC_BAND_FULL_DATA + 1, QByteArray(28, '\0'),
         {"side-chain band record of 28 bytes"}},
        {"band gain of one byte", PARAMETER_BASE + C::SC_BAND_GAIN, Bytes({1}), {"parameter 41 of 1 bytes"}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        mDSP->Mark();
        Send(*mOther, Object(), c.method, c.data);
        for (char const* e : c.errors)
            EXPECT_TRUE(mLog.HasError(e)) << e << ": " << mLog.Errors().join("\n").toStdString();
        EXPECT_TRUE(mDSP->Since().empty());
        EXPECT_TRUE(Told(*mPage).empty());
        EXPECT_EQ(Status(), before);
    }
}

TEST_F(CompressorTest, SideChainEditsAreAnsweredWithPackagesAndRecords)
{
    Build();
    // Unchanged: no message at all.
    Send(*mOther, Object(), PARAMETER_BASE + C::SC_BYPASSED, Bytes({1}));
    EXPECT_TRUE(Told(*mPage).empty());
    EXPECT_TRUE(mDSP->Since().empty());
    // Changed: a package, not an echo.
    Send(*mOther, Object(), PARAMETER_BASE + C::SC_BYPASSED, Bytes({0}));
    auto told = Told(*mPage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, C::SC_PARAMETRIC);
    EXPECT_EQ(told[0].second.size(), 62);
    EXPECT_EQ(mDSP->Biquads().size(), 2u);
    // A band value: band 0's words and its record.
    mDSP->Mark();
    Send(*mOther, Object(), PARAMETER_BASE + C::SC_BAND_FREQUENCY + 0, Word(20000));
    auto const biquads = mDSP->Biquads();
    ASSERT_EQ(biquads.size(), 1u);
    EXPECT_EQ(biquads[0].mAddress, mInput->GetCompSideChainPEQAddress(CHANNEL));
    told = Told(*mPage);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, C::SC_BAND_FULL_DATA + 0);
    ASSERT_EQ(told[0].second.size(), 29);
    EXPECT_EQ(WordAt(told[0].second, 2), 20000);
    // The gain of band 0 (a high-pass) changes no word but is reported with its record.
    Send(*mOther, Object(), PARAMETER_BASE + C::SC_BAND_GAIN + 0, Word(0x8300));
    ASSERT_EQ(Told(*mPage).size(), 1u);
    EXPECT_EQ(WordAt(Told(*mPage)[0].second, 0), 0x8300);
    // The side chain's sections are those of the gate's key filter, in double precision.
    sSection const s = FromWords(Object().SideChain().GetBand(1).mWords);
    sSection const ref = CookbookPass(false, 20000.0, 1.0 / std::sqrt(2.0));
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(s.c[i], ref.c[i], 1e-8);
}

TEST_F(CompressorTest, DefaultsAndReset)
{
    Build();
    Send(Object(), PARAMETER_BASE + C::COMPRESS_TYPE, Bytes({0}));
    Send(Object(), PARAMETER_BASE + C::ATTACK, Word(100));
    Send(Object(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(Object().GetCompressType(), 0u) << "message 12 keeps the type";
    EXPECT_EQ(Object().GetAttack(), 17471);
    mCompressor->Reset();
    EXPECT_EQ(Object().GetCompressType(), 1u);
    EXPECT_EQ(Object().GetAttack(), 21823);
    EXPECT_EQ(Object().GetThreshold(), -1536);
    EXPECT_EQ(Object().GetDryGain(), -32767);
}

TEST_F(CompressorTest, StoredCellsSideChainFirst)
{
    Build();
    cStoredCells const& filter = Object().SideChain().Cells();
    cStoredCells const& own = Object().Cells();
    std::vector<size_t> const filterSizes = {1, 1, 2, 4, 4, 4, 8, 2, 2, 40, 2, 16};
    std::vector<size_t> const ownSizes = {1, 2, 2, 2, 2, 2, 1, 4, 2, 2, 1, 1, 1, 1, 1, 2, 2,
                                          1, 2, 2, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1};
    auto check = [](cStoredCells const& cells, std::vector<size_t> const& sizes, qint64 after) {
        EXPECT_GT(cells.OffsetOf(cells.StartSentinelCell()), after);
        qint64 last = cells.OffsetOf(cells.StartSentinelCell());
        EXPECT_EQ(cells.NumberOfCells(), sizes.size());
        for (size_t i = 0; i < sizes.size() && i < cells.NumberOfCells(); ++i) {
            EXPECT_EQ(cells.CellSize(i), sizes[i]) << "cell " << i;
            EXPECT_GT(cells.OffsetOf(cells.Cell(i)), last);
            last = cells.OffsetOf(cells.Cell(i));
        }
        EXPECT_GT(cells.OffsetOf(cells.EndSentinelCell()), last);
        return cells.OffsetOf(cells.EndSentinelCell());
    };
    qint64 const end = check(filter, filterSizes, -1);
    check(own, ownSizes, end);
    EXPECT_EQ(ReadCellWord(filter.StartSentinelCell()), 0x4351);
    EXPECT_EQ(ReadCellWord(own.StartSentinelCell()), 0x2338);
    EXPECT_EQ(ReadCellWord(own.EndSentinelCell()), 0x3486);
}

// The compressor is ticked only while its side chain's transition runs: each one, also one
// started long after the last has ended, ends on the third tick.
TEST_F(CompressorTest, EverySideChainTransitionRunsToItsEndOnTheTicks)
{
    Build();
    Send(Object(), PARAMETER_BASE + C::SC_BYPASSED, Bytes({0}));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Send(Object(), PARAMETER_BASE + C::SC_BAND_PASS, Bytes({0}));
        for (int quiet = 0; quiet < 20; ++quiet)
            Tick();
        EXPECT_FALSE(Object().SideChain().InTransition());
        Send(Object(), PARAMETER_BASE + C::SC_BAND_PASS, Bytes({1}));
        ASSERT_TRUE(Object().SideChain().InTransition());
        Tick();
        Tick();
        EXPECT_TRUE(Object().SideChain().InTransition()) << "held for two ticks";
        EXPECT_EQ(Object().SideChain().GetTransitionCounter(), 2);
        Tick();
        EXPECT_FALSE(Object().SideChain().InTransition());
    }
}

TEST_F(CompressorTest, RestartKeepsSettings)
{
    Build();
    Send(Object(), PARAMETER_BASE + C::COMPRESS_TYPE, Bytes({0}));
    Send(Object(), PARAMETER_BASE + C::THRESHOLD, Word(0x7000));
    Send(Object(), PARAMETER_BASE + C::ENABLE, Bytes({1}));
    Send(Object(), PARAMETER_BASE + C::SC_BYPASSED, Bytes({0}));
    Send(Object(), PARAMETER_BASE + C::SC_BAND_PASS, Bytes({1}));
    ASSERT_TRUE(Object().SideChain().InTransition());
    mCompressor->SetRecallFilter(true);
    QByteArray const status = Status();
    mCompressor.reset();
    OpenStore();
    mDSP->Mark();
    mCompressor = Make(NAME, CHANNEL);
    QByteArray const now = Status();
    EXPECT_EQ(now.left(54), status.left(54));
    EXPECT_EQ(now.mid(54 + 20, 9), status.mid(54 + 20, 9));
    EXPECT_EQ(now.mid(83 + 20, 9), status.mid(83 + 20, 9));
    EXPECT_EQ(now.right(4), status.right(4));
    EXPECT_FALSE(Object().GetRecallFilter());
    EXPECT_FALSE(Object().SideChain().InTransition());
    // Every word again: the peak detector, the threshold, the side chain's band-pass.
    EXPECT_EQ(Last(D::ENTRY_DETECTOR_1), 0);
    EXPECT_EQ(Last(D::ENTRY_THRESHOLD), Cleared(nCompressorCoefficients::ThresholdWord(GAIN(-4096))));
    EXPECT_EQ(Last(D::ENTRY_WET_GAIN), 0x10000000);
    EXPECT_EQ(mDSP->Biquads().size(), 2u);

    // A rebuilt mix channel's compressor starts from the defaults over valid cells.
    mCompressor.reset();
    OpenStore();
    mCompressor = Make(NAME, CHANNEL, true);
    EXPECT_EQ(Object().GetCompressType(), 1u);
    EXPECT_EQ(Object().GetThreshold(), -1536);
    EXPECT_TRUE(Object().SideChain().IsBypassed());

    // Stored type that cannot be selected: the defaults of manual RMS.
    Send(Object(), PARAMETER_BASE + C::THRESHOLD, Word(0x7000));
    WriteCellLong(Object().Cells().Cell(7), 6);
    mCompressor.reset();
    OpenStore();
    mCompressor = Make(NAME, CHANNEL);
    EXPECT_EQ(Object().GetCompressType(), 1u);
    EXPECT_EQ(Object().GetThreshold(), -1536);
}

// ---------------------------------------------------------------------------------------
// The intermediate

TEST_F(CompressorTest, IntermediateAnswersFromItsCacheBeforeTheCompressorDoes)
{
    // A channel object that answers no sync.
    cRecordingNetObject silent(NAME, C::NUMBER_OF_PARAMETERS);
    mIntermediate = std::make_unique<cCompressorIntermediate>(INTERMEDIATE, NAME, nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    for (UWORD p : std::vector<UWORD>{C::THRESHOLD, C::COMPRESS_TYPE, C::MAKEUP_RANGE, C::SC_BAND_PASS_FREQ, UWORD(C::SC_BAND_GAIN + 1),
                    UWORD(C::SC_BAND_FREQUENCY)})
        Link(INTERMEDIATE, p, "Page", true);
    ASSERT_TRUE(PumpUntilLinked());
    auto value = [&](UWORD p) {
        auto const r = mPage->ReceivedWithMethod(PARAMETER_BASE + p);
        return r.isEmpty() ? QByteArray("none") : r.last().data;
    };
    EXPECT_EQ(value(C::THRESHOLD), Word(0));
    EXPECT_EQ(value(C::COMPRESS_TYPE), Bytes({1}));
    EXPECT_EQ(value(C::MAKEUP_RANGE), Bytes({0x80, 0, 0x92, 0, 0}));
    EXPECT_EQ(value(C::SC_BAND_PASS_FREQ), Word(26007));
    EXPECT_EQ(value(C::SC_BAND_GAIN + 1), Word(0x8000));
    EXPECT_EQ(value(C::SC_BAND_FREQUENCY), Word(41314));

    // A cached type 5 answers 0 ... +18 dB (the compressor itself would say 0 ... 0).
    Send(*mOther, *mIntermediate, PARAMETER_BASE + C::COMPRESS_TYPE, Bytes({5}));
    Link(INTERMEDIATE, C::MAKEUP_RANGE, "Other Page", true);
    ASSERT_TRUE(PumpUntilLinked());
    auto const range = mOther->ReceivedWithMethod(PARAMETER_BASE + C::MAKEUP_RANGE);
    ASSERT_EQ(range.size(), 1);
    EXPECT_EQ(range[0].data, Bytes({0x80, 0, 0x92, 0, 0}));
    EXPECT_EQ(cCompressorIntermediate::MakeupRange(9), Bytes({0x7B, 0, 0x8F, 0, 0}));

    // A value equal to the cache is still passed on; a side-chain value is not.
    Send(*mOther, *mIntermediate, PARAMETER_BASE + C::THRESHOLD, Word(0));
    EXPECT_EQ(ToldParameters(*mPage), std::vector<UWORD>{C::THRESHOLD});
    silent.ClearReceived();
    Send(*mOther, *mIntermediate, PARAMETER_BASE + C::SC_BAND_PASS_FREQ, Word(26007));
    EXPECT_TRUE(Told(*mPage).empty());
    EXPECT_TRUE(Told(silent).empty());
    Send(*mOther, *mIntermediate, PARAMETER_BASE + C::SC_BAND_PASS_FREQ, Word(30000));
    EXPECT_EQ(ToldParameters(*mPage), std::vector<UWORD>{C::SC_BAND_PASS_FREQ});
    // Status messages are not the intermediate's.
    mLog.Clear();
    Send(*mOther, *mIntermediate, M_ALL_GET_CURRENT_STORE);
    EXPECT_TRUE(Reply(*mOther).isEmpty());
}

// The application edits a stereo pair through the intermediate: values reach both
// compressors, side-chain edits the first only, whose answers the second takes as they
// come; the sender does not get its own message back.
TEST_F(CompressorTest, StereoPairFollowsTheFirstCompressor)
{
    mCompressor = Make(NAME, CHANNEL);
    mCompressor2 = Make(NAME_2, CHANNEL + 1);
    // The first has settings of its own before the pair is joined.
    Send(Object(), PARAMETER_BASE + C::THRESHOLD, Word(0x7000));
    Send(Object(), PARAMETER_BASE + C::SC_BYPASSED, Bytes({0}));
    mIntermediate = std::make_unique<cCompressorIntermediate>(INTERMEDIATE, NAME, NAME_2);
    ASSERT_TRUE(PumpUntilLinked());
    C& second = *mCompressor2->GetCompressor();
    EXPECT_EQ(second.GetThreshold(), GAIN(0x7000 - 0x8000));
    EXPECT_FALSE(second.SideChain().IsBypassed());
    EXPECT_EQ(mIntermediate->GetCachedValue(C::THRESHOLD), 0x7000);

    // The page stands for the application's hub, linked both ways to every parameter.
    for (UWORD p = 0; p < C::NUMBER_OF_PARAMETERS; ++p)
        Link(INTERMEDIATE, p, "Page", false, true);
    ASSERT_TRUE(PumpUntilLinked());
    Send(*mIntermediate, PARAMETER_BASE + C::RATIO, Word(16));
    EXPECT_EQ(Object().GetRatio(), 16);
    EXPECT_EQ(second.GetRatio(), 16);
    EXPECT_TRUE(Told(*mPage).empty()) << "not back to the sender";

    // A type that cannot be selected reaches both and is taken by neither.
    Send(*mIntermediate, PARAMETER_BASE + C::COMPRESS_TYPE, Bytes({7}));
    EXPECT_EQ(Object().GetCompressType(), 1u);
    EXPECT_EQ(second.GetCompressType(), 1u);

    // A side-chain edit: the first designs, the second takes its record.
    mDSP->Mark();
    Send(*mIntermediate, PARAMETER_BASE + C::SC_BAND_FREQUENCY + 1, Word(41314));
    EXPECT_EQ(Object().SideChain().GetBandFrequency(1), 41314);
    EXPECT_EQ(second.SideChain().GetBandFrequency(1), 41314);
    sSideChainBand const a = Object().SideChain().GetBand(1);
    sSideChainBand const b = second.SideChain().GetBand(1);
    EXPECT_TRUE(std::equal(std::begin(a.mWords), std::end(a.mWords), std::begin(b.mWords)));
    auto const biquads = mDSP->Biquads();
    ASSERT_EQ(biquads.size(), 2u);
    EXPECT_EQ(biquads[1].mAddress, mInput->GetCompSideChainPEQAddress(CHANNEL + 1) + 5);
    EXPECT_EQ(ToldParameters(*mPage), std::vector<UWORD>{UWORD(C::SC_BAND_FULL_DATA + 1)});

    // A package from the first in which only band 1's gain changed: the second takes the
    // package, the page hears it and that one value.
    Object().SideChain().SetBandGain(1, -768);
    mPage->ClearReceived();
    cRecordWriter package;
    Object().SideChain().WritePackage(package);
    cTWNetMessage m(UWORD(package.Size()));
    for (int i = 0; i < package.Size(); ++i)
        m.SetDataBufferUBYTE(UBYTE(package.Bytes()[i]), i);
    m.mConnectionId = 0xFFFF;
    m.mDestination = 0xFFFF;
    m.mSource = Object().GetHandle();
    m.mMethod = PARAMETER_BASE + C::SC_PARAMETRIC;
    Object().InformOtherObjects(m);
    Pump();
    EXPECT_EQ(second.SideChain().GetBandGain(1), -768);
    EXPECT_EQ(ToldParameters(*mPage), (std::vector<UWORD>{C::SC_PARAMETRIC, UWORD(C::SC_BAND_GAIN + 1)}));
    EXPECT_EQ(Told(*mPage).back().second, Word(GainToUWORD(-768)));
    EXPECT_EQ(mIntermediate->GetSideChainBandGain(1), -768);
}

}  // namespace test_compressor
