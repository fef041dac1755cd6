/*
 * Keeps a limiter's threshold, attack, release and bypass in non-volatile cells and converts each
 * into a coefficient word for the mix processor. A setter stores its value and passes it straight
 * to the driver, without the muted switching the insert uses, and leaves informing other objects
 * to its caller. Where several cells are written at once, UpdateLimiter then sends them all to the
 * driver and InformObjectsOfNewSettings reports them, both reading back from the cells. The driver
 * owns the coefficient addresses and creates the limiter, which already calls back into it during
 * construction. The intermediate holds the pages' copies in the raw form in which they arrive.
 */
#include "UnitFirmware/Core/Processing/Limiter.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>

namespace {
constexpr double COEFFICIENT_SCALE = 268435456.0;   // 1.0 in 4.28

// Gives the per-sample coefficient of an exponential approach, 1 - exp(-T / tau), with tau =
// seconds / divisor, scaled to fixed point. If tau is 100 sample intervals, c is about 0.00995 and
// the word is 2670977. A longer time gives a smaller word and so a slower change.
ULONG TimeCoefficient(double seconds, float divisor)
{
    // A time of 0 is an instant change: the coefficient 1.0, without dividing by the time.
    if (!(seconds > 0.0))
        return cLimiterDriver::UNITY;
    double const c =
        1.0 - std::exp(-cLimiterDriver::SAMPLE_INTERVAL / (seconds / static_cast<double>(divisor)));
    // The negated comparison also catches NaN, for which c >= 0.0 is false. For very short times
    // exp goes to 0 and c reaches 1.0, so the upper test keeps the result from going past UNITY
    // before the truncating cast.
    if (!(c >= 0.0) || c * COEFFICIENT_SCALE >= static_cast<double>(cLimiterDriver::UNITY))
        return cLimiterDriver::UNITY;
    return static_cast<ULONG>(c * COEFFICIENT_SCALE);
}

// Tells the length checks of both the limiter and its intermediate that bypass is a byte and the
// others are words. It is also true for unknown numbers, so callers check the parameter's range
// first.
bool IsWordParameter(UWORD parameter)
{
    return parameter != cLimiter::BYPASS;
}
} // namespace

// The Take calls, 2, 2, 2 and 1 bytes, fix the layout of the stored block; reordering them would
// make stored settings read as the wrong values. The driver must be ready to take writes, because
// the settings are sent to it from here.
cLimiter::cLimiter(char const* name, cLimiterDriver* driver, cNonVolatileStorageManager& storage, bool forceDefaults)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mThreshold(mCells.Take(2)),
      mAttack(mCells.Take(2)),
      mRelease(mCells.Take(2)),
      mBypass(mCells.Take(1))
{
    // Accepted settings just need sending to the processor. Otherwise the defaults go into the
    // cells first, since the two calls after that read from them, and the block is sealed once it
    // holds its final values.
    if (mCells.Close(forceDefaults)) {
        UpdateLimiter();
    } else {
        StoreDefaults();
        UpdateLimiter();
        InformObjectsOfNewSettings();
        mCells.Seal();
    }
    // Scene recalls wait for the mix channel's filter.
    SetRecallFilter(true);
}

cLimiter::~cLimiter()
{
    Unregister();
}

// The gain is signed but its cell is an unsigned word, so it is cast both ways: -256 is held as
// 65280 and comes back as -256.
GAIN cLimiter::GetThreshold() const { return static_cast<GAIN>(ReadCellWord(mThreshold)); }
UWORD cLimiter::GetAttack() const { return ReadCellWord(mAttack); }
UWORD cLimiter::GetRelease() const { return ReadCellWord(mRelease); }

// Sends no message itself; SetStatus, for one, follows it with InformGain.
void cLimiter::SetThreshold(GAIN threshold)
{
    WriteCellWord(mThreshold, static_cast<UWORD>(threshold));
    if (mDriver)
        mDriver->ChangeThreshold(threshold);
}

// The cell keeps the word exactly as received, and the conversion to seconds is made for the
// driver alone. Reading the parameter back therefore gives the same word, with no rounding.
void cLimiter::SetAttack(UWORD word)
{
    WriteCellWord(mAttack, word);
    if (mDriver)
        mDriver->ChangeAttack(UWORDToTime(word));
}

void cLimiter::SetRelease(UWORD word)
{
    WriteCellWord(mRelease, word);
    if (mDriver)
        mDriver->ChangeRelease(UWORDToTime(word));
}

void cLimiter::SetBypassed(bool bypassed)
{
    *mBypass = BoolToUBYTE(bypassed);
    if (mDriver)
        mDriver->ChangeBypass(bypassed);
}

// Touches the cells alone. Until UpdateLimiter has run, the processor still works with the earlier
// coefficients.
void cLimiter::StoreDefaults()
{
    WriteCellWord(mThreshold, static_cast<UWORD>(DEFAULT_THRESHOLD));
    WriteCellWord(mAttack, DEFAULT_ATTACK);
    WriteCellWord(mRelease, DEFAULT_RELEASE);
    *mBypass = BoolToUBYTE(DEFAULT_BYPASS);
}

// Sends all four settings again from the cells, for use after they were filled without the
// setters. Without a driver there is nothing to update.
void cLimiter::UpdateLimiter()
{
    if (!mDriver)
        return;
    mDriver->ChangeThreshold(GetThreshold());
    mDriver->ChangeAttack(UWORDToTime(GetAttack()));
    mDriver->ChangeRelease(UWORDToTime(GetRelease()));
    mDriver->ChangeBypass(IsBypassed());
}

void cLimiter::InformObjectsOfNewSettings()
{
    InformGain(THRESHOLD, GetThreshold());
    InformWord(ATTACK, GetAttack());
    InformWord(RELEASE, GetRelease());
    InformByte(BYPASS, BoolToUBYTE(IsBypassed()));
}

// The cells must be filled first, because the other two steps take their values from them. All
// four values are sent and reported, whether or not they changed.
void cLimiter::LoadDefaults()
{
    StoreDefaults();
    UpdateLimiter();
    InformObjectsOfNewSettings();
}

bool cLimiter::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // Must come before the length check and the switch: IsWordParameter would take an unknown
    // number for a word, and the default case would treat it as bypass.
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    // A value that is too short is used up here and leaves the setting unchanged.
    if (IsShortValue(parameter, message, IsWordParameter(parameter)))
        return true;
    switch (parameter) {
    case THRESHOLD: SetThreshold(UWORDToGain(message.GetDataBufferUWORD(0))); break;
    case ATTACK: SetAttack(message.GetDataBufferUWORD(0)); break;
    case RELEASE: SetRelease(message.GetDataBufferUWORD(0)); break;
    default: SetBypassed(UBYTEToBool(message.GetDataBufferUBYTE(0))); break;
    }
    return true;
}

bool cLimiter::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case THRESHOLD: value.Word(GainToUWORD(GetThreshold())); return true;
    case ATTACK: value.Word(GetAttack()); return true;
    case RELEASE: value.Word(GetRelease()); return true;
    case BYPASS: value.Byte(BoolToUBYTE(IsBypassed())); return true;
    default: return false;
    }
}

// The version comes first so that SetStatus can refuse a record before reading the rest. The order
// of the other fields must match the reads there. The threshold goes out as a signed word, whereas
// the parameter message carries it through GainToUWORD.
bool cLimiter::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(VERSION_1);
    record.SignedWord(GetThreshold());
    record.Word(GetAttack());
    record.Word(GetRelease());
    record.Byte(BoolToUBYTE(IsBypassed()));
    return true;
}

// Refused records also return true. An accepted one sets and reports just the values that differ,
// so recalling the current settings causes no writes and no messages.
bool cLimiter::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s - empty status; ignored", GetName());
        return true;
    }
    if (version != VERSION_1) {
        TRACE_ERR("Invalid version number");
        return true;
    }
    GAIN const threshold = reader.SignedWord();
    UWORD const attack = reader.Word();
    UWORD const release = reader.Word();
    bool const bypass = UBYTEToBool(reader.Byte());
    // One test after all the reads is enough, because the values are still in locals: a record
    // that ends early changes neither the cells nor the processor.
    if (reader.Failed()) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    if (threshold != GetThreshold()) {
        SetThreshold(threshold);
        InformGain(THRESHOLD, GetThreshold());
    }
    if (attack != GetAttack()) {
        SetAttack(attack);
        InformWord(ATTACK, GetAttack());
    }
    if (release != GetRelease()) {
        SetRelease(release);
        InformWord(RELEASE, GetRelease());
    }
    if (bypass != IsBypassed()) {
        SetBypassed(bypass);
        InformByte(BYPASS, BoolToUBYTE(IsBypassed()));
    }
    return true;
}

bool cLimiter::CopyDefaults()
{
    LoadDefaults();
    return true;
}

// ---------------------------------------------------------------------------------------

cLimiterDriver::cLimiterDriver(char const* name, cNonVolatileStorageManager& storage, cFPGAAudioProc* processor,
                               UWORD thresholdAddress, UWORD bypassAddress, UWORD attackAddress,
                               UWORD releaseAddress, bool forceDefaults)
    : mProcessor(processor),
      mThresholdAddress(thresholdAddress),
      mBypassAddress(bypassAddress),
      mAttackAddress(attackAddress),
      mReleaseAddress(releaseAddress)
{
    // The limiter's constructor calls the Change methods before mLimiter has been assigned. They
    // must therefore rely on nothing but the processor and the addresses, which the initialiser
    // list has already set.
    mLimiter = new cLimiter(name, this, storage, forceDefaults);
    mAudioObject = mLimiter;
}

cLimiterDriver::~cLimiterDriver()
{
    // Cleared first so that Reset and SetRecallFilter do nothing while the object, also held in
    // mAudioObject, is destroyed.
    mLimiter = nullptr;
    DestroyAudioObject();
}

// The fixed THRESHOLD_LEVEL is added in the gain domain, before the lookup turns the sum into a
// coefficient, so it acts as a constant factor on the linear level.
ULONG cLimiterDriver::ThresholdWord(GAIN threshold)
{
    return static_cast<ULONG>(COEFF_LOOKUP.GetCoeffS3d24(AddGains(threshold, THRESHOLD_LEVEL), false));
}

// Attack and release share one formula and differ in the divisor. A larger divisor shortens the
// time constant and so raises the coefficient for the same time.
ULONG cLimiterDriver::ConvertAttackTimeToCoeff(double seconds) { return TimeCoefficient(seconds, ATTACK_DIVISOR); }

ULONG cLimiterDriver::ConvertReleaseTimeToCoeff(double seconds) { return TimeCoefficient(seconds, RELEASE_DIVISOR); }

// Drops the word when there is no processor; the limiter still stores and reports its settings.
void cLimiterDriver::Write(UWORD address, ULONG word)
{
    if (mProcessor)
        mProcessor->WriteCoefficientMemory(address, word);
}

void cLimiterDriver::ChangeThreshold(GAIN threshold) { Write(mThresholdAddress, ThresholdWord(threshold)); }

void cLimiterDriver::ChangeAttack(double seconds) { Write(mAttackAddress, ConvertAttackTimeToCoeff(seconds)); }

void cLimiterDriver::ChangeRelease(double seconds) { Write(mReleaseAddress, ConvertReleaseTimeToCoeff(seconds)); }

// The coefficient is the inverse of the flag: 0 when bypassed, UNITY when the limiter is working.
void cLimiterDriver::ChangeBypass(bool bypassed) { Write(mBypassAddress, bypassed ? 0u : UNITY); }

void cLimiterDriver::Reset()
{
    if (mLimiter)
        mLimiter->LoadDefaults();
}

void cLimiterDriver::SetRecallFilter(bool protect)
{
    if (mLimiter)
        mLimiter->SetRecallFilter(protect);
}

// ---------------------------------------------------------------------------------------

cLimiterIntermediate::cLimiterIntermediate(char const* name, char const* channel1, char const* channel2)
    : cProcessingIntermediate(name, NUMBER_OF_PARAMETERS)
{
    CreateAssignments(channel1, channel2);
}

cLimiterIntermediate::~cLimiterIntermediate()
{
    Unregister();
}

// Makes the same range and length checks as the limiter, then keeps the words unconverted, so
// ParameterValue hands back exactly what came in. The default case can be bypass alone, as unknown
// numbers have already been turned away.
bool cLimiterIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (IsShortValue(parameter, message, IsWordParameter(parameter)))
        return true;
    switch (parameter) {
    case cLimiter::THRESHOLD: mThreshold = message.GetDataBufferUWORD(0); break;
    case cLimiter::ATTACK: mAttack = message.GetDataBufferUWORD(0); break;
    case cLimiter::RELEASE: mRelease = message.GetDataBufferUWORD(0); break;
    default: mBypass = UBYTEToBool(message.GetDataBufferUBYTE(0)); break;
    }
    return true;
}

bool cLimiterIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case cLimiter::THRESHOLD: value.Word(mThreshold); return true;
    case cLimiter::ATTACK: value.Word(mAttack); return true;
    case cLimiter::RELEASE: value.Word(mRelease); return true;
    case cLimiter::BYPASS: value.Byte(BoolToUBYTE(mBypass)); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// The mix channel's limiter and the audio core's limiter intermediate.

cProcessingBlock* BuildLimiter(sBlockContext const& context)
{
    cFPGAMixProc* const processor = context.mMixProcessor;
    UBYTE const channel = context.mChannel;
    // The storage pointer is dereferenced here, so a limiter cannot be built without storage. The
    // processor may be null: the addresses are then 0 and go unused, because Write drops the
    // words.
    return new cLimiterDriver(context.mName, *context.mStorage, processor,
                              processor ? processor->GetLimiterThresholdAddress(channel) : 0,
                              processor ? processor->GetLimiterBypassCoefAddress(channel) : 0,
                              processor ? processor->GetLimiterKAttkAddress(channel) : 0,
                              processor ? processor->GetLimiterKRelAddress(channel) : 0, context.mForceDefaults);
}

cNetObject* BuildLimiterIntermediate(sIntermediateContext const& context)
{
    return new cLimiterIntermediate(context.mName, context.mChannel1, context.mChannel2);
}
