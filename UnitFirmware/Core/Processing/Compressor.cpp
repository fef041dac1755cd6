// The compressor's channel object, its driver and its intermediate.
#include "UnitFirmware/Core/Processing/Compressor.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Processing/CompressorCoefficients.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <vector>

namespace {
using nCompressorCoefficients::RatioOfIndex;

// Builds the bit mask that says which compressor types take a parameter, one bit for each type
// number. Types({0, 1, 3, 9}) sets bits 0, 1, 3 and 9 and gives 0x20B. An empty list would give 0,
// a parameter no type takes.
constexpr UWORD Types(std::initializer_list<int> types)
{
    UWORD mask = 0;
    for (int t : types)
        mask = UWORD(mask | (1u << t));
    return mask;
}
// Bits 0 to 9, one for each of the ten compressor types. A further type would need its bit here as
// well as in the lists below.
constexpr UWORD ALL_TYPES = 0x3FF;

using C = cCompressor;
// By parameter 0-34; the makeup range (5) has no cell.
C::sValue const VALUES[C::NUMBER_OF_VALUE_PARAMETERS] = {
    {C::THRESHOLD, 2, C::KIND_GAIN, Types({0, 1, 2, 3, 4, 5, 9})},
    {C::KNEE, 7, C::KIND_BOOL, Types({0, 1, 3, 9})},
    {C::RATIO, 5, C::KIND_WORD, Types({0, 1, 2, 3, 4, 9})},
    {C::ATTACK, 4, C::KIND_WORD, Types({0, 1, 5, 9})},
    {C::RELEASE, 3, C::KIND_WORD, Types({0, 1, 5, 9})},
    {C::MAKEUP_RANGE, 0, C::KIND_WORD, 0},
    {C::MAKEUP_GAIN, 6, C::KIND_GAIN, Types({0, 1, 2, 3, 4, 7, 9})},
    {C::ENABLE, 1, C::KIND_BOOL, ALL_TYPES},
    {C::COMPRESS_TYPE, 8, C::KIND_BYTE, ALL_TYPES},
    {C::ATTACK_STATE, 12, C::KIND_BYTE, Types({2})},
    {C::RECOVERY_STATE, 13, C::KIND_BYTE, Types({2})},
    {C::BURN_STATE, 14, C::KIND_BYTE, Types({2})},
    {C::TRANSIENT_STATE, 15, C::KIND_BYTE, Types({2})},
    {C::DEPTH, 16, C::KIND_GAIN, Types({5})},
    {C::HOLD, 17, C::KIND_WORD, Types({5})},
    {C::AMP76_RATIO_STATE, 18, C::KIND_BYTE, Types({6})},
    {C::AMP76_ATTACK, 19, C::KIND_WORD, Types({6})},
    {C::AMP76_RELEASE, 20, C::KIND_WORD, Types({6})},
    {C::AMP76_AB_STATE, 21, C::KIND_BYTE, Types({6})},
    {C::IN_GAIN, 22, C::KIND_GAIN, Types({6})},
    {C::OUT_GAIN, 23, C::KIND_GAIN, Types({6})},
    {C::MIGHTY_DETECTOR, 24, C::KIND_BOOL, Types({7})},
    {C::MIGHTY_IN_GAIN, 25, C::KIND_GAIN, Types({7})},
    {C::MIGHTY_RELEASE, 26, C::KIND_WORD, Types({7})},
    {C::LEVELAMP_R37, 27, C::KIND_WORD, Types({8})},
    {C::LEVELAMP_LIMIT, 28, C::KIND_BOOL, Types({8})},
    {C::LEVELAMP_PEAK, 29, C::KIND_WORD, Types({8})},
    {C::LEVELAMP_GAIN, 30, C::KIND_WORD, Types({8})},
    {C::VEVBUS_FEEDBACK_THRESHOLD, 31, C::KIND_WORD, Types({9})},
    {C::VEVBUS_ATTACK, 32, C::KIND_BYTE, Types({9})},
    {C::VEVBUS_RELEASE, 33, C::KIND_BYTE, Types({9})},
    {C::VEVBUS_RATIO, 34, C::KIND_BYTE, Types({9})},
    {C::WET_GAIN, 9, C::KIND_GAIN, ALL_TYPES},
    {C::DRY_GAIN, 10, C::KIND_GAIN, ALL_TYPES},
    {C::PARALLEL, 11, C::KIND_BOOL, ALL_TYPES},
};

// Cell sizes by cell number (0 unused).
constexpr size_t CELL_SIZES[] = {0, 1, 2, 2, 2, 2, 2, 1, 4, 2, 2, 1, 1, 1, 1, 1, 2, 2,
                                 1, 2, 2, 1, 2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1};

// The status record's fields after the version, in record order.
constexpr UWORD STATUS_ORDER[] = {
    C::COMPRESS_TYPE,   C::ENABLE,         C::WET_GAIN,          C::DRY_GAIN,       C::PARALLEL,
    C::THRESHOLD,       C::ATTACK,         C::RELEASE,           C::RATIO,          C::MAKEUP_GAIN,
    C::KNEE,            C::ATTACK_STATE,   C::RECOVERY_STATE,    C::BURN_STATE,     C::TRANSIENT_STATE,
    C::DEPTH,           C::HOLD,           C::AMP76_RATIO_STATE, C::AMP76_ATTACK,   C::AMP76_RELEASE,
    C::AMP76_AB_STATE,  C::IN_GAIN,        C::OUT_GAIN,          C::MIGHTY_DETECTOR, C::MIGHTY_IN_GAIN,
    C::MIGHTY_RELEASE,  C::LEVELAMP_R37,   C::LEVELAMP_LIMIT,    C::LEVELAMP_PEAK,  C::LEVELAMP_GAIN,
    C::VEVBUS_FEEDBACK_THRESHOLD, C::VEVBUS_ATTACK, C::VEVBUS_RELEASE, C::VEVBUS_RATIO};

// The modelled types' values as the defaults leave them (parameters 9-31).
SLONG ModelledDefault(UWORD parameter)
{
    // The cases listed have their own constants and the rest start at 0. SetStatus uses this too,
    // to replace whatever a record carries for these parameters.
    switch (parameter) {
    case C::HOLD: return C::DEFAULT_HOLD;
    case C::AMP76_ATTACK: return C::DEFAULT_AMP76_ATTACK;
    case C::AMP76_RELEASE: return C::DEFAULT_AMP76_RELEASE;
    case C::MIGHTY_RELEASE: return C::DEFAULT_MIGHTY_RELEASE;
    default: return 0;
    }
}

// The manual types are the two that can be selected and the two whose detector, timing and gain
// settings are written to the DSP.
bool IsManual(ULONG type) { return type == COMPRESS_MANUAL_PEAK || type == COMPRESS_MANUAL_RMS; }

// The size of a value in a message or status record, which can differ from its cell's size: the
// compressor type is a one-byte kind on the wire but has a four-byte cell.
int WireSize(C::sValue const& v) { return v.mKind == C::KIND_GAIN || v.mKind == C::KIND_WORD ? 2 : 1; }
} // namespace

// Looks a parameter up by using its number as the table index, so the table must stay in parameter
// order. The makeup range gives null because it is computed from the type and has no cell; so does
// any number past the value parameters.
C::sValue const* cCompressor::Value(UWORD parameter)
{
    return parameter < NUMBER_OF_VALUE_PARAMETERS && parameter != MAKEUP_RANGE ? &VALUES[parameter] : nullptr;
}

// Known types other than the two manual ones give false quietly, while a number outside the table
// of types is also traced. A stored type, a type message and a status record all have to pass this
// test.
bool cCompressor::IsCompressorTypeEnabled(ULONG type)
{
    if (type >= NUMBER_OF_COMPRESS_TYPES) {
        TRACE_ERR("Unhandled Comp Type! %d", int(type));
        return false;
    }
    return IsManual(type);
}

// The table starts at type 2, hence the subtraction. Types 0 and 1 and unknown types have a
// minimum of 0, so they accept no negative makeup gain. With gains in 1/256 dB, -4608 is -18 dB
// and -1280 is -5 dB.
GAIN cCompressor::GetMinMakeupGain(ULONG type)
{
    static GAIN const MINIMUM[8] = {-4608, -4608, -4608, 0, 0, -4608, -4608, -1280};
    if (type < 2 || type > 9)
        return 0;
    return MINIMUM[type - 2];
}

// In 1/256 dB steps, 4608 is +18 dB and 3840 is +15 dB. Unlike the minimum, an unknown type gets
// the general limit and not 0.
GAIN cCompressor::GetMaxMakeupGain(ULONG type)
{
    if (type == COMPRESS_TYPE_5)
        return 0;
    if (type == COMPRESS_VEVBUS)
        return 3840;
    return 4608;
}

// Holds a gain to the limits of the given type, both ends included. For type 0 the range is 0 to
// 4608, so -256 becomes 0 and 5000 becomes 4608. The result depends on the type, so a change of
// type must be stored before the gain is checked.
GAIN cCompressor::BoundsCheckMakeupGain(GAIN gain, ULONG type)
{
    GAIN const lo = GetMinMakeupGain(type);
    GAIN const hi = GetMaxMakeupGain(type);
    if (gain < lo)
        return lo;
    return gain < hi ? gain : hi;
}

// Packs the limits as a five-byte record: the minimum word, the maximum word and a closing zero
// byte. The channel and the intermediate both build their answer here, so the two have the same
// layout.
QByteArray cCompressor::MakeupRange(GAIN minimum, GAIN maximum)
{
    cRecordWriter out;
    out.Word(GainToUWORD(minimum));
    out.Word(GainToUWORD(maximum));
    out.Byte(0);
    return out.Bytes();
}

// Restores the stored settings if the storage block is valid and its type can be selected, and
// otherwise falls back to manual RMS defaults. The side chain and the cells use the same storage
// manager, and C++ initialises them in the order the class declares them, whatever the order
// written here.
cCompressor::cCompressor(char const* name, cCompressorDriver* driver, cNonVolatileStorageManager* storage,
                         bool forceDefaults)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mSideChain(std::make_unique<cSideChainPEQUnit>(SIDE_CHAIN_BANDS, driver, storage, SIDE_CHAIN_S, SIDE_CHAIN_T,
                                                     SIDE_CHAIN_FS, SIDE_CHAIN_COEFFICIENT_SCALE, forceDefaults,
                                                     GetName())),
      mCells(storage, SENTINEL_BEGINNING, SENTINEL_END, GetName())
{
    // Cell 0 is skipped because it stands for "no cell" in the value table. Cells are taken in
    // number order, so the numbering and the size table together fix the stored layout; changing
    // either changes how existing storage is read.
    for (int c = 1; c < NUMBER_OF_CELLS; ++c)
        mCell[c] = mCells.Take(CELL_SIZES[c]);
    bool const valid = mCells.Close(forceDefaults);
    // A cached answer to whether the type is the one that leaves the side chain alone. It has to
    // be set again wherever the type cell is written.
    mType8 = GetCompressType() == COMPRESS_LEVELAMP;
    if (valid) {
        if (IsCompressorTypeEnabled(GetCompressType())) {
            // The stored values are kept as they are and just sent to the DSP; no reports go out
            // on this path.
            UpdateCompressorDriver();
        } else {
            // The block is intact but holds a type that cannot be selected, so the type is
            // replaced before the defaults are loaded. The defaults depend on the type, the attack
            // time among them.
            SetType(COMPRESS_MANUAL_RMS);
            mType8 = false;
            LoadDefaultsByCurrentType();
        }
    } else {
        // The cells hold nothing usable here, so the type is written first and the rest follows
        // from it. The block is sealed last, once each cell has a proper value.
        SetType(COMPRESS_MANUAL_RMS);
        mType8 = false;
        LoadDefaultsByCurrentType();
        mCells.Seal();
    }
    // Side-chain type changes run over several ticks, and ticks are requested just while one is
    // running. The listener is installed after the side chain was built and perhaps given its
    // defaults, so a transition already under way is picked up by the test that follows.
    mSideChain->SetTransitionStartListener([this] { mTicks.Start(*this); });
    if (mSideChain->InTransition())
        mTicks.Start(*this);
}

// Unregisters here, while the cells and the side chain still exist; by the time a base destructor
// runs, they are gone.
cCompressor::~cCompressor() { Unregister(); }

// Advances the side chain's transition by one step and stops the ticks once it is complete. The
// listener set in the constructor starts them again for the next transition.
void cCompressor::ActionTick()
{
    mSideChain->TypeChangeTransition();
    if (!mSideChain->InTransition())
        mTicks.Stop(*this);
}

// Reads a cell into a signed 32-bit value according to its kind. Gains are sign-extended, so a
// stored 0xEE00 reads as -4608, while a plain word with the same bits reads as 60928. Booleans
// come back as 0 or 1 whatever byte is stored, which keeps the comparisons in SetStatus exact.
SLONG cCompressor::CellValue(sValue const& value) const
{
    UBYTE const* cell = mCell[value.mCell];
    // Tested before the kind, because the type is listed as a byte but stored in four bytes.
    if (value.mCell == CELL_TYPE)
        return SLONG(ReadCellLong(cell));
    switch (value.mKind) {
    case KIND_GAIN: return SWORD(ReadCellWord(cell));
    case KIND_WORD: return ReadCellWord(cell);
    case KIND_BOOL: return cell[0] != 0 ? 1 : 0;
    default: return cell[0];
    }
}

// The counterpart of CellValue. It changes the cell and nothing else: range checks, the DSP write
// and the report to listeners are left to the caller. Values are cut to the cell's width without a
// check.
void cCompressor::SetCellValue(sValue const& value, SLONG v)
{
    UBYTE* cell = mCell[value.mCell];
    // All four bytes are written, since CellValue and GetCompressType read the whole long.
    if (value.mCell == CELL_TYPE) {
        WriteCellLong(cell, ULONG(v));
        return;
    }
    switch (value.mKind) {
    case KIND_GAIN:
    case KIND_WORD: WriteCellWord(cell, UWORD(v)); return;
    case KIND_BOOL: cell[0] = v != 0 ? 1 : 0; return;
    default: cell[0] = UBYTE(v); return;
    }
}

// A parameter without a cell reads as 0, which a caller cannot tell from a stored 0;
// ParameterValue therefore looks the parameter up itself.
SLONG cCompressor::GetValue(UWORD parameter) const
{
    sValue const* v = Value(parameter);
    return v ? CellValue(*v) : 0;
}

// Returns the stored number unchecked, which is why callers that index or shift by it test its
// range first.
ULONG cCompressor::GetCompressType() const { return ReadCellLong(mCell[CELL_TYPE]); }
// Writes the cell alone. The caller also has to bring mType8 into line and send the new type's
// settings to the driver.
void cCompressor::SetType(ULONG type) { WriteCellLong(mCell[CELL_TYPE], type); }
GAIN cCompressor::GetThreshold() const { return GAIN(GetValue(THRESHOLD)); }
bool cCompressor::GetKnee() const { return GetValue(KNEE) != 0; }
UWORD cCompressor::GetRatio() const { return UWORD(GetValue(RATIO)); }
UWORD cCompressor::GetAttack() const { return UWORD(GetValue(ATTACK)); }
UWORD cCompressor::GetRelease() const { return UWORD(GetValue(RELEASE)); }
GAIN cCompressor::GetMakeupGain() const { return GAIN(GetValue(MAKEUP_GAIN)); }
bool cCompressor::GetEnable() const { return GetValue(ENABLE) != 0; }
GAIN cCompressor::GetWetGain() const { return GAIN(GetValue(WET_GAIN)); }
GAIN cCompressor::GetDryGain() const { return GAIN(GetValue(DRY_GAIN)); }
bool cCompressor::GetParallel() const { return GetValue(PARALLEL) != 0; }

// ---------------------------------------------------------------------------------------
// What goes to the DSP

void cCompressor::SetWetDry()
{
    if (!mDriver)
        return;
    // Enable and parallel are carried out purely as a wet/dry mix. Disabled passes dry at 0 dB
    // with wet off, so the signal runs on uncompressed; enabled without parallel is the reverse;
    // parallel uses both stored gains. A gain of 0 means 0 dB here, and silence is GAIN_OFF.
    if (!GetEnable())
        mDriver->ChangeWetDry(0, GAIN_OFF);
    else if (GetParallel())
        mDriver->ChangeWetDry(GetDryGain(), GetWetGain());
    else
        mDriver->ChangeWetDry(GAIN_OFF, 0);
}

// Sends the complete state for the current type. The wet/dry mix goes out for every type; the
// detector, timing and gain settings follow for the two manual types. The other known types send
// nothing more, and a number beyond them is traced.
void cCompressor::UpdateCompressorDriver()
{
    SetWetDry();
    ULONG const type = GetCompressType();
    if (type == COMPRESS_MANUAL_PEAK)
        SendAll_ManualPeak_Settings_ToDriver();
    else if (type == COMPRESS_MANUAL_RMS)
        SendAll_ManualRMS_Settings_ToDriver();
    else if (type >= NUMBER_OF_COMPRESS_TYPES)
        TRACE_ERR("mCompressType out of range = %d", int(type));
}

void cCompressor::SendSingleValue(UWORD parameter)
{
    // For the types that are not manual, a changed value stays in its cell and is not written to
    // the DSP.
    ULONG const type = GetCompressType();
    if (!mDriver || !IsManual(type))
        return;
    switch (parameter) {
    case THRESHOLD: mDriver->ChangeThreshold(GetThreshold()); break;
    case KNEE: mDriver->ChangeKnee(GetKnee()); break;
    // The stored ratio is an index into a table, not the ratio itself. The DSP takes 1/r - 1: a
    // ratio of 4 gives -0.75 and a ratio of 1 gives 0, no reduction. The reduction limit shares
    // the driver call, so it is sent again unchanged.
    case RATIO: {
        double const r = RatioOfIndex(GetRatio());
        mDriver->ChangeRatioAndGRLimit(1.0 / r - 1.0, cCompressorDriver::GAIN_REDUCTION_LIMIT);
        break;
    }
    case ATTACK: mDriver->ChangeExponentialAttack(UWORDToTime(GetAttack()), 1.0); break;
    // The peak type releases linearly and the RMS type exponentially. Each driver call also zeroes
    // the word of the other law, so the right one must be chosen by type.
    case RELEASE:
        if (type == COMPRESS_MANUAL_PEAK)
            mDriver->UseLinearRelease(UWORDToTime(GetRelease()));
        else
            mDriver->UseExponentialRelease(UWORDToTime(GetRelease()), 1.0);
        break;
    case MAKEUP_GAIN: mDriver->ChangeMakeupGain(GetMakeupGain()); break;
    default: break;
    }
}

void cCompressor::SendAll_ManualPeak_Settings_ToDriver()
{
    // Sends the full set, including the detector words, decay, hold and input gain that
    // SendSingleValue never writes. These have to be sent again when the type changes. The input
    // gain is fixed at 0 because the stored one belongs to type 6.
    if (!mDriver)
        return;
    mDriver->ChangeRMSPk(cCompressorDriver::PEAK_DETECTOR_1, cCompressorDriver::PEAK_DETECTOR_2);
    mDriver->ChangePKHoldDecay(cCompressorDriver::PEAK_HOLD_DECAY);
    mDriver->ChangeHold(cCompressorDriver::HOLD);
    mDriver->ChangeExponentialAttack(UWORDToTime(GetAttack()), 1.0);
    mDriver->UseLinearRelease(UWORDToTime(GetRelease()));
    mDriver->ChangeThreshold(GetThreshold());
    mDriver->ChangeRatioAndGRLimit(1.0 / RatioOfIndex(GetRatio()) - 1.0, cCompressorDriver::GAIN_REDUCTION_LIMIT);
    mDriver->ChangeMakeupGain(GetMakeupGain());
    mDriver->ChangeInGain(0);
    mDriver->ChangeKnee(GetKnee());
}

void cCompressor::SendAll_ManualRMS_Settings_ToDriver()
{
    // Differs from the peak version in two places, the detector words and the exponential release.
    // A setting added to one of the two functions normally belongs in the other as well.
    if (!mDriver)
        return;
    mDriver->ChangeRMSPk(cCompressorDriver::RMS_DETECTOR_1, cCompressorDriver::RMS_DETECTOR_2);
    mDriver->ChangePKHoldDecay(cCompressorDriver::PEAK_HOLD_DECAY);
    mDriver->ChangeHold(cCompressorDriver::HOLD);
    mDriver->ChangeExponentialAttack(UWORDToTime(GetAttack()), 1.0);
    mDriver->UseExponentialRelease(UWORDToTime(GetRelease()), 1.0);
    mDriver->ChangeThreshold(GetThreshold());
    mDriver->ChangeRatioAndGRLimit(1.0 / RatioOfIndex(GetRatio()) - 1.0, cCompressorDriver::GAIN_REDUCTION_LIMIT);
    mDriver->ChangeMakeupGain(GetMakeupGain());
    mDriver->ChangeInGain(0);
    mDriver->ChangeKnee(GetKnee());
}

// ---------------------------------------------------------------------------------------
// Defaults and reports

void cCompressor::SetCommonDefaults()
{
    // Covers the values that do not depend on the type; SetResetValues handles threshold and
    // attack first. This writes cells only, so the caller still has to send and report them.
    SetCellValue(VALUES[RELEASE], DEFAULT_RELEASE);
    SetCellValue(VALUES[RATIO], DEFAULT_RATIO);
    SetCellValue(VALUES[KNEE], 0);
    SetCellValue(VALUES[MAKEUP_GAIN], 0);
    // Defaults leave the compressor disabled, which SetWetDry turns into an uncompressed dry path.
    SetCellValue(VALUES[ENABLE], 0);
    SetCellValue(VALUES[WET_GAIN], 0);
    // With dry off and wet at 0 dB, switching parallel on before either gain is changed sounds the
    // same as plain compression.
    SetCellValue(VALUES[DRY_GAIN], GAIN_OFF);
    SetCellValue(VALUES[PARALLEL], 0);
    // Relies on these parameters being numbered without a gap. The makeup range lies below the
    // first of them, so the loop never touches the entry that has no cell.
    for (UWORD p = ATTACK_STATE; p <= VEVBUS_RATIO; ++p)
        SetCellValue(VALUES[p], ModelledDefault(p));
}

// The attack default differs between the peak and RMS types, so the type must be settled before
// this is called.
void cCompressor::SetResetValues(ULONG type)
{
    SetCellValue(VALUES[THRESHOLD], DEFAULT_THRESHOLD);
    SetCellValue(VALUES[ATTACK], type == COMPRESS_MANUAL_PEAK ? DEFAULT_PEAK_ATTACK : DEFAULT_RMS_ATTACK);
    SetCommonDefaults();
}

// Resets the values for the type now stored, then sends them to the DSP and reports them. An
// out-of-range type is replaced by manual RMS first, so the later steps have a type they can
// handle.
void cCompressor::LoadDefaultsByCurrentType()
{
    ULONG type = GetCompressType();
    if (type >= NUMBER_OF_COMPRESS_TYPES) {
        TRACE_ERR("Unhandled Comp Type: %d", int(type));
        type = COMPRESS_MANUAL_RMS;
        SetType(type);
        mType8 = false;
    }
    // The other known types keep their cells as they are; they still go through the side-chain,
    // driver and report steps below.
    if (IsManual(type))
        SetResetValues(type);
    if (!mType8)
        mSideChain->LoadDefaults();
    // The driver and the listeners both read the cells, so these two calls come after every
    // default has been written.
    UpdateCompressorDriver();
    UpdateFrontEnd();
}

// Returns to manual RMS whatever the type was, whereas CopyDefaults keeps the current type and
// resets the values under it.
void cCompressor::LoadDefaults()
{
    SetType(COMPRESS_MANUAL_RMS);
    mType8 = false;
    LoadDefaultsByCurrentType();
}

void cCompressor::Reset() { LoadDefaults(); }

bool cCompressor::CopyDefaults()
{
    LoadDefaultsByCurrentType();
    return true;
}

// Reports one parameter in the width of its kind. The makeup range is worked out from the current
// type at that moment, so a new type must be in its cell before the range is reported. Numbers
// without a value are ignored.
void cCompressor::InformValue(UWORD parameter)
{
    if (parameter == MAKEUP_RANGE) {
        ULONG const type = GetCompressType();
        Inform(MAKEUP_RANGE, MakeupRange(GetMinMakeupGain(type), GetMaxMakeupGain(type)));
        return;
    }
    sValue const* v = Value(parameter);
    if (!v)
        return;
    SLONG const value = CellValue(*v);
    switch (v->mKind) {
    case KIND_GAIN: InformGain(parameter, SWORD(value)); break;
    case KIND_WORD: InformWord(parameter, UWORD(value)); break;
    default: InformByte(parameter, UBYTE(value)); break;
    }
}

// Reports every value parameter once: this list, then the modelled types' values, then the four
// mix settings. The type comes first, and the makeup range precedes the gain it limits.
void cCompressor::UpdateFrontEnd()
{
    static UWORD const ORDER[] = {COMPRESS_TYPE, THRESHOLD, KNEE, RATIO, ATTACK, RELEASE, ATTACK_STATE,
                                  RECOVERY_STATE, BURN_STATE, TRANSIENT_STATE, DEPTH, HOLD, MAKEUP_RANGE,
                                  MAKEUP_GAIN};
    for (UWORD p : ORDER)
        InformValue(p);
    for (UWORD p = AMP76_RATIO_STATE; p <= VEVBUS_RATIO; ++p)
        InformValue(p);
    for (UWORD p : {ENABLE, WET_GAIN, DRY_GAIN, PARALLEL})
        InformValue(p);
    // For the type that leaves the side chain alone, no side-chain package is reported, matching
    // LoadDefaultsByCurrentType.
    if (!mType8)
        InformObjectsOfNewSideChainSettings();
}

// Sends the whole side chain as one package, used for the settings that belong to no single band.
void cCompressor::InformObjectsOfNewSideChainSettings()
{
    cRecordWriter package;
    mSideChain->WritePackage(package);
    Inform(SC_PARAMETRIC, package.Bytes());
}

// Reports one band as a complete record under that band's own parameter number, so a change to any
// one of its fields gives listeners all of them.
void cCompressor::SideChainBandFullDataInformObjects(UBYTE band)
{
    cRecordWriter record;
    mSideChain->WriteBandRecord(band, record);
    Inform(UWORD(SC_BAND_FULL_DATA + band), record.Bytes());
}

// ---------------------------------------------------------------------------------------
// Messages

void cCompressor::SetValueParameter(sValue const& value, SLONG received)
{
    // The range test must come before the shift below, where the type is used as a bit number.
    ULONG const type = GetCompressType();
    if (type >= NUMBER_OF_COMPRESS_TYPES) {
        TRACE_ERR("mCompressType out of range = %d", int(type));
        return;
    }
    // A type that does not take the parameter leaves the cell as it was, except for the knee,
    // which is cleared. A knee message under type 2 therefore stores 0, while an attack message
    // under type 2 changes nothing.
    bool const takes = (value.mTypes & (1u << type)) != 0;
    if (!takes) {
        if (value.mParameter == KNEE)
            SetCellValue(value, 0);
        return;
    }
    if (value.mParameter == MAKEUP_GAIN)
        received = BoundsCheckMakeupGain(GAIN(received), type);
    SetCellValue(value, received);
    // The four mix settings are sent through SetWetDry, since what each one means to the DSP
    // depends on the other three. Other values go out one at a time.
    switch (value.mParameter) {
    case ENABLE:
    case WET_GAIN:
    case DRY_GAIN:
    case PARALLEL: SetWetDry(); break;
    default: SendSingleValue(value.mParameter); break;
    }
}

// Switches between the manual types and keeps the stored values, so attack, release and the rest
// carry over. The full set is sent again because the detector words and the release law differ.
// Repeating the current type does nothing, and a type that cannot be selected leaves the old one
// running.
void cCompressor::SetCompressType(UBYTE type)
{
    if (type == GetCompressType())
        return;
    if (!IsCompressorTypeEnabled(type)) {
        TRACE_ERR("Cant SetCompressType: %d", int(type));
        return;
    }
    SetType(type);
    mType8 = false;
    UpdateCompressorDriver();
}

// Decodes a message for one parameter and passes it on by group. Numbers from SC_BYPASSED up
// belong to the side chain; the lookup further down relies on the remaining numbers all having an
// entry in the value table.
bool cCompressor::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= SC_BYPASSED)
        return SideChainMessage(parameter, message);
    if (parameter == MAKEUP_RANGE)
        return true;   // a read-out: only passed on
    sValue const& value = VALUES[parameter];
    cRecordReader in(message);
    UWORD const wire = WireSize(value) == 2 ? in.Word() : in.Byte();
    // The message was shorter than the parameter's kind needs. Nothing has been stored yet, and
    // the echo is suppressed so that the bad value is not passed on.
    if (in.Failed()) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), int(parameter), int(message.GetLength()));
        DoNotEcho();
        return true;
    }
    // The type has its own setter, because changing it means checking that it can be selected and
    // sending the whole set again.
    if (parameter == COMPRESS_TYPE) {
        SetCompressType(UBYTE(wire));
        return true;
    }
    SLONG received;
    // Gains are turned into signed values before the limits are applied and the cell is written;
    // booleans are reduced to 0 or 1.
    switch (value.mKind) {
    case KIND_GAIN: received = UWORDToGain(wire); break;
    case KIND_BOOL: received = UBYTEToBool(UBYTE(wire)) ? 1 : 0; break;
    default: received = wire; break;
    }
    SetValueParameter(value, received);
    return true;
}

bool cCompressor::SideChainMessage(UWORD parameter, cTWNetMessage const& message)
{
    // True for the whole package or one band's complete record. These are checked, applied and
    // echoed as a unit, unlike the single values handled further down.
    bool const record = parameter == SC_PARAMETRIC ||
                        (parameter >= SC_BAND_FULL_DATA && parameter < SC_BAND_FULL_DATA + SIDE_CHAIN_BANDS);
    // The side chain is not changed for this type. Records are still echoed, single values are
    // not.
    if (mType8) {
        if (!record)
            DoNotEcho();
        return true;
    }
    cRecordReader in(message);
    // Type 6 runs with the side chain bypassed, so a request to switch the bypass off is
    // overridden in both places where it can arrive.
    bool const type6 = GetCompressType() == COMPRESS_AMP76;
    if (parameter == SC_PARAMETRIC) {
        // The length is checked for the whole package before the first read, so a short one
        // changes no setting.
        if (!in.Has(SIDE_CHAIN_PACKAGE_LENGTH)) {
            TRACE_ERR("%s - side-chain package of %d bytes, %d expected; ignored", GetName(),
                      int(message.GetLength()), SIDE_CHAIN_PACKAGE_LENGTH);
            DoNotEcho();
            return true;
        }
        // The byte is read on the left of the || on purpose: with type6 first, the read would be
        // skipped for that type and every later field would shift by one byte.
        bool const bypassed = UBYTEToBool(in.Byte()) || type6;
        bool const bandPass = UBYTEToBool(in.Byte());
        UWORD const frequency = in.Word();
        sSideChainBand bands[SIDE_CHAIN_BANDS];
        for (sSideChainBand& b : bands)
            cSideChainPEQUnit::ReadBandRecord(in, b);
        // The bands are set with the flag false and the coefficients are sent once afterwards, in
        // place of a separate send for each band.
        mSideChain->PartialSetParametricData(bypassed, bandPass, frequency);
        for (UBYTE band = 0; band < SIDE_CHAIN_BANDS; ++band)
            mSideChain->SetBandFullData(band, bands[band], false);
        mSideChain->SendAllCoefsToDriver();
        return true;
    }
    if (record) {
        sSideChainBand band;
        if (!cSideChainPEQUnit::ReadBandRecord(in, band)) {
            TRACE_ERR("%s - side-chain band record of %d bytes, %d expected; ignored", GetName(),
                      int(message.GetLength()), cSideChainPEQUnit::BAND_RECORD_LENGTH);
            DoNotEcho();
            return true;
        }
        // The flag is true here because no SendAllCoefsToDriver follows, unlike in the package
        // above.
        mSideChain->SetBandFullData(UBYTE(parameter - SC_BAND_FULL_DATA), band, true);
        return true;
    }
    // Single values are answered with the package or the band record, not echoed.
    DoNotEcho();
    // Gain, frequency and width lie between SC_BAND_GAIN and SC_BAND_TYPE and arrive as words, as
    // does the band-pass frequency. The remaining settings are single bytes.
    bool const word = parameter == SC_BAND_PASS_FREQ ||
                      (parameter >= SC_BAND_GAIN && parameter < SC_BAND_TYPE);
    UWORD const value = word ? in.Word() : in.Byte();
    if (in.Failed()) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), int(parameter), int(message.GetLength()));
        return true;
    }
    // Each setter tells whether it changed anything, and a report goes out only then, so sending
    // the current value again causes no traffic.
    switch (parameter) {
    case SC_BYPASSED:
        if (mSideChain->SetBypassed(type6 || UBYTEToBool(UBYTE(value))))
            InformObjectsOfNewSideChainSettings();
        return true;
    case SC_BAND_PASS:
        if (mSideChain->SetBandPass(UBYTEToBool(UBYTE(value))))
            InformObjectsOfNewSideChainSettings();
        return true;
    case SC_BAND_PASS_FREQ:
        if (mSideChain->SetBandPassFreq(value))
            InformObjectsOfNewSideChainSettings();
        return true;
    default: break;
    }
    // Band settings are numbered in blocks, one block for each setting with one number for each
    // band. The remainder gives the band and the quotient the block: an offset of SIDE_CHAIN_BANDS
    // + 1 is band 1 of the second block. The switch turns the block back into its first parameter
    // number, so the blocks must follow one another without gaps.
    UWORD const index = UWORD(parameter - SC_BAND_GAIN);
    UBYTE const band = UBYTE(index % SIDE_CHAIN_BANDS);
    bool changed = false;
    switch (SC_BAND_GAIN + (index / SIDE_CHAIN_BANDS) * SIDE_CHAIN_BANDS) {
    case SC_BAND_GAIN: changed = mSideChain->SetBandGain(band, UWORDToGain(value)); break;
    case SC_BAND_FREQUENCY: changed = mSideChain->SetBandFrequency(band, value); break;
    case SC_BAND_WIDTH: changed = mSideChain->SetBandWidthIndex(band, value); break;
    case SC_BAND_TYPE: changed = mSideChain->SetBandType(band, value); break;
    case SC_BAND_Q_TYPE: changed = mSideChain->SetBandQType(band, UBYTE(value)); break;
    default: changed = mSideChain->SetBandBypass(band, UBYTEToBool(UBYTE(value))); break;
    }
    if (changed)
        SideChainBandFullDataInformObjects(band);
    return true;
}

// Writes a parameter's current value in its wire form. Returns false with nothing written for
// numbers that have no answer here, which includes the single side-chain values and the band
// records.
bool cCompressor::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter == MAKEUP_RANGE) {
        ULONG const type = GetCompressType();
        QByteArray const range = MakeupRange(GetMinMakeupGain(type), GetMaxMakeupGain(type));
        for (char c : range)
            value.Byte(UBYTE(c));
        return true;
    }
    if (parameter == SC_PARAMETRIC) {
        mSideChain->WritePackage(value);
        return true;
    }
    sValue const* v = Value(parameter);
    if (!v)
        return false;
    SLONG const current = CellValue(*v);
    switch (v->mKind) {
    case KIND_GAIN: value.Word(GainToUWORD(SWORD(current))); break;
    case KIND_WORD: value.Word(UWORD(current)); break;
    default: value.Byte(UBYTE(current)); break;
    }
    return true;
}

// Writes the state as one record: version, the fields of STATUS_ORDER, the bands, then bypass,
// band-pass and frequency. The 34 fields take 19 x 2 + 15 x 1 = 53 bytes. SetStatus reads in the
// same order, so the two must change together. The last three settings follow the bands here but
// lead them in the side-chain package.
bool cCompressor::GetStatusRecord(cRecordWriter& record) const
{
    record.Reserve(STATUS_LENGTH);
    record.Byte(CURRENT_COMPRESSOR_VERSION);
    for (UWORD p : STATUS_ORDER) {
        sValue const& v = VALUES[p];
        SLONG const current = CellValue(v);
        if (WireSize(v) == 2)
            record.Word(UWORD(current));
        else
            record.Byte(UBYTE(current));
    }
    for (UBYTE band = 0; band < SIDE_CHAIN_BANDS; ++band)
        mSideChain->WriteStatusBand(band, record);
    record.Byte(BoolToUBYTE(mSideChain->IsBypassed()));
    record.Byte(BoolToUBYTE(mSideChain->IsBandPass()));
    record.Word(mSideChain->GetBandPassFreq());
    return true;
}

// Applies a status record in two stages: everything is read and checked first, and cells change
// only after that, so a refused record leaves the compressor as it was. It returns true for
// refused records too.
bool cCompressor::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader in(message);
    UBYTE const version = in.Byte();
    if (in.Failed()) {
        TRACE_ERR("%s - empty status record; ignored", GetName());
        return true;
    }
    if (version != COMPRESSOR_VERSION1) {
        TRACE_ERR("Mismatched version numbers: %d", int(version));
        return true;
    }
    // One less than the full length, because the version byte has already been read.
    if (!in.Has(STATUS_LENGTH - 1)) {
        TRACE_ERR("%s - status record of %d bytes, %d expected; ignored", GetName(), int(message.GetLength()),
                  STATUS_LENGTH);
        return true;
    }
    // Indexed by parameter number, not by position in the record. The makeup range is not in the
    // record, so its slot stays 0 and is never applied.
    SLONG record[NUMBER_OF_VALUE_PARAMETERS] = {};
    for (UWORD p : STATUS_ORDER) {
        sValue const& v = VALUES[p];
        // Gains are read with their sign so that they compare equal to what CellValue returns;
        // read as a plain word, a stored -4608 would look like a change every time.
        if (v.mKind == KIND_GAIN)
            record[p] = in.SignedWord();
        else if (v.mKind == KIND_WORD)
            record[p] = in.Word();
        else if (v.mKind == KIND_BOOL)
            record[p] = UBYTEToBool(in.Byte()) ? 1 : 0;
        else
            record[p] = in.Byte();
    }
    sSideChainBand bands[SIDE_CHAIN_BANDS];
    for (sSideChainBand& b : bands)
        cSideChainPEQUnit::ReadStatusBand(in, b);
    bool const bypassed = UBYTEToBool(in.Byte());
    bool const bandPass = UBYTEToBool(in.Byte());
    UWORD const frequency = in.Word();

    ULONG const type = ULONG(record[COMPRESS_TYPE]);
    // The last check that can refuse the record. From here on settings are changed.
    if (!IsCompressorTypeEnabled(type)) {
        TRACE_ERR("Cant change to CompressType: %d", int(type));
        return true;
    }
    // The record's values for the modelled types are read to keep the position right, then
    // replaced by the defaults.
    for (UWORD p = ATTACK_STATE; p <= VEVBUS_RATIO; ++p)
        record[p] = ModelledDefault(p);
    // The ratio is an index into a table, so one past its end is replaced before it can be stored
    // and looked up.
    if (record[RATIO] >= nCompressorCoefficients::RATIO_ENTRIES)
        record[RATIO] = nCompressorCoefficients::RATIO_FALLBACK_INDEX;

    // Stores and reports a value only if it differs from its cell. It does not write to the DSP;
    // one full update near the end covers every change.
    auto apply = [&](UWORD p) {
        if (record[p] == CellValue(VALUES[p]))
            return;
        SetCellValue(VALUES[p], record[p]);
        InformValue(p);
    };
    // The mix settings are treated as a group: if one differs, all four are stored before the
    // first is reported, so a listener that reads back never finds a half-changed mix.
    bool groupChanged = false;
    for (UWORD p : {ENABLE, WET_GAIN, DRY_GAIN, PARALLEL})
        groupChanged = groupChanged || record[p] != CellValue(VALUES[p]);
    if (groupChanged) {
        for (UWORD p : {ENABLE, WET_GAIN, DRY_GAIN, PARALLEL})
            SetCellValue(VALUES[p], record[p]);
        for (UWORD p : {ENABLE, WET_GAIN, DRY_GAIN, PARALLEL})
            InformValue(p);
    }
    // The type is stored ahead of the makeup range and gain, whose limits are looked up from it.
    if (type != GetCompressType()) {
        SetType(type);
        mType8 = type == COMPRESS_LEVELAMP;
        InformValue(COMPRESS_TYPE);
    }
    for (UWORD p : {RATIO, ATTACK, RELEASE, ATTACK_STATE, RECOVERY_STATE, BURN_STATE, TRANSIENT_STATE})
        apply(p);
    // Reported even when the type has not changed, and before the gain it limits.
    InformValue(MAKEUP_RANGE);
    // Limited before the comparison, so a record with too high a gain is seen as unchanged when
    // the cell already holds the limit.
    record[MAKEUP_GAIN] = BoundsCheckMakeupGain(GAIN(record[MAKEUP_GAIN]), GetCompressType());
    apply(MAKEUP_GAIN);
    for (UWORD p = DEPTH; p <= VEVBUS_RATIO; ++p)
        apply(p);
    apply(THRESHOLD);
    apply(KNEE);

    // Sent once all cells are final, and even if none changed, so the DSP ends up matching the
    // record.
    UpdateCompressorDriver();

    if (!mType8) {
        bool changed = false;
        for (UBYTE band = 0; band < SIDE_CHAIN_BANDS; ++band)
            changed = mSideChain->UpdateBandFullData(band, bands[band]) || changed;
        changed = mSideChain->PartialSetParametricData(bypassed, bandPass, frequency) || changed;
        // One coefficient send and one package report cover all the bands and the general settings
        // together.
        if (changed) {
            mSideChain->SendAllCoefsToDriver();
            InformObjectsOfNewSideChainSettings();
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------

float const cCompressorDriver::TEN_dB_STEP_IN_FS = nCompressorCoefficients::TenDbStepInFs();

// The processor, base address and address list must be set in the initialiser list: the channel
// object built in the body writes to this driver from its own constructor, before mCompressor has
// been assigned.
cCompressorDriver::cCompressorDriver(char const* name, cNonVolatileStorageManager* storage, cFPGAAudioProc* processor,
                                     sCompressorParamAddressList const* addresses, ULONG sideChainBase, UWORD channel,
                                     bool forceDefaults)
    : mProcessor(processor), mSideChainBase(sideChainBase), mAddresses(addresses), mChannel(channel)
{
    mCompressor = new cCompressor(name, this, storage, forceDefaults);
    mAudioObject = mCompressor;
}

cCompressorDriver::~cCompressorDriver()
{
    // Cleared before the object is destroyed, so that Reset or SetRecallFilter finds null and not
    // a dying object.
    mCompressor = nullptr;
    DestroyAudioObject();
}

// Writes one compressor word at the address listed for the entry. Without a processor or an
// address list the write is dropped silently, so a driver built with neither can still keep its
// settings.
void cCompressorDriver::Write(eEntry entry, ULONG word)
{
    if (mProcessor && mAddresses && entry < NUMBER_OF_ENTRIES)
        mProcessor->WriteCoefficientMemory(mAddresses->mAddress[entry], word);
}

void cCompressorDriver::ChangeHold(ULONG word) { Write(ENTRY_HOLD, word); }

void cCompressorDriver::ChangePKHoldDecay(ULONG word) { Write(ENTRY_PEAK_HOLD_DECAY, word); }

void cCompressorDriver::ChangeRMSPk(ULONG word1, ULONG word2)
{
    Write(ENTRY_DETECTOR_1, word1);
    Write(ENTRY_DETECTOR_2, word2);
}

void cCompressorDriver::ChangeThreshold(GAIN threshold)
{
    Write(ENTRY_THRESHOLD, ULONG(nCompressorCoefficients::ThresholdWord(threshold)));
}

// The knee is set by three words that belong together, so all three are written for either shape.
void cCompressorDriver::ChangeKnee(bool soft)
{
    Write(ENTRY_KNEE_1, soft ? SOFT_KNEE_1 : HARD_KNEE_1);
    Write(ENTRY_KNEE_2, soft ? SOFT_KNEE_2 : HARD_KNEE_2);
    Write(ENTRY_KNEE_3, soft ? SOFT_KNEE_3 : HARD_KNEE_3);
}

void cCompressorDriver::ChangeRatioAndGRLimit(double ratioCoefficient, ULONG limit)
{
    Write(ENTRY_RATIO, ULONG(nCompressorCoefficients::FixedPointWord(ratioCoefficient)));
    Write(ENTRY_GAIN_REDUCTION_LIMIT, limit);
}

void cCompressorDriver::ChangeExponentialAttack(double t, double scale)
{
    Write(ENTRY_ATTACK, ULONG(nCompressorCoefficients::ExponentialCoefficientWord(t, scale)));
}

// Zeroes the linear word as well, so a release law left from the other type does not stay active
// beside this one.
void cCompressorDriver::UseExponentialRelease(double t, double scale)
{
    Write(ENTRY_EXPONENTIAL_RELEASE, ULONG(nCompressorCoefficients::ExponentialCoefficientWord(t, scale)));
    Write(ENTRY_LINEAR_RELEASE, 0);
}

// The reverse of UseExponentialRelease: the exponential word is cleared, then the linear step is
// written.
void cCompressorDriver::UseLinearRelease(double t)
{
    Write(ENTRY_EXPONENTIAL_RELEASE, 0);
    Write(ENTRY_LINEAR_RELEASE, ULONG(nCompressorCoefficients::LinearReleaseStepWord(t)));
}

// Sets both release words as given, without clearing either. The linear word is the first argument
// but is written second, and as both have the same type the compiler will not notice a swap.
void cCompressorDriver::SetReleaseCoeffs(ULONG linear, ULONG exponential)
{
    Write(ENTRY_EXPONENTIAL_RELEASE, exponential);
    Write(ENTRY_LINEAR_RELEASE, linear);
}

void cCompressorDriver::ChangeMakeupGain(GAIN gain) { Write(ENTRY_MAKEUP_GAIN, ULONG(COEFF_LOOKUP.GetCoeffS3d24(gain, false))); }

void cCompressorDriver::ChangeInGain(GAIN gain) { Write(ENTRY_IN_GAIN, ULONG(COEFF_LOOKUP.GetCoeffS3d24(gain, false))); }

// Dry comes first in the arguments. Both gains are written on every call, so the mix never keeps
// an old value for one side.
void cCompressorDriver::ChangeWetDry(GAIN dry, GAIN wet)
{
    Write(ENTRY_DRY_GAIN, ULONG(COEFF_LOOKUP.GetCoeffS3d24(dry, false)));
    Write(ENTRY_WET_GAIN, ULONG(COEFF_LOOKUP.GetCoeffS3d24(wet, false)));
}

// The side chain's coefficients go to their own base address by band number, not through the entry
// list that Write uses.
void cCompressorDriver::UpdateCoefficients(UBYTE band, ULONG b0, ULONG b1, ULONG b2, ULONG a1, ULONG a2)
{
    WriteBandBiquad(mProcessor, mSideChainBase, band, b0, b1, b2, a1, a2);
}

void cCompressorDriver::Reset()
{
    if (mCompressor)
        mCompressor->Reset();
}

void cCompressorDriver::SetRecallFilter(bool protect)
{
    if (mCompressor)
        mCompressor->SetRecallFilter(protect);
}

// ---------------------------------------------------------------------------------------
// The chains' and the audio core's builders.

cProcessingBlock* BuildInputCompressor(sBlockContext const& context)
{
    // Without an input processor the driver gets no address list and a base of 0, and Write then
    // drops what it is given.
    cFPGAInputProc* processor = context.mInputProcessor;
    return new cCompressorDriver(context.mName, context.mStorage, processor,
                                 processor ? processor->GetCompressorParamAddressList(context.mChannel) : nullptr,
                                 processor ? processor->GetCompSideChainPEQAddress(context.mChannel) : 0,
                                 context.mChannel, context.mForceDefaults);
}

cProcessingBlock* BuildMixCompressor(sBlockContext const& context)
{
    // The mix processor that serves the mix channel, by the channel's index.
    cFPGAMixProc* processor = context.mMixProcessor;
    // If the context names no single mix processor, the first one of the set is used; with
    // neither, the driver is built without one.
    if (!processor && context.mMixProcessors)
        processor = context.mMixProcessors->GetFPGAMixProc1();
    return new cCompressorDriver(context.mName, context.mStorage, processor,
                                 processor ? processor->GetCompressorParamAddressList(context.mChannel) : nullptr,
                                 processor ? processor->GetCompSideChainPEQAddress(context.mChannel) : 0,
                                 context.mChannel, context.mForceDefaults);
}

cNetObject* BuildCompressorIntermediate(sIntermediateContext const& context)
{
    return new cCompressorIntermediate(context.mName, context.mChannel1, context.mChannel2);
}

// ---------------------------------------------------------------------------------------

cCompressorIntermediate::cCompressorIntermediate(char const* name, char const* channel1, char const* channel2)
    : cSideChainIntermediateBase(name, cCompressor::NUMBER_OF_PARAMETERS, cCompressor::SIDE_CHAIN_BANDS,
                                 C::SC_BYPASSED)
{
    // Matches the type a channel takes by default, so the makeup range is right even before the
    // first report arrives.
    mValues[cCompressor::COMPRESS_TYPE] = COMPRESS_MANUAL_RMS;
    CreateAssignments(channel1, channel2);
}

cCompressorIntermediate::~cCompressorIntermediate() { Unregister(); }

// Queues the links that tie this object to one channel or a stereo pair. Values run both ways
// between channel 1 and this object but only outward to channel 2, so channel 1 is the one the
// pair follows.
void cCompressorIntermediate::CreateAssignments(char const* channel1, char const* channel2)
{
    char const* self = GetName();
    // A null or an empty second name both mean mono.
    bool const stereo = channel2 && *channel2;
    // Links a parameter to the same parameter of the other object; PARAMETER_BASE is added at both
    // ends, so callers give the plain numbers.
    auto link = [](char const* from, UWORD p, char const* to, bool sync, bool both) {
        cAudioDriver::QueueLink(from, UWORD(PARAMETER_BASE + p), to, UWORD(PARAMETER_BASE + p), sync, false, both);
    };
    std::vector<UWORD> values = {C::COMPRESS_TYPE, C::THRESHOLD, C::KNEE, C::RATIO, C::ATTACK, C::RELEASE};
    // The makeup range is left out of both lists because it gets a link of its own, one way only.
    std::vector<UWORD> rest = {C::MAKEUP_GAIN, C::ENABLE};
    for (UWORD p = C::ATTACK_STATE; p <= C::PARALLEL; ++p)
        rest.push_back(p);
    if (stereo) {
        for (UWORD p : values)
            link(self, p, channel2, false, false);
        for (UWORD p : rest)
            link(self, p, channel2, false, false);
    }
    for (UWORD p : values)
        link(channel1, p, self, true, true);
    // One way, because a channel treats a received range as a read-out and stores nothing. It is
    // queued ahead of the makeup gain, which is the first entry of the list that follows.
    link(channel1, C::MAKEUP_RANGE, self, true, false);
    for (UWORD p : rest)
        link(channel1, p, self, true, true);
    CreateSideChainAssignments(channel1, channel2);
}

// The range for a type as this object reports it. The minimum comes from the channel's table and
// the maximum from the table here, which starts at type 2. Other types get 0 to 4608, or 0 to +18
// dB.
QByteArray cCompressorIntermediate::MakeupRange(UWORD type)
{
    static GAIN const MAXIMUM[8] = {4608, 4608, 4608, 4608, 4608, 4608, 4608, 3840};
    if (type >= 2 && type <= 9)
        return cCompressor::MakeupRange(cCompressor::GetMinMakeupGain(type), MAXIMUM[type - 2]);
    return cCompressor::MakeupRange(0, 4608);
}

// Keeps the last value received for each parameter. It applies no limits and no type mask; the
// channels do that for themselves.
bool cCompressorIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= C::NUMBER_OF_VALUE_PARAMETERS)
        return SideChainMessage(parameter, message);
    if (parameter == C::MAKEUP_RANGE)
        return true;
    cRecordReader in(message);
    // Can be dereferenced without a test: side-chain numbers and the makeup range, the two cases
    // where Value gives null, have already returned.
    C::sValue const& v = *cCompressor::Value(parameter);
    UWORD const value = WireSize(v) == 2 ? in.Word() : in.Byte();
    if (in.Failed()) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), int(parameter), int(message.GetLength()));
        DoNotEcho();
        return true;
    }
    // Gains are kept as the unsigned word received and sent out again the same way, so no sign
    // conversion is needed. Booleans are brought to one standard form first.
    mValues[parameter] = v.mKind == C::KIND_BOOL ? BoolToUBYTE(UBYTEToBool(UBYTE(value))) : value;
    return true;
}

// Answers from the stored values. The makeup range is worked out from the last type received, not
// from a received range, so it follows the type at once.
bool cCompressorIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter == C::MAKEUP_RANGE) {
        for (char c : MakeupRange(mValues[C::COMPRESS_TYPE]))
            value.Byte(UBYTE(c));
        return true;
    }
    if (parameter >= C::NUMBER_OF_VALUE_PARAMETERS)
        return SideChainValue(parameter, value);
    if (WireSize(*cCompressor::Value(parameter)) == 2)
        value.Word(mValues[parameter]);
    else
        value.Byte(UBYTE(mValues[parameter]));
    return true;
}
