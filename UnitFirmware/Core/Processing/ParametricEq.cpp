// The parametric EQ's channel object, driver and intermediate. Band designs go through the
// band calculators of cBiquadFunctions, which hold frequency and Q to the type's ranges and
// hand out the flat section for a design that would not be usable; the channel object stores
// and writes what it is sent.
#include "UnitFirmware/Core/Processing/ParametricEq.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>

namespace {

// Defaults by band count: type, frequency word, design frequency (Hz).
struct sDefaultBand {
    UBYTE type;
    // Logarithmic, 4608 steps to the octave: 200 Hz is 26007 and 400 Hz is 30615.
    UWORD frequency;
    // The default coefficient words are computed from this frequency, not from the frequency word,
    // so the two are kept in step by hand.
    double design;
};
constexpr sDefaultBand DEFAULTS_1[] = {{nPEQ::PEQ_HPASS_BUTT_12, 21398, 100.0}};
constexpr sDefaultBand DEFAULTS_2[] = {{nPEQ::PEQ_HPASS_BUTT_12, 16791, 50.0},
                                       {nPEQ::PEQ_LPASS_BUTT_12, 56622, 20000.0}};
// Band 3 shows 10 kHz while its flat section is designed at 7 kHz.
constexpr sDefaultBand DEFAULTS_4[] = {{nPEQ::PEQ_BELL, 18327, 63.0},
                                       {nPEQ::PEQ_BELL, 26007, 200.0},
                                       {nPEQ::PEQ_BELL, 42798, 2500.0},
                                       {nPEQ::PEQ_BELL, 52014, 7000.0}};
constexpr sDefaultBand DEFAULTS_8[] = {{nPEQ::PEQ_LFSHELF, 18327, 63.0},  {nPEQ::PEQ_BELL, 26007, 200.0},
                                       {nPEQ::PEQ_BELL, 30615, 400.0},    {nPEQ::PEQ_BELL, 35223, 800.0},
                                       {nPEQ::PEQ_BELL, 39831, 1600.0},   {nPEQ::PEQ_BELL, 42798, 2500.0},
                                       {nPEQ::PEQ_BELL, 47406, 5000.0},   {nPEQ::PEQ_HFSHELF, 49643, 7000.0}};

// A crossover way's cut: the frequency word and the design frequency; word 0 for none.
struct sCut {
    UWORD frequency;
    double design;
};
// The zero word is what LoadXOverDefaults tests; the design frequency beside it is not read.
constexpr sCut NO_CUT = {0, 0.0};
// Neighbouring ways share a cut: two ways meet at 4 kHz, three at 1 and 8 kHz, four at 1, 4 and 8
// kHz. Changing a cut in one way's row means changing it in its neighbour's row too, or the ways
// overlap or leave a gap.
constexpr sCut CUT_1K = {36707, 1000.0};
constexpr sCut CUT_4K = {45922, 4000.0};
constexpr sCut CUT_8K = {50530, 8000.0};
// [ways - 2][way]: low cut, high cut.
constexpr sCut XOVER_CUTS[3][4][2] = {
    {{NO_CUT, CUT_4K}, {CUT_4K, NO_CUT}, {}, {}},
    {{NO_CUT, CUT_1K}, {CUT_1K, CUT_8K}, {CUT_8K, NO_CUT}, {}},
    {{NO_CUT, CUT_1K}, {CUT_1K, CUT_4K}, {CUT_4K, CUT_8K}, {CUT_8K, NO_CUT}},
};
// Used for each crossover band that carries no cut, which includes the outer bands on the open
// side of the lowest and highest way.
constexpr UWORD XOVER_MIDDLE_FREQUENCY = 39831;   // 1.6 kHz
constexpr double XOVER_MIDDLE_DESIGN = 1600.0;

// The bell-width option's Q by whole-number row.
constexpr double BELL_WIDTH_Q[25] = {0.92,  0.991, 1.073, 1.169, 1.281, 1.415, 1.492, 1.578, 1.673,
                                     1.781, 1.903, 2.041, 2.145, 2.388, 2.608, 2.872, 3.194, 3.596,
                                     4.319, 4.801, 5.765, 7.209, 8.653, 11.096, 12.022};

// Q words count in steps of 1/256, as BandWords divides by 256: 128 / 256 = 0.5.
constexpr UWORD Q_RANGE_LOWEST = 128;        // Q 0.5
constexpr UWORD Q_RANGE_HIGHEST = 1536;      // Q 6.0
constexpr UWORD NOTCH_RANGE_HIGHEST = 896;   // depth 3.5
// 3968 / 256 = 15.5, which BandWords truncates to row 15 of the bell-width table.
constexpr UWORD BELL_WIDTH_SYNC_HIGHEST = 3968;

// A band's normal frequency range (frequency words) by band count; 3 and 4 bands share one
// table, as do 6 and 8.
struct sFrequencyRange {
    // Both ends are allowed values: the clamps move a frequency only when it lies beyond them.
    UWORD lower;
    UWORD upper;
};
constexpr sFrequencyRange RANGES_1[] = {{10699, 41314}};
constexpr sFrequencyRange RANGES_2[] = {{10699, 47406}, {22611, 56622}};
constexpr sFrequencyRange RANGES_4[] = {{10699, 26007}, {14420, 36707}, {32098, 54709}, {41314, 56622}};
// A 6-band PEQ uses the first six rows, so its last two bands share the range of bands 4 and 5
// here.
constexpr sFrequencyRange RANGES_8[] = {{10699, 30615}, {10699, 30615}, {19915, 39831}, {19915, 39831},
                                        {36707, 56622}, {36707, 56622}, {36707, 56622}, {36707, 56622}};

// Gives null, after logging, both for a band count without a table and for a band beyond the
// count. Callers turn null into a range of 0 to 0.
sFrequencyRange const* NormalFrequencyRange(UBYTE bands, UBYTE band)
{
    // Tested before the tables are indexed, so the index stays within the row count. A 3-band PEQ
    // reads the first three rows of the 4-band table.
    if (band < bands) {
        switch (bands) {
        case 1: return &RANGES_1[band];
        case 2: return &RANGES_2[band];
        case 3:
        case 4: return &RANGES_4[band];
        case 6:
        case 8: return &RANGES_8[band];
        default: break;
        }
    }
    TRACE_ERR("Unknown number of bands");
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Channel object

cParametricEQ::cParametricEQ(char const* name, UBYTE bands, cParametricEQDriver* driver,
                             cNonVolatileStorageManager& storage, double scale, double samplePeriod,
                             double sampleRate, ULONG scaleWord, bool forceDefaults, bool enabled, bool xover,
                             UBYTE ways, UBYTE way)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mBands(bands),
      mDriver(driver),
      mScale(scale),
      mSamplePeriod(samplePeriod),
      mSampleRate(sampleRate),
      mScaleWord(scaleWord),
      mEnabled(enabled),
      mXOver(xover),
      mNumberOfXOverWays(ways),
      mXOverBandNumber(way),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mWords(mCells.Take(size_t(20) * bands)),
      mGains(mCells.Take(size_t(2) * bands)),
      mFrequencies(mCells.Take(size_t(2) * bands)),
      mQs(mCells.Take(size_t(2) * bands)),
      mTypes(mCells.Take(bands)),
      mBandBypass(mCells.Take(bands)),
      mBypass(mCells.Take(1))
{
    // The regions taken above come to 20 + 2 + 2 + 2 + 1 + 1 = 28 bytes a band plus one for the
    // bypass, 225 bytes for 8 bands. Changing a size or the order of the regions changes where
    // stored settings are found. When Close returns false, the defaults are stored first and the
    // cells sealed after, so the seal covers complete settings.
    if (!mCells.Close(forceDefaults)) {
        LoadDefaults();
        mCells.Seal();
    } else {
        // Kept settings already hold finished coefficient words, so they only have to be sent to
        // the processor; no design is run.
        UpdateParametric();
    }
    // Scenes are kept off until the channel hands over its filter or resets the block.
    SetRecallFilter(true);
}

// Unregisters while this class's overrides and cells still exist; in the base destructor they
// would be gone.
cParametricEQ::~cParametricEQ() { Unregister(); }

// The order of the stored words and of the band records. FromCacheOrder must stay its exact
// inverse, and CacheWords must fill the same places, or coefficients are swapped without any
// error. The processor takes another order, which WriteBiquad sees to.
void cParametricEQ::ToCacheOrder(sBiquadWords const& words, SLONG out[5])
{
    out[0] = words.b0;
    out[1] = words.b1;
    out[2] = words.b2;
    out[3] = words.a1;
    out[4] = words.a2;
}

sBiquadWords cParametricEQ::FromCacheOrder(SLONG const in[5])
{
    sBiquadWords w;
    w.b0 = in[0];
    w.b1 = in[1];
    w.b2 = in[2];
    w.a1 = in[3];
    w.a2 = in[4];
    return w;
}

// Five 4-byte words, three 2-byte settings and two single bytes make 28 bytes. ReadBand takes the
// fields in this same order, and the intermediate's two readers skip the first 20 bytes, so a
// change here has to be made in all three.
void cParametricEQ::WriteBandRecord(cRecordWriter& record, sBand const& band)
{
    for (SLONG w : band.words)
        record.Long(static_cast<ULONG>(w));
    record.SignedWord(band.gain);
    record.Word(band.frequency);
    record.Word(band.q);
    record.Byte(band.type);
    record.Byte(band.bypass);
}

// The band number goes in front, which makes 29 bytes; the all-bands record has no numbers and
// relies on band order.
QByteArray cParametricEQ::BandSetRecord(UBYTE band, sBand const& value)
{
    cRecordWriter record;
    record.Byte(band);
    WriteBandRecord(record, value);
    return record.Bytes();
}

// A band beyond the count gives a default-constructed band and reads no cell.
cParametricEQ::sBand cParametricEQ::GetBand(UBYTE band) const
{
    sBand b;
    if (band >= mBands)
        return b;
    // Each band has 20 bytes of words: a1 of band 2 (k = 3) starts at byte 20 * 2 + 4 * 3 = 52.
    for (int k = 0; k < 5; ++k)
        b.words[k] = static_cast<SLONG>(ReadCellLong(mWords + 20 * band + 4 * k));
    b.gain = static_cast<SWORD>(ReadCellWord(mGains + 2 * band));
    b.frequency = ReadCellWord(mFrequencies + 2 * band);
    b.q = ReadCellWord(mQs + 2 * band);
    b.type = mTypes[band];
    b.bypass = mBandBypass[band];
    return b;
}

// Changes the cells only. The words are taken as given, not recomputed from the settings beside
// them, and a WriteBand call has to follow for the processor to get them.
void cParametricEQ::StoreBand(UBYTE band, sBand const& value)
{
    if (band >= mBands)
        return;
    for (int k = 0; k < 5; ++k)
        WriteCellLong(mWords + 20 * band + 4 * k, static_cast<ULONG>(value.words[k]));
    WriteCellWord(mGains + 2 * band, static_cast<UWORD>(value.gain));
    WriteCellWord(mFrequencies + 2 * band, value.frequency);
    WriteCellWord(mQs + 2 * band, value.q);
    mTypes[band] = value.type;
    mBandBypass[band] = value.bypass;
}

// Sends what the cells hold, so StoreBand must come first. While the PEQ is disabled nothing is
// sent, which keeps the companion PEQ off the coefficient block it shares with the graphic EQ; its
// settings can still be stored meanwhile.
void cParametricEQ::WriteBand(UBYTE band) const
{
    if (!mEnabled || !mDriver || band >= mBands)
        return;
    sBand const b = GetBand(band);
    mDriver->UpdateCoefficients(band, FromCacheOrder(b.words));
}

void cParametricEQ::UpdateParametric()
{
    for (UBYTE b = 0; b < mBands; ++b)
        WriteBand(b);
}

void cParametricEQ::SetEnabled(bool enabled)
{
    // Set before the update, since WriteBand tests it. Enabling sends all bands because changes
    // made while disabled only reached the cells. Disabling sends nothing and leaves the last
    // coefficients in the processor until something else writes there.
    mEnabled = enabled;
    if (mEnabled)
        UpdateParametric();
}

// Rescales the coefficient by the ratio of the object's own scale word to the library's, so one
// conversion serves any scale word: half the scale word gives half the result.
SLONG cParametricEQ::Word(double coefficient) const
{
    // The word scale is 2^28 in every unit PEQ; the conversion holds the word to its range.
    return cBiquadFunctions::CoefficientWord(coefficient * (static_cast<double>(mScaleWord) /
                                                            cBiquadFunctions::COEFF_WORD_SCALE));
}

void cParametricEQ::CacheWords(sBiquadCoeffs const& c, SLONG words[5]) const
{
    words[0] = Word(c.b0);
    words[1] = Word(c.b1);
    words[2] = Word(c.b2);
    words[3] = Word(c.a1);
    words[4] = Word(c.a2);
}

// Replaces a band's five words and keeps its settings. Nothing is sent to the processor or
// announced here.
void cParametricEQ::UpdateCoeffCache(UBYTE band, sBiquadCoeffs const& c)
{
    if (band >= mBands)
        return;
    sBand b = GetBand(band);
    CacheWords(c, b.words);
    StoreBand(band, b);
}

// A bell of 0 dB gain has a numerator and denominator that cancel, so it passes the signal
// unchanged. The frequency still decides the individual words, which is why the defaults carry a
// design frequency.
void cParametricEQ::FlatBellWords(double frequency, SLONG words[5]) const
{
    cBiquadFunctions const designs;
    double const G = 0.0;
    double const Q = cBiquadFunctions::Q_FLAT_BELL;
    sBiquadCoeffs c;
    designs.Bell(G, frequency, Q, mScale, mSamplePeriod, c.b0, c.b1, c.b2, c.a1, c.a2);
    // A scale or sample period that leaves the bell unusable gives the library's flat section.
    if (!cBiquadFunctions::IsUsable(c))
        designs.CalculateXOverFlatCoeffs(c);
    CacheWords(c, words);
}

// Stores the defaults, sends them and announces them, in that order. Used for a first start, for
// Reset and for CopyDefaults; the recall filter is not touched here.
void cParametricEQ::LoadDefaults()
{
    if (mXOver) {
        LoadXOverDefaults();
    } else {
        // Stays null for band counts without a table, 3 and 6 among them.
        sDefaultBand const* defaults = nullptr;
        switch (mBands) {
        case 1: defaults = DEFAULTS_1; break;
        case 2: defaults = DEFAULTS_2; break;
        case 4: defaults = DEFAULTS_4; break;
        case 8: defaults = DEFAULTS_8; break;
        default: TRACE_ERR("Unknown number of bands"); break;
        }
        for (UBYTE band = 0; band < mBands; ++band) {
            // Starts from the stored band, so that type and frequency are kept when there is no
            // table to replace them.
            sBand b = GetBand(band);
            b.gain = 0;
            b.q = DEFAULT_Q_WORD;
            b.bypass = 0;
            if (defaults) {
                b.type = defaults[band].type;
                b.frequency = defaults[band].frequency;
                // The words are flat whatever the type: a 1-band PEQ shows a high-pass at 100 Hz
                // by default but does not cut. The filter takes effect once the intermediate
                // designs the band and sends it back as a band set.
                FlatBellWords(defaults[band].design, b.words);
            } else {
                for (SLONG& w : b.words)
                    w = cBiquadFunctions::CoefficientWord(0.0);
            }
            StoreBand(band, b);
        }
    }
    *mBypass = 0;
    // The announcement comes last, when the cells and the processor already hold the values it
    // reports.
    UpdateParametric();
    InformObjectsOfNewSettings();
}

void cParametricEQ::LoadXOverDefaults()
{
    // The cuts sit in fixed places, bands 0 and 1 for the low cut and 6 and 7 for the high cut, so
    // the layout needs exactly 8 bands. On this and the next two refusals the bands keep their
    // stored values, and LoadDefaults still clears the bypass, writes and announces.
    if (mBands != 8) {
        TRACE_ERR("XOver without the correct number of bands");
        return;
    }
    if (mNumberOfXOverWays < 2 || mNumberOfXOverWays > 4) {
        TRACE_ERR("mNumberOfXOverWays = %d", mNumberOfXOverWays);
        return;
    }
    // Checked after the number of ways, so the table row is known to exist and the entry read
    // below is one that is filled in for that row.
    if (mXOverBandNumber >= mNumberOfXOverWays) {
        TRACE_ERR("mXOverBandNumber = %d", mXOverBandNumber);
        return;
    }
    cBiquadFunctions const designs;
    // The middle way of three reads row 1, entry 1: low cut 1 kHz, high cut 8 kHz.
    sCut const& low = XOVER_CUTS[mNumberOfXOverWays - 2][mXOverBandNumber][0];
    sCut const& high = XOVER_CUTS[mNumberOfXOverWays - 2][mXOverBandNumber][1];
    for (UBYTE band = 0; band < mBands; ++band) {
        sBand b;
        b.gain = 0;
        b.q = DEFAULT_Q_WORD;
        b.bypass = 0;
        // In the lower way of two, bands 0 and 1 find no low cut and become flat bells, bands 2 to
        // 5 have no cut at all, and bands 6 and 7 become low-passes at 4 kHz.
        sCut const* cut = band <= 1 ? &low : (band >= 6 ? &high : nullptr);
        if (cut && cut->frequency != 0) {
            // The low cut is made by a high-pass and the high cut by a low-pass. Both bands of a
            // pair get the same type and frequency; the band number goes into the design with
            // them.
            b.type = band <= 1 ? nPEQ::PEQ_HPASS_LWR_24 : nPEQ::PEQ_LPASS_LWR_24;
            b.frequency = cut->frequency;
            sBiquadCoeffs c;
            designs.CalculateXOverCoeffs(band, b.type, cut->design, c);
            CacheWords(c, b.words);
        } else {
            b.type = nPEQ::PEQ_BELL;
            b.frequency = XOVER_MIDDLE_FREQUENCY;
            FlatBellWords(XOVER_MIDDLE_DESIGN, b.words);
        }
        StoreBand(band, b);
    }
}

// Lifts the protection set by the constructor before loading, so scene recalls reach the block
// from then on. CopyDefaults loads the same values but leaves the recall filter as it is.
void cParametricEQ::Reset()
{
    SetRecallFilter(false);
    LoadDefaults();
}

bool cParametricEQ::CopyDefaults()
{
    LoadDefaults();
    return true;
}

// Bands in order, then the bypass: 28 * 8 + 1 = 225 bytes for 8 bands. The status record is this
// with a version byte in front.
void cParametricEQ::WriteAllBandsRecord(cRecordWriter& record) const
{
    for (UBYTE band = 0; band < mBands; ++band)
        WriteBandRecord(record, GetBand(band));
    record.Byte(*mBypass);
}

QByteArray cParametricEQ::AllBandsRecord() const
{
    cRecordWriter record;
    WriteAllBandsRecord(record);
    return record.Bytes();
}

// The all-bands record ends with the bypass as well, so a receiver of that record alone still has
// the whole state.
void cParametricEQ::InformObjectsOfNewSettings()
{
    InformByte(BYPASS, *mBypass);
    Inform(ALL_BANDS, AllBandsRecord());
}

namespace {
// Reads one band's 28 bytes (after the band number of a band set).
cParametricEQ::sBand ReadBand(cRecordReader& reader)
{
    // The caller must have checked the length: the fields are read one after another with no test
    // here.
    cParametricEQ::sBand b;
    for (SLONG& w : b.words)
        w = static_cast<SLONG>(reader.Long());
    b.gain = reader.SignedWord();
    b.frequency = reader.Word();
    b.q = reader.Word();
    b.type = reader.Byte();
    b.bypass = reader.Byte();
    return b;
}

// Kept apart from the settings comparison because only a change of words calls for a write to the
// processor.
bool SameWords(cParametricEQ::sBand const& a, cParametricEQ::sBand const& b)
{
    for (int k = 0; k < 5; ++k)
        if (a.words[k] != b.words[k])
            return false;
    return true;
}

bool SameSettings(cParametricEQ::sBand const& a, cParametricEQ::sBand const& b)
{
    return a.gain == b.gain && a.frequency == b.frequency && a.q == b.q && a.type == b.type && a.bypass == b.bypass;
}
} // namespace

void cParametricEQ::SetBand(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    // Length is checked before anything is read, so a short message changes nothing and is not
    // passed on to linked objects.
    if (!reader.Has(BAND_SET_LENGTH)) {
        TRACE_ERR("%s - band set of %d bytes, %d expected; ignored", GetName(), message.GetLength(),
                  BAND_SET_LENGTH);
        DoNotEcho();
        return;
    }
    UBYTE const band = reader.Byte();
    if (band >= mBands) {
        TRACE_ERR("Parametric EQ Band number out-of-range = %d", band);
        return;
    }
    StoreBand(band, ReadBand(reader));
    // WriteBand reads the band back from the cells, so it has to follow StoreBand.
    WriteBand(band);
}

void cParametricEQ::SetAllBands(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    // 28 bytes a band and the bypass at the end, with no band numbers: 225 bytes for 8 bands, so a
    // record made for another band count with fewer bands is refused.
    int const length = BAND_RECORD_LENGTH * mBands + 1;
    if (!reader.Has(length)) {
        TRACE_ERR("%s - all bands of %d bytes, %d expected; ignored", GetName(), message.GetLength(), length);
        DoNotEcho();
        return;
    }
    // The bypass can only be read after the last band, because the reader moves forward through
    // the record.
    for (UBYTE band = 0; band < mBands; ++band) {
        StoreBand(band, ReadBand(reader));
        WriteBand(band);
    }
    *mBypass = reader.Byte();
}

bool cParametricEQ::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    switch (parameter) {
    case BAND_SET:
        SetBand(message);
        return true;
    case ALL_BANDS:
        SetAllBands(message);
        return true;
    case BYPASS:
        // Returns true although nothing is stored: the parameter is known, only its data is
        // missing. False is kept for parameters this object does not have.
        if (!HasByte(message)) {
            TRACE_ERR("%s - bypass without its byte; ignored", GetName());
            DoNotEcho();
            return true;
        }
        // The intermediate sends flat sections for a bypassed PEQ: the words stay as they are.
        *mBypass = message.GetDataBufferUBYTE(0);
        return true;
    default:
        return false;
    }
}

// Answers the two parameters that describe the current state. A band set is an edit to one band
// and has no single current value, so it is not answered.
bool cParametricEQ::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case ALL_BANDS:
        WriteAllBandsRecord(value);
        return true;
    case BYPASS:
        value.Byte(*mBypass);
        return true;
    default:
        return false;
    }
}

// Turns away a request to sync to the band set before the base class can try to read it; other
// methods go through unchanged.
void cParametricEQ::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod == PARAMETER_BASE + BAND_SET) {
        TRACE_ERR("M_EQ_BAND_SET - Cannot by read");
        return;
    }
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

bool cParametricEQ::GetStatusRecord(cRecordWriter& record) const
{
    // Version, bands and bypass: 1 + 224 + 1 = 226 bytes for 8 bands.
    record.Reserve(BAND_RECORD_LENGTH * mBands + 2);
    record.Byte(PEQ_VERSION1);
    WriteAllBandsRecord(record);
    return true;
}

// Compares the recalled status with the cells band by band, and stores and writes only what
// differs. The second argument is not used. A status that is empty, too short or of another
// version is logged and dropped whole, still with true as the answer.
bool cParametricEQ::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    int const length = BAND_RECORD_LENGTH * mBands + 2;
    if (!reader.Has(1)) {
        TRACE_ERR("%s - empty status; ignored", GetName());
        return true;
    }
    if (reader.Byte() != PEQ_VERSION1) {
        TRACE_ERR("PEQ - Mismatch version numbers");
        return true;
    }
    // The version byte has already been read, so one byte less must remain: 225 of 226 for 8
    // bands.
    if (!reader.Has(length - 1)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), length);
        return true;
    }
    bool changed = false;
    for (UBYTE band = 0; band < mBands; ++band) {
        // Both copies are taken before StoreBand, which would otherwise overwrite the values to
        // compare with. The new band is read even when it turns out equal, to move the reader on
        // to the next one.
        sBand const stored = GetBand(band);
        sBand const next = ReadBand(reader);
        bool const wordsChanged = !SameWords(stored, next);
        if (!wordsChanged && SameSettings(stored, next))
            continue;
        changed = true;
        StoreBand(band, next);
        // A change of settings alone, such as the type of a band whose words stay the same, is
        // stored and announced without touching the processor.
        if (wordsChanged)
            WriteBand(band);
    }
    UBYTE const bypass = reader.Byte();
    if (bypass != *mBypass) {
        *mBypass = bypass;
        changed = true;
    }
    // One announcement covers all changed bands, and recalling the state already in force
    // announces nothing.
    if (changed)
        InformObjectsOfNewSettings();
    return true;
}

// ---------------------------------------------------------------------------------------
// Driver

cParametricEQDriver::cParametricEQDriver(char const* name, UBYTE bands, cNonVolatileStorageManager& storage,
                                         double scale, double samplePeriod, double sampleRate, ULONG scaleWord,
                                         UWORD baseAddress, cFPGAAudioProc* processor, bool forceDefaults,
                                         bool enabled, bool xover, UBYTE ways, UBYTE way)
    : mProcessor(processor), mBaseAddress(baseAddress)
{
    // The processor and base address are initialised before this because the new object already
    // calls UpdateCoefficients from its constructor. At that moment mEQ is still unset, so that
    // path must not rely on it.
    mEQ = new cParametricEQ(name, bands, this, storage, scale, samplePeriod, sampleRate, scaleWord, forceDefaults,
                            enabled, xover, ways, way);
    mAudioObject = mEQ;
}

cParametricEQDriver::~cParametricEQDriver()
{
    // mEQ and mAudioObject point to the same object. Clearing mEQ first means that Reset and
    // SetRecallFilter find null rather than an object being destroyed.
    mEQ = nullptr;
    DestroyAudioObject();
}

void cParametricEQDriver::Reset()
{
    if (mEQ)
        mEQ->Reset();
}

void cParametricEQDriver::SetRecallFilter(bool protect)
{
    if (mEQ)
        mEQ->SetRecallFilter(protect);
}

void cParametricEQDriver::UpdateCoefficients(UBYTE band, sBiquadWords const& words)
{
    // Five words a band: band 3 starts at the base address + 15.
    WriteBiquad(mProcessor, static_cast<UWORD>(mBaseAddress + 5 * band), words);
}

// The processor's call takes b2, b1, b0, a2, a1, each group reversed from the cache order. Without
// a processor nothing is written, so a PEQ built without hardware still stores and announces its
// settings.
void cParametricEQDriver::WriteBiquad(cFPGAAudioProc* processor, UWORD address, sBiquadWords const& words)
{
    if (!processor)
        return;
    processor->WriteOneBiquad(address, static_cast<ULONG>(words.b2), static_cast<ULONG>(words.b1),
                              static_cast<ULONG>(words.b0), static_cast<ULONG>(words.a2),
                              static_cast<ULONG>(words.a1));
}

// ---------------------------------------------------------------------------------------
// Intermediate

cParametricEqIntermediate::cParametricEqIntermediate(char const* name, UBYTE bands, char const* channel1,
                                                     char const* channel2, double scale, bool allowFullRange,
                                                     bool bellWidth, double sampleRate, double samplePeriod,
                                                     ULONG scaleWord)
    : cProcessingObject(name, static_cast<UWORD>(BAND_PARAMETER_KINDS * bands + FIRST_BAND_PARAMETER)),
      mBands(bands),
      mChannel1(channel1 ? channel1 : ""),
      mChannel2(channel2 ? channel2 : ""),
      mScale(scale),
      mAllowFullRange(allowFullRange),
      mBellWidth(bellWidth),
      mSampleRate(sampleRate),
      mSamplePeriod(samplePeriod),
      mScaleWord(scaleWord),
      mGains(bands, 0),
      mFrequencies(bands, 0),
      mQs(bands, 0),
      mSelectSwitchValues(bands, 0),
      mBandBypass(bands, 0)
{
    // The band values are all zero at this point; the synced links bring in the channel's real
    // ones.
    CreateAssignments(channel1, channel2);
}

cParametricEqIntermediate::~cParametricEqIntermediate() { Unregister(); }

void cParametricEqIntermediate::CreateAssignments(char const* channel1, char const* channel2)
{
    // Without a first channel or a name of its own the object makes no links, not even to a second
    // channel.
    if (!channel1 || !*channel1 || !HasName())
        return;
    // The second channel's links go first: the first channel's synced all-bands record and
    // bypass then reach the second channel through this object, so a stereo pair's second
    // channel takes over the first one's settings.
    if (channel2 && *channel2) {
        // The second channel hears the same three parameters as the first, so each band set that
        // leaves this object reaches both channels of a pair.
        for (UWORD p : {BAND_SET, ALL_BANDS, CHANNEL_BYPASS})
            cAudioDriver::QueueLink(GetName(), UWORD(PARAMETER_BASE + p), channel2, UWORD(PARAMETER_BASE + p), false,
                                    false, false);
    }
    // A band set cannot be read, so this link asks for no sync, while the two below do.
    cAudioDriver::QueueLink(channel1, PARAMETER_BASE + BAND_SET, GetName(), PARAMETER_BASE + BAND_SET, false, false,
                            true);
    cAudioDriver::QueueLink(channel1, PARAMETER_BASE + ALL_BANDS, GetName(), PARAMETER_BASE + ALL_BANDS, true, false,
                            false);
    // Queued after the all-bands link: the bypass sets mSynced and so opens the object to page
    // edits, and in this order the band values are already in.
    cAudioDriver::QueueLink(channel1, PARAMETER_BASE + CHANNEL_BYPASS, GetName(), PARAMETER_BASE + CHANNEL_BYPASS,
                            true, false, true);
}

// Gives 0 when there is no table entry. BandWords takes a range of 0 to 0 as no limit.
UWORD cParametricEqIntermediate::GetFrequencyRangesLower(UBYTE bands, UBYTE band)
{
    sFrequencyRange const* range = NormalFrequencyRange(bands, band);
    return range ? range->lower : 0;
}

UWORD cParametricEqIntermediate::GetFrequencyRangesUpper(UBYTE bands, UBYTE band)
{
    sFrequencyRange const* range = NormalFrequencyRange(bands, band);
    return range ? range->upper : 0;
}

void cParametricEqIntermediate::FrequencyRange(UBYTE band, UWORD& lower, UWORD& upper) const
{
    if (mAllowFullRange) {
        lower = FULL_RANGE_LOWER;
        upper = FULL_RANGE_UPPER;
        return;
    }
    lower = GetFrequencyRangesLower(mBands, band);
    upper = GetFrequencyRangesUpper(mBands, band);
}

// For a notch the Q field holds a depth from 0 to 3.5 instead of a Q from 0.5 to 6, so the limits
// depend on the type. They have to be sent again when the type changes.
void cParametricEqIntermediate::QRange(UBYTE band, UWORD& lower, UWORD& upper) const
{
    bool const notch = band < mBands && mSelectSwitchValues[band] == nPEQ::PEQ_NOTCH;
    lower = notch ? 0 : Q_RANGE_LOWEST;
    upper = notch ? NOTCH_RANGE_HIGHEST : Q_RANGE_HIGHEST;
}

void cParametricEqIntermediate::SendRange(UWORD parameter, UWORD lower, UWORD upper)
{
    // Lower and upper limit, then a zero byte, 5 bytes in all. ParameterValue answers a read of a
    // range in the same form.
    cRecordWriter range;
    range.Word(lower);
    range.Word(upper);
    range.Byte(0);
    Inform(parameter, range.Bytes());
}

void cParametricEqIntermediate::SendQRange(UBYTE band)
{
    UWORD lower;
    UWORD upper;
    QRange(band, lower, upper);
    SendRange(BandParameter(BAND_Q_RANGE, band), lower, upper);
}

// Turns a band's stored settings and both bypasses into coefficient words. Returns false with zero
// words for a band beyond the count, and false after logging for a type the library does not know.
// The settings themselves are not changed.
bool cParametricEqIntermediate::BandWords(UBYTE band, sBiquadWords& words) const
{
    words = sBiquadWords();
    if (band >= mBands)
        return false;
    cBiquadFunctions const designs;
    int const type = mSelectSwitchValues[band];
    // Gain and Q words both count in 1/256: a gain word of 1536 is 6.0 dB and a Q word of 128 is
    // 0.5.
    double const G = mGains[band] / 256.0;
    double Q = mQs[band] / 256.0;
    // The design keeps to the band's range: the pages offer no other.
    UWORD lower;
    UWORD upper;
    FrequencyRange(band, lower, upper);
    UWORD frequency = mFrequencies[band];
    // Only the design is clamped; RefreshBand still sends the stored frequency. With the normal
    // ranges of 4 bands, band 0 set to 30615 (400 Hz) is designed at its upper limit 26007 (200
    // Hz).
    if (lower != 0 || upper != 0) {
        if (frequency < lower)
            frequency = lower;
        if (frequency > upper)
            frequency = upper;
    }
    double const f = UWORDToFreq(frequency);
    // Either bypass is enough for a flat band. The channel PEQ does no bypassing of its own, so
    // this is where both take effect.
    bool const flat = mBypass != 0 || mBandBypass[band] != 0;
    sBiquadCoeffs c;
    bool ok;
    if (flat) {
        // The flat design is given the whole row number itself, not the Q looked up from the table
        // as below.
        if (mBellWidth && type == nPEQ::PEQ_BELL)
            Q = std::trunc(Q);
        ok = designs.CalculatePEQFlatCoeffs(type, f, Q, c);
    } else {
        if (mBellWidth && type == nPEQ::PEQ_BELL) {
            // A bell's Q word stands for a table row here: 1408 / 256 = 5.5 truncates to row 5, a
            // Q of 1.415. Rows past the end are held at 24, so the index stays within the 25
            // entries.
            double const row = std::trunc(Q);
            Q = BELL_WIDTH_Q[row < 0.0 ? 0 : (row > 24.0 ? 24 : static_cast<int>(row))];
        }
        ok = designs.CalculatePEQCoeffs(band, type, G, f, Q, c);
    }
    if (!ok)
        TRACE_ERR("Unknown filter type!!");
    // c stays zero for an unknown type: the band is sent with zero coefficients.
    double const scale = static_cast<double>(mScaleWord) / cBiquadFunctions::COEFF_WORD_SCALE;
    words.b0 = cBiquadFunctions::CoefficientWord(c.b0 * scale);
    words.b1 = cBiquadFunctions::CoefficientWord(c.b1 * scale);
    words.b2 = cBiquadFunctions::CoefficientWord(c.b2 * scale);
    words.a1 = cBiquadFunctions::CoefficientWord(c.a1 * scale);
    words.a2 = cBiquadFunctions::CoefficientWord(c.a2 * scale);
    return ok;
}

// The way out for page edits: designs the band again and announces words and settings together as
// one band set, which the links carry to the channel PEQs to be stored and written. The handlers
// must change their value before calling it.
void cParametricEqIntermediate::RefreshBand(UBYTE band)
{
    if (band >= mBands)
        return;
    sBiquadWords words;
    // The result is not tested: a band of unknown type goes out with zero words, as described in
    // BandWords.
    BandWords(band, words);
    cParametricEQ::sBand value;
    cParametricEQ::ToCacheOrder(words, value.words);
    value.gain = mGains[band];
    value.frequency = mFrequencies[band];
    value.q = mQs[band];
    value.type = mSelectSwitchValues[band];
    value.bypass = mBandBypass[band];
    Inform(BAND_SET, cParametricEQ::BandSetRecord(band, value));
}

// Takes over a band changed elsewhere and tells the pages. It does not call RefreshBand, since the
// sender has already designed the words, and a new band set in answer to each one received could
// go round without end.
void cParametricEqIntermediate::NewEQBandSet(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    if (!reader.Has(cParametricEQ::BAND_SET_LENGTH)) {
        TRACE_ERR("%s - band set of %d bytes; ignored", GetName(), message.GetLength());
        DoNotEcho();
        return;
    }
    UBYTE const band = reader.Byte();
    // A band this object has no values for is only passed on (the channel PEQ refuses it).
    if (band >= mBands)
        return;
    // Passes over the five 4-byte coefficient words; this object works out its own from the
    // settings.
    reader.Skip(20);
    SWORD const gain = reader.SignedWord();
    UWORD const frequency = reader.Word();
    UWORD const q = reader.Word();
    UBYTE const type = reader.Byte();
    UBYTE const bypass = reader.Byte();
    // Each value is stored and announced only if it differs, so the pages are not sent what they
    // already show.
    if (gain != mGains[band]) {
        mGains[band] = gain;
        InformGain(BandParameter(BAND_GAIN, band), gain);
    }
    if (frequency != mFrequencies[band]) {
        mFrequencies[band] = frequency;
        InformWord(BandParameter(BAND_FREQUENCY, band), frequency);
    }
    if (q != mQs[band]) {
        mQs[band] = q;
        InformWord(BandParameter(BAND_Q, band), q);
    }
    if (type != mSelectSwitchValues[band]) {
        mSelectSwitchValues[band] = type;
        InformByte(BandParameter(BAND_TYPE, band), type);
    }
    if (bypass != mBandBypass[band]) {
        mBandBypass[band] = bypass;
        InformByte(BandParameter(BAND_BYPASS, band), bypass);
    }
}

// Replaces the values of all bands and the bypass, then announces every band setting whether it
// changed or not. Like NewEQBandSet it designs nothing, because the record comes with finished
// words.
void cParametricEqIntermediate::NewEQParametricSet(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    if (!reader.Has(cParametricEQ::BAND_RECORD_LENGTH * mBands + 1)) {
        TRACE_ERR("%s - all bands of %d bytes; ignored", GetName(), message.GetLength());
        DoNotEcho();
        return;
    }
    for (UBYTE band = 0; band < mBands; ++band) {
        reader.Skip(20);
        mGains[band] = reader.SignedWord();
        mFrequencies[band] = reader.Word();
        mQs[band] = reader.Word();
        mSelectSwitchValues[band] = reader.Byte();
        mBandBypass[band] = reader.Byte();
    }
    mBypass = reader.Byte();
    UpdateFrontEnd();
}

// Sends the type and its Q range ahead of the Q itself, so a page has the limits before the value
// they apply to.
void cParametricEqIntermediate::UpdateFrontEnd()
{
    for (UBYTE band = 0; band < mBands; ++band) {
        InformByte(BandParameter(BAND_TYPE, band), mSelectSwitchValues[band]);
        SendQRange(band);
        InformGain(BandParameter(BAND_GAIN, band), mGains[band]);
        InformWord(BandParameter(BAND_FREQUENCY, band), mFrequencies[band]);
        InformWord(BandParameter(BAND_Q, band), mQs[band]);
        InformByte(BandParameter(BAND_BYPASS, band), mBandBypass[band]);
    }
}

// The bands keep their own bypass flags; only the words change. Switching on sends each band as a
// flat section, and switching off designs each from its stored settings again. mBypass must be set
// first because BandWords reads it.
void cParametricEqIntermediate::NewBypass(UBYTE bypass)
{
    mBypass = bypass;
    InformByte(CHANNEL_BYPASS, mBypass);
    for (UBYTE band = 0; band < mBands; ++band)
        RefreshBand(band);
}

void cParametricEqIntermediate::SetAllowFullFreqRange(UBYTE value)
{
    if (mBands != 4) {
        TRACE_ERR("Setting Full Freq Range for < 4 band PEQ");
        return;
    }
    // Set before the loop: SetNormalFrequencyRange may redesign a band, and BandWords picks its
    // limits by this flag.
    mAllowFullRange = UBYTEToBool(value);
    for (UBYTE band = 0; band < mBands; ++band) {
        // Widening only sends new limits, since a frequency within the normal range is not moved
        // by it. Narrowing may have to move frequencies as well.
        if (mAllowFullRange)
            SendRange(BandParameter(BAND_FREQUENCY_RANGE, band), FULL_RANGE_LOWER, FULL_RANGE_UPPER);
        else
            SetNormalFrequencyRange(band);
    }
}

void cParametricEqIntermediate::SetNormalFrequencyRange(UBYTE band)
{
    UWORD const lower = GetFrequencyRangesLower(mBands, band);
    UWORD const upper = GetFrequencyRangesUpper(mBands, band);
    SendRange(BandParameter(BAND_FREQUENCY_RANGE, band), lower, upper);
    UWORD frequency = mFrequencies[band];
    if (frequency < lower)
        frequency = lower;
    else if (frequency > upper)
        frequency = upper;
    // A band already inside its range is left alone. One outside is moved, shown on the pages and
    // designed again: band 0 of 4 at 30615 goes to 26007.
    if (frequency != mFrequencies[band]) {
        mFrequencies[band] = frequency;
        InformWord(BandParameter(BAND_FREQUENCY, band), frequency);
        RefreshBand(band);
    }
}

bool cParametricEqIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    switch (parameter) {
    case BAND_SET:
        NewEQBandSet(message);
        return true;
    case ALL_BANDS:
        NewEQParametricSet(message);
        return true;
    case CHANNEL_BYPASS:
        if (!HasByte(message)) {
            DoNotEcho();
            return true;
        }
        // A report from the channel, so no band is designed again: the words that belong to this
        // state are in the channel already. Only the pages are told.
        mBypass = message.GetDataBufferUBYTE(0);
        InformByte(PAGE_BYPASS, mBypass);
        // From here on page edits are accepted.
        mSynced = true;
        return true;
    case PAGE_BYPASS:
        // Held back until the sync like the band edits below; NewBypass would otherwise send all
        // bands with their initial zeros.
        if (!mSynced || !HasByte(message)) {
            DoNotEcho();
            return true;
        }
        NewBypass(message.GetDataBufferUBYTE(0));
        return true;
    case ALLOW_FULL_RANGE:
        if (!HasByte(message)) {
            DoNotEcho();
            return true;
        }
        SetAllowFullFreqRange(message.GetDataBufferUBYTE(0));
        return true;
    default:
        break;
    }
    if (parameter < FIRST_BAND_PARAMETER)
        return false;
    // Band parameters are grouped by kind, with the bands in order inside each kind. With 8 bands,
    // index 19 is kind 19 / 8 = 2 and band 19 % 8 = 3.
    UWORD const index = static_cast<UWORD>(parameter - FIRST_BAND_PARAMETER);
    auto const kind = static_cast<eBandParameter>(index / mBands);
    UBYTE const band = static_cast<UBYTE>(index % mBands);
    // The cast above accepts any number, so one past the last kind is caught here, before the
    // switch.
    if (kind >= BAND_PARAMETER_KINDS)
        return false;
    // Until the channel PEQ has reported, page edits would overwrite its settings with zeros.
    if (!mSynced) {
        DoNotEcho();
        return true;
    }
    // Gain, frequency and Q need a word and the type and bypass a byte. Ranges skip the length
    // test because their data is not read.
    bool const word = kind == BAND_GAIN || kind == BAND_FREQUENCY || kind == BAND_Q;
    if (kind != BAND_FREQUENCY_RANGE && kind != BAND_Q_RANGE && (word ? !HasWord(message) : !HasByte(message))) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), parameter, message.GetLength());
        DoNotEcho();
        return true;
    }
    switch (kind) {
    case BAND_GAIN: {
        // Gain travels in its own word form: UWORDToGain converts it here and GainToUWORD converts
        // it back in ParameterValue. It is then held to plus or minus MAX_GAIN.
        SWORD gain = UWORDToGain(message.GetDataBufferUWORD(0));
        if (gain > MAX_GAIN)
            gain = MAX_GAIN;
        if (gain < -MAX_GAIN)
            gain = -MAX_GAIN;
        mGains[band] = gain;
        RefreshBand(band);
        break;
    }
    case BAND_FREQUENCY:
        mFrequencies[band] = message.GetDataBufferUWORD(0);
        RefreshBand(band);
        break;
    case BAND_Q:
        mQs[band] = message.GetDataBufferUWORD(0);
        RefreshBand(band);
        break;
    case BAND_TYPE:
        mSelectSwitchValues[band] = message.GetDataBufferUBYTE(0);
        RefreshBand(band);
        // A notch has other limits than the remaining types, so the Q range follows each change of
        // type.
        SendQRange(band);
        break;
    case BAND_BYPASS:
        mBandBypass[band] = message.GetDataBufferUBYTE(0);
        RefreshBand(band);
        break;
    default:
        // Ranges come from this object; a page's range is only passed on.
        break;
    }
    return true;
}

// Answers a read of one parameter by the same kind and band arithmetic as ParameterMessage. False
// means there is no value, and nothing has been written to the record.
bool cParametricEqIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter == PAGE_BYPASS) {
        value.Byte(mBypass);
        return true;
    }
    if (parameter < FIRST_BAND_PARAMETER)
        return false;
    UWORD const index = static_cast<UWORD>(parameter - FIRST_BAND_PARAMETER);
    auto const kind = static_cast<eBandParameter>(index / mBands);
    UBYTE const band = static_cast<UBYTE>(index % mBands);
    switch (kind) {
    case BAND_GAIN: value.Word(GainToUWORD(mGains[band])); return true;
    case BAND_FREQUENCY: value.Word(mFrequencies[band]); return true;
    case BAND_Q: value.Word(mQs[band]); return true;
    case BAND_TYPE: value.Byte(mSelectSwitchValues[band]); return true;
    case BAND_BYPASS: value.Byte(mBandBypass[band]); return true;
    case BAND_FREQUENCY_RANGE: {
        UWORD lower;
        UWORD upper;
        FrequencyRange(band, lower, upper);
        value.Word(lower);
        value.Word(upper);
        value.Byte(0);
        return true;
    }
    case BAND_Q_RANGE: {
        UWORD lower = Q_RANGE_LOWEST;
        UWORD upper = Q_RANGE_HIGHEST;
        switch (mSelectSwitchValues[band]) {
        case nPEQ::PEQ_LFSHELF:
        case nPEQ::PEQ_HFSHELF:
        case nPEQ::PEQ_LPASS_BUTT_12:
        case nPEQ::PEQ_HPASS_BUTT_12:
            break;
        case nPEQ::PEQ_BELL:
        case nPEQ::PEQ_BELL_CONSTANT_Q:
            // With the bell-width option a bell's Q word is a table row, so its range runs from 0
            // to 3968 instead of from Q 0.5 to 6.
            if (mBellWidth) {
                lower = 0;
                upper = BELL_WIDTH_SYNC_HIGHEST;
            }
            break;
        case nPEQ::PEQ_NOTCH:
            lower = 0;
            upper = NOTCH_RANGE_HIGHEST;
            break;
        // Leaves before anything is written, so UpdateNewObject can drop the request.
        default:
            TRACE_ERR("Unknown filter type!! - mSelectSwitchValues[%d] = %d", band, mSelectSwitchValues[band]);
            return false;
        }
        value.Word(lower);
        value.Word(upper);
        value.Byte(0);
        return true;
    }
    default:
        return false;
    }
}

// Filters sync requests before the base class answers them: a band set and the full-range switch
// are refused, and a Q range is let through only if it has a value.
void cParametricEqIntermediate::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                UWORD sourceMethod)
{
    if (sourceMethod == PARAMETER_BASE + BAND_SET) {
        TRACE_ERR("M_EQ_BAND_SET - Do not sysnc to this (illogical)");
        return;
    }
    if (sourceMethod == PARAMETER_BASE + ALLOW_FULL_RANGE) {
        TRACE_ERR("Don't sync to individual channel Full Range PEQ Settings.  Sync to the PEQAttr object");
        return;
    }
    // A band's Q range of a type without a range is logged and answers nothing.
    UWORD const parameter = static_cast<UWORD>(sourceMethod - PARAMETER_BASE);
    // The method is tested first because the subtraction is done in UWORD: a method number below
    // PARAMETER_BASE wraps round to a large parameter.
    if (IsParameterMethod(sourceMethod) && parameter >= FIRST_BAND_PARAMETER &&
        (parameter - FIRST_BAND_PARAMETER) / mBands == BAND_Q_RANGE) {
        // A trial read whose content is thrown away; only its success counts.
        cRecordWriter value;
        if (!ParameterValue(parameter, value))
            return;
    }
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

// ---------------------------------------------------------------------------------------
// Builders of the channel chains and the audio core

namespace {
// Common to the three PEQ builders, which differ in processor, base address, enabled state and
// crossover use. Ways and way are passed as 0 outside a crossover, where LoadDefaults does not
// look at them.
cProcessingBlock* BuildPEQ(sBlockContext const& c, cFPGAAudioProc* processor, UWORD base, bool enabled, bool xover)
{
    return new cParametricEQDriver(c.mName, PEQ_BANDS, *c.mStorage, cBiquadFunctions::COEFF_SCALE,
                                   cBiquadFunctions::SAMPLE_PERIOD, cBiquadFunctions::SAMPLE_RATE, 0x10000000, base,
                                   processor, c.mForceDefaults, enabled, xover, xover ? c.mWays : 0,
                                   xover ? c.mWay : 0);
}
} // namespace

cProcessingBlock* BuildInputParametricEQ(sBlockContext const& c)
{
    cFPGAInputProc* const processor = c.mInputProcessor;
    // Without a processor the base address is 0, which is harmless because WriteBiquad then writes
    // nothing.
    return BuildPEQ(c, processor, processor ? processor->GetPEQCoeffBase(c.mChannel) : 0, true, false);
}

cProcessingBlock* BuildMixParametricEQ(sBlockContext const& c)
{
    cFPGAMixProc* const processor = c.mMixProcessor;
    // The one builder that passes the crossover flag on, so only this PEQ of a way starts with the
    // crossover cuts.
    return BuildPEQ(c, processor, processor ? processor->GetPEQCoeffBase(c.mChannel) : 0, true, c.mXOver);
}

// The graphic EQ's companion: on the graphic EQ's coefficient block, off until the graphic EQ
// hands it the block.
cProcessingBlock* BuildGEQParametricEQ(sBlockContext const& c)
{
    cFPGAMixProc* const processor = c.mMixProcessor;
    // Built disabled, so the writes in its constructor are held back and do not overwrite the
    // graphic EQ's coefficients in the shared block. It takes the ordinary defaults even in a
    // crossover way.
    return BuildPEQ(c, processor, processor ? processor->GetGEQCoeffBase(c.mChannel) : 0, false, false);
}

cNetObject* BuildParametricEQIntermediate(sIntermediateContext const& c)
{
    // Starts with the full frequency range allowed and the bell-width option off, so bell Q words
    // are read as plain Q. The band count, scale and sample rate have to match those in BuildPEQ,
    // since the channel stores the words designed here as they are.
    return new cParametricEqIntermediate(c.mName, PEQ_BANDS, c.mChannel1, c.mChannel2, cBiquadFunctions::COEFF_SCALE,
                                         true, false, cBiquadFunctions::SAMPLE_RATE, cBiquadFunctions::SAMPLE_PERIOD,
                                         0x10000000);
}
