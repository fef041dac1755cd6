/*
 * Runs a channel's gate or ducker: it keeps the settings in stored cells and turns them into the
 * words the FPGA block works with. A change is stored first, and the driver is then given the
 * value read back from the cells. Times are kept twice, as the word received and as the sample
 * count or coefficient made from it. cGateDriver knows the offsets in the block and does the
 * writing. cGateIntermediate handles the same parameters but only remembers them, with no cells
 * and no hardware.
 */
#include "UnitFirmware/Core/Processing/Gate.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>

namespace {
constexpr double COEFFICIENT_SCALE = 268435456.0;   // 1.0 in 4.28

cGate::sDefaults const GATE_DEFAULTS = {-9216, 31374, 28852, 12072};     // -36 dB, 0.184 s, 69.6 ms, 0.106 ms
cGate::sDefaults const DUCKER_DEFAULTS = {-1792, 30428, 28714, 25625};   // -7 dB, 0.128 s, 66.0 ms, 20.0 ms

// Type and enable are single bytes, the other parameters 16-bit words. The gate and the
// intermediate both use this to check message lengths, so a new byte parameter has to be named
// here.
bool IsWordParameter(UWORD parameter)
{
    return parameter != cGate::TYPE && parameter != cGate::ENABLE;
}
} // namespace

cGate::sDefaults const& cGate::DefaultsOf(eGateType type)
{
    // Any type other than ducker, including an unknown one, gets the gate defaults.
    return type == GATE_TYPE_DUCKER ? DUCKER_DEFAULTS : GATE_DEFAULTS;
}

ULONG cGate::ConvertHoldTimeToCoeff(UWORD word)
{
    // The hold time divided by the sample interval gives a count of samples, with the fraction
    // dropped. The limit is tested while the value is still a double, because converting one that
    // is too large for a ULONG is undefined.
    double const samples = UWORDToTime(word) / static_cast<double>(DSP_SIDECHAIN_SAMPLE_INTERVAL);
    // The longest hold words come to more samples than 32 bits hold.
    if (samples >= static_cast<double>(MAX_HOLD_SAMPLES))
        return MAX_HOLD_SAMPLES;
    return static_cast<ULONG>(samples);
}

ULONG cGate::ConvertTimeToCoeff(UWORD word)
{
    double const seconds = UWORDToTime(word);
    // A time of 0 is an instant change: the coefficient 1.0, without dividing by the time.
    if (!(seconds > 0.0))
        return cGateDriver::UNITY;
    // The step of a one-pole smoother that covers about 63 % of a change in the given time. A time
    // of ten sample intervals gives 1 - exp(-0.1), about 0.095; longer times give smaller steps.
    double const c = 1.0 - std::exp(-static_cast<double>(DSP_SIDECHAIN_SAMPLE_INTERVAL) / seconds);
    // For very short times the exponential is lost in rounding: at a fortieth of the interval, 1 -
    // exp(-40) is exactly 1.0 in a double.
    if (!(c < 1.0))
        return cGateDriver::UNITY;
    return static_cast<ULONG>(c * COEFFICIENT_SCALE);
}

cGate::cGate(char const* name, cGateDriver* driver, cNonVolatileStorageManager& storage)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mType(mCells.Take(4)),
      mThreshold(mCells.Take(2)),
      mDepth(mCells.Take(2)),
      mHoldTime(mCells.Take(2)),
      mHoldSamples(mCells.Take(4)),
      mReleaseTime(mCells.Take(2)),
      mReleaseCoefficient(mCells.Take(4)),
      mAttackTime(mCells.Take(2)),
      mAttackCoefficient(mCells.Take(4)),
      mEnable(mCells.Take(2))
{
    // Stored contents are used as they are: the sample count and coefficients are in the cells, so
    // no time needs converting again.
    if (mCells.Close()) {
        UpdateGate();
        return;
    }
    StoreDefaults(GATE_TYPE_GATE);
    InformObjectsOfNewSettings();
    UpdateGate();
    // Sealed only after StoreDefaults has filled all the cells.
    mCells.Seal();
}

cGate::~cGate()
{
    // Done here rather than left to the base class, while the members and overrides of this class
    // still exist.
    Unregister();
}

eGateType cGate::GetType() const { return static_cast<eGateType>(static_cast<int32_t>(ReadCellLong(mType))); }
GAIN cGate::GetThreshold() const { return static_cast<GAIN>(ReadCellWord(mThreshold)); }
GAIN cGate::GetDepth() const { return static_cast<GAIN>(ReadCellWord(mDepth)); }
UWORD cGate::GetHoldTime() const { return ReadCellWord(mHoldTime); }
ULONG cGate::GetHoldSamples() const { return ReadCellLong(mHoldSamples); }
UWORD cGate::GetReleaseTime() const { return ReadCellWord(mReleaseTime); }
ULONG cGate::GetReleaseCoefficient() const { return ReadCellLong(mReleaseCoefficient); }
UWORD cGate::GetAttackTime() const { return ReadCellWord(mAttackTime); }
ULONG cGate::GetAttackCoefficient() const { return ReadCellLong(mAttackCoefficient); }

// The type takes a signed 32-bit cell, and GetType reverses the same casts, so a value outside the
// known types also comes back unchanged.
void cGate::StoreType(eGateType type) { WriteCellLong(mType, static_cast<ULONG>(static_cast<int32_t>(type))); }
void cGate::StoreThreshold(GAIN threshold) { WriteCellWord(mThreshold, static_cast<UWORD>(threshold)); }
void cGate::StoreDepth(GAIN depth) { WriteCellWord(mDepth, static_cast<UWORD>(depth)); }

ULONG cGate::ConvertTime(UWORD parameter, UWORD word)
{
    // Hold becomes a number of samples, attack and release become smoothing coefficients.
    return parameter == HOLD ? ConvertHoldTimeToCoeff(word) : ConvertTimeToCoeff(word);
}

cGate::sTimeCells cGate::TimeCells(UWORD parameter) const
{
    // Pairs the cell of the received word with the cell of the value derived from it. Everything
    // but hold and release ends up at attack, so callers must pass one of the three time
    // parameters.
    switch (parameter) {
    case HOLD: return {mHoldTime, mHoldSamples};
    case RELEASE: return {mReleaseTime, mReleaseCoefficient};
    default: return {mAttackTime, mAttackCoefficient};
    }
}

void cGate::StoreTime(UWORD parameter, UWORD word, ULONG value)
{
    sTimeCells const cells = TimeCells(parameter);
    // Both cells are written together so that the word reported to others and the value sent to
    // the FPGA describe the same time.
    WriteCellWord(cells.mWord, word);
    WriteCellLong(cells.mValue, value);
}

void cGate::WriteTime(UWORD parameter)
{
    if (!mDriver)
        return;
    // Takes the value from the cells, so StoreTime has to run first.
    switch (parameter) {
    case HOLD: mDriver->ChangeHold(GetHoldSamples()); break;
    case RELEASE: mDriver->ChangeRelease(GetReleaseCoefficient()); break;
    default: mDriver->ChangeAttack(GetAttackCoefficient()); break;
    }
}

void cGate::TakeRecalledTime(UWORD parameter, UWORD word, ULONG value)
{
    // Compared before StoreTime, which overwrites the old word.
    bool const changed = word != ReadCellWord(TimeCells(parameter).mWord);
    StoreTime(parameter, word, value);
    if (changed) {
        WriteTime(parameter);
        InformWord(parameter, word);
    }
}

// Fills the cells only. Callers must follow it with UpdateGate for the FPGA and
// InformObjectsOfNewSettings for the other objects. The depth default is shared by both types, and
// the gate ends up disabled.
void cGate::StoreDefaults(eGateType type)
{
    sDefaults const& d = DefaultsOf(type);
    StoreType(type);
    StoreThreshold(d.mThreshold);
    StoreDepth(DEFAULT_DEPTH);
    StoreTime(HOLD, d.mHold, ConvertTime(HOLD, d.mHold));
    StoreTime(RELEASE, d.mRelease, ConvertTime(RELEASE, d.mRelease));
    StoreTime(ATTACK, d.mAttack, ConvertTime(ATTACK, d.mAttack));
    *mEnable = 0;
}

void cGate::WriteDepth()
{
    // The type decides which of two words carries the depth, so a change of type has to come
    // through here as much as a change of depth.
    if (mDriver)
        mDriver->ChangeDepth(GetType(), GetDepth());
}

// Writes the full set of words from the cells, for use after construction or a load of defaults,
// when any of them may have changed.
void cGate::UpdateGate()
{
    if (!mDriver)
        return;
    mDriver->ChangeBypass(GetEnable());
    mDriver->ChangeThreshold(GetThreshold());
    WriteDepth();
    mDriver->ChangeRelease(GetReleaseCoefficient());
    mDriver->ChangeAttack(GetAttackCoefficient());
    mDriver->ChangeHold(GetHoldSamples());
}

void cGate::InformObjectsOfNewSettings()
{
    InformByte(TYPE, static_cast<UBYTE>(GetType()));
    InformByte(ENABLE, BoolToUBYTE(GetEnable()));
    InformGain(THRESHOLD, GetThreshold());
    InformGain(DEPTH, GetDepth());
    InformWord(ATTACK, GetAttackTime());
    InformWord(RELEASE, GetReleaseTime());
    InformWord(HOLD, GetHoldTime());
}

void cGate::LoadDefaults()
{
    // Always returns to the gate type, even from a ducker; LoadDefaultsByCurrentType keeps the
    // type.
    StoreDefaults(GATE_TYPE_GATE);
    InformObjectsOfNewSettings();
    UpdateGate();
}

void cGate::LoadDefaultsByCurrentType()
{
    eGateType type = GetType();
    // An unknown stored type is replaced by the gate type, and StoreDefaults then writes that to
    // the cell.
    if (type != GATE_TYPE_GATE && type != GATE_TYPE_DUCKER) {
        TRACE_ERR("Unhandled Gate Type: %d", int(type));
        type = GATE_TYPE_GATE;
    }
    StoreDefaults(type);
    InformObjectsOfNewSettings();
    UpdateGate();
}

bool cGate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    // A message that is too short is reported as handled and changes nothing.
    if (IsShortValue(parameter, message, IsWordParameter(parameter)))
        return true;
    // Read only for the word parameters, since a type or enable message may hold just one byte.
    UWORD const word = IsWordParameter(parameter) ? message.GetDataBufferUWORD(0) : 0;
    switch (parameter) {
    case TYPE:
        StoreType(static_cast<eGateType>(message.GetDataBufferUBYTE(0)));
        // The depth moves to the other word when the type changes, so it is written again although
        // its own value is the same.
        WriteDepth();
        break;
    case THRESHOLD:
        StoreThreshold(UWORDToGain(word));
        if (mDriver)
            mDriver->ChangeThreshold(GetThreshold());
        break;
    case ATTACK:
    case HOLD:
    case RELEASE:
        StoreTime(parameter, word, ConvertTime(parameter, word));
        WriteTime(parameter);
        break;
    case DEPTH:
        StoreDepth(UWORDToGain(word));
        WriteDepth();
        break;
    // Only ENABLE is left at this point.
    default:
        *mEnable = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        if (mDriver)
            mDriver->ChangeBypass(GetEnable());
        break;
    }
    return true;
}

bool cGate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case TYPE: value.Byte(static_cast<UBYTE>(GetType())); return true;
    case THRESHOLD: value.Word(GainToUWORD(GetThreshold())); return true;
    // Times are reported as the words that were received. The values derived from them appear only
    // in the status record.
    case ATTACK: value.Word(GetAttackTime()); return true;
    case HOLD: value.Word(GetHoldTime()); return true;
    case DEPTH: value.Word(GainToUWORD(GetDepth())); return true;
    case RELEASE: value.Word(GetReleaseTime()); return true;
    case ENABLE: value.Byte(BoolToUBYTE(GetEnable())); return true;
    default: return false;
    }
}

bool cGate::GetStatusRecord(cRecordWriter& record) const
{
    // SetStatus reads the fields back in this same order, so the two must change together. They
    // come to 25 bytes.
    record.Byte(CURRENT_GATE_VERSION);
    record.Byte(static_cast<UBYTE>(GetType()));
    record.SignedWord(GetThreshold());
    record.SignedWord(GetDepth());
    record.Word(GetHoldTime());
    record.Long(GetHoldSamples());
    record.Word(GetReleaseTime());
    record.Long(GetReleaseCoefficient());
    record.Word(GetAttackTime());
    record.Long(GetAttackCoefficient());
    record.Byte(BoolToUBYTE(GetEnable()));
    return true;
}

bool cGate::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    // The version is read on its own first, so that a record of another version is reported as
    // such and not as one of the wrong length.
    UBYTE const version = reader.Byte();
    if (reader.Failed()) {
        TRACE_ERR("%s - empty status; ignored", GetName());
        return true;
    }
    if (version != GATE_VERSION1) {
        TRACE_ERR("Mismatched version numbers: %d", int(version));
        return true;
    }
    // One less than the full length, because the version byte has been read already.
    if (!reader.Has(STATUS_LENGTH - 1)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    // All fields are read and limited before the first one is stored, so nothing is applied from a
    // record rejected above.
    auto const type = static_cast<eGateType>(reader.Byte());
    GAIN const threshold = reader.SignedWord();
    GAIN const depth = reader.SignedWord();
    UWORD const holdTime = reader.Word();
    // The record's precomputed values are taken as they come, held to what the DSP words
    // can carry: a hold whose word fits in 32 bits, coefficients of at most 1.0.
    ULONG holdSamples = reader.Long();
    UWORD const releaseTime = reader.Word();
    ULONG releaseCoefficient = reader.Long();
    UWORD const attackTime = reader.Word();
    ULONG attackCoefficient = reader.Long();
    bool const enable = UBYTEToBool(reader.Byte());
    if (holdSamples > MAX_HOLD_SAMPLES)
        holdSamples = MAX_HOLD_SAMPLES;
    if (releaseCoefficient > cGateDriver::UNITY)
        releaseCoefficient = cGateDriver::UNITY;
    if (attackCoefficient > cGateDriver::UNITY)
        attackCoefficient = cGateDriver::UNITY;

    if (threshold != GetThreshold()) {
        StoreThreshold(threshold);
        if (mDriver)
            mDriver->ChangeThreshold(GetThreshold());
        InformGain(THRESHOLD, GetThreshold());
    }
    // Type and depth are handled as a pair because the driver needs both to choose and fill the
    // depth words. A change in one announces both.
    if (type != GetType() || depth != GetDepth()) {
        StoreType(type);
        StoreDepth(depth);
        WriteDepth();
        InformByte(TYPE, static_cast<UBYTE>(GetType()));
        InformGain(DEPTH, GetDepth());
    }
    TakeRecalledTime(HOLD, holdTime, holdSamples);
    TakeRecalledTime(RELEASE, releaseTime, releaseCoefficient);
    TakeRecalledTime(ATTACK, attackTime, attackCoefficient);
    if (enable != GetEnable()) {
        *mEnable = BoolToUBYTE(enable);
        if (mDriver)
            mDriver->ChangeBypass(GetEnable());
        InformByte(ENABLE, BoolToUBYTE(GetEnable()));
    }
    return true;
}

bool cGate::CopyDefaults()
{
    // Keeps the current type, so a ducker gets the ducker defaults.
    LoadDefaultsByCurrentType();
    return true;
}

// ---------------------------------------------------------------------------------------

cGateDriver::cGateDriver(char const* name, cNonVolatileStorageManager& storage, cFPGAAudioProc* processor,
                         UWORD blockAddress)
    : mProcessor(processor), mBlockAddress(blockAddress)
{
    // The cGate constructor already writes its settings through this driver, so mProcessor and
    // mBlockAddress must be set by then.
    mGate = new cGate(name, this, storage);
    mAudioObject = mGate;
}

cGateDriver::~cGateDriver()
{
    // mGate and mAudioObject point to the same object, which is destroyed once, through the
    // latter. With mGate cleared first, Reset and SetRecallFilter do nothing from here on.
    mGate = nullptr;
    DestroyAudioObject();
}

ULONG cGateDriver::ThresholdWord(GAIN threshold, SLONG level)
{
    // AddGains holds the sum of threshold and level to the gain range before the lookup.
    return static_cast<ULONG>(COEFF_LOOKUP.GetCoeffS3d24(AddGains(threshold, level), false));
}

// A depth counts downwards: 5120 means 20 dB of attenuation and is looked up as a gain of -5120.
ULONG cGateDriver::DepthWord(GAIN depth)
{
    // The attenuation as a gain: -depth, taken in 32 bits (a depth of -32768 has no 16-bit
    // negative), and off (a zero word) for a depth of 32767.
    return static_cast<ULONG>(COEFF_LOOKUP.GetCoeffS3d24(AddGains(0, -SLONG(depth)), false));
}

void cGateDriver::Write(UWORD offset, ULONG word)
{
    // Offsets count from the start of the channel's block. Without a processor the write is
    // dropped, while the cells keep the setting.
    if (mProcessor)
        mProcessor->WriteCoefficientMemory(static_cast<UWORD>(mBlockAddress + offset), word);
}

void cGateDriver::ChangeThreshold(GAIN threshold)
{
    // One threshold feeds two words, each with its own fixed level added, so both have to be
    // written on every change.
    Write(THRESHOLD_OFFSET, ThresholdWord(threshold, THRESHOLD_LEVEL));
    Write(SECOND_THRESHOLD_OFFSET, ThresholdWord(threshold, SECOND_THRESHOLD_LEVEL));
}

void cGateDriver::ChangeDepth(eGateType type, GAIN depth)
{
    // The type in use gets the depth in its own word and the other word is set to UNITY. Writing
    // both each time removes the depth left behind by the previous type.
    switch (type) {
    case GATE_TYPE_GATE:
        Write(DUCKER_DEPTH_OFFSET, UNITY);
        Write(GATE_DEPTH_OFFSET, DepthWord(depth));
        return;
    case GATE_TYPE_DUCKER:
        Write(DUCKER_DEPTH_OFFSET, DepthWord(depth));
        Write(GATE_DEPTH_OFFSET, UNITY);
        return;
    // For an unknown type both words keep what they held.
    default:
        TRACE_ERR("Unhandled Tpye: %d", int(type));
        return;
    }
}

void cGateDriver::ChangeAttack(ULONG coefficient) { Write(ATTACK_OFFSET, coefficient); }

void cGateDriver::ChangeRelease(ULONG coefficient) { Write(RELEASE_OFFSET, coefficient); }

void cGateDriver::ChangeHold(ULONG samples)
{
    // The limit keeps the multiplication by 16 below within 32 bits. A hold of 1000 samples is
    // written as 16000.
    if (samples > cGate::MAX_HOLD_SAMPLES)
        samples = cGate::MAX_HOLD_SAMPLES;
    Write(HOLD_OFFSET, samples * 16u);
}

// Takes the enable state, not a bypass state: true writes UNITY and false writes 0.
void cGateDriver::ChangeBypass(bool enable) { Write(ENABLE_OFFSET, enable ? UNITY : 0u); }

void cGateDriver::Reset()
{
    if (mGate)
        mGate->Reset();
}

void cGateDriver::SetRecallFilter(bool protect)
{
    if (mGate)
        mGate->SetRecallFilter(protect);
}

// ---------------------------------------------------------------------------------------

cGateIntermediate::cGateIntermediate(char const* name) : cProcessingIntermediate(name, NUMBER_OF_PARAMETERS) {}

cGateIntermediate::~cGateIntermediate()
{
    Unregister();
}

std::vector<UWORD> cGateIntermediate::LinkedParameters() const
{
    // Names the same seven parameters that the two switches below handle; a new gate parameter
    // needs an entry in all three places.
    return {cGate::TYPE, cGate::THRESHOLD, cGate::DEPTH, cGate::ATTACK, cGate::RELEASE, cGate::HOLD, cGate::ENABLE};
}

bool cGateIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (IsShortValue(parameter, message, IsWordParameter(parameter)))
        return true;
    // Threshold, depth and times stay as raw words here, without the conversions cGate makes, and
    // ParameterValue returns them unchanged.
    UWORD const word = IsWordParameter(parameter) ? message.GetDataBufferUWORD(0) : 0;
    switch (parameter) {
    case cGate::TYPE: mType = message.GetDataBufferUBYTE(0); break;
    case cGate::THRESHOLD: mThreshold = word; break;
    case cGate::ATTACK: mAttack = word; break;
    case cGate::HOLD: mHold = word; break;
    case cGate::DEPTH: mDepth = word; break;
    case cGate::RELEASE: mRelease = word; break;
    default: mEnable = UBYTEToBool(message.GetDataBufferUBYTE(0)); break;
    }
    return true;
}

bool cGateIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case cGate::TYPE: value.Byte(mType); return true;
    case cGate::THRESHOLD: value.Word(mThreshold); return true;
    case cGate::ATTACK: value.Word(mAttack); return true;
    case cGate::HOLD: value.Word(mHold); return true;
    case cGate::DEPTH: value.Word(mDepth); return true;
    case cGate::RELEASE: value.Word(mRelease); return true;
    case cGate::ENABLE: value.Byte(BoolToUBYTE(mEnable)); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// The input channel's gate and the audio core's gate intermediate.

cProcessingBlock* BuildGate(sBlockContext const& context)
{
    // The storage pointer is dereferenced, so the context must supply one. The gate's offsets
    // count from the channel's base address itself, with nothing added.
    return new cGateDriver(context.mName, *context.mStorage, context.mInputProcessor,
                           cFPGAInputProc::GetChannelBaseAddress(context.mChannel));
}

cNetObject* BuildGateIntermediate(sIntermediateContext const& context)
{
    auto* intermediate = new cGateIntermediate(context.mName);
    // The intermediate's constructor is given no channels, so its links to both are made here,
    // before it is handed out.
    intermediate->CreateAssignments(context.mChannel1, context.mChannel2);
    return intermediate;
}
