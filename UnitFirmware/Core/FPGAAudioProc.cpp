/*
 * Brings up the input, mix and monitor processors and turns parameter changes into DSP commands.
 * Each constructor builds its address lists, loads microcode and then the program, and finally
 * writes the fixed constants. Word writes end in the base class's Command, which adds the
 * processor's identity and sends nothing when there is no driver. Coefficients keep their plain
 * address, while constants and flags are moved to windows starting at 0xE000 and 0xE080. Single
 * flag bits go through a shadow array, because the hardware is given whole words.
 */
#include "UnitFirmware/Core/FPGAAudioProc.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>

// Processor programs: payloads supplied with the build. The desktop build carries
// placeholders of the right sizes, handed to the inert FDSP driver.
const ULONGLONG cFPGAInputProc::INPUT_FDSP_CODE[512] = {};
const ULONGLONG cFPGAMixProcBrindlet::MIX_FDSP_CODE[512] = {};
const ULONGLONG cFPGAMonitorProc::MONITOR_FDSP_CODE[512] = {};

namespace
{
// Cleared from every coefficient word; WriteOneBiquad then sets bit 0 again in its first word.
constexpr ULONG LOW_BITS = 0xFu;

// Offsets inside a channel's block, by list entry. They are not ascending (entry 6 is 82, entry 7
// is 80), so sorting them would give callers the wrong address for an entry.
const UBYTE INPUT_COMPRESSOR_OFFSETS[sCompressorParamAddressList::COUNT] = {74, 75, 76, 77, 79, 81, 82, 80, 83,
                                                                            84, 87, 86, 85, 89, 90, 91, 88};
// Moves the table above to the mix layout: entry 0 becomes 74 + 121 = 195.
constexpr UWORD MIX_COMPRESSOR_SHIFT = 121;
// Entry order matters here too. Generator 1, with base 256, gets 350, 351, 256, 258, 263 and 257.
const UBYTE SIGGEN_OFFSETS[sSigGenParameterList::COUNT] = {94, 95, 0, 2, 7, 1};

struct sConstant
{
    UWORD mIndex;
    ULONG mValue;
};

// Second-order Butterworth at 96 kHz by the bilinear transform with prewarping; each
// coefficient goes out as trunc(x × 2^28) + 8.
ULONG ButterworthWord(double x) { return ULONG(int64_t(x * 268435456.0)) + 8u; }
}

cFPGAAudioProc::cFPGAAudioProc(cFDSPDriver* driver, eFPGAProcessors processor)
    : mDriver(driver)
    , mProcessor(processor)
{
}

cFPGAAudioProc::~cFPGAAudioProc() = default;

// The detour through int64_t lets negative values wrap to two's complement: 1.0 gives 0x10000000
// and -1.0 gives 0xF0000000. Only values from -8 to just below 8 fit the 32-bit word; outside that
// range the upper bits are lost without notice.
ULONG cFPGAAudioProc::ToFixedPoint(double value)
{
    return ULONG(uint64_t(int64_t(value * 268435456.0)));
}

void cFPGAAudioProc::Command(UWORD address, const ULONG* words, UBYTE count)
{
    // Without a driver the word is dropped silently, so an accessor can be built and used with a
    // null driver.
    if (mDriver != nullptr)
        mDriver->SetDSPCommand(mProcessor, address, words, count);
}

void cFPGAAudioProc::WriteCoefficientMemory(UWORD address, ULONG value)
{
    // For example, 0x1234567F goes out as 0x12345670.
    ULONG const word = value & ~LOW_BITS;
    Command(address, &word, 1);
}

void cFPGAAudioProc::WriteConstantsMemoryAsULONG(UWORD index, ULONG value)
{
    // In 16 bits, subtracting 0x2000 is the same as adding 0xE000, so index 0x1E becomes 0xE01E.
    // The value keeps all its bits, unlike a coefficient.
    Command(UWORD(index - 0x2000), &value, 1);
}

void cFPGAAudioProc::WriteConstantsMemoryAsDouble(UWORD index, double value)
{
    WriteConstantsMemoryAsULONG(index, ToFixedPoint(value));
}

void cFPGAAudioProc::WriteFlagMemory(UBYTE index, ULONG value)
{
    // Index 0 becomes 0xE080 and index 63 becomes 0xE0BF. Constants indexes 0x80 to 0xBF reach the
    // same addresses, so constants have to stay out of that range.
    Command(UWORD(index - 0x1F80), &value, 1);
}

void cFPGAAudioProc::WriteOneBiquad(UWORD address, ULONG c0, ULONG c1, ULONG c2, ULONG c3, ULONG c4)
{
    // The low bits are cleared before bit 0 is set, so the caller's own low bits never show: a c0
    // of 0x1000000F goes out as 0x10000001.
    ULONG const words[5] = {(c0 & ~LOW_BITS) | 1u, c1 & ~LOW_BITS, c2 & ~LOW_BITS, c3 & ~LOW_BITS, c4 & ~LOW_BITS};
    Command(address, words, 5);
}

ULONG cFPGAAudioProc::ReadCoefficientMemory(UWORD address)
{
    // Zero also stands for "no driver", so it can't be told apart from a stored zero.
    return mDriver != nullptr ? mDriver->ReadDSP(mProcessor, address) : 0;
}

// Changes one bit in the shadow and sends the whole word, which keeps the other 31 flags as they
// were. With shadow[2] at 0x5, setting bit 1 sends 0x7 to 0xE082. The array passed in must hold
// FLAG_WORDS entries.
void cFPGAAudioProc::SetShadowedFlag(ULONG* shadow, UBYTE word, UBYTE bit, bool on)
{
    // Checked before the shift and the array access, since a shift by 32 or more is undefined.
    if (word >= FLAG_WORDS || bit >= 32)
    {
        TRACE_ERR("Flag word %d bit %d out of range, FPGAProcessor = %d", int(word), int(bit), int(mProcessor));
        return;
    }
    if (on)
        shadow[word] |= (1u << bit);
    else
        shadow[word] &= ~(1u << bit);
    // Sent even if the bit already had that value, so repeating a call refreshes the word.
    WriteFlagMemory(word, shadow[word]);
}

void cFPGAAudioProc::WriteMathsLookupTableWords()
{
    for (int k = 0; k < MATHS_LOOKUP_WORDS; ++k)
    {
        // Equals k × ln(2) / 16: entry 0 is zero, and entry 1 is 0xB17217 before its low four bits
        // are cleared to give 0xB17210.
        double const v = std::log(std::pow(2.0, k)) / 16.0;
        WriteConstantsMemoryAsULONG(UWORD(MATHS_LOOKUP_INDEX + k), ToFixedPoint(v) & ~LOW_BITS);
    }
}

// ---------------------------------------------------------------------------------------------
// Input processor

cFPGAInputProc::cFPGAInputProc(cFDSPDriver* driver)
    : cFPGAAudioProc(driver, FDSP_INPUT_PROCESSOR)
    , mCompressorLists(new sCompressorParamAddressList[CHANNELS])
    , mFlagShadow()
{
    // Addresses are worked out once here. Channel 9 has base 1152, so its entry 0 is 1152 + 74 =
    // 1226.
    for (int n = 0; n < CHANNELS; ++n)
        for (int e = 0; e < sCompressorParamAddressList::COUNT; ++e)
            mCompressorLists[n].mAddress[e] = UWORD(GetChannelBaseAddress(UBYTE(n)) + INPUT_COMPRESSOR_OFFSETS[e]);

    if (mDriver != nullptr)
    {
        mDriver->WriteAudioProcessorMicroCode(FDSP_INPUT_PROCESSOR);
        mDriver->LoadDSPProgramCode(FDSP_INPUT_PROCESSOR, INPUT_FDSP_CODE);
    }

    static const sConstant first[] = {{0x00, 0x10000000}, {0x01, 0xF0000000}, {0x02, 0},      {0x08, 16},
                                      {0x04, 0x4000000},  {0x05, 0x40000000}, {0x1C, 2781689}, {0x1D, 18892},
                                      {0x27, 69895},      {0x28, 27960},      {0x29, 279474},  {0x2A, 27960},
                                      {0x2B, 11629079}};
    // Raw words, sent without scaling or masking. Index 0x1E is in neither table; it is left to
    // SetDirectOutSourcePoint.
    for (sConstant const& c : first)
        WriteConstantsMemoryAsULONG(c.mIndex, c.mValue);

    // Twice the sample rate, the factor of the bilinear transform. It must match the 2 × 96000 in
    // prewarp: at 24000 Hz the tangent is 1 and prewarp returns exactly K.
    double const K = 192000.0;
    double const root2 = 1.41421356237219;
    auto prewarp = [](double f) { return 2.0 * 96000.0 * std::tan(M_PI * f / 96000.0); };
    {
        // High-pass section: the numerator is b0, -2·b0, b0 with b0 = K²/D, which cancels at DC.
        double const wa = prewarp(UWORDToFreq(24099));
        double const D = wa * wa + root2 * wa * K + K * K;
        double const b0 = K * K / D;
        WriteConstantsMemoryAsULONG(0x0A, ButterworthWord(b0));
        WriteConstantsMemoryAsULONG(0x0B, ButterworthWord(-2.0 * b0));
        WriteConstantsMemoryAsULONG(0x0C, ButterworthWord(b0));
        // The feedback terms are stored negated, the one for two samples back before the one for
        // one sample back. Swapping these two indexes would change the filter.
        WriteConstantsMemoryAsULONG(0x0D, ButterworthWord(-(wa * wa - root2 * wa * K + K * K) / D));
        WriteConstantsMemoryAsULONG(0x0E, ButterworthWord(-2.0 * (wa * wa - K * K) / D));
    }
    {
        double const wa = prewarp(UWORDToFreq(56622));
        double const D = wa * wa + root2 * wa * K + K * K;
        // Low-pass section with the same denominator; b0 = wa²/D and the numerator b0, 2·b0, b0
        // give unity gain at DC.
        double const b0 = wa * wa / D;
        WriteConstantsMemoryAsULONG(0x13, ButterworthWord(b0));
        WriteConstantsMemoryAsULONG(0x14, ButterworthWord(2.0 * b0));
        WriteConstantsMemoryAsULONG(0x15, ButterworthWord(b0));
        WriteConstantsMemoryAsULONG(0x16, ButterworthWord(-(wa * wa - root2 * wa * K + K * K) / D));
        WriteConstantsMemoryAsULONG(0x17, ButterworthWord(-2.0 * (wa * wa - K * K) / D));
    }

    // Called from a constructor, so this runs this class's version even if a derived class
    // overrides it.
    WriteMathsLookupTable();

    // Negative entries are cast to their two's complement word: -1786456 is sent as 0xFFE4BDA8.
    static const sConstant second[] = {{0x03, 0x8000000},  {0x06, 0x2000000},   {0x09, 2122},
                                       {0x0F, ULONG(-1786456)}, {0x10, 70888256}, {0x11, 0xFD156540},
                                       {0x12, 14722368},   {0x18, 0xFFFEF40},   {0x19, 268155232},
                                       {0x1A, 131329280},  {0x1B, 35006560},    {0x07, 142615442}};
    for (sConstant const& c : second)
        WriteConstantsMemoryAsULONG(c.mIndex, c.mValue);
}

cFPGAInputProc::~cFPGAInputProc() { delete[] mCompressorLists; }

UWORD cFPGAInputProc::GetChannelBaseAddress(UBYTE channel)
{
    // Eight channels of 128 words make a bank of 1024, so this equals channel × 128: channel 10
    // gives 256 + 1024 = 1280. The channel is not checked.
    return UWORD((channel % 8) * 128 + (channel / 8) * 1024);
}

void cFPGAInputProc::SetFlagMemory(UBYTE word, UBYTE bit, bool on) { SetShadowedFlag(mFlagShadow, word, bit, on); }

void cFPGAInputProc::WriteMathsLookupTable() { WriteMathsLookupTableWords(); }

void cFPGAInputProc::ForceUpdate()
{
    if (mDriver != nullptr)
        mDriver->ForceUpdate();
}

// The pointer leads into the array this object owns; it must not be deleted and ends with the
// processor.
sCompressorParamAddressList* cFPGAInputProc::GetCompressorParamAddressList(UBYTE channel)
{
    if (channel >= CHANNELS)
    {
        TRACE_ERR("Compressor list of channel %d asked for, the processor has %d", int(channel), CHANNELS);
        return nullptr;
    }
    return &mCompressorLists[channel];
}

// Maps a source point to its code word. Value 1 and values above 7 are traced, yet code 0 is still
// written, so the previous source does not stay selected. Value 7 also writes 0, but without a
// trace.
void cFPGAInputProc::SetDirectOutSourcePoint(eInputChannelSourcePoint point)
{
    static const ULONG CODES[8] = {0x60, 0, 0x160, 0x170, 0x390, 0x560, 0x570, 0x0};
    UBYTE const p = UBYTE(point);
    ULONG code = 0;
    if (p == 1 || p > 7)
        TRACE_ERR("Unknown Direct Output Source");
    else
        code = CODES[p];
    WriteConstantsMemoryAsULONG(DIRECT_OUT_SOURCE_INDEX, code);
}

// ---------------------------------------------------------------------------------------------
// Mix processor

cFPGAMixProc::cFPGAMixProc(cFDSPDriver* driver, eFPGAProcessors processor)
    : cFPGAAudioProc(driver, processor)
{
}

cFPGAMixProc::~cFPGAMixProc() = default;

void cFPGAMixProc::ForceUpdate()
{
    if (mDriver != nullptr)
        mDriver->ForceUpdate();
}

cFPGAMixProcBrindlet::cFPGAMixProcBrindlet(cFDSPDriver* driver)
    : cFPGAMixProc(driver, FDSP_MIX_PROCESSOR)
    , mCompressorLists(new sCompressorParamAddressList[CHANNELS])
    , mFlagShadow()
{
    // Same table as the input processor, moved by the shift: channel 1, entry 0 gives 256 + 74 +
    // 121 = 451.
    for (int n = 0; n < CHANNELS; ++n)
        for (int e = 0; e < sCompressorParamAddressList::COUNT; ++e)
            mCompressorLists[n].mAddress[e] =
                UWORD(Base(UBYTE(n)) + INPUT_COMPRESSOR_OFFSETS[e] + MIX_COMPRESSOR_SHIFT);

    if (mDriver != nullptr)
    {
        mDriver->WriteAudioProcessorMicroCode(FDSP_MIX_PROCESSOR);
        mDriver->LoadDSPProgramCode(FDSP_MIX_PROCESSOR, MIX_FDSP_CODE);
    }
    static const sConstant first[] = {{0, 0x10000000}, {1, 0xF0000000}, {2, 0}, {7, 16}, {4, 0x4000000}, {16, 0x40000000}};
    for (sConstant const& c : first)
        WriteConstantsMemoryAsULONG(c.mIndex, c.mValue);
    WriteMathsLookupTable();
    // Indexes 215 and 216 become 0xE0D7 and 0xE0D8, above the flag words that end at 0xE0BF.
    static const sConstant second[] = {{17, 0x100000},  {18, 256},         {3, 0x8000000},  {5, 0x2000000},
                                       {6, 2122},       {8, ULONG(-1786456)}, {9, 70888256}, {10, 0xFD156540},
                                       {11, 14722368},  {12, 0xFFFEF40},   {13, 268155232}, {14, 131329280},
                                       {15, 35006560},  {215, 61544095},   {216, 55918}};
    for (sConstant const& c : second)
        WriteConstantsMemoryAsULONG(c.mIndex, c.mValue);
}

cFPGAMixProcBrindlet::~cFPGAMixProcBrindlet() { delete[] mCompressorLists; }

void cFPGAMixProcBrindlet::SetFlagMemory(UBYTE word, UBYTE bit, bool on)
{
    SetShadowedFlag(mFlagShadow, word, bit, on);
}

void cFPGAMixProcBrindlet::SetMixDirectOutCoefficient(UBYTE channel, ULONG value)
{
    // The low four bits of the value are lost on the way, as with any coefficient.
    WriteCoefficientMemory(UWORD(Base(channel) + 213), value);
}

sCompressorParamAddressList* cFPGAMixProcBrindlet::GetCompressorParamAddressList(UBYTE channel)
{
    if (channel >= CHANNELS)
    {
        TRACE_ERR("Compressor list of channel %d asked for, the processor has %d", int(channel), CHANNELS);
        return nullptr;
    }
    return &mCompressorLists[channel];
}

void cFPGAMixProcBrindlet::WriteMathsLookupTable() { WriteMathsLookupTableWords(); }

// ---------------------------------------------------------------------------------------------
// Monitor processor

cFPGAMonitorProc::cFPGAMonitorProc(cFDSPDriver* driver)
    : cFPGAAudioProc(driver, FDSP_MONITOR_PROCESSOR)
    , mSigGenLists(new sSigGenParameterList[SIGNAL_GENERATORS])
{
    // Generator n uses the block of channel n, so the lists lie 256 words apart.
    for (int n = 0; n < SIGNAL_GENERATORS; ++n)
        for (int e = 0; e < sSigGenParameterList::COUNT; ++e)
            mSigGenLists[n].mAddress[e] = UWORD(GetProcessorBaseAddress(UBYTE(n)) + SIGGEN_OFFSETS[e]);
    if (mDriver != nullptr)
    {
        mDriver->WriteAudioProcessorMicroCode(FDSP_MONITOR_PROCESSOR);
        mDriver->LoadDSPProgramCode(FDSP_MONITOR_PROCESSOR, MONITOR_FDSP_CODE);
    }
    // No maths lookup table is loaded for this processor, unlike the other two.
    static const sConstant constants[] = {{0x0, 0x40000000}, {0x3, 0x20000000}, {0x4, 0x8000000},
                                          {0x1, 0xC0000000}, {0x2, 0},          {0x6, 0x10000000},
                                          {0x5, 0x100000},   {0x8, 256},        {0x7, 512}};
    for (sConstant const& c : constants)
        WriteConstantsMemoryAsULONG(c.mIndex, c.mValue);
}

cFPGAMonitorProc::~cFPGAMonitorProc() { delete[] mSigGenLists; }

void cFPGAMonitorProc::SetMonitorPFLUtilityCoef(UBYTE channel, UWORD offset, ULONG value)
{
    // The offset is added unchecked; one of 256 or more would land in a later channel's block.
    WriteCoefficientMemory(UWORD(GetProcessorBaseAddress(channel) + offset), value);
}

sSigGenParameterList* cFPGAMonitorProc::GetSigGenParameterList(UBYTE generator)
{
    if (generator >= SIGNAL_GENERATORS)
    {
        TRACE_ERR("Signal generator %d asked for, the processor has %d", int(generator), SIGNAL_GENERATORS);
        return nullptr;
    }
    return &mSigGenLists[generator];
}

// ---------------------------------------------------------------------------------------------

cFPGAMixProcManager::cFPGAMixProcManager(cFDSPDriver* driver)
    : mMixProc(new cFPGAMixProcBrindlet(driver))
    , mSecondMixProc(nullptr)
{
}

cFPGAMixProcManager::~cFPGAMixProcManager()
{
    delete mMixProc;
    // Deleting a null pointer does nothing, so the empty second slot needs no test.
    delete mSecondMixProc;
}
