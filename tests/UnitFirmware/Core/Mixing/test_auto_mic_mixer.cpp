// "Automatic Mic Mixer": its stored defaults and layout, the side-chain filters and gains it
// writes at start, assignment of inputs to the mixers' slots and the checks on every index
// and record a message brings, its status record, and, with the hardware tick driven by the
// test over injected meter levels, best-mic and adaptive gating, chair and solo, the hold
// times in ticks, gain sharing and its 6 dB hold band, and that only changed gains are
// written. The real-time half allocates nothing and runs on a thread of its own beside the
// message half; settings survive a restart (the mutes and fader gains, which the mixer feeds
// again, do not), also in a real offline unit and through the audio core's tick.
#include "AudioCoreTestUnit.h"
#include "AutoMicMixerFixture.h"
#include "OfflineUnitFixture.h"

#include "Common/FileLocations.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <cstdlib>
#include <map>
#include <new>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZRX_AMM_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZRX_AMM_SANITIZER_ALLOCATOR 1
#endif

#ifdef ZRX_AMM_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#endif

namespace test_auto_mic_mixer {

using namespace nAMMTest;

// ---------------------------------------------------------------------------------------
// Counting allocations of one thread. Under a sanitizer every allocation (operator new
// included) passes its allocator's hooks; elsewhere operator new is replaced here.
namespace {

thread_local bool tCountAllocations = false;
std::atomic<long> gAllocations{0};

void Counted()
{
    if (tCountAllocations)
        ++gAllocations;
}

#ifdef ZRX_AMM_SANITIZER_ALLOCATOR
void OnMalloc(const volatile void*, size_t) { Counted(); }
void OnFree(const volatile void*) {}
#endif

void InstallAllocationCounter()
{
#ifdef ZRX_AMM_SANITIZER_ALLOCATOR
    static bool const installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    ASSERT_TRUE(installed);
#endif
}

// Allocations made by f on this thread.
template <class F>
long AllocationsIn(F f)
{
    long const before = gAllocations.load();
    tCountAllocations = true;
    f();
    tCountAllocations = false;
    return gAllocations.load() - before;
}

} // namespace

}  // namespace test_auto_mic_mixer

// The replaced allocation functions belong to the global namespace.
#ifndef ZRX_AMM_SANITIZER_ALLOCATOR
void* operator new(std::size_t size)
{
    test_auto_mic_mixer::Counted();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    test_auto_mic_mixer::Counted();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, std::nothrow_t const& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align)
{
    test_auto_mic_mixer::Counted();
    std::size_t const a = std::size_t(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a + (size ? 0 : a)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete[](void* p, std::nothrow_t const&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

namespace test_auto_mic_mixer {

namespace {

class AutoMicMixerTest : public cAutoMicMixerFixture
{
protected:
    // Inputs 0 .. count - 1 in slots 0 .. count - 1 (the first mixer), all active.
    void AssignFirst(int count)
    {
        std::vector<std::pair<int, int>> table;
        for (int i = 0; i < count; ++i)
            table.push_back({i, i});
        AssignTable(table);
    }
    static ULONG Loud() { return RawAtLeast(-512); }            // -2 dB: opens every gate
    static ULONG Speech(SWORD level) { return RawAtLeast(level); }
};

// The level the test reads back, and what a gain in 1/256 dB is as a power ratio.
double Power(SWORD gain) { return std::pow(10.0, gain / 2560.0); }

} // namespace

// ---------------------------------------------------------------------------------------
// Stored settings and what the object writes at start

TEST_F(AutoMicMixerTest, FirstStartStoresTheDefaultsInTheirCellsInOrder)
{
    for (UBYTE inputs : {UBYTE(16), UBYTE(64)}) {
        SCOPED_TRACE(int(inputs));
        Build(inputs, true);
        cStoredCells const& cells = mAMM->GetStoredCells();
        int const n = inputs;
        struct sCell {
            char const* name;
            size_t size;
            int width;   // 1 or 2 bytes per value
            int value;
        } const expected[] = {
            {"AMM channels", size_t(2 * n), 2, 254},
            {"active inputs", size_t(n), 1, 0},
            {"solo channels", 16, 2, 0xFFFF},
            {"mode", 1, 1, 1},
            {"HPF frequency", 2, 2, 10699},
            {"LPF frequency", 2, 2, 56622},
            {"gate depth", 2, 2, UWORD(SWORD(-10240))},
            {"hold time", 2, 2, 150},
            {"attenuation per open mic", 1, 1, 0},
            {"priority levels", size_t(2 * n), 2, 0},
            {"chair flags", size_t(n), 1, 0},
            {"chair override gain", 2, 2, UWORD(SWORD(-2560))},
            {"best mic on", 8, 1, 1},
            {"chair threshold index", 2, 2, 5},
            {"bypass", 8, 1, 0},
            {"follow fader mode", 1, 1, 1},
            {"number of AMMs", 1, 1, 1},
            {"PAFL source point", 1, 1, 0},
        };
        ASSERT_EQ(cells.NumberOfCells(), std::size(expected));
        EXPECT_TRUE(cells.InStore());
        for (size_t c = 0; c < std::size(expected); ++c) {
            SCOPED_TRACE(expected[c].name);
            ASSERT_EQ(cells.CellSize(c), expected[c].size);
            UBYTE const* cell = cells.Cell(c);
            for (size_t k = 0; k < expected[c].size; k += size_t(expected[c].width)) {
                int const value = expected[c].width == 2 ? ReadCellWord(cell + k) : cell[k];
                ASSERT_EQ(value, expected[c].value) << "at byte " << k;
            }
        }
        EXPECT_EQ(ReadCellWord(cells.StartSentinelCell()), cAutoMicMixer::SENTINEL_BEGINNING);
        EXPECT_EQ(ReadCellWord(cells.EndSentinelCell()), cAutoMicMixer::SENTINEL_END);
    }
}

TEST_F(AutoMicMixerTest, NewLinksAreAnsweredWithTheDefaults)
{
    Build(16, true);
    struct sCase {
        int parameter;
        QByteArray value;
    } const cases[] = {
        {eP::OUTPUT_GAINS, QByteArray(32, '\0')},
        {eP::ACTIVE + 3, Byte(0)},
        {eP::NUMBER_OF_AMMS, Byte(1)},
        {eP::GATE_DEPTH, GainWord(-10240)},
        {eP::HOLD_TIME, Word(150)},
        {eP::ATTENUATION_PER_OPEN_MIC, Byte(0)},
        {eP::PRIORITY_LEVEL + 2, GainWord(0)},
        {eP::MODE, Byte(1)},
        {eP::HPF_FREQUENCY, Word(10699)},
        {eP::LPF_FREQUENCY, Word(56622)},
        {eP::SOLO + 1, Byte(0)},
        {eP::CHAIR + 1, Byte(0)},
        {eP::CHAIR_OVERRIDE_GAIN, GainWord(-2560)},
        {eP::BEST_MIC_ON + 7, Byte(1)},
        {eP::RELAY + 4, Word(0x8000)},
        {eP::CHAIR_THRESHOLD, Word(32848)},
        {eP::BYPASS + 2, Byte(0)},
        {eP::FOLLOW_FADER_MODE, Byte(1)},
        {eP::EFFECTIVE_MUTE + 5, Byte(0)},
        {eP::PAFL_SOURCE_POINT, Byte(0)},
        {eP::AMM_CHANNELS, QByteArray(16, char(254))},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(4096 + c.parameter);
        mB->ClearReceived();
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(cAutoMicMixer::OBJECT_NAME, Method(c.parameter), PAGE_B, Method(c.parameter), true),
            false);
        ASSERT_TRUE(PumpUntilLinked());
        auto const values = SeenByB(c.parameter);
        ASSERT_EQ(values.size(), 1);
        EXPECT_EQ(values.front().toHex(), c.value.toHex());
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

namespace {

// The coefficients of a side-chain section from its five words (b2, b1, b0, a2, a1; the
// feedback words carry the sign of the difference equation).
sBiquadCoeffs FromWords(std::vector<ULONG> const& w)
{
    auto c = [&](int k) { return double(SLONG(w[size_t(k)])) / 268435456.0; };
    sBiquadCoeffs out;
    out.b2 = c(0);
    out.b1 = c(1);
    out.b0 = c(2);
    out.a2 = c(3);
    out.a1 = c(4);
    return out;
}

// The textbook second-order Butterworth section by the bilinear transform, prewarped at the
// corner (Q 1/sqrt 2), at 96 kHz, in the same sign convention.
sBiquadCoeffs Butterworth(bool highPass, double f)
{
    double const w0 = 2.0 * M_PI * f / 96000.0;
    double const alpha = std::sin(w0) / (2.0 * (1.0 / std::sqrt(2.0)));
    double const a0 = 1.0 + alpha;
    double const k = highPass ? (1.0 + std::cos(w0)) / 2.0 : (1.0 - std::cos(w0)) / 2.0;
    sBiquadCoeffs c;
    c.b0 = k / a0;
    c.b1 = (highPass ? -2.0 : 2.0) * k / a0;
    c.b2 = k / a0;
    c.a1 = 2.0 * std::cos(w0) / a0;
    c.a2 = -(1.0 - alpha) / a0;
    return c;
}

double GainAt(sBiquadCoeffs const& c, double f)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * M_PI * f / 96000.0);
    std::complex<double> const z2 = z1 * z1;
    return 20.0 * std::log10(std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 - c.a1 * z1 - c.a2 * z2)));
}

// Each word is the coefficient truncated to 28 fractional bits plus 8.
void ExpectWordsOf(sBiquadCoeffs const& words, sBiquadCoeffs const& reference)
{
    double const step = 1.0 / 268435456.0;
    EXPECT_NEAR(words.b0, reference.b0 + 8 * step, 1.5 * step);
    EXPECT_NEAR(words.b1, reference.b1 + 8 * step, 1.5 * step);
    EXPECT_NEAR(words.b2, reference.b2 + 8 * step, 1.5 * step);
    EXPECT_NEAR(words.a1, reference.a1 + 8 * step, 1.5 * step);
    EXPECT_NEAR(words.a2, reference.a2 + 8 * step, 1.5 * step);
}

} // namespace

TEST_F(AutoMicMixerTest, StartWritesUnityGainsFaderInputGainsAndTheSideChainFilters)
{
    Build(16, true);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(AMMGainWord(i), cAutoMicMixer::UNITY) << i;
        EXPECT_EQ(InputGainWord(i), GainCoefficient(0)) << i;
    }
    auto section = [&](UWORD first) {
        std::vector<ULONG> words;
        for (UWORD k = 0; k < 5; ++k)
            words.push_back(mFDSP->Latest(FDSP_INPUT_PROCESSOR, UWORD(first + k - 0x2000)));
        return FromWords(words);
    };
    // Every unit filter is designed between 20 Hz and 20 kHz, so the words are held there
    // (the default words stand for 19.999 Hz and 20.0007 kHz; the largest for 76 kHz, past half
    // the sample rate); the low-pass is not designed below 40 Hz.
    auto held = [](double f, double low) { return std::max(low, std::min(20000.0, f)); };
    struct sCase {
        char const* what;
        UWORD hpfWord;
        UWORD lpfWord;
        double hpf;   // the frequencies designed
        double lpf;
    } const cases[] = {
        {"the defaults", 10699, 56622, 20.0, 20000.0},
        {"1 kHz and 5 kHz", FreqToUWORD(1000.0), FreqToUWORD(5000.0), held(UWORDToFreq(FreqToUWORD(1000.0)), 20.0),
         held(UWORDToFreq(FreqToUWORD(5000.0)), 40.0)},
        {"past the range", 0xFFFF, 0, 20000.0, 40.0},
        {"30 Hz", FreqToUWORD(30.0), FreqToUWORD(30.0), held(UWORDToFreq(FreqToUWORD(30.0)), 20.0), 40.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Send(eP::HPF_FREQUENCY, Word(c.hpfWord));
        Send(eP::LPF_FREQUENCY, Word(c.lpfWord));
        EXPECT_EQ(mAMM->GetHPFFrequency(), c.hpfWord);
        sBiquadCoeffs const high = section(cAutoMicMixer::SC_HPF_BASE_ADDRESS);
        sBiquadCoeffs const low = section(cAutoMicMixer::SC_LPF_BASE_ADDRESS);
        ExpectWordsOf(high, Butterworth(true, c.hpf));
        ExpectWordsOf(low, Butterworth(false, c.lpf));
        // Flat between the corners; -3 dB at a corner well inside the band.
        EXPECT_NEAR(GainAt(Butterworth(true, c.hpf), c.hpf), -3.0103, 0.001);
        if (c.hpf >= 1000.0)
            EXPECT_NEAR(GainAt(high, c.hpf), -3.0103, 0.01);
        if (c.lpf >= 1000.0)
            EXPECT_NEAR(GainAt(low, c.lpf), -3.0103, 0.01);
    }
}

// ---------------------------------------------------------------------------------------
// Assignment and settings

// Whatever it takes of a table, the object reports the table it then holds to every linked
// object, the sender too: the sender's view may have been replaced meanwhile by an earlier
// report (the table after a change of the number of mixers) that crossed its request.
TEST_F(AutoMicMixerTest, ChannelTableTakesWhatItCanAndReportsTheResultToEveryLinkedObject)
{
    Build(64, true, {eP::AMM_CHANNELS, eP::ACTIVE + 0, eP::ACTIVE + 9});
    mConfiguration->SetInputStereoPair(5, true);   // inputs 10, 11
    struct sCase {
        char const* what;
        std::vector<std::pair<int, int>> request;
        char const* error;
        std::vector<std::pair<int, int>> result;   // slot, input (the rest empty)
    } const cases[] = {
        {"two inputs", {{0, 0}, {5, 9}}, nullptr, {{0, 0}, {5, 9}}},
        {"an input beyond the unit", {{0, 0}, {5, 9}, {6, 70}}, "Invalid input number: 70", {{0, 0}, {5, 9}}},
        {"the input count", {{0, 0}, {5, 9}, {7, 64}}, "Invalid Input or AMM - Input: 64 AMM: 0", {{0, 0}, {5, 9}}},
        {"one input twice", {{0, 0}, {5, 9}, {8, 9}}, nullptr, {{0, 0}, {5, 9}}},
        {"an input of a stereo pair", {{0, 0}, {5, 9}, {9, 10}}, nullptr, {{0, 0}, {5, 9}}},
        {"an input moved", {{3, 0}, {5, 9}}, nullptr, {{3, 0}, {5, 9}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        AssignTable(c.request);
        QByteArray table(64, char(254));
        for (auto const& si : c.result)
            table[si.first] = char(si.second);
        auto const seenByA = mA->ReceivedWithMethod(Method(eP::AMM_CHANNELS));
        auto const seenByB = SeenByB(eP::AMM_CHANNELS);
        ASSERT_EQ(seenByB.size(), 1);
        EXPECT_EQ(seenByB.back().toHex(), table.toHex());
        ASSERT_EQ(seenByA.size(), 1);
        EXPECT_EQ(seenByA.back().data.toHex(), table.toHex());
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        QByteArray const status = Status();
        for (int slot = 0; slot < 64; ++slot)
            EXPECT_EQ(WordAt(status, 2 + 64 + 16 + 1 + 2 * slot), UBYTE(table[slot])) << slot;
    }
    // Input 0 moved within its mixer: it stayed on (informed off, then on again).
    EXPECT_EQ(mAMM->GetSharedMembers().mActiveInputCount[0], 2);
}

TEST_F(AutoMicMixerTest, ChangingTheNumberOfMixersMovesTheirInputs)
{
    Build(64, true);
    LinkRange(eP::BYPASS, 8);
    LinkRange(eP::BEST_MIC_ON, 8);
    LinkPages({eP::NUMBER_OF_AMMS, eP::AMM_CHANNELS, eP::ACTIVE + 2, eP::ACTIVE + 3});
    Send(eP::NUMBER_OF_AMMS, Byte(4));
    AssignTable({{0, 0}, {16 + 3, 1}, {32, 2}, {48 + 1, 3}});
    Send(eP::CHAIR + 2, Byte(1));
    Mark();

    // 4 -> 2: mixers 2 and 3 go, mixer 1's input keeps its position in its longer run.
    Send(eP::NUMBER_OF_AMMS, Byte(2));
    auto const& r = mAMM->GetSharedMembers();
    EXPECT_EQ(r.mChannelsPerAMM, 32);
    EXPECT_EQ(r.mAMMChannelIndex[0], 0);
    EXPECT_EQ(r.mAMMChannelIndex[1], 32 + 3);
    EXPECT_EQ(r.mInputAMMNumber[1], 1);
    EXPECT_FALSE(r.IsAssigned(2));
    EXPECT_FALSE(r.IsAssigned(3));
    EXPECT_FALSE(r.IsChair(2));
    EXPECT_EQ(SeenByB(eP::ACTIVE + 2), QVector<QByteArray>{Byte(0)});
    EXPECT_EQ(SeenByB(eP::BYPASS + 2), QVector<QByteArray>{Byte(1)});
    EXPECT_EQ(SeenByB(eP::BEST_MIC_ON + 3), QVector<QByteArray>{Byte(0)});
    EXPECT_EQ(SeenByB(eP::NUMBER_OF_AMMS), QVector<QByteArray>{Byte(2)});   // the echo
    ASSERT_EQ(SeenByB(eP::AMM_CHANNELS).size(), 1);
    EXPECT_EQ(UBYTE(SeenByB(eP::AMM_CHANNELS).back()[35]), 1);
    EXPECT_EQ(mA->ReceivedWithMethod(Method(eP::NUMBER_OF_AMMS)).size(), 0);

    // 2 -> 4: positions beyond the new run are emptied, the rest move back; the new mixers
    // start unbypassed with best mic on.
    Mark();
    Send(eP::NUMBER_OF_AMMS, Byte(4));
    EXPECT_EQ(r.mAMMChannelIndex[1], 16 + 3);
    EXPECT_EQ(r.mInputAMMNumber[1], 1);
    EXPECT_EQ(SeenByB(eP::BYPASS + 3), QVector<QByteArray>{Byte(0)});
    EXPECT_EQ(SeenByB(eP::BEST_MIC_ON + 2), QVector<QByteArray>{Byte(1)});

    // Neither a count that is not 1, 2, 4 or 8 nor the current one does anything.
    for (UBYTE count : {UBYTE(3), UBYTE(4), UBYTE(16)}) {
        Mark();
        Send(eP::NUMBER_OF_AMMS, Byte(count));
        EXPECT_TRUE(SeenByB(eP::NUMBER_OF_AMMS).isEmpty()) << int(count);
        EXPECT_EQ(r.NumberOfAMMs(), 4);
        EXPECT_EQ(mLog.HasError(QString("Invalid number of AMMs: %1").arg(count)), count != 4);
    }
}

TEST_F(AutoMicMixerTest, RefusedSwitchesAreAnsweredWithTheCurrentValue)
{
    Build(16, true);
    LinkPages({eP::ACTIVE + 7, eP::SOLO + 3, eP::SOLO + 5, eP::CHAIR + 6, eP::BEST_MIC_ON + 1, eP::BYPASS + 1,
               eP::ACTIVE + 6});
    AssignFirst(7);   // inputs 0-6
    Send(eP::ACTIVE + 6, Byte(0));
    Send(eP::SOLO + 3, Byte(1));
    struct sCase {
        char const* what;
        int parameter;
        UBYTE value;
        int answered;   // the parameter both pages are answered on (-1: echo to B only)
        UBYTE answer;
    } const cases[] = {
        {"turning on an unassigned input", eP::ACTIVE + 7, 1, eP::ACTIVE + 7, 0},
        {"chair on an inactive input", eP::CHAIR + 6, 1, eP::CHAIR + 6, 0},
        {"best mic of a mixer beyond the count", eP::BEST_MIC_ON + 1, 0, eP::BEST_MIC_ON + 1, 1},
        {"bypass of a mixer beyond the count", eP::BYPASS + 1, 1, eP::BYPASS + 1, 0},
        {"solo of another input", eP::SOLO + 5, 1, eP::SOLO + 3, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Mark();
        Send(c.parameter, Byte(c.value));
        auto const toA = mA->ReceivedWithMethod(Method(c.answered));
        ASSERT_EQ(toA.size(), 1);
        EXPECT_EQ(toA.back().data, Byte(c.answer));
        EXPECT_EQ(SeenByB(c.answered).back(), Byte(c.answer));
    }
    // The solo moved to input 5 and was echoed.
    EXPECT_EQ(mAMM->GetSharedMembers().mSoloChannel[0], 5);
    EXPECT_EQ(SeenByB(eP::SOLO + 5), QVector<QByteArray>{Byte(1)});
}

TEST_F(AutoMicMixerTest, SingleSettingsAreCheckedStoredAndEchoed)
{
    Build(16, true);
    AssignFirst(3);
    auto const& r = mAMM->GetSharedMembers();
    struct sCase {
        char const* what;
        int parameter;
        QByteArray value;
        bool echoed;
        std::function<bool()> holds;
        char const* error = nullptr;
    } const cases[] = {
        {"priority +0.1 dB is unity", eP::PRIORITY_LEVEL + 1, GainWord(26), true,
         [&] { return r.mPriorityLevel[1] == 0; }},
        {"priority +3 dB", eP::PRIORITY_LEVEL + 1, GainWord(768), true, [&] { return r.mPriorityLevel[1] == 768; }},
        {"chair threshold index 3 is -30 dB", eP::CHAIR_THRESHOLD, Word(32768 + 16 * 3), true,
         [&] { return r.mChairThresholdIndex.Get() == 3 && r.mChairThreshold == -7680; }},
        {"chair threshold outside the table", eP::CHAIR_THRESHOLD, Word(32768), false,
         [&] { return r.mChairThresholdIndex.Get() == 3; }},
        {"chair threshold past the table", eP::CHAIR_THRESHOLD, Word(32768 + 16 * 11), false,
         [&] { return r.mChairThresholdIndex.Get() == 3; }},
        {"attenuation law 2", eP::ATTENUATION_PER_OPEN_MIC, Byte(2), true,
         [&] { return r.mAttenPerOpenMic.Get() == 2; }},
        {"attenuation law 3 does not exist", eP::ATTENUATION_PER_OPEN_MIC, Byte(3), false,
         [&] { return r.mAttenPerOpenMic.Get() == 2; }},
        {"hold time", eP::HOLD_TIME, Word(77), true, [&] { return r.mHoldTime.Get() == 77; }},
        {"gate depth", eP::GATE_DEPTH, GainWord(-7680), true, [&] { return r.mGateDepth.Get() == -7680; }},
        {"PAFL source 5", eP::PAFL_SOURCE_POINT, Byte(5), false, [&] { return mAMM->GetPAFLSourcePoint() == 0; },
         "Unhandled PAFL Source Point 5"},
        {"PAFL source 3", eP::PAFL_SOURCE_POINT, Byte(3), true, [&] { return mAMM->GetPAFLSourcePoint() == 3; }},
        {"PAFL source unchanged", eP::PAFL_SOURCE_POINT, Byte(3), false,
         [&] { return mAMM->GetPAFLSourcePoint() == 3; }},
        {"fader gain off is -96 dB", eP::FADER_GAIN + 2, Word(0), true, [&] { return r.mAMMFaderGain[2] == -24576; }},
        {"a gate depth without its value", eP::GATE_DEPTH, Byte(0x80), false,
         [&] { return r.mGateDepth.Get() == -7680; }, "AMM - parameter 67 without its value"},
        {"a priority without its value", eP::PRIORITY_LEVEL + 1, QByteArray(), false,
         [&] { return r.mPriorityLevel[1] == 768; }, "AMM - parameter 71 without its value"},
        {"attenuation law 3 is logged", eP::ATTENUATION_PER_OPEN_MIC, Byte(3), false,
         [&] { return r.mAttenPerOpenMic.Get() == 2; }, "Unhandled mAttenPerOpenMic: 3"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        LinkPages({c.parameter});
        Mark();
        Send(c.parameter, c.value);
        EXPECT_TRUE(c.holds());
        auto const seen = SeenByB(c.parameter);
        if (c.echoed) {
            ASSERT_EQ(seen.size(), 1);
            EXPECT_EQ(seen.back(), c.value);   // echoed as received
        } else {
            EXPECT_TRUE(seen.isEmpty() || seen.back() != c.value);
        }
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
    }
    // The fader gain follows into the input gain.
    EXPECT_EQ(InputGainWord(2), GainCoefficient(-24576));
}

TEST_F(AutoMicMixerTest, MutesFromTheMixerAndTheSecondSourceMakeTheEffectiveMute)
{
    Build(16, true, {eP::EFFECTIVE_MUTE + 2});
    AssignFirst(3);
    MixerMute(2, false);
    Mark();
    MixerMute(2, true);
    EXPECT_EQ(InputGainWord(2), GainCoefficient(-24576));
    EXPECT_EQ(SeenByB(eP::EFFECTIVE_MUTE + 2), QVector<QByteArray>{Byte(1)});
    MixerMute(2, true);   // the same again: nothing
    Send(eP::SECOND_MUTE + 2, Byte(1));
    MixerMute(2, false);   // the second source still mutes
    EXPECT_EQ(SeenByB(eP::EFFECTIVE_MUTE + 2).size(), 1);
    Send(eP::SECOND_MUTE + 2, Byte(0));
    EXPECT_EQ(SeenByB(eP::EFFECTIVE_MUTE + 2).back(), Byte(0));
    EXPECT_EQ(InputGainWord(2), GainCoefficient(0));
    // The mixer's total gain becomes the input gain while follow fader mode is on.
    MixerTotal(2, -1536);
    EXPECT_EQ(InputGainWord(2), GainCoefficient(-1536));
    Send(eP::FOLLOW_FADER_MODE, Byte(0));
    EXPECT_EQ(InputGainWord(2), GainCoefficient(0));
}

TEST_F(AutoMicMixerTest, MessagesForInputsBeyondTheUnitAreNotTaken)
{
    Build(16, true);
    AssignFirst(2);
    QByteArray const before = Status();
    for (int parameter : {eP::ACTIVE + 20, eP::SOLO + 16, eP::CHAIR + 63, eP::PRIORITY_LEVEL + 30,
                          eP::FADER_GAIN + 16, eP::MIXER_MUTE + 40, eP::EFFECTIVE_MUTE + 0, int(eP::OUTPUT_GAINS)}) {
        SCOPED_TRACE(parameter);
        Mark();
        Send(parameter, Word(0x8100));
        EXPECT_TRUE(mLog.HasError("Unknown Method")) << mLog.Errors().join("\n").toStdString();
    }
    // A channel table shorter than the slots changes nothing.
    Send(eP::AMM_CHANNELS, QByteArray(15, char(5)));
    EXPECT_EQ(Status().toHex(), before.toHex());
}

TEST_F(AutoMicMixerTest, APairTurningStereoLeavesItsMixer)
{
    Build(16, true, {eP::AMM_CHANNELS, eP::ACTIVE + 2, eP::ACTIVE + 3});
    AssignTable({{0, 2}, {1, 3}, {2, 4}});
    Mark();
    mConfiguration->SetInputStereoPair(1, true);
    mAMM->NewInputStereo(1, true);
    Pump();
    auto const& r = mAMM->GetSharedMembers();
    EXPECT_FALSE(r.IsAssigned(2));
    EXPECT_FALSE(r.IsAssigned(3));
    EXPECT_TRUE(r.IsAssigned(4));
    EXPECT_EQ(SeenByB(eP::ACTIVE + 3), QVector<QByteArray>{Byte(0)});
    ASSERT_EQ(SeenByB(eP::AMM_CHANNELS).size(), 1);
    EXPECT_EQ(UBYTE(SeenByB(eP::AMM_CHANNELS).back()[2]), 4);
    // Back to mono changes nothing.
    Mark();
    mConfiguration->SetInputStereoPair(1, false);
    mAMM->NewInputStereo(1, false);
    Pump();
    EXPECT_TRUE(SeenByB(eP::AMM_CHANNELS).isEmpty());
    // A pair index beyond the unit is refused.
    mAMM->NewInputStereo(8, true);
    EXPECT_TRUE(mLog.HasError("AMM - no input pair 8"));
}

// ---------------------------------------------------------------------------------------
// Status

TEST_F(AutoMicMixerTest, StatusRecordCarriesEverySettingAndTakesThemBack)
{
    Build(16, true);
    AssignTable({{0, 4}, {1, 0}});
    Send(eP::CHAIR + 4, Byte(1));
    Send(eP::PRIORITY_LEVEL + 0, GainWord(-512));
    QByteArray const status = Status();
    ASSERT_EQ(status.size(), cAutoMicMixer::StatusLength(16));
    EXPECT_EQ(UBYTE(status[0]), 2);
    EXPECT_EQ(UBYTE(status[1]), 16);
    EXPECT_EQ(UBYTE(status[2 + 4]), 1);                       // input 4 active
    EXPECT_EQ(WordAt(status, 18), 0xFFFF);                    // no solo in mixer 0
    EXPECT_EQ(UBYTE(status[34]), 1);                          // one mixer
    EXPECT_EQ(WordAt(status, 35), 4);                         // slot 0: input 4
    int const settings = 35 + 32;
    EXPECT_EQ(WordAt(status, settings + 7), 300);             // twice the hold time of 150
    EXPECT_EQ(WordAt(status, settings + 10), GainToUWORD(-512));   // input 0's priority
    EXPECT_EQ(UBYTE(status[settings + 10 + 32 + 4]), 1);      // input 4 a chair

    // Taken back over other settings: 301 restores a hold time of 150; what differs is
    // announced.
    Send(eP::HOLD_TIME, Word(20));
    AssignTable({{5, 9}});
    LinkPages({eP::HOLD_TIME, eP::ACTIVE + 9, eP::ACTIVE + 4});
    QByteArray record = status;
    record[settings + 7] = char(0x01);
    record[settings + 8] = char(0x2D);   // 301
    Mark();
    SendMethod(M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(mAMM->GetSharedMembers().mHoldTime.Get(), 150);
    EXPECT_EQ(Status().toHex(), status.toHex());
    EXPECT_EQ(SeenByB(eP::HOLD_TIME).back(), Word(150));
    EXPECT_EQ(SeenByB(eP::ACTIVE + 9).back(), Byte(0));
    EXPECT_EQ(SeenByB(eP::ACTIVE + 4).back(), Byte(1));
}

TEST_F(AutoMicMixerTest, ShortForeignOrBrokenStatusRecordsChangeNothing)
{
    Build(32, true, {eP::NUMBER_OF_AMMS, eP::ACTIVE + 0});
    AssignFirst(3);
    QByteArray const good = Status();
    ASSERT_EQ(good.size(), cAutoMicMixer::StatusLength(32));
    QByteArray changed = good;
    changed[2] = 0;   // input 0 off
    auto cut = [&](int length) { return changed.left(length); };
    QByteArray version1 = changed;
    version1.remove(1, 1);
    version1[0] = 1;
    QByteArray otherCount = changed;
    otherCount[1] = 16;
    QByteArray version3 = changed;
    version3[0] = 3;
    QByteArray badCount = changed;
    badCount[2 + 32 + 16] = 3;
    struct sCase {
        char const* what;
        QByteArray record;
        char const* error;
    } const cases[] = {
        {"empty", QByteArray(), "AMM - status record without its version"},
        {"version only", cut(1), nullptr},
        {"header only", cut(2), "too short"},
        {"one byte short", cut(good.size() - 1), "too short"},
        {"version 1 on a 32-input unit", version1, nullptr},
        {"another input count", otherCount, nullptr},
        {"version 3", version3, "AMM - Mismatch version numbers"},
        {"three mixers", badCount, "Invalid number of AMMs: 3"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        for (UWORD method : {UWORD(M_ALL_SET_CURRENT_STORE), UWORD(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED)}) {
            Mark();
            SendMethod(method, c.record);
            EXPECT_TRUE(mB->Received().isEmpty());
            if (c.error)
                EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
            EXPECT_EQ(Status().toHex(), good.toHex());
        }
    }
    // The whole record is taken.
    SendMethod(M_ALL_SET_CURRENT_STORE, changed);
    EXPECT_EQ(Status().toHex(), changed.toHex());
}

TEST_F(AutoMicMixerTest, RecallFilterProtectsAgainstSceneRecallsOnly)
{
    Build(16, true);
    QByteArray const defaults = Status();
    AssignFirst(2);
    QByteArray const assigned = Status();
    mAMM->SetRecallFilter(true);
    SendMethod(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, defaults);
    EXPECT_EQ(Status().toHex(), assigned.toHex());
    SendMethod(M_ALL_SET_CURRENT_STORE, defaults);
    EXPECT_EQ(Status().toHex(), defaults.toHex());
}

TEST_F(AutoMicMixerTest, ARestoredBypassPassesTheMixersActiveInputsAtUnity)
{
    Build(16, true, {eP::OUTPUT_GAINS});
    AssignFirst(2);
    mMeters->SetAll(SILENT, SILENT);
    HardwareTick();
    ASSERT_EQ(AMMGainWord(0), GainCoefficient(0));   // standing for the mixer
    ASSERT_EQ(AMMGainWord(1), 0u);                   // never opened
    QByteArray record = Status();
    record[2 + 16 + 16 + 1 + 32 + 10 + 32 + 16 + 2 + 8 + 2] = 1;   // bypass mixer 0
    SendMethod(M_ALL_SET_CURRENT_STORE, record);
    HardwareTick();
    EXPECT_EQ(AMMGainWord(0), cAutoMicMixer::UNITY);
    EXPECT_EQ(AMMGainWord(1), cAutoMicMixer::UNITY);
    std::vector<SWORD> const gains = OutputGainsOnNextActionTick();
    ASSERT_EQ(gains.size(), 16u);
    EXPECT_EQ(gains[0], 0);
    EXPECT_EQ(gains[1], 0);
}

// ---------------------------------------------------------------------------------------
// Driven hardware tick: NOM gating

TEST_F(AutoMicMixerTest, BestMicGatingOpensOnlyTheBestMicrophone)
{
    Build(16, true, {eP::OUTPUT_GAINS});
    AssignFirst(3);
    mMeters->SetLevels(0, Speech(-2560), Speech(-5120));
    mMeters->SetLevels(1, Speech(-2560), Speech(-2560));
    mMeters->SetLevels(2, Speech(-2560), Speech(-3840));
    HardwareTick();
    EXPECT_EQ(AMMGainWord(1), GainCoefficient(0));   // one open: no attenuation
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(-10240));
    EXPECT_EQ(AMMGainWord(2), GainCoefficient(-10240));
    std::vector<SWORD> gains = OutputGainsOnNextActionTick();
    ASSERT_EQ(gains.size(), 16u);
    EXPECT_EQ(gains[1], 0);
    EXPECT_EQ(gains[0], -10240);
    EXPECT_EQ(gains[2], -10240);

    // The best microphone keeps a 2 dB advantage: 1 dB louder is not enough.
    mMeters->SetLevels(2, Speech(-2560), Speech(-2560 + 256));
    HardwareTick();
    EXPECT_EQ(AMMGainWord(2), GainCoefficient(-10240));
    // 4 dB louder is: input 2 opens, input 1 stays open for its hold, both lose 3 dB.
    mMeters->SetLevels(2, Speech(-2560), Speech(-2560 + 1024));
    HardwareTick();
    EXPECT_EQ(AMMGainWord(2), GainCoefficient(-770));
    EXPECT_EQ(AMMGainWord(1), GainCoefficient(-770));
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(-10240));
}

TEST_F(AutoMicMixerTest, AdaptiveGatingAttenuatesByTheNumberOfOpenInputs)
{
    struct sCase {
        UBYTE law;
        int open;
        SWORD gain;
    } const cases[] = {
        {0, 1, 0}, {0, 2, -770}, {1, 2, -1155}, {2, 2, -1541}, {0, 4, -1541}, {2, 8, -4623},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "law " << int(c.law) << ", " << c.open << " open");
        Build(16, true);
        Send(eP::BEST_MIC_ON + 0, Byte(0));
        Send(eP::ATTENUATION_PER_OPEN_MIC, Byte(c.law));
        AssignFirst(10);
        for (int i = 0; i < 10; ++i)
            mMeters->SetLevels(i, i < c.open ? Speech(-2559) : Speech(-2560 - 256), Speech(-5120));
        HardwareTick();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(AMMGainWord(i), GainCoefficient(i < c.open ? c.gain : SWORD(-10240))) << "input " << i;
    }
}

TEST_F(AutoMicMixerTest, AnOpenChairInputMakesTheOthersGiveWayForItsHold)
{
    Build(16, true);
    Send(eP::BEST_MIC_ON + 0, Byte(0));
    AssignFirst(3);
    Send(eP::CHAIR + 2, Byte(1));
    mMeters->SetLevels(0, Loud(), Speech(-5120));
    mMeters->SetLevels(1, Loud(), Speech(-5120));
    mMeters->SetLevels(2, SILENT, Speech(-10240 + 256));   // above the chair threshold of -40 dB
    HardwareTick();
    SWORD const three = SWORD(std::trunc(-10.0 * std::log10(3.0) * 256.0));
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(SWORD(-2560 + three)));
    EXPECT_EQ(AMMGainWord(1), GainCoefficient(SWORD(-2560 + three)));
    EXPECT_EQ(AMMGainWord(2), GainCoefficient(three));

    // The chair falls silent: it holds for 50 ticks, then the others take over at -3 dB.
    mMeters->SetLevels(2, SILENT, SILENT);
    int held = 1;
    for (; held < 60 && AMMGainWord(2) == GainCoefficient(three); ++held)
        HardwareTick();
    EXPECT_EQ(held - 1, cAutoMicMixer::CHAIR_HOLD_TIME);
    EXPECT_EQ(AMMGainWord(2), GainCoefficient(-10240));
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(-770));
}

TEST_F(AutoMicMixerTest, HoldTimesCountTicksFromTheLastReArm)
{
    // Input 0 stays open throughout; input 1 opens on the first tick and then falls silent.
    // While both are open each gets -3 dB. The tick input 1 closes, input 0 is the one open
    // input (0 dB) and input 1 goes to the gate depth: the input that closes is not taken
    // off the count of those still open.
    for (UWORD hold : {UWORD(1), UWORD(2), UWORD(150), UWORD(256), UWORD(300)}) {
        SCOPED_TRACE(hold);
        Build(16, true);
        Send(eP::BEST_MIC_ON + 0, Byte(0));
        Send(eP::HOLD_TIME, Word(hold));
        AssignFirst(2);
        mMeters->SetLevels(0, Loud(), Speech(-5120));
        mMeters->SetLevels(1, Loud(), Speech(-5120));
        HardwareTick();
        mMeters->SetLevels(1, SILENT, SILENT);
        int open = 1;
        while (open < hold + 10) {
            HardwareTick();
            if (AMMGainWord(1) != GainCoefficient(-770))
                break;
            ++open;
        }
        EXPECT_EQ(open, hold);
        EXPECT_EQ(AMMGainWord(1), GainCoefficient(-10240));
        EXPECT_EQ(AMMGainWord(0), GainCoefficient(0));
    }
}

TEST_F(AutoMicMixerTest, TheLastInputToCloseStaysOpenUntilAnotherOpens)
{
    Build(16, true);
    Send(eP::HOLD_TIME, Word(3));
    AssignFirst(2);
    mMeters->SetLevels(0, Speech(-2560), Speech(-2560));
    mMeters->SetLevels(1, SILENT, SILENT);
    HardwareTick();
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(0));
    mMeters->SetLevels(0, SILENT, SILENT);
    HardwareTick(10);
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(0));
    EXPECT_EQ(AMMGainWord(1), GainCoefficient(-10240));
    mMeters->SetLevels(1, Speech(-2560), Speech(-2560));
    HardwareTick();
    EXPECT_EQ(AMMGainWord(1), GainCoefficient(0));
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(-10240));
}

TEST_F(AutoMicMixerTest, AnInputMovedToAnotherMixerNoLongerStandsForTheOldOne)
{
    Build(16, true);
    Send(eP::NUMBER_OF_AMMS, Byte(2));
    AssignTable({{0, 0}, {1, 1}, {8, 8}});
    mMeters->SetAll(SILENT, SILENT);
    HardwareTick();
    ASSERT_EQ(AMMGainWord(0), GainCoefficient(0));   // the last open input of mixer 0
    ASSERT_EQ(AMMGainWord(1), 0u);
    // Input 0 moves to mixer 1 in one table: mixer 0 is left with input 1 to stand for it.
    AssignTable({{1, 1}, {8, 8}, {9, 0}});
    HardwareTick();
    EXPECT_EQ(AMMGainWord(1), GainCoefficient(0));
    // Mixer 1 keeps input 8 standing for it; input 0 has not opened there yet.
    EXPECT_EQ(AMMGainWord(8), GainCoefficient(0));
    EXPECT_EQ(AMMGainWord(0), 0u);
}

TEST_F(AutoMicMixerTest, ASoloedInputIsHeardAloneWhateverTheGatesSay)
{
    Build(16, true);
    AssignFirst(4);
    MixerMute(3, false);
    mMeters->SetAll(Speech(-2560), Speech(-2560));
    mMeters->SetLevels(1, Speech(-2560), Speech(-1024));
    HardwareTick();
    ASSERT_EQ(AMMGainWord(1), GainCoefficient(0));
    MixerMute(3, true);
    Send(eP::SOLO + 2, Byte(1));
    HardwareTick();
    EXPECT_EQ(AMMGainWord(2), GainCoefficient(0));
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(-24576));
    EXPECT_EQ(AMMGainWord(1), GainCoefficient(-24576));
    EXPECT_EQ(AMMGainWord(3), 0u);   // muted
    Send(eP::SOLO + 2, Byte(0));
    HardwareTick();
    EXPECT_EQ(AMMGainWord(1), GainCoefficient(0));
}

// ---------------------------------------------------------------------------------------
// Driven hardware tick: gain sharing

TEST_F(AutoMicMixerTest, GainSharingGivesTheActiveInputsUnityPowerInAll)
{
    Build(16, true, {eP::OUTPUT_GAINS});
    Send(eP::MODE, Byte(0));
    AssignFirst(4);
    ULONG const speech = Speech(-5120);
    SWORD const level = LevelOf(speech);
    mMeters->SetAll(SILENT, SILENT);
    for (int i = 0; i < 4; ++i)
        mMeters->SetLevels(i, SILENT, speech);
    // Four equal inputs: -6.02 dB each, a fall of more than 6 dB from the 0 dB they start at.
    HardwareTick();
    SWORD const quarter = SWORD(level + SLONG(std::trunc(-(level + 10.0 * std::log10(4.0) * 256.0))));
    EXPECT_NEAR(quarter, -1541, 1);
    std::vector<SWORD> gains = OutputGainsOnNextActionTick();
    ASSERT_EQ(gains.size(), 16u);
    double total = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(AMMGainWord(i), GainCoefficient(quarter)) << i;
        EXPECT_EQ(gains[size_t(i)], quarter);
        total += Power(gains[size_t(i)]);
    }
    EXPECT_NEAR(total, 1.0, 0.005);

    // Two fall silent: the other two rise to -3 dB at once (-771 at -20 dB, the worked
    // example), and the silent ones fall far.
    mMeters->SetLevels(2, SILENT, SILENT);
    mMeters->SetLevels(3, SILENT, SILENT);
    HardwareTick();
    gains = OutputGainsOnNextActionTick();
    EXPECT_EQ(gains[0], -771);
    EXPECT_EQ(gains[1], -771);
    EXPECT_EQ(AMMGainWord(0), GainCoefficient(-771));
    EXPECT_LT(gains[2], -16384);
    total = 0;
    for (int i = 0; i < 4; ++i)
        total += Power(gains[size_t(i)]);
    EXPECT_NEAR(total, 1.0, 0.005);
}

TEST_F(AutoMicMixerTest, GainSharingTakesFallsOnlyFromSixDecibels)
{
    Build(16, true);
    Send(eP::MODE, Byte(0));
    AssignFirst(2);
    // Input 0 starts 40 dB below input 1: far below its 0 dB start, so it is taken.
    mMeters->SetLevels(0, SILENT, Speech(-15360));
    mMeters->SetLevels(1, SILENT, Speech(-5120));
    HardwareTick();
    struct sStep {
        char const* what;
        SWORD a;        // input 0's level
        SWORD b;        // input 1's
        bool taken;
    } const steps[] = {
        {"a rise", -5120, -5120, true},
        {"a fall of less than 6 dB", -5120 - 512, -5120, false},
        {"a fall of 6 dB or more", -5120 - 2560, -5120, true},
        {"a rise of a little", -5120 - 2048, -5120, true},
        {"a fall to -70 dB", -23040, -5120, true},
        {"both below -64 dB", -24576, -4096, false},
    };
    // What input 0 gets, from the textbook share of two powers.
    ULONG word = AMMGainWord(0);
    for (auto const& s : steps) {
        SCOPED_TRACE(s.what);
        mMeters->SetLevels(0, SILENT, Speech(s.a));
        mMeters->SetLevels(1, SILENT, Speech(s.b));
        double const la = LevelOf(Speech(s.a)), lb = LevelOf(Speech(s.b));
        double const share = -10.0 * std::log10(1.0 + std::pow(10.0, (lb - la) / 2560.0)) * 256.0;
        HardwareTick();
        if (s.taken) {
            EXPECT_NE(AMMGainWord(0), word);
            // Within one step of the table and the truncations.
            bool near = false;
            for (int d = -2; d <= 2 && !near; ++d)
                near = AMMGainWord(0) == GainCoefficient(SWORD(std::lround(share) + d));
            EXPECT_TRUE(near) << "share " << share;
        } else {
            EXPECT_EQ(AMMGainWord(0), word);
        }
        word = AMMGainWord(0);
    }
}

TEST_F(AutoMicMixerTest, GainSharingSkipsAMixerWithoutActiveInputs)
{
    Build(16, true, {eP::OUTPUT_GAINS});
    Send(eP::MODE, Byte(0));
    Send(eP::NUMBER_OF_AMMS, Byte(2));
    AssignTable({{0, 0}, {8, 8}, {9, 9}});
    Send(eP::ACTIVE + 8, Byte(0));
    Send(eP::ACTIVE + 9, Byte(0));
    mMeters->SetAll(SILENT, Speech(-5120));
    HardwareTick(3);
    std::vector<SWORD> const gains = OutputGainsOnNextActionTick();
    ASSERT_EQ(gains.size(), 16u);
    EXPECT_EQ(gains[0], 0);          // alone in its mixer: all of the power
    EXPECT_EQ(gains[8], GAIN_OFF);   // never shared
    EXPECT_EQ(AMMGainWord(8), cAutoMicMixer::UNITY);
    EXPECT_EQ(AMMGainWord(9), cAutoMicMixer::UNITY);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

// ---------------------------------------------------------------------------------------
// Driven hardware tick: what is written

TEST_F(AutoMicMixerTest, MutedInactiveAndBypassedInputsGetTheirFixedCoefficients)
{
    Build(16, true);
    Send(eP::NUMBER_OF_AMMS, Byte(2));
    AssignTable({{0, 0}, {1, 1}, {2, 2}, {8, 8}, {9, 9}});
    Send(eP::ACTIVE + 0, Byte(0));
    MixerMute(1, true);
    Send(eP::BYPASS + 1, Byte(1));
    mMeters->SetAll(Loud(), Loud());
    HardwareTick();
    EXPECT_EQ(AMMGainWord(0), cAutoMicMixer::UNITY);   // assigned, not active
    EXPECT_EQ(AMMGainWord(1), 0u);                     // active and muted
    EXPECT_EQ(AMMGainWord(2), GainCoefficient(0));     // the best microphone
    EXPECT_EQ(AMMGainWord(8), cAutoMicMixer::UNITY);   // bypassed mixer
    EXPECT_EQ(AMMGainWord(9), cAutoMicMixer::UNITY);
    EXPECT_EQ(AMMGainWord(5), cAutoMicMixer::UNITY);   // unassigned
}

TEST_F(AutoMicMixerTest, OnlyChangedGainsAreWritten)
{
    Build(16, true);
    AssignFirst(3);
    mMeters->SetLevels(0, Speech(-2560), Speech(-5120));
    mMeters->SetLevels(1, Speech(-2560), Speech(-2560));
    mMeters->SetLevels(2, Speech(-2560), Speech(-5120));
    HardwareTick();
    Mark();
    HardwareTick(5);
    EXPECT_TRUE(AMMGainWrites().empty());
    // Input 2 takes over as best microphone: inputs 1 and 2 change, input 0 does not.
    mMeters->SetLevels(2, Speech(-2560), Speech(-1024));
    HardwareTick();
    EXPECT_EQ(AMMGainWrites(), (std::vector<int>{1, 2}));
    // A bypass, mute or status writes every input once.
    Mark();
    Send(eP::BYPASS + 0, Byte(1));
    HardwareTick(2);
    EXPECT_EQ(AMMGainWrites().size(), 16u);
}

TEST_F(AutoMicMixerTest, WithNoInputActiveATickOnlyWritesPendingGains)
{
    Build(16, true, {eP::OUTPUT_GAINS});
    AssignFirst(2);
    mMeters->SetAll(Loud(), Loud());
    HardwareTick();
    ASSERT_EQ(AMMGainWord(1), GainCoefficient(-10240));
    Send(eP::ACTIVE + 0, Byte(0));
    Send(eP::ACTIVE + 1, Byte(0));
    Mark();
    HardwareTick();
    EXPECT_EQ(AMMGainWrites(), (std::vector<int>{0, 1}));
    EXPECT_EQ(AMMGainWord(1), cAutoMicMixer::UNITY);
    // The 0 dB the message half gave the inputs it turned off reached the real-time half.
    std::vector<SWORD> const gains = OutputGainsOnNextActionTick();
    ASSERT_EQ(gains.size(), 16u);
    EXPECT_EQ(gains[0], 0);
    EXPECT_EQ(gains[1], 0);
    Mark();
    HardwareTick(3);
    EXPECT_TRUE(AMMGainWrites().empty());
}

TEST_F(AutoMicMixerTest, OutputGainsGoOutOnceAtStartAndThenAfterEachNewSnapshot)
{
    Build(16, true, {eP::OUTPUT_GAINS});
    std::vector<SWORD> gains = OutputGainsOnNextActionTick();
    EXPECT_EQ(gains, std::vector<SWORD>(16, 0));
    EXPECT_TRUE(OutputGainsOnNextActionTick().empty());
    AssignFirst(1);
    EXPECT_TRUE(OutputGainsOnNextActionTick().empty());
    mMeters->SetAll(Loud(), Loud());
    HardwareTick();
    gains = OutputGainsOnNextActionTick();
    ASSERT_EQ(gains.size(), 16u);
    EXPECT_EQ(gains[0], 0);
    EXPECT_TRUE(OutputGainsOnNextActionTick().empty());
}

// ---------------------------------------------------------------------------------------
// The two halves

namespace {

// The mic mixer over the FDSP driver's own command rings (which allocate nothing), with
// 64 inputs in 8 mixers of 8.
class AutoMicMixerRealTime : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        mStore.reset(new cNonVolatileStorageManager(mFolder.filePath("amm.bin"), 0x10000, true, true));
        mConfiguration.reset(new cMixerConfiguration(64, 64));
        mInputProcessor.reset(new cFPGAInputProc(&mFDSP));
        mMeters.reset(new cInjectedMeteringDriver(64));
        mMixer.reset(new cRecordingNetObject(cMixer::OBJECT_NAME, cMixer::NUMBER_OF_PARAMETERS));
        mAMM.reset(new cAutoMicMixer(*mStore, *mConfiguration, mInputProcessor.get(), 64, mMeters.get()));
        mPage.reset(new cRecordingNetObject("AMM Real-time Page", 1));
        ASSERT_TRUE(PumpUntilLinked());
        Send(eP::NUMBER_OF_AMMS, Byte(8));
        QByteArray table(64, '\0');
        for (int s = 0; s < 64; ++s)
            table[s] = char(s);
        Send(eP::AMM_CHANNELS, table);
        for (int m = 0; m < 8; ++m)
            Send(eP::CHAIR + 8 * m + 7, Byte(1));
        Drain();
    }
    void TearDown() override
    {
        mPage.reset();
        mAMM.reset();
        mMixer.reset();
        mMeters.reset();
        mInputProcessor.reset();
        cSyscallFixture::TearDown();
    }
    void Send(int parameter, QByteArray const& data)
    {
        mPage->Send(LOCAL_CONNECTION_ID, mAMM->GetHandle(), Method(parameter), data);
        Pump();
    }
    // The input processor's commands since the last drain, as the last word per address.
    std::map<UWORD, ULONG> Drain()
    {
        std::map<UWORD, ULONG> words;
        for (sQueuedCommand const& c : mFDSP.Drain(FDSP_INPUT_PROCESSOR))
            for (size_t k = 0; k < c.mWords.size(); ++k)
                words[UWORD(c.mAddress + k)] = c.mWords[k];
        return words;
    }
    // Levels that move from tick to tick: every mixer has talkers coming and going.
    void SetLevels(int tick)
    {
        for (int i = 0; i < 64; ++i) {
            int const phase = (tick / 7 + i) % 8;
            mMeters->SetLevels(i, phase < 3 ? RawAtLeast(-1024) : RawAtLeast(-20000),
                               phase < 3 ? RawAtLeast(SWORD(-2560 - 256 * phase)) : RawAtLeast(-15000));
        }
    }

    QTemporaryDir mFolder;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cMixerConfiguration> mConfiguration;
    cQueueingFDSPDriver mFDSP;
    std::unique_ptr<cFPGAInputProc> mInputProcessor;
    std::unique_ptr<cInjectedMeteringDriver> mMeters;
    std::unique_ptr<cRecordingNetObject> mMixer;
    std::unique_ptr<cAutoMicMixer> mAMM;
    std::unique_ptr<cRecordingNetObject> mPage;
};

} // namespace

TEST_F(AutoMicMixerRealTime, TheTickAllocatesNothing)
{
    InstallAllocationCounter();
    size_t written = 0;
    long allocations = 0;
    for (int mode : {1, 0}) {
        Send(eP::MODE, Byte(UBYTE(mode)));
        for (int tick = 0; tick < 200; ++tick) {
            // A change from the message half before some ticks, so that the pull runs too.
            if (tick % 10 == 0)
                Send(eP::GATE_DEPTH, GainWord(SWORD(-10240 + tick)));
            if (tick % 50 == 25)
                Send(eP::BYPASS + (tick / 50) % 8, Byte(tick % 100 == 25 ? 1 : 0));
            if (tick % 30 == 5)
                Send(eP::SOLO + 8 * ((tick / 30) % 8), Byte(1));
            SetLevels(tick);
            allocations += AllocationsIn([&] { mAMM->TickEvent(); });
            written += Drain().size();
        }
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(written, 64u);   // the ticks did write gains
    // The counter counts: one allocation on this thread is seen (kept through a volatile
    // pointer, so that the compiler cannot leave it out).
    static int* volatile kept = nullptr;
    EXPECT_GE(AllocationsIn([] { kept = new int(1); }), 1);
    delete kept;
}

TEST_F(AutoMicMixerRealTime, BothHalvesRunOnThreadsOfTheirOwn)
{
    std::atomic<bool> stop{false};
    std::atomic<int> ticks{0};
    std::thread hardware([&] {
        // The hardware tick: bounded, whatever the message half does meanwhile.
        for (int tick = 0; tick < 4000 && !stop.load(); ++tick) {
            mAMM->TickEvent();
            ticks.store(tick + 1);
        }
    });
    // The messages begin once the hardware half runs: on a loaded machine its thread may
    // otherwise start only after the last of them, and the halves would never overlap.
    for (int wait = 0; wait < 30000 && ticks.load() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int k = 0; k < 150; ++k) {
        int const mixer = k % 8;
        Send(eP::GATE_DEPTH, GainWord(SWORD(-10240 - k)));
        Send(eP::BEST_MIC_ON + mixer, Byte(k % 3 != 0));
        Send(eP::BYPASS + mixer, Byte(k % 5 == 0));
        Send(eP::ACTIVE + (k % 64), Byte(k % 4 != 0));
        Send(eP::SOLO + (k % 64), Byte(k % 7 == 0));
        Send(eP::MODE, Byte(k % 11 != 0));
        Send(eP::HOLD_TIME, Word(UWORD(1 + k % 5)));
        Tick();   // the message half sends the snapshot the real-time half leaves
    }
    stop.store(true);
    hardware.join();
    EXPECT_GT(ticks.load(), 0);

    // A known state: NOM with best mic, nothing bypassed, soloed or off, hold 1, and one
    // talker per mixer. After a few ticks the talker is open and the rest at the gate depth.
    Send(eP::MODE, Byte(1));
    Send(eP::HOLD_TIME, Word(1));
    Send(eP::GATE_DEPTH, GainWord(-10240));
    for (int m = 0; m < 8; ++m) {
        Send(eP::BYPASS + m, Byte(0));
        Send(eP::BEST_MIC_ON + m, Byte(1));
    }
    for (int i = 0; i < 64; ++i) {
        Send(eP::ACTIVE + i, Byte(1));
        Send(eP::SOLO + i, Byte(0));
        mMeters->SetLevels(i, i % 8 == 3 ? RawAtLeast(-2560) : 0, i % 8 == 3 ? RawAtLeast(-2560) : 0);
    }
    // What the input processor holds: the last word written to each address.
    std::map<UWORD, ULONG> words = Drain();
    for (int k = 0; k < 10; ++k)
        mAMM->TickEvent();
    for (auto const& w : Drain())
        words[w.first] = w.second;
    for (int i = 0; i < 64; ++i) {
        UWORD const address = UWORD(cFPGAInputProc::GetChannelBaseAddress(UBYTE(i)) + 2);
        SWORD const expected = i % 8 == 3 ? SWORD(0) : SWORD(-10240);
        ASSERT_EQ(words.count(address), 1u) << "input " << i;
        EXPECT_EQ(words[address], GainCoefficient(expected)) << "input " << i;
    }
    EXPECT_FALSE(mLog.HasError("Overflow"));
}

// ---------------------------------------------------------------------------------------
// Restarts

TEST_F(AutoMicMixerTest, SettingsSurviveARestartButMutesAndFaderGainsDoNot)
{
    Build(16, true);
    Send(eP::NUMBER_OF_AMMS, Byte(2));
    AssignTable({{0, 3}, {1, 0}, {8, 5}});
    Send(eP::CHAIR + 3, Byte(1));
    Send(eP::PRIORITY_LEVEL + 0, GainWord(768));
    Send(eP::SOLO + 5, Byte(1));
    Send(eP::GATE_DEPTH, GainWord(-7680));
    Send(eP::HOLD_TIME, Word(77));
    Send(eP::ATTENUATION_PER_OPEN_MIC, Byte(2));
    Send(eP::MODE, Byte(0));
    Send(eP::HPF_FREQUENCY, Word(15000));
    Send(eP::LPF_FREQUENCY, Word(50000));
    Send(eP::CHAIR_OVERRIDE_GAIN, GainWord(-3072));
    Send(eP::BEST_MIC_ON + 1, Byte(0));
    Send(eP::CHAIR_THRESHOLD, Word(32768 + 16 * 7));
    Send(eP::BYPASS + 0, Byte(1));
    Send(eP::PAFL_SOURCE_POINT, Byte(4));
    MixerMute(0, true);
    MixerTotal(3, -1536);
    Send(eP::SECOND_MUTE + 5, Byte(1));
    ASSERT_EQ(InputGainWord(0), GainCoefficient(-24576));
    ASSERT_EQ(InputGainWord(3), GainCoefficient(-1536));
    QByteArray const before = Status();

    Build(16, false, {eP::EFFECTIVE_MUTE + 0, eP::EFFECTIVE_MUTE + 5});
    EXPECT_TRUE(mAMM->GetStoredCells().WereValid());
    EXPECT_EQ(Status().toHex(), before.toHex());
    EXPECT_EQ(mAMM->GetPAFLSourcePoint(), 4);
    EXPECT_EQ(mAMM->GetSharedMembers().mAMMChannelIndex[5], 8);   // rebuilt from the table
    EXPECT_EQ(mAMM->GetSharedMembers().mInputAMMNumber[5], 1);
    // The mutes and the fader gain come from the mixer again; until it speaks, none.
    EXPECT_FALSE(mAMM->GetSharedMembers().mChannelMute[0]);
    EXPECT_FALSE(mAMM->GetSharedMembers().mChannelMute[5]);
    EXPECT_EQ(InputGainWord(0), GainCoefficient(0));
    EXPECT_EQ(InputGainWord(3), GainCoefficient(0));

    // A pair that became stereo meanwhile loses its inputs, silently.
    Destroy();
    mConfiguration->SetInputStereoPair(0, true);
    Build(16, false);
    auto const& r = mAMM->GetSharedMembers();
    EXPECT_FALSE(r.IsAssigned(0));
    EXPECT_EQ(r.mPriorityLevel[0], 0);
    EXPECT_TRUE(r.IsAssigned(3));
    EXPECT_TRUE(r.IsChair(3));
    EXPECT_EQ(r.mSoloChannel[1], 5);
}

TEST_F(AutoMicMixerTest, DamagedCellsStartFromTheDefaultsAndImpossibleSettingsAreRepaired)
{
    Build(16, true);
    AssignTable({{0, 3}, {1, 4}});
    Send(eP::SOLO + 4, Byte(1));
    cStoredCells const& cells = mAMM->GetStoredCells();
    UBYTE* table = cells.Cell(0);
    UBYTE* solo = cells.Cell(2);
    UBYTE* count = cells.Cell(16);
    UBYTE* threshold = cells.Cell(13);
    // What no object writes: a slot naming input 40 and input 3 twice, 3 mixers, an index
    // past the chair thresholds, a solo on an input of no mixer.
    WriteCellWord(table + 2 * 2, 40);
    WriteCellWord(table + 2 * 5, 3);
    *count = 3;
    WriteCellWord(threshold, 200);
    WriteCellWord(solo + 2 * 1, 9);
    Build(16, false);
    auto const& r = mAMM->GetSharedMembers();
    EXPECT_EQ(r.NumberOfAMMs(), 1);
    EXPECT_EQ(r.mChannelsPerAMM, 16);
    EXPECT_EQ(r.mAMMChannels[2], 254);
    EXPECT_EQ(r.mAMMChannels[5], 254);
    EXPECT_EQ(r.mAMMChannelIndex[3], 0);
    EXPECT_EQ(r.mChairThresholdIndex.Get(), 5);
    EXPECT_EQ(r.mSoloChannel[0], 4);
    EXPECT_EQ(r.mSoloChannel[1], cAutoMicMixer::NO_SOLO);

    // A damaged sentinel: the defaults.
    WriteCellWord(mAMM->GetStoredCells().StartSentinelCell(), 1);
    Build(16, false);
    EXPECT_FALSE(mAMM->GetStoredCells().WereValid());
    EXPECT_FALSE(mAMM->GetSharedMembers().IsAssigned(3));
    EXPECT_EQ(mAMM->GetSharedMembers().mChannelsPerAMM, 16);
    EXPECT_EQ(mAMM->GetSharedMembers().mMode.Get(), 1);
    EXPECT_EQ(mAMM->GetSharedMembers().mFollowFaderMode.Get(), 1);
}

namespace {

class AutoMicMixerInUnit : public cOfflineUnitFixture
{
protected:
    AutoMicMixerInUnit() : cOfflineUnitFixture(nZRXUnitType::ZRX_16_DUNMOLE) {}
    void Build()
    {
        ASSERT_TRUE(RebuildUnit());
        {
            cSyscallMessagesPollLocker lock;
            mPage.reset(new cRecordingNetObject("AMM Unit Page", cAutoMicMixer::NUMBER_OF_PARAMETERS));
        }
        mAMM = mUnit->GetAudioCore()->GetAutoMicMixer();
        ASSERT_NE(mAMM, nullptr);
        mHandle = gRegistryRouter->FindHandle(cAutoMicMixer::OBJECT_NAME);
        ASSERT_EQ(mHandle, mAMM->GetHandle());
    }
    void Send(UWORD handle, UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, handle, method, data);
        }
        Pump();
    }
    QByteArray Status()
    {
        mPage->ClearReceived();
        Send(mHandle, M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const replies = mPage->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.back().data;
    }

    cAutoMicMixer* mAMM = nullptr;
    UWORD mHandle = 0;
};

} // namespace

TEST_F(AutoMicMixerInUnit, AnOfflineUnitKeepsItsMicMixerSettingsAndTakesItsMutesFromItsMixer)
{
    Build();
    QByteArray table(16, char(254));
    table[0] = 2;
    table[1] = 6;
    Send(mHandle, Method(eP::AMM_CHANNELS), table);
    Send(mHandle, Method(eP::HOLD_TIME), Word(99));
    Send(mHandle, Method(eP::MODE), Byte(0));
    Send(mHandle, Method(eP::CHAIR + 6), Byte(1));
    // The unit's own mixer mutes input 2: the mic mixer hears it through its static link.
    UWORD const mixer = gRegistryRouter->FindHandle(cMixer::OBJECT_NAME);
    ASSERT_NE(mixer, INVALID_HANDLE);
    Send(mixer, UWORD(cMixer::INPUT_MUTE + 2), Byte(1));
    EXPECT_TRUE(mAMM->GetSharedMembers().mChannelMute[2]);
    QByteArray const before = Status();
    ASSERT_EQ(before.size(), cAutoMicMixer::StatusLength(16));

    Build();
    EXPECT_EQ(Status().toHex(), before.toHex());
    // The mixer kept its own mute and hands it over again on linking.
    EXPECT_TRUE(mAMM->GetSharedMembers().mChannelMute[2]);
    EXPECT_FALSE(mAMM->GetSharedMembers().mChannelMute[6]);
}

namespace {

class AutoMicMixerInAudioCore : public cAudioCoreFixture
{
};

} // namespace

TEST_F(AutoMicMixerInAudioCore, TheAudioCoresTickRunsTheMicMixer)
{
    sTestLayout layout;
    layout.mChannels = 16;
    layout.mZones = 4;
    Build(layout);
    cAutoMicMixer* amm = mCore->GetAutoMicMixer();
    ASSERT_NE(amm, nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    cRecordingNetObject page("AMM Core Page", 1);
    QByteArray table(16, char(254));
    table[0] = 0;
    table[1] = 1;
    page.Send(LOCAL_CONNECTION_ID, amm->GetHandle(), Method(eP::AMM_CHANNELS), table);
    Pump();
    auto* driver = static_cast<cQueueingFDSPDriver*>(mCore->GetFDSPDriver());
    driver->Drain(FDSP_INPUT_PROCESSOR);
    // Silent meters: nothing opens, input 0 stands for the mixer at 0 dB, input 1 (never
    // opened) stays off.
    SyscallMessagesPollLock();
    mCore->TickEvent();
    SyscallMessagesPollUnLock();
    std::map<UWORD, ULONG> words;
    for (sQueuedCommand const& c : driver->Drain(FDSP_INPUT_PROCESSOR))
        for (size_t k = 0; k < c.mWords.size(); ++k)
            words[UWORD(c.mAddress + k)] = c.mWords[k];
    ASSERT_EQ(words.count(UWORD(cFPGAInputProc::GetChannelBaseAddress(0) + 2)), 1u);
    EXPECT_EQ(words[UWORD(cFPGAInputProc::GetChannelBaseAddress(0) + 2)], GainCoefficient(0));
    ASSERT_EQ(words.count(UWORD(cFPGAInputProc::GetChannelBaseAddress(1) + 2)), 1u);
    EXPECT_EQ(words[UWORD(cFPGAInputProc::GetChannelBaseAddress(1) + 2)], 0u);
}

}  // namespace test_auto_mic_mixer
