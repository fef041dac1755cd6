/*
 * Keeps a test signal's settings in stored cells and turns them into oscillator, filter and gain
 * words for the monitor processor. Messages and status records write the cells first; the
 * coefficients are then worked out from the cells, so the store is the one source of truth. A new
 * type or status goes through UpdateWhileMuted and is finished by ActionTick, while frequency,
 * level and mute act directly. While mUpdate is set, OnGainChange writes nothing, which holds the
 * mute until the last tick. The driver creates the manager and drops writes when it has no
 * addresses.
 */
#include "UnitFirmware/Core/Metering/SignalGenerator.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double SAMPLE_RATE = cBiquadFunctions::SAMPLE_RATE;
constexpr double WORD_SCALE = 1073741824.0;   // 2^30
// Added to every designed word so that clearing the low four bits rounds it.
constexpr double WORD_ROUNDING = 127.0;

// A word of the range of SLONG, held at its ends.
SLONG HeldWord(double value)
{
    // Tested first because NaN would fail both range comparisons and reach the cast, which is
    // undefined for values SLONG cannot hold. Infinities also give 0 here, not an end of the
    // range.
    if (!std::isfinite(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return SLONG(-2147483647 - 1);
    return SLONG(value);
}

// A record's SWORD as a gain: -32768 is taken as off, like -32767.
GAIN AsGain(SWORD value) { return value < GAIN_OFF ? GAIN_OFF : value; }
} // namespace

// ---------------------------------------------------------------------------------------------
// Coefficients

SLONG cSignalGeneratorManager::CoefficientWord(double c)
{
    if (!std::isfinite(c))
        return SLONG(WORD_ROUNDING);
    // The fraction is cut towards zero before the rounding term is added: 0.5 gives 536870912 +
    // 127 = 536871039. At this scale the word reaches from -2 to just under 2.
    return HeldWord(std::trunc(c * WORD_SCALE) + WORD_ROUNDING);
}

SLONG cSignalGeneratorManager::OscCoef(double frequency)
{
    double const w = 2.0 * PI * frequency / SAMPLE_RATE;
    // No rounding term is added here, unlike CoefficientWord. At 0 Hz the product is 2^31, one
    // more than the word can hold, so HeldWord brings it to 2147483647.
    return HeldWord(std::trunc(2.0 * std::cos(w) * WORD_SCALE));
}

SLONG cSignalGeneratorManager::OscTapInit(double frequency)
{
    double const w = 2.0 * PI * frequency / SAMPLE_RATE;
    // At 8 kHz and 96 kHz sampling w is pi / 6, so the word is about 2^29, a half.
    return HeldWord(std::trunc(std::sin(w) * WORD_SCALE));
}

cSignalGeneratorManager::sNoiseSections cSignalGeneratorManager::FillCoeffsWhiteNoise()
{
    sNoiseSections s;
    s.mFirst.b0 = 0x40000000;    // 1
    s.mSecond.b0 = 0x4000000;    // 1/16
    return s;
}

cSignalGeneratorManager::sNoiseSections cSignalGeneratorManager::FillCoeffsPinkNoise()
{
    sNoiseSections s;
    // Fixed words in the order b2, b1, b0, a2, a1; the stored frequency has no part in pink noise.
    s.mFirst = {-8411067, 5776262, 14187455, 192414247, 879696028};
    s.mSecond = {626057792, -1283364088, 657439567, -57659164, 124635392};
    return s;
}

cSignalGeneratorManager::sNoiseSections cSignalGeneratorManager::FillCoeffsBandPassNoise(double frequency)
{
    // Below the range the level compensation outgrows its word; towards half the sample rate
    // the section's feedback does, and beyond it the section is unstable.
    double f = std::isfinite(frequency) ? frequency : MIN_BAND_PASS_FREQUENCY;
    if (f < MIN_BAND_PASS_FREQUENCY)
        f = MIN_BAND_PASS_FREQUENCY;
    if (f > MAX_BAND_PASS_FREQUENCY)
        f = MAX_BAND_PASS_FREQUENCY;

    double const W = 2.0 * PI * f;
    // T is the bilinear constant scaled so that the digital centre falls exactly on f. B then sets
    // a bandwidth of 0.22936 times the centre, a Q of about 4.36.
    double const T = W / std::tan(PI * f / SAMPLE_RATE);
    double const B = 0.22936 * W * T;
    double const D = 1.0 / (W * W + T * T + B);
    double const b0 = B * D;
    double const b1 = 0.0;
    // b2 = -b0 with b1 = 0 puts zeros at 0 Hz and at half the sample rate, and the gain at the
    // centre is 1.
    double const b2 = -B * D;
    // Both feedback terms carry a leading minus because the section adds its feedback, the same
    // sign convention as the analyser's table.
    double const a1 = -(2.0 * W * W - 2.0 * T * T) * D;
    double const a2 = -(T * T - B + W * W) * D;
    // The band widens in proportion to f, so its share of white noise power does too; a gain
    // falling with the square root of f evens that out. At 100 Hz g is 10^0.95 = 8.91, at 10 kHz
    // 10^-0.05 = 0.89.
    double const g = std::pow(10.0, -0.5 * std::log10(f) + 1.95);

    sNoiseSections s;
    s.mFirst = {CoefficientWord(b2), CoefficientWord(b1), CoefficientWord(b0), CoefficientWord(a2),
                CoefficientWord(a1)};
    // Divided by 16, as in the white noise path, since g itself would not fit a word that ends
    // just under 2: 8.91 becomes 0.557.
    s.mSecond = {0, 0, CoefficientWord(g / 16.0), 0, 0};
    return s;
}

GAIN cSignalGeneratorManager::LevelFromWord(UWORD word)
{
    // In 32 bits: a control near off stays near off instead of turning round to the top.
    return AddGains(UWORDToGain(word), -LEVEL_OFFSET);
}

UWORD cSignalGeneratorManager::WordFromLevel(GAIN level)
{
    // The default level of -7680 comes out as a control gain of 10, that is -7680 + 7690.
    return GainToUWORD(AddGains(AsGain(level), LEVEL_OFFSET));
}

// ---------------------------------------------------------------------------------------------
// Manager

cSignalGeneratorManager::cSignalGeneratorManager(char const* name, cSignalGeneratorDriver* driver,
                                                 cNonVolatileStorageManager& storage)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mSignalType(mCells.Take(4)),
      mFrequency(mCells.Take(2)),
      mLevel(mCells.Take(2)),
      mMute(mCells.Take(1))
{
    // The cells were taken in the order the members are declared in the class, 4 + 2 + 2 + 1
    // bytes, so moving those declarations changes the stored layout.
    if (!mCells.Close()) {
        LoadDefaults();
        mCells.Seal();
    }
    UpdateWhileMuted();
}

cSignalGeneratorManager::~cSignalGeneratorManager() { Unregister(); }

void cSignalGeneratorManager::LoadDefaults()
{
    WriteCellLong(mSignalType, SINE);
    WriteCellWord(mFrequency, DEFAULT_FREQUENCY);
    StoreLevel(DEFAULT_LEVEL);
    *mMute = 0;
}

ULONG cSignalGeneratorManager::GetSignalType() const { return ReadCellLong(mSignalType); }

UWORD cSignalGeneratorManager::GetFrequencyWord() const { return ReadCellWord(mFrequency); }

// The cell holds the bit pattern of a signed value: -7680 is stored as 57856, and the cast brings
// the sign back.
GAIN cSignalGeneratorManager::GetLevel() const { return AsGain(static_cast<SWORD>(ReadCellWord(mLevel))); }

void cSignalGeneratorManager::StoreLevel(GAIN level) { WriteCellWord(mLevel, static_cast<UWORD>(AsGain(level))); }

// Called again during a running change, it starts the count from 0, so the mute lasts until the
// full number of ticks has passed since the latest change.
void cSignalGeneratorManager::UpdateWhileMuted()
{
    if (mDriver) {
        // The gains go first, so that clearing the filter sections happens behind a closed gain.
        mDriver->NewGainCoeffs(0, 0);
        mDriver->NewFilterCoeffs(sNoiseSections());
    }
    mUpdate = true;
    mTickCounter = 0;
    mTicks.Start(*this);
}

// Runs from the tick during a change and straight from a frequency message. The frequency matters
// only to sine and band-pass noise; the other types get the same words again.
void cSignalGeneratorManager::OnSignalChange()
{
    double const f = UWORDToFreq(GetFrequencyWord());
    ULONG const type = GetSignalType();
    switch (type) {
    case SINE:
        if (mDriver)
            mDriver->NewOscCoeffs(ULONG(OscCoef(f)), ULONG(OscTapInit(f)));
        break;
    case WHITE_NOISE:
        if (mDriver)
            mDriver->NewFilterCoeffs(FillCoeffsWhiteNoise());
        break;
    case PINK_NOISE:
        if (mDriver)
            mDriver->NewFilterCoeffs(FillCoeffsPinkNoise());
        break;
    case BAND_PASS_NOISE:
        if (mDriver)
            mDriver->NewFilterCoeffs(FillCoeffsBandPassNoise(f));
        break;
    default:
        // With nothing written, the noise sections keep the zeros that UpdateWhileMuted gave them
        // when this type was stored.
        TRACE_ERR("Unknown SignalType = %d", int(type));
        break;
    }
}

void cSignalGeneratorManager::OnGainChange()
{
    // A level or mute received during a change is already in its cell, and the last tick calls
    // this method again to apply it.
    if (mUpdate || !mDriver)
        return;
    ULONG const c = ULONG(COEFF_LOOKUP.GetCoeffS1d23(GetLevel()));
    // At most one of the two gains is ever non-zero, so the source not in use stays silent.
    if (GetMute())
        mDriver->NewGainCoeffs(0, 0);
    else if (GetSignalType() == SINE)
        mDriver->NewGainCoeffs(c, 0);
    else
        mDriver->NewGainCoeffs(0, c);
}

void cSignalGeneratorManager::ActionTick()
{
    if (!mUpdate) {
        mTicks.Stop(*this);
        return;
    }
    // The counter is tested before it is raised. Ticks 1 to 9 take it from 0 to 9, tick 10 finds 9
    // and sets up the signal, ticks 11 to 18 take it from 10 to 18, and tick 19 finds 18 and
    // restores the gain.
    if (mTickCounter == SETUP_COUNT) {
        OnSignalChange();
        mTickCounter = SETUP_COUNT + 1;
    } else if (mTickCounter >= GAIN_COUNT) {
        // Must be cleared before OnGainChange, which returns at once while it is set and would
        // leave the generator silent.
        mUpdate = false;
        mTickCounter = 0;
        OnGainChange();
        mTicks.Stop(*this);
    } else {
        ++mTickCounter;
    }
}

void cSignalGeneratorManager::ProcessSignalType(cTWNetMessage const& message)
{
    WriteCellLong(mSignalType, message.GetDataBufferUBYTE(0));
    UpdateWhileMuted();
}

void cSignalGeneratorManager::ProcessFrequencyControl(cTWNetMessage const& message)
{
    // No mute here: the new coefficients are written while the signal plays.
    WriteCellWord(mFrequency, message.GetDataBufferUWORD(0));
    OnSignalChange();
}

void cSignalGeneratorManager::ProcessGainControl(cTWNetMessage const& message)
{
    StoreLevel(LevelFromWord(message.GetDataBufferUWORD(0)));
    OnGainChange();
}

void cSignalGeneratorManager::ProcessMuteControl(cTWNetMessage const& message)
{
    *mMute = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
    OnGainChange();
}

bool cSignalGeneratorManager::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // Only an unknown parameter returns false; one with too little data is logged and reported as
    // handled, with the cells untouched.
    if (parameter > MUTE)
        return false;
    bool const word = parameter == FREQUENCY || parameter == LEVEL;
    if (word ? !HasWord(message) : !HasByte(message)) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), int(parameter), int(message.GetLength()));
        return true;
    }
    switch (parameter) {
    case SIGNAL_TYPE: ProcessSignalType(message); break;
    case FREQUENCY: ProcessFrequencyControl(message); break;
    case LEVEL: ProcessGainControl(message); break;
    // Only MUTE can arrive here, as higher numbers were turned away above.
    default: ProcessMuteControl(message); break;
    }
    return true;
}

bool cSignalGeneratorManager::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case SIGNAL_TYPE: value.Byte(UBYTE(GetSignalType())); return true;
    case FREQUENCY: value.Word(GetFrequencyWord()); return true;
    case LEVEL: value.Word(WordFromLevel(GetLevel())); return true;
    case MUTE: value.Byte(*mMute); return true;
    default: return false;
    }
}

// The field order and sizes, 1 + 1 + 2 + 2 + 1 = 7 bytes, must match what SetStatus reads. The
// level goes out as kept, whereas ParameterValue gives the control word.
bool cSignalGeneratorManager::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(SIGNAL_GENERATOR_VERSION1);
    record.Byte(UBYTE(GetSignalType()));
    record.Word(GetFrequencyWord());
    record.SignedWord(GetLevel());
    record.Byte(*mMute);
    return true;
}

bool cSignalGeneratorManager::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), int(message.GetLength()),
                  STATUS_LENGTH);
        return true;
    }
    // Reading the version also moves the reader on to the type byte. A mismatch returns before any
    // cell is written.
    if (reader.Byte() != SIGNAL_GENERATOR_VERSION1) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    UBYTE const type = reader.Byte();
    UWORD const frequency = reader.Word();
    GAIN const level = AsGain(reader.SignedWord());
    bool const mute = UBYTEToBool(reader.Byte());

    WriteCellLong(mSignalType, type);
    WriteCellWord(mFrequency, frequency);
    StoreLevel(level);
    *mMute = BoolToUBYTE(mute);
    InformByte(SIGNAL_TYPE, type);
    InformWord(FREQUENCY, frequency);
    InformWord(LEVEL, WordFromLevel(level));
    InformByte(MUTE, *mMute);
    // Comes after all the cells are written, so one mute covers the whole new set of values.
    UpdateWhileMuted();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Driver

cSignalGeneratorDriver::cSignalGeneratorDriver(cFPGAMonitorProc* monitorProcessor, cNonVolatileStorageManager& storage,
                                               UBYTE generator)
    : mMonitorProcessor(monitorProcessor), mGenerator(generator)
{
    if (mMonitorProcessor) {
        // Without a list mHasAddresses stays false and CanWrite blocks every write, but the
        // manager is still created and keeps its settings.
        if (sSigGenParameterList const* list = mMonitorProcessor->GetSigGenParameterList(generator)) {
            for (int n = 0; n < NUMBER_OF_ADDRESSES; ++n)
                mAddresses[n] = list->mAddress[n];
            mHasAddresses = true;
        }
    }
    char name[32];
    std::snprintf(name, sizeof(name), "Signal Generator %02d", int(generator) + 1);
    // The manager's constructor calls back into this driver to write zeros, so the addresses must
    // be in place by now; mManager is still null during those calls.
    mManager = new cSignalGeneratorManager(name, this, storage);
    mAudioObject = mManager;
}

cSignalGeneratorDriver::~cSignalGeneratorDriver()
{
    DestroyAudioObject();
    // It pointed to the same object as mAudioObject, so it is cleared along with it.
    mManager = nullptr;
}

void cSignalGeneratorDriver::NewOscCoeffs(ULONG feedback, ULONG start)
{
    if (!CanWrite())
        return;
    mMonitorProcessor->WriteCoefficientMemory(mAddresses[OSC_FEEDBACK], feedback);
    mMonitorProcessor->WriteCoefficientMemory(mAddresses[OSC_START], start);
}

void cSignalGeneratorDriver::NewGainCoeffs(ULONG oscillator, ULONG noise)
{
    if (!CanWrite())
        return;
    mMonitorProcessor->WriteCoefficientMemory(mAddresses[OSC_GAIN], oscillator);
    mMonitorProcessor->WriteCoefficientMemory(mAddresses[NOISE_GAIN], noise);
}

void cSignalGeneratorDriver::NewFilterCoeffs(cSignalGeneratorManager::sNoiseSections const& sections)
{
    if (!CanWrite())
        return;
    for (int n = 0; n < 2; ++n) {
        sBiquadWords const& s = n == 0 ? sections.mFirst : sections.mSecond;
        // The casts to ULONG keep the bit pattern, so negative coefficients pass through
        // unchanged.
        mMonitorProcessor->WriteOneBiquad(mAddresses[n == 0 ? NOISE_SECTION_1 : NOISE_SECTION_2], ULONG(s.b2),
                                          ULONG(s.b1), ULONG(s.b0), ULONG(s.a2), ULONG(s.a1));
    }
}
