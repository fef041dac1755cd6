// "Chromatic Meter": the LED colour of a level as a linked object receives it (the default
// steps at the levels worth checking, the band ramp of intensity mode 1), every way a step
// changes taking effect at once, the status record and its refusals, the sync answers, the
// steps kept across a restart, and stored steps that would otherwise divide by zero, wrap a
// band bound or scale a colour past a byte.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/Metering/ChromaticMeter.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/ValueConversions.h"

#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>

namespace test_chromatic_meter {

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray Word(UWORD w) { return Bytes({w >> 8, w & 0xFF}); }
QByteArray Level(SWORD level) { return Word(UWORD(level)); }
QByteArray GainWord(SWORD gain) { return Word(GainToUWORD(gain)); }

struct sStep {
    SWORD level;
    int red, green, blue, mode;
};

QByteArray Status(std::initializer_list<sStep> steps, int version = 1)
{
    QByteArray r = Bytes({version});
    for (sStep const& s : steps)
        r += Level(s.level) + Bytes({s.red, s.green, s.blue, s.mode});
    return r;
}

QByteArray const DEFAULT_STATUS = Status({{-1536, 255, 102, 0, 2},
                                          {-3840, 210, 159, 0, 2},
                                          {-9728, 0, 210, 0, 2},
                                          {-14848, 0, 153, 99, 2},
                                          {-17408, 0, 153, 99, 2}});

class ChromaticMeterTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mPath = mDir.filePath("nv.bin");
        OpenStore();
        mLed = std::make_unique<cRecordingNetObject>("Front Panel RGB LED", 4);
        mPage = std::make_unique<cRecordingNetObject>("Chromatic Meter Page", 16);
        mRepeater = std::make_unique<cRecordingNetObject>("Metering Repeater", 0);
        StartMeter();
    }
    void TearDown() override
    {
        mMeter.reset();
        mRepeater.reset();
        mPage.reset();
        mLed.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // A new manager on the same file: what a restart of the unit finds.
    void OpenStore()
    {
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 0x10000, false, true);
        ASSERT_TRUE(mStore->IsValid());
    }
    // The meter as the top object builds it, linked to the LED.
    void StartMeter()
    {
        mMeter = std::make_unique<cChromaticMeter>("Chromatic Meter", *mStore);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Chromatic Meter", 0x100F, "Front Panel RGB LED", 0x1003), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Restart()
    {
        mMeter.reset();
        OpenStore();
        StartMeter();
    }
    // The page takes every step parameter, both ways, as the application's hub does.
    void LinkPage(bool sync = false)
    {
        for (UWORD p = 0; p < 15; ++p)
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("Chromatic Meter", UWORD(PARAMETER_BASE + p), "Chromatic Meter Page",
                                         UWORD(PARAMETER_BASE + p), sync),
                true);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void FromPage(UWORD method, QByteArray const& data)
    {
        mPage->Send(LOCAL_CONNECTION_ID, mMeter->GetHandle(), method, data);
        Pump();
    }
    // The colour the LED is sent for a level that arrives from the metering repeater.
    QByteArray ColourFor(SWORD level)
    {
        mLed->ClearReceived();
        mRepeater->Send(LOCAL_CONNECTION_ID, mMeter->GetHandle(), 256, Level(level));
        Pump();
        auto const r = mLed->ReceivedWithMethod(0x1003);
        return r.size() == 1 ? r[0].data : QByteArray("none or several");
    }
    QByteArray AskStatus()
    {
        mPage->ClearReceived();
        FromPage(M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const r = mPage->ReceivedWithMethod(M_REPLY_OK);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mLed, mPage, mRepeater;
    std::unique_ptr<cChromaticMeter> mMeter;
};

std::string Hex(QByteArray const& b) { return b.toHex().toStdString(); }

TEST_F(ChromaticMeterTest, DefaultStepsGiveTheColourOfEachLevel)
{
    struct sCase {
        char const* what;
        SWORD level;
        QByteArray colour;
    } const cases[] = {
        {"just above -3 dB: red", -767, Bytes({255, 0, 0})},
        {"full scale: red", 32767, Bytes({255, 0, 0})},
        {"-3 dB: step 0 at intensity (-768 + 17408) / 17408", -768, Bytes({243, 97, 0})},
        {"just under step 0: step 1's colour at the intensity of -6 dB", -1537, Bytes({191, 144, 0})},
        {"step 4 at -67.6 dB: intensity of -67 dB", -17300, Bytes({0, 2, 1})},
        {"step 4's own level lies past the lookup", -17408, Bytes({0, 0, 0})},
        {"below step 4", -17409, Bytes({0, 0, 0})},
        {"the quietest level", -32768, Bytes({0, 0, 0})},
        {"off", -32767, Bytes({0, 0, 0})},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Hex(ColourFor(c.level)), Hex(c.colour)) << c.what;

    EXPECT_FLOAT_EQ(mMeter->GetIntensity(3), float(-768 + 17408) / 17408.0f);
    EXPECT_FLOAT_EQ(mMeter->GetIntensity(67), 256.0f / 17408.0f);
    EXPECT_EQ(mMeter->GetIntensity(68), 0.0f);
    EXPECT_EQ(mMeter->MeterValueToStep(-1536), 0);
    EXPECT_EQ(mMeter->MeterValueToStep(-1537), 1);
    EXPECT_EQ(mMeter->MeterValueToStep(-17409), cChromaticMeter::BELOW_LOWEST_STEP);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(ChromaticMeterTest, ModeOneRampsOverTheBandOfNeighboursWithTheSameColour)
{
    LinkPage();
    FromPage(PARAMETER_BASE + 10, Bytes({1}));   // step 0: "Variable 1"
    // Step 1 has another colour: the band is step 0 alone, from -3839 up to 0. At -1 dB the
    // factor is 3583 / 3839 x 0.89 + 0.01 (214, 85, 0 of step 0's colour), though a level
    // that high is shown red; at -4 dB it is 2815 / 3839 x 0.89 + 0.01.
    EXPECT_NEAR(mMeter->GetColourIntensityFactor(0, -256), 3583.0 / 3839.0 * 0.89 + 0.01, 1e-6);
    EXPECT_EQ(mMeter->GetIntensity(1), mMeter->GetColourIntensityFactor(0, -256));
    EXPECT_EQ(UBYTE(255 * mMeter->GetIntensity(1)), 214);
    EXPECT_EQ(UBYTE(102 * mMeter->GetIntensity(1)), 85);
    EXPECT_EQ(Hex(ColourFor(-256)), Hex(Bytes({255, 0, 0})));
    EXPECT_EQ(Hex(ColourFor(-1024)), Hex(Bytes({168, 67, 0})));

    struct sBand {
        int step;
        SWORD upper, lower;
    } const bands[] = {{0, 0, -3839}, {1, -1537, -9727}, {2, -3841, -14847}, {3, -9729, -17408}, {4, -9729, -17408}};
    for (auto const& b : bands) {
        SWORD upper = 1, lower = 1;
        mMeter->GetMaxMinLevelRange(b.step, upper, lower);
        EXPECT_EQ(upper, b.upper) << "step " << b.step;
        EXPECT_EQ(lower, b.lower) << "step " << b.step;
    }
    EXPECT_EQ(mMeter->GetMaximumLevel(0), 0);
    EXPECT_EQ(mMeter->GetMaximumLevel(3), -9729);
    EXPECT_EQ(mMeter->GetMinimumLevel(3), -17407);
    EXPECT_EQ(mMeter->GetMinimumLevel(4), -17408);

    // Steps 3 and 4 in mode 1 share one band: -58 dB (step 3) and -67 dB (step 4) both ramp
    // from -17408 to -9729.
    FromPage(PARAMETER_BASE + 13, Bytes({1}));
    FromPage(PARAMETER_BASE + 14, Bytes({1}));
    EXPECT_NEAR(mMeter->GetIntensity(58), (-14848.0 + 17408) / 7679 * 0.89 + 0.01, 1e-6);
    EXPECT_NEAR(mMeter->GetIntensity(67), (-17152.0 + 17408) / 7679 * 0.89 + 0.01, 1e-6);
    // Mode 0 is full intensity; a mode the page does not offer is dark.
    FromPage(PARAMETER_BASE + 11, Bytes({0}));
    EXPECT_EQ(Hex(ColourFor(-2560)), Hex(Bytes({210, 159, 0})));
    FromPage(PARAMETER_BASE + 11, Bytes({7}));
    EXPECT_EQ(Hex(ColourFor(-2560)), Hex(Bytes({0, 0, 0})));
}

TEST_F(ChromaticMeterTest, EveryChangeOfAStepTakesEffectAtOnceAndReachesTheOtherSubscribers)
{
    LinkPage();
    cRecordingNetObject other("Other Page", 16);
    for (UWORD p = 0; p < 15; ++p)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Chromatic Meter", UWORD(PARAMETER_BASE + p),
                                                                      "Other Page", UWORD(PARAMETER_BASE + p)),
                                             false);
    ASSERT_TRUE(PumpUntilLinked());

    // -10 dB is step 1 with the defaults: 210, 159, 0 at (-2560 + 17408) / 17408.
    ASSERT_EQ(Hex(ColourFor(-2560)), Hex(Bytes({179, 135, 0})));
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        QByteArray colour;
    } const cases[] = {
        {"step 1's colour", PARAMETER_BASE + 6, Bytes({100, 0, 200}), Bytes({85, 0, 170})},
        {"step 1's mode", PARAMETER_BASE + 11, Bytes({0}), Bytes({100, 0, 200})},
        {"step 1's level up to -8 dB leaves -10 dB to step 2", PARAMETER_BASE + 1, GainWord(-2048),
         Bytes({0, 179, 0})},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        other.ClearReceived();
        mPage->ClearReceived();
        FromPage(c.method, c.data);
        EXPECT_EQ(Hex(ColourFor(-2560)), Hex(c.colour));
        // Passed on unchanged to the other subscriber, not back to the sender.
        auto const echoed = other.ReceivedWithMethod(c.method);
        ASSERT_EQ(echoed.size(), 1);
        EXPECT_EQ(Hex(echoed[0].data), Hex(c.data));
        EXPECT_TRUE(mPage->ReceivedWithMethod(c.method).isEmpty());
    }

    // A status set: every step announced, fifteen messages step by step, to both pages.
    other.ClearReceived();
    mPage->ClearReceived();
    FromPage(M_ALL_SET_CURRENT_STORE, DEFAULT_STATUS);
    EXPECT_EQ(Hex(ColourFor(-2560)), Hex(Bytes({179, 135, 0})));
    QVector<UWORD> order;
    for (auto const& r : mPage->Received())
        if (r.method >= PARAMETER_BASE)
            order << UWORD(r.method - PARAMETER_BASE);
    EXPECT_EQ(order, (QVector<UWORD>{0, 5, 10, 1, 6, 11, 2, 7, 12, 3, 8, 13, 4, 9, 14}));
    EXPECT_EQ(other.ReceivedWithMethod(PARAMETER_BASE + 0).size(), 1);
    auto announced = [&](UWORD p) {
        auto const r = mPage->ReceivedWithMethod(UWORD(PARAMETER_BASE + p));
        return r.size() == 1 ? Hex(r[0].data) : std::string("not once");
    };
    EXPECT_EQ(announced(0), Hex(GainWord(-1536)));
    EXPECT_EQ(announced(6), Hex(Bytes({210, 159, 0})));
    EXPECT_EQ(announced(11), Hex(Bytes({2})));

    // Message 12 brings the defaults back the same way.
    FromPage(PARAMETER_BASE + 6, Bytes({1, 2, 3}));
    FromPage(PARAMETER_BASE + 7, Bytes({4, 5, 6}));
    FromPage(PARAMETER_BASE + 11, Bytes({0}));
    ASSERT_EQ(Hex(ColourFor(-2560)), Hex(Bytes({1, 2, 3})));
    mPage->ClearReceived();
    FromPage(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, QByteArray());
    EXPECT_EQ(Hex(ColourFor(-2560)), Hex(Bytes({179, 135, 0})));
    ASSERT_EQ(mPage->ReceivedWithMethod(PARAMETER_BASE + 7).size(), 1);
    EXPECT_EQ(Hex(mPage->ReceivedWithMethod(PARAMETER_BASE + 7)[0].data), Hex(Bytes({0, 210, 0})));
    EXPECT_EQ(Hex(AskStatus()), Hex(DEFAULT_STATUS));
}

TEST_F(ChromaticMeterTest, StatusRecordAndWhatIsRefused)
{
    EXPECT_EQ(Hex(AskStatus()), Hex(DEFAULT_STATUS));
    EXPECT_EQ(AskStatus().size(), cChromaticMeter::STATUS_BYTES);
    QByteArray const changed = Status({{-1000, 1, 2, 3, 0},
                                       {-2000, 4, 5, 6, 1},
                                       {-3000, 7, 8, 9, 2},
                                       {-4000, 10, 11, 12, 0},
                                       {-5000, 13, 14, 15, 1}});
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        char const* error;   // null: none
    } const refused[] = {
        {"another version", M_ALL_SET_CURRENT_STORE, changed.mid(1).prepend(char(2)), "Mismatch version numbers"},
        {"one byte short", M_ALL_SET_CURRENT_STORE, changed.left(30), "status of 30 bytes"},
        {"empty", M_ALL_SET_CURRENT_STORE, QByteArray(), "status of 0 bytes"},
        {"a scene recall is not a status set", M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, changed, "Unknown Method: 14"},
        {"a short level", PARAMETER_BASE + 1, Bytes({0x70}), "parameter 1 of 1 bytes"},
        {"a short colour", PARAMETER_BASE + 5, Bytes({1, 2}), "parameter 5 of 2 bytes"},
        {"an empty mode", PARAMETER_BASE + 12, QByteArray(), "parameter 12 of 0 bytes"},
        {"the LED colour is only sent", PARAMETER_BASE + 15, Bytes({1, 2, 3}), "Unknown Method: 4111"},
        {"past the parameters", PARAMETER_BASE + 16, Bytes({1}), "Unknown Method: 4112"},
    };
    for (auto const& c : refused) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        mLed->ClearReceived();
        FromPage(c.method, c.data);
        EXPECT_EQ(Hex(AskStatus()), Hex(DEFAULT_STATUS));
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
        EXPECT_TRUE(mLed->ReceivedWithMethod(0x1003).isEmpty());
    }
    mLog.Clear();
    mRepeater->Send(LOCAL_CONNECTION_ID, mMeter->GetHandle(), 256, Bytes({0x80}));
    Pump();
    EXPECT_TRUE(mLog.HasError("meter value of 1 bytes"));
    EXPECT_TRUE(mLed->ReceivedWithMethod(0x1003).isEmpty());

    FromPage(M_ALL_SET_CURRENT_STORE, changed);
    EXPECT_EQ(Hex(AskStatus()), Hex(changed));
    EXPECT_EQ(mMeter->GetStepMode(4), 1u);
}

TEST_F(ChromaticMeterTest, SyncAnswersEveryStepParameterInItsForm)
{
    LinkPage(true);
    auto last = [&](UWORD p) {
        auto const r = mPage->ReceivedWithMethod(UWORD(PARAMETER_BASE + p));
        return r.isEmpty() ? std::string("none") : Hex(r.last().data);
    };
    EXPECT_EQ(last(0), Hex(GainWord(-1536)));
    EXPECT_EQ(last(4), Hex(GainWord(-17408)));
    EXPECT_EQ(last(5), Hex(Bytes({255, 102, 0})));
    EXPECT_EQ(last(9), Hex(Bytes({0, 153, 99})));
    EXPECT_EQ(last(10), Hex(Bytes({2})));
    EXPECT_EQ(last(14), Hex(Bytes({2})));
    EXPECT_FALSE(mLog.HasError("needs overloading"));
}

TEST_F(ChromaticMeterTest, StepsAreKeptAcrossARestartAndDamagedCellsGiveTheDefaults)
{
    EXPECT_FALSE(mMeter->SettingsWereStored());   // a new store
    LinkPage();
    FromPage(PARAMETER_BASE + 8, Bytes({9, 8, 7}));
    FromPage(PARAMETER_BASE + 3, GainWord(-12800));
    FromPage(PARAMETER_BASE + 13, Bytes({0}));
    QByteArray const kept = AskStatus();
    ASSERT_NE(Hex(kept), Hex(DEFAULT_STATUS));
    Restart();
    EXPECT_TRUE(mMeter->SettingsWereStored());
    EXPECT_EQ(Hex(AskStatus()), Hex(kept));
    EXPECT_EQ(Hex(ColourFor(-12700)), Hex(Bytes({9, 8, 7})));   // step 3, mode 0

    // The first sentinel damaged: the defaults again, written back for the next start.
    UBYTE* first = mStore->StartAddress();
    ASSERT_EQ(first[0] | (first[1] << 8), cChromaticMeter::START_SENTINEL);
    first[0] ^= 0xFF;
    Restart();
    EXPECT_FALSE(mMeter->SettingsWereStored());
    EXPECT_EQ(Hex(AskStatus()), Hex(DEFAULT_STATUS));
    Restart();
    EXPECT_TRUE(mMeter->SettingsWereStored());
}

TEST_F(ChromaticMeterTest, StoredStepsThatWouldBreakTheArithmeticGiveBoundedColours)
{
    // One colour throughout, the quietest step at -32768: the band spans 32768 levels, more
    // than a 16-bit difference holds. Taken in 32 bits the ramp stays in 0.01-0.90.
    mRepeater->Send(LOCAL_CONNECTION_ID, mMeter->GetHandle(), M_ALL_SET_CURRENT_STORE,
                    Status({{-1536, 200, 100, 50, 1},
                            {-3840, 200, 100, 50, 1},
                            {-9728, 200, 100, 50, 1},
                            {-14848, 200, 100, 50, 1},
                            {-32768, 200, 100, 50, 1}}));
    Pump();
    // (-768 + 32768) / 32768 x 0.89 + 0.01 = 0.8791
    EXPECT_EQ(Hex(ColourFor(-768)), Hex(Bytes({175, 87, 43})));
    for (int n = 0; n < cChromaticMeter::LOOKUP_ENTRIES; ++n) {
        ASSERT_GE(mMeter->GetIntensity(n), 0.01f) << n;
        ASSERT_LE(mMeter->GetIntensity(n), 0.901f) << n;
    }

    // Step 1 a band of its own one level wide (its neighbours a level either side, other
    // colours): the ramp would be 0 / 0; it is the band's top.
    mRepeater->Send(LOCAL_CONNECTION_ID, mMeter->GetHandle(), M_ALL_SET_CURRENT_STORE,
                    Status({{-3839, 255, 0, 0, 2},
                            {-3840, 100, 200, 10, 1},
                            {-3841, 0, 255, 0, 2},
                            {-14848, 0, 153, 99, 2},
                            {-17408, 0, 153, 99, 2}}));
    Pump();
    SWORD upper = 0, lower = 0;
    mMeter->GetMaxMinLevelRange(1, upper, lower);
    EXPECT_EQ(upper, -3840);
    EXPECT_EQ(lower, -3840);
    EXPECT_TRUE(std::isfinite(mMeter->GetIntensity(15)));
    EXPECT_FLOAT_EQ(mMeter->GetIntensity(15), 0.9f);
    QByteArray const colour = ColourFor(-3840);
    ASSERT_EQ(colour.size(), 3);
    EXPECT_NEAR(UBYTE(colour[0]), 90, 1);
    EXPECT_NEAR(UBYTE(colour[1]), 180, 1);
    EXPECT_NEAR(UBYTE(colour[2]), 9, 1);

    // Unordered steps: step 1 above step 0 puts the levels near 0 dB below the bottom of step
    // 0's band (a negative ramp); the colour is held at dark rather than wrapping round a byte.
    mRepeater->Send(LOCAL_CONNECTION_ID, mMeter->GetHandle(), M_ALL_SET_CURRENT_STORE,
                    Status({{-20000, 255, 255, 255, 1},
                            {-100, 0, 0, 255, 2},
                            {-30000, 0, 255, 0, 2},
                            {-31000, 0, 153, 99, 2},
                            {-32000, 0, 153, 99, 2}}));
    Pump();
    EXPECT_LT(mMeter->GetIntensity(1), 0.0f);   // what the stored steps make of -1 dB
    EXPECT_EQ(Hex(ColourFor(-1000)), Hex(Bytes({0, 0, 0})));
    EXPECT_EQ(mMeter->GetMaximumLevel(1), -20001);
    EXPECT_EQ(mMeter->GetMinimumLevel(0), -99);

    // A bound a level past -32768 or 32767 is held to the word instead of turning round.
    mRepeater->Send(LOCAL_CONNECTION_ID, mMeter->GetHandle(), M_ALL_SET_CURRENT_STORE,
                    Status({{-32768, 1, 1, 1, 1},
                            {32767, 2, 2, 2, 1},
                            {-32768, 3, 3, 3, 1},
                            {-32768, 4, 4, 4, 1},
                            {-32768, 5, 5, 5, 1}}));
    Pump();
    EXPECT_EQ(mMeter->GetMaximumLevel(1), -32768);
    EXPECT_EQ(mMeter->GetMinimumLevel(0), 32767);
    SWORD top = 0, bottom = 0;
    mMeter->GetMaxMinLevelRange(1, top, bottom);
    EXPECT_EQ(top, -32768);
    EXPECT_EQ(bottom, -32767);
    for (int n = 0; n < cChromaticMeter::LOOKUP_ENTRIES; ++n)
        ASSERT_TRUE(std::isfinite(mMeter->GetIntensity(n))) << n;
    for (SWORD level : {SWORD(-32768), SWORD(-20000), SWORD(-769)}) {
        QByteArray const c = ColourFor(level);
        EXPECT_EQ(c.size(), 3) << level;
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

} // namespace

}  // namespace test_chromatic_meter
