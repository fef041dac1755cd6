// "Metering Repeater" fed by the real "Metering Sources" of a driver whose meters the test
// sets, as the unit's hardware tick would: attack, decay and peak hold of a meter and of the
// unit's highest level, that level's colour from the "Chromatic Meter" linked to it as the
// top object links them, and the ballistics settings kept in the store across a restart
// (damaged cells giving the defaults).
#include "RecordingNetObject.h"
#include "ScriptedMeteringDriver.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/Metering/ChromaticMeter.h"
#include "UnitFirmware/Core/Metering/UnitMeteringRepeater.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/ValueConversions.h"

#include <QTemporaryDir>
#include <memory>

namespace test_unit_metering_repeater {

namespace {

constexpr UWORD INPUT_SET_0 = 4104;   // + input: the repeater's meter of input set 0
constexpr UWORD HIGHEST = 5586;
constexpr int INPUT = 2;
constexpr ULONG RAW_MINUS_6 = 0x100000;   // half of 21-bit full scale: entry 8192, -1531

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

SWORD At(QByteArray const& b, int offset)
{
    return b.size() >= offset + 2 ? SWORD((UBYTE(b[offset]) << 8) | UBYTE(b[offset + 1])) : SWORD(0x7FFF);
}

// The unit mixer as far as the repeater sees it: the input fader levels it links to, with
// sync (answered with nothing: the levels stay off, as before a mixer sends them).
class cQuietMixer : public cRecordingNetObject
{
public:
    cQuietMixer() : cRecordingNetObject("Mixer", UWORD(0x70C0 - PARAMETER_BASE + 64)) {}
    void UpdateNewObject(UWORD, UWORD, UWORD, UWORD) override {}
};

class UnitMeteringRepeaterTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mPath = mDir.filePath("nv.bin");
        mDriver = std::make_unique<cScriptedMeteringDriver>("Metering Sources", 16, 16);
        mMixer = std::make_unique<cQuietMixer>();
        mDisplay = std::make_unique<cRecordingNetObject>("Meter Display", cMeteringRepeaterBase::NUMBER_OF_PARAMETERS);
        mLed = std::make_unique<cRecordingNetObject>("Front Panel RGB LED", 4);
        Start();
    }
    void TearDown() override
    {
        Stop();
        mLed.reset();
        mDisplay.reset();
        mDriver.reset();
        mMixer.reset();
        cSyscallFixture::TearDown();
    }
    // The unit's start: the store, the repeater linked to the metering sources, the
    // chromatic meter linked between the repeater and the LED, a display on two meters.
    void Start()
    {
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, 0x10000, false, true);
        ASSERT_TRUE(mStore->IsValid());
        mRepeater = std::make_unique<cUnitMeteringRepeater>("Metering Repeater", "", *mStore, 16, 16);
        mRepeater->CreateAssignments("Metering Sources", 0, false);
        mChromatic = std::make_unique<cChromaticMeter>("Chromatic Meter", *mStore);
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Chromatic Meter", 0x100F, "Front Panel RGB LED", 0x1003), false);
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Metering Repeater", HIGHEST, "Chromatic Meter", 256),
                                             false);
        for (UWORD m : {UWORD(INPUT_SET_0 + INPUT), HIGHEST})
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Metering Repeater", m, "Meter Display", m),
                                                 false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Stop()
    {
        mChromatic.reset();
        mRepeater.reset();
        mStore.reset();
        PumpUntilLinked();
    }
    // One action tick: the metering sources send their blocks, the repeater steps every
    // meter. Returns (displayed, peak) of the input meter and of the highest level, and the
    // LED colour.
    struct sStep {
        SWORD level, peak, highest, highestPeak;
        QByteArray colour;
    };
    sStep Step()
    {
        mDisplay->ClearReceived();
        mLed->ClearReceived();
        Tick();
        auto const meter = mDisplay->ReceivedWithMethod(UWORD(INPUT_SET_0 + INPUT));
        auto const highest = mDisplay->ReceivedWithMethod(HIGHEST);
        auto const led = mLed->ReceivedWithMethod(0x1003);
        EXPECT_EQ(meter.size(), 1);
        EXPECT_EQ(highest.size(), 1);
        EXPECT_EQ(led.size(), 1);
        QByteArray const m = meter.value(0).data, h = highest.value(0).data;
        return {At(m, 0), At(m, 2), At(h, 0), At(h, 2), led.value(0).data};
    }
    void Control(UWORD method, QByteArray const& data)
    {
        mDisplay->Send(LOCAL_CONNECTION_ID, mRepeater->GetHandle(), method, data);
        Pump();
    }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cScriptedMeteringDriver> mDriver;
    std::unique_ptr<cQuietMixer> mMixer;
    std::unique_ptr<cRecordingNetObject> mDisplay, mLed;
    std::unique_ptr<cUnitMeteringRepeater> mRepeater;
    std::unique_ptr<cChromaticMeter> mChromatic;
};

QByteArray Rgb(int r, int g, int b)
{
    QByteArray c(3, '\0');
    c[0] = char(r);
    c[1] = char(g);
    c[2] = char(b);
    return c;
}

std::string Hex(QByteArray const& b) { return b.toHex().toStdString(); }

TEST_F(UnitMeteringRepeaterTest, InjectedLevelsRiseFallAndHoldWithTheDefaultBallistics)
{
    EXPECT_EQ(mRepeater->GetAttackStep(), 10240);
    EXPECT_EQ(mRepeater->GetDecayStep(), -384);
    EXPECT_EQ(mRepeater->GetPeakHold(), 25);

    // At rest everything reads off, and the LED is dark.
    sStep s = Step();
    EXPECT_EQ(s.level, -32767);
    EXPECT_EQ(s.highest, -32767);
    EXPECT_EQ(Hex(s.colour), Hex(Rgb(0, 0, 0)));

    // Input 2's first meter jumps to -6 dB: up 40 dB a tick, the peak there at once; the
    // highest level follows the same way, and the LED takes its steps' colours.
    mDriver->SetInput(0, INPUT, RAW_MINUS_6);
    struct sRise {
        SWORD level;
        QByteArray colour;
    } const rise[] = {
        {-32767 + 10240, Rgb(0, 0, 0)},       // -88 dB: below the lowest step
        {-32767 + 20480, Rgb(0, 47, 30)},     // -48 dB: step 3 at the intensity of -47 dB
        {-32767 + 30720, Rgb(188, 142, 0)},   // -8 dB: step 1 at the intensity of -7 dB
        {-1531, Rgb(236, 94, 0)},             // -6 dB: step 0 at the intensity of -5 dB
        {-1531, Rgb(236, 94, 0)},
    };
    for (auto const& r : rise) {
        SCOPED_TRACE(r.level);
        s = Step();
        EXPECT_EQ(s.level, r.level);
        EXPECT_EQ(s.peak, -1531);
        EXPECT_EQ(s.highest, r.level);
        EXPECT_EQ(s.highestPeak, -1531);
        EXPECT_EQ(Hex(s.colour), Hex(r.colour));
    }

    // Silence: down 1.5 dB a tick. The peak came with the first rising tick and is sent
    // with it and the next 24; the 25th after it (the 21st silent tick) sends that tick's
    // level, off, as the peak.
    mDriver->SetInput(0, INPUT, 0);
    SWORD expected = -1531;
    for (int tick = 1; tick <= 30; ++tick) {
        SCOPED_TRACE(tick);
        s = Step();
        expected = SWORD(expected - 384);
        EXPECT_EQ(s.level, expected);
        EXPECT_EQ(s.highest, expected);
        EXPECT_EQ(s.peak, tick < 21 ? -1531 : -32767);
    }
}

// The unit's own consumers (noise compensators, duckers, the chromatic meter) take one step
// per meter update: its repeater sends a still meter with every block, unlike the
// application's.
TEST_F(UnitMeteringRepeaterTest, StillMetersGoOutWithEveryBlock)
{
    EXPECT_FALSE(mRepeater->SendsChangesOnly());
    for (int tick = 0; tick < 5; ++tick) {
        SCOPED_TRACE(tick);
        sStep const s = Step();   // one message of each a tick
        EXPECT_EQ(s.level, -32767);
        EXPECT_EQ(s.highest, -32767);
    }
}

TEST_F(UnitMeteringRepeaterTest, BallisticsSettingsChangedByMessageAreKeptAcrossARestart)
{
    EXPECT_EQ(mRepeater->GetAttackStep(), 10240);   // a new store: the defaults
    // Follow the level exactly upward, 6 dB a tick downward, hold three ticks.
    Control(cMeteringRepeaterBase::METHOD_ATTACK_STEP, Word(GainToUWORD(32767)));
    Control(cMeteringRepeaterBase::METHOD_DECAY_STEP, Word(GainToUWORD(-1536)));
    Control(cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(3));
    Stop();
    Start();
    EXPECT_EQ(mRepeater->GetAttackStep(), 32767);
    EXPECT_EQ(mRepeater->GetDecayStep(), -1536);
    EXPECT_EQ(mRepeater->GetPeakHold(), 3);

    // The kept settings drive the meters after the restart.
    mDriver->SetInput(0, INPUT, RAW_MINUS_6);
    EXPECT_EQ(Step().level, -1531);
    mDriver->SetInput(0, INPUT, 0);
    struct sFall {
        SWORD level, peak;
    } const fall[] = {{-1531 - 1536, -1531}, {-1531 - 3072, -1531}, {-1531 - 4608, -32767}};
    for (auto const& f : fall) {
        sStep const s = Step();
        EXPECT_EQ(s.level, f.level);
        EXPECT_EQ(s.peak, f.peak);
    }

    // The status record carries the same settings; 12 brings the defaults back, kept too.
    mDisplay->ClearReceived();
    Control(M_ALL_GET_CURRENT_STORE, QByteArray());
    auto const status = mDisplay->ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(Hex(status[0].data), "01ffff7a000003");
    Control(M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, QByteArray());
    Stop();
    Start();
    EXPECT_EQ(mRepeater->GetAttackStep(), 10240);
    EXPECT_EQ(mRepeater->GetDecayStep(), -384);
    EXPECT_EQ(mRepeater->GetPeakHold(), 25);
}

TEST_F(UnitMeteringRepeaterTest, DamagedCellsGiveTheDefaultsAndAreWrittenBack)
{
    Control(cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(7));
    Stop();
    // The repeater's cells are the first in this store: its first sentinel at offset 0.
    {
        cNonVolatileStorageManager store(mPath, 0x10000, false, true);
        UBYTE* first = store.StartAddress();
        ASSERT_EQ(first[0] | (first[1] << 8), cUnitMeteringRepeater::START_SENTINEL);
        first[1] ^= 0x40;
    }
    Start();
    EXPECT_EQ(mRepeater->GetAttackStep(), 10240);
    EXPECT_EQ(mRepeater->GetDecayStep(), -384);
    EXPECT_EQ(mRepeater->GetPeakHold(), 25);
    Control(cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(9));
    Stop();
    Start();
    EXPECT_EQ(mRepeater->GetPeakHold(), 9);
}

} // namespace

}  // namespace test_unit_metering_repeater
