#pragma once
// Process-wide constant tables of the unit software, built once at program start before
// any unit object exists and only read afterwards: the expander mic-pre gain tables, the
// meter-level-to-dB table and the graphic-EQ constants.
#include "TWNet/Core/TWNetTypes.h"

// Largest number of messages the expander device manager handles in one pump.
constexpr ULONG EXPANDER_MESSAGE_LIMIT = 256;
// Start-up constant of the monitor processor.
constexpr ULONG FPGA_MONITOR_CONSTANT = 0x100000;
// 10 dB as a full-scale step of the compressor (0x354933F5).
constexpr ULONG TEN_dB_STEP_IN_FS = 893989877;

// One mic-pre gain step of an expander preamp: two control bytes for the gain switching,
// then the digital trim in 1/256 dB, least significant byte first.
struct sMicPreLookup {
    UBYTE control[2];
    UBYTE trim[2];
    SWORD Trim() const { return static_cast<SWORD>(static_cast<UWORD>(trim[0] | (trim[1] << 8))); }
};
static_assert(sizeof(sMicPreLookup) == 4, "mic-pre record is 4 bytes");

constexpr int MIC_PRE_LOOKUP_ENTRIES = 61;   // 0 to 60 dB
constexpr int MIC_PRE_LOOKUP_MAX_DB = 60;

// The mic-pre record for a gain on an expander device kind. The gain is taken in whole dB
// (rounded toward zero) and held to 0..60 dB, the range the tables cover. Kinds 4, 5, 6 and
// 11 use table A; 0, 1, 2, 3, 7, 8 and 10 table B; kind 9 and unknown kinds (logged) get the
// empty record, as does a table-B input (other than kind 3) that sits on an input card of
// card type 7.
sMicPreLookup GetMicPreLookup(int deviceKind, GAIN gain, bool onInputCardType7 = false);
// Index 0..60 into the tables for a gain (clamped).
int MicPreLookupIndex(GAIN gain);
sMicPreLookup const* MicPreLookupTableA();
sMicPreLookup const* MicPreLookupTableB();

// 14-bit linear meter level (entry i is i / 16384 of full scale) to its level in 1/256 dB
// (-32767 is off), without a logarithm: the metering sources and the automatic mic mixer
// convert every raw meter through it.
class cMeterLevelTodBConvertLookup
{
public:
    static constexpr int ENTRIES = 16384;
    static constexpr int FIXED_ENTRIES = 63;   // the quietest levels, too coarse for a fit
    cMeterLevelTodBConvertLookup();
    // A level outside the table reads its nearest end.
    SWORD operator[](int level) const { return mTable[level < 0 ? 0 : (level >= ENTRIES ? ENTRIES - 1 : level)]; }
    // A 15-bit meter value (0-32767); anything larger is full scale and reads 0 dB.
    SWORD GetdBFromMeter(ULONG value) const;

private:
    SWORD mTable[ENTRIES];
};

extern cMeterLevelTodBConvertLookup const gMeterTodBLookup;

constexpr int GRAPHIC_EQ_BANDS = 28;
struct sGraphicEQBiquadCalculationConsts {
    double wOverQd[GRAPHIC_EQ_BANDS];        // w / (4.318 d)
    double wOverd[GRAPHIC_EQ_BANDS];         // w / d
    double wOverQdScaled[GRAPHIC_EQ_BANDS];  // w / (4.318 d) / 0.401520018
    double w[GRAPHIC_EQ_BANDS];              // 2 pi f
    double wPrewarped[GRAPHIC_EQ_BANDS];     // w / tan(pi f / 96000)
};
// Fills consts for the given number of bands (only 28 is known; others are logged).
void BuildGraphicEQBiquadCalculationConsts(sGraphicEQBiquadCalculationConsts& consts, int bands);
extern sGraphicEQBiquadCalculationConsts const g28BandGraphicEQBiquadCalculationConsts;

constexpr int GRAPHIC_EQ_ERROR_TABLE_ENTRIES = 97;   // 0 to 12 dB in eighths
struct sGraphicEQBandErrorApproximationConsts {
    float leading[7];
    float table1[GRAPHIC_EQ_ERROR_TABLE_ENTRIES];
    float table2[GRAPHIC_EQ_ERROR_TABLE_ENTRIES];
    float table3[GRAPHIC_EQ_ERROR_TABLE_ENTRIES];
    float middle[4];
    float trailing[2];
};
static_assert(sizeof(sGraphicEQBandErrorApproximationConsts) == 1216, "error approximation block is 1216 bytes");
extern sGraphicEQBandErrorApproximationConsts const gGraphicEQBandErrorApproximationConsts;
