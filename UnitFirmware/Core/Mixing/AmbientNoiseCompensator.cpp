/*
 * Moves a zone's gain toward a target derived from the room's level, but only during pauses in the
 * zone's programme. Settings live in non-volatile cells; parameter messages and status records
 * write them, and the meter and gain links are rebuilt from them whenever compensation starts or
 * stops. Ambient meter messages only store a level, while each programme meter message drives the
 * gap countdown and at most one gain step. Everything that acts on the zone depends on Active(),
 * which needs both the enabled cell and a zone that takes compensation, so links have to be
 * updated after either changes.
 */
#include "UnitFirmware/Core/Mixing/AmbientNoiseCompensator.h"

#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/MeteringRepeater.h"
#include "Common/MixerConfiguration.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>

namespace {

// A sum of gains in 1/256 dB, taken in 32 bits and held to the range of a GAIN.
SWORD HeldGain(SLONG value)
{
    return static_cast<SWORD>(std::max<SLONG>(GAIN_OFF, std::min<SLONG>(GAIN_PLUS_INFINITY, value)));
}

void QueueLink(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod, bool sync,
               bool remove)
{
    // Without a system builder nothing is queued, yet the callers still update their own record of
    // the links.
    if (!gSystemBuilder)
        return;
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand(source, sourceMethod, destination, destinationMethod, sync, remove), false);
}

} // namespace

cAmbientNoiseCompensator::cAmbientNoiseCompensator(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                                                   cMixerConfigurationBase& configuration)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mZone(zone),
      mConfiguration(configuration),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName())
{
    // The order and sizes of these calls lay out the 17 stored bytes; changing one moves every
    // cell after it.
    mType = mCells.Take(4);
    mIndex = mCells.Take(1);
    mDifferential = mCells.Take(2);
    mThreshold = mCells.Take(2);
    mGapTime = mCells.Take(1);
    mMinimum = mCells.Take(2);
    mMaximum = mCells.Take(2);
    mRate = mCells.Take(2);
    mEnabled = mCells.Take(1);
    // When the cells are not accepted, all of them are rewritten from the defaults before they are
    // sealed.
    if (!mCells.Close()) {
        WriteDefaults();
        mGapCountdown = GetGapTime();
        InformObjectsOfNewSettings();
        mCells.Seal();
    }
    mGapCountdown = GetGapTime();
    mSampling = false;
    mControlledGain = GetMinimumGain();
    // Until the first ambient message the room counts as silent, so with the default settings the
    // target is the minimum gain.
    mAmbientLevel = GAIN_OFF;
    // This has to be known before UpdateLinks(), which reads it through Active().
    mDisabled = ShouldANCBeDisabled();
    SetRecallFilter(false);
    UpdateLinks();
}

cAmbientNoiseCompensator::~cAmbientNoiseCompensator()
{
    Unregister();
}

// ---------------------------------------------------------------------------------------
// Cells

ULONG cAmbientNoiseCompensator::GetMeteringPointType() const { return ReadCellLong(mType); }
// Signed values are kept as their 16-bit pattern and the cast restores the sign: the default
// differential of -7168 is stored as 0xE400.
SWORD cAmbientNoiseCompensator::GetStoredDifferential() const { return SWORD(ReadCellWord(mDifferential)); }
SWORD cAmbientNoiseCompensator::GetStoredThreshold() const { return SWORD(ReadCellWord(mThreshold)); }
UWORD cAmbientNoiseCompensator::GetMinimumGain() const { return ReadCellWord(mMinimum); }
UWORD cAmbientNoiseCompensator::GetMaximumGain() const { return ReadCellWord(mMaximum); }
SWORD cAmbientNoiseCompensator::GetRateStep() const { return SWORD(ReadCellWord(mRate)); }

void cAmbientNoiseCompensator::StoreType(ULONG type) { WriteCellLong(mType, type); }
void cAmbientNoiseCompensator::StoreDifferential(SWORD stored) { WriteCellWord(mDifferential, UWORD(stored)); }
void cAmbientNoiseCompensator::StoreThreshold(SWORD stored) { WriteCellWord(mThreshold, UWORD(stored)); }
void cAmbientNoiseCompensator::StoreMinimum(UWORD word) { WriteCellWord(mMinimum, word); }
void cAmbientNoiseCompensator::StoreMaximum(UWORD word) { WriteCellWord(mMaximum, word); }
void cAmbientNoiseCompensator::StoreRate(SWORD step) { WriteCellWord(mRate, UWORD(step)); }
void cAmbientNoiseCompensator::StoreEnabled(bool on) { *mEnabled = BoolToUBYTE(on); }

// Writes the cells only. Callers reload the countdown, bring the links in line and announce the
// values.
void cAmbientNoiseCompensator::WriteDefaults()
{
    StoreType(DEFAULT_TYPE);
    *mIndex = DEFAULT_INDEX;
    StoreDifferential(DEFAULT_DIFFERENTIAL);
    StoreThreshold(DEFAULT_THRESHOLD);
    *mGapTime = DEFAULT_GAP_TIME;
    StoreMinimum(DEFAULT_MINIMUM);
    StoreMaximum(DEFAULT_MAXIMUM);
    StoreRate(DEFAULT_RATE);
    StoreEnabled(false);
}

// ---------------------------------------------------------------------------------------
// Rules

bool cAmbientNoiseCompensator::IsValidMeteringPoint(ULONG type, UBYTE index,
                                                    cMixerConfigurationBase const& configuration)
{
    switch (type) {
    case METER_TYPE_INPUT_POST_TRIM:
    case METER_TYPE_INPUT_POST_PEQ:
    case METER_TYPE_INPUT_POST_DELAY: return index < configuration.GetMaxInputs();
    case METER_TYPE_ZONE_POST_PEQ:
    case METER_TYPE_ZONE_POST_FADER:
    case METER_TYPE_ZONE_POST_LIMITER: return index < configuration.GetNumberOfZones();
    default:
        // Every other type, those beyond the meter table included: a compensator without an
        // ambient meter would take the room for silent and pull its zone to the minimum.
        return false;
    }
}

SLONG cAmbientNoiseCompensator::RateStepOfGain(GAIN gain)
{
    // A gain of 2560 (+10 dB) gives a step of 51, and -100 gives -2, which the caller has to
    // refuse.
    SLONG const step = SLONG(gain) / RATE_DIVISOR;
    return step == 0 ? 1 : step;
}

bool cAmbientNoiseCompensator::ShouldANCBeDisabled() const
{
    if (mZone >= mConfiguration.GetNumberOfZones())
        return true;
    // The odd zone is the second half of a pair: zone 5 belongs to pair 2 and gives way to the
    // compensator of zone 4 when that pair is stereo.
    return (mZone & 1) != 0 && mConfiguration.IsZoneStereoPair(mZone / 2);
}

// Leaves the links alone, so a caller has to take down or update any that were made for the old
// meter point.
void cAmbientNoiseCompensator::ValdiateAmbientMeteringPoint()
{
    if (IsValidMeteringPoint(GetMeteringPointType(), GetMeteringPointIndex(), mConfiguration))
        return;
    StoreType(DEFAULT_TYPE);
    *mIndex = DEFAULT_INDEX;
    StoreEnabled(false);
}

UWORD cAmbientNoiseCompensator::Limited(UWORD word) const
{
    word = std::max(word, GetMinimumGain());
    // The maximum is applied last, which settles crossed limits: a minimum of 30000 and a maximum
    // of 25000 always give 25000.
    return std::min(word, GetMaximumGain());
}

bool cAmbientNoiseCompensator::LimitControlledGain()
{
    UWORD const limited = Limited(mControlledGain);
    if (limited == mControlledGain)
        return false;
    mControlledGain = limited;
    return true;
}

// ---------------------------------------------------------------------------------------
// Links

void cAmbientNoiseCompensator::InformMeterPair(UWORD parameter, SWORD first, SWORD second)
{
    cRecordWriter value;
    value.SignedWord(first);
    value.SignedWord(second);
    Inform(parameter, value.Bytes());
}

// Sent when links are made as well as when they are removed, so a display does not keep a level
// from the previous meter point.
void cAmbientNoiseCompensator::ClearMeterDisplays()
{
    InformMeterPair(AMBIENT_METER, GAIN_OFF, GAIN_OFF);
    InformMeterPair(PROGRAMME_METER, GAIN_OFF, GAIN_OFF);
}

void cAmbientNoiseCompensator::CreateMeteringAssignments(bool remove)
{
    UWORD const ambientMethod = UWORD(PARAMETER_BASE + AMBIENT_METER);
    UWORD const programmeMethod = UWORD(PARAMETER_BASE + PROGRAMME_METER);
    if (remove) {
        // Removal uses the remembered meter number rather than the current settings, which may
        // already name another meter. A number of 0 means there is nothing to remove.
        if (mAmbientLink)
            QueueLink(METERING_REPEATER_UNIT_NAME, mAmbientLink, GetName(), ambientMethod, false, true);
        if (mProgrammeLink)
            QueueLink(METERING_REPEATER_UNIT_NAME, mProgrammeLink, GetName(), programmeMethod, false, true);
        mAmbientLink = mProgrammeLink = 0;
    } else {
        // A meter point the unit does not have is not linked: its meter number would be some
        // other meter's.
        mAmbientLink = 0;
        if (IsValidMeteringPoint(GetMeteringPointType(), GetMeteringPointIndex(), mConfiguration))
            mAmbientLink = GetMeteringParameter(eMeterType(GetMeteringPointType()), GetMeteringPointIndex());
        // The programme is measured behind the limiter of this object's own zone, whatever the
        // ambient meter point is.
        mProgrammeLink = GetMeteringParameter(METER_TYPE_ZONE_POST_LIMITER, mZone);
        if (mAmbientLink)
            QueueLink(METERING_REPEATER_UNIT_NAME, mAmbientLink, GetName(), ambientMethod, false, false);
        if (mProgrammeLink)
            QueueLink(METERING_REPEATER_UNIT_NAME, mProgrammeLink, GetName(), programmeMethod, false, false);
    }
    ClearMeterDisplays();
}

void cAmbientNoiseCompensator::CreateRemoveGainElementAssignments(bool remove)
{
    // Keeps a removal from being queued for a gain link that was never made.
    if (remove && !mGainLinked)
        return;
    QueueLink(GetName(), UWORD(PARAMETER_BASE + CONTROLLED_GAIN), cMixer::OBJECT_NAME,
              UWORD(cMixer::ZONE_GAIN + mZone), true, remove);
    mGainLinked = !remove;
}

void cAmbientNoiseCompensator::UpdateLinks()
{
    // Existing links are always taken down before new ones are made, so repeated calls never
    // double a link and the outcome depends only on Active().
    bool const linked = mProgrammeLink != 0 || mAmbientLink != 0 || mGainLinked;
    if (linked) {
        CreateMeteringAssignments(true);
        CreateRemoveGainElementAssignments(true);
    }
    if (Active()) {
        CreateMeteringAssignments(false);
        CreateRemoveGainElementAssignments(false);
    }
}

// ---------------------------------------------------------------------------------------
// Meters and the controlled gain

void cAmbientNoiseCompensator::AmbientMeter(SWORD level)
{
    // While compensation is off the last level is kept, and it remains in use after switching on
    // until a new reading arrives.
    if (IsEnabled())
        mAmbientLevel = level;
}

void cAmbientNoiseCompensator::ForwardSampling()
{
    InformByte(SAMPLING, BoolToUBYTE(mSampling));
}

void cAmbientNoiseCompensator::SendGainControlMessage()
{
    if (Active())
        InformWord(CONTROLLED_GAIN, mControlledGain);
}

// Runs once per programme meter update, so the gap time and the rate count updates, not seconds. A
// loud programme freezes the gain where it is, a quiet one first runs down the countdown, and only
// then does each update take a step.
void cAmbientNoiseCompensator::ProgramGapMeter(SWORD level)
{
    if (!Active())
        return;
    // A level equal to the threshold still counts as quiet. Anything louder ends sampling and
    // restarts the full gap time.
    if (level > GetStoredThreshold()) {
        if (mSampling) {
            mSampling = false;
            ForwardSampling();
        }
        mGapCountdown = GetGapTime();
        return;
    }
    // With a gap time of 12 the first twelve quiet updates end here, and the thirteenth starts
    // sampling and takes the first step.
    if (mGapCountdown > 0) {
        --mGapCountdown;
        return;
    }
    if (!mSampling) {
        mSampling = true;
        ForwardSampling();
    }
    // Taken in 32 bits: the ambient level less a stored differential can lie beyond a GAIN.
    SWORD const aim = HeldGain(SLONG(mAmbientLevel) - SLONG(GetStoredDifferential()));
    // An ambient level of -7680 with the default differential of -7168 aims at -512, or -2 dB,
    // which is gain word 32256 and lies within the default limits.
    SLONG const target = Limited(GainToUWORD(aim));
    SLONG const controlled = mControlledGain;
    if (controlled == target)
        return;
    // The step is positive whatever the cells hold, so the gain only ever closes on its target.
    SLONG const step = std::max<SLONG>(1, GetRateStep());
    // The last step is cut short to land on the target. From 22528 to 32256 at 51 per update takes
    // 191 updates, the last one moving 38, so the gain cannot swing around its target.
    SLONG const moved = controlled < target ? std::min(controlled + step, target) : std::max(controlled - step, target);
    mControlledGain = UWORD(moved);
    SendGainControlMessage();
}

// ---------------------------------------------------------------------------------------
// Messages

bool cAmbientNoiseCompensator::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    switch (parameter) {
    case METER_POINT_TYPE:
    case METER_POINT_INDEX: {
        if (!HasByte(message)) {
            TRACE_ERR("%s - meter point without a value; ignored", GetName());
            return true;
        }
        // Only the meter links move: the gain link is synced, and making it again would put
        // the compensator's gain back over a zone gain trimmed since.
        bool const active = Active();
        if (active)
            CreateMeteringAssignments(true);
        // The value is stored even if type and index do not fit together yet, since they arrive in
        // separate messages. An unfit pair only goes without an ambient link.
        if (parameter == METER_POINT_TYPE)
            StoreType(message.GetDataBufferUBYTE(0));
        else
            *mIndex = message.GetDataBufferUBYTE(0);
        if (active)
            CreateMeteringAssignments(false);
        return true;
    }
    case GAIN_DIFFERENTIAL:
        // Turns the sign and shifts the scale: +10 dB arrives as gain 2560 and is stored as -4608
        // - 2560 = -7168. The same formula turns it back when read.
        if (HasWord(message))
            StoreDifferential(HeldGain(-METER_SCALE_OFFSET - SLONG(UWORDToGain(message.GetDataBufferUWORD(0)))));
        return true;
    case GAP_THRESHOLD:
        // A threshold of -50 dB arrives as gain -12800 and is stored as -17408, the scale on which
        // the programme meter reports.
        if (HasWord(message))
            StoreThreshold(AddGains(UWORDToGain(message.GetDataBufferUWORD(0)), -METER_SCALE_OFFSET));
        return true;
    case GAP_TIME:
        // The cell holds one byte, so 300 becomes 255. A countdown already running is not changed;
        // the new time applies from the next reload.
        if (HasWord(message))
            *mGapTime = UBYTE(std::min<UWORD>(message.GetDataBufferUWORD(0), 255));
        return true;
    case MINIMUM_GAIN:
    case MAXIMUM_GAIN:
        if (HasWord(message)) {
            UWORD const word = message.GetDataBufferUWORD(0);
            if (parameter == MINIMUM_GAIN)
                StoreMinimum(word);
            else
                StoreMaximum(word);
            // A changed limit takes effect at once instead of step by step, and the zone is only
            // told when the gain really moved.
            if (LimitControlledGain())
                SendGainControlMessage();
        }
        return true;
    case RATE:
        if (HasWord(message)) {
            SLONG const step = RateStepOfGain(UWORDToGain(message.GetDataBufferUWORD(0)));
            // A step of 0 or less would drive the controlled gain away from its target
            // without end; the rate the compensator has stays.
            if (step <= 0)
                TRACE_ERR("%s - rate word 0x%04X refused: no step toward the target", GetName(),
                          unsigned(message.GetDataBufferUWORD(0)));
            else
                StoreRate(SWORD(step));
        }
        return true;
    case ENABLED:
        if (HasByte(message)) {
            // The wish is stored even while the zone takes no compensation; ValidateSettings()
            // makes the links once the zone takes it again.
            StoreEnabled(UBYTEToBool(message.GetDataBufferUBYTE(0)));
            if (!mDisabled)
                UpdateLinks();
        }
        return true;
    case PROGRAMME_METER:
        if (HasWord(message))
            ProgramGapMeter(message.GetDataBufferSWORD(0));
        return true;
    case AMBIENT_METER:
        if (!HasWord(message))
            return true;
        AmbientMeter(message.GetDataBufferSWORD(0));
        if (!IsEnabled()) {
            // Displays linked to the ambient meter show nothing while compensation is off.
            cTWNetMessage empty(message);
            // Works on a copy whose first level, and second if there is one, is set to off. The
            // copy goes to the other objects and the original is kept from being echoed.
            empty.SetDataBufferSWORD(GAIN_OFF, 0);
            if (empty.HasBytes(2, 2))
                empty.SetDataBufferSWORD(GAIN_OFF, 2);
            InformOtherObjects(empty);
            DoNotEcho();
        }
        return true;
    default:
        return false;   // read-outs
    }
}

bool cAmbientNoiseCompensator::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case METER_POINT_TYPE: value.Byte(UBYTE(GetMeteringPointType())); return true;
    case METER_POINT_INDEX: value.Byte(GetMeteringPointIndex()); return true;
    case GAIN_DIFFERENTIAL:
        value.Word(GainToUWORD(HeldGain(-METER_SCALE_OFFSET - SLONG(GetStoredDifferential()))));
        return true;
    case GAP_THRESHOLD: value.Word(GainToUWORD(AddGains(GetStoredThreshold(), METER_SCALE_OFFSET))); return true;
    case GAP_TIME: value.Word(GetGapTime()); return true;
    case MINIMUM_GAIN: value.Word(GetMinimumGain()); return true;
    case MAXIMUM_GAIN: value.Word(GetMaximumGain()); return true;
    // Integer division loses the remainder, so a rate set as 2560 reads back as 51 * 50 = 2550.
    // Steps from a status record can be larger than a parameter could set, hence the hold to the
    // gain range.
    case RATE: value.Word(GainToUWORD(HeldGain(RATE_DIVISOR * SLONG(GetRateStep())))); return true;
    case ENABLED: value.Byte(BoolToUBYTE(IsEnabled())); return true;
    case CONTROLLED_GAIN: value.Word(mControlledGain); return true;
    case SAMPLING: value.Byte(BoolToUBYTE(mSampling)); return true;
    default: return false;
    }
}

void cAmbientNoiseCompensator::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                               UWORD sourceMethod)
{
    // The controlled gain is only given out while the compensator works on its zone.
    if (sourceMethod == PARAMETER_BASE + CONTROLLED_GAIN && !Active())
        return;
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

// Values come from ParameterValue(), so they are announced in the parameters' scale and not in the
// stored forms. The controlled gain and the sampling state are left out, as they have their own
// messages.
void cAmbientNoiseCompensator::InformObjectsOfNewSettings()
{
    for (UWORD parameter : {METER_POINT_TYPE, METER_POINT_INDEX, GAIN_DIFFERENTIAL, GAP_THRESHOLD, GAP_TIME, RATE,
                            ENABLED, MINIMUM_GAIN, MAXIMUM_GAIN}) {
        cRecordWriter value;
        ParameterValue(parameter, value);
        Inform(parameter, value.Bytes());
    }
}

void cAmbientNoiseCompensator::Reset()
{
    // The defaults switch compensation off, so the links go with them: kept, they would
    // still feed this object the old meter point once it is switched on again.
    WriteDefaults();
    mGapCountdown = GetGapTime();
    UpdateLinks();
    InformObjectsOfNewSettings();
}

bool cAmbientNoiseCompensator::CopyDefaults()
{
    Reset();
    return true;
}

void cAmbientNoiseCompensator::ValidateSettings()
{
    // Only an active compensator is checked here. The links must be updated after the check has
    // switched it off, so that the old ones are removed.
    if (Active() && !IsValidMeteringPoint(GetMeteringPointType(), GetMeteringPointIndex(), mConfiguration)) {
        ValdiateAmbientMeteringPoint();
        UpdateLinks();
        InformObjectsOfNewSettings();
    }
    bool const disabled = ShouldANCBeDisabled();
    if (disabled != mDisabled) {
        mDisabled = disabled;
        // A compensator that is switched off has no links to change, so noting the new state is
        // enough.
        if (IsEnabled())
            UpdateLinks();
    }
}

// ---------------------------------------------------------------------------------------
// Status

bool cAmbientNoiseCompensator::GetStatusRecord(cRecordWriter& record) const
{
    // The fields have to keep the order in which SetStatus() reads them. The type is a four-byte
    // cell but travels as one byte, which brings the record to 16 bytes.
    record.Byte(VERSION1);
    record.Byte(UBYTE(GetMeteringPointType()));
    record.Byte(GetMeteringPointIndex());
    record.SignedWord(GetStoredDifferential());
    record.SignedWord(GetStoredThreshold());
    record.Word(GetGapTime());
    record.Word(GetMinimumGain());
    record.Word(GetMaximumGain());
    record.SignedWord(GetRateStep());
    record.Byte(BoolToUBYTE(IsEnabled()));
    return true;
}

bool cAmbientNoiseCompensator::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    (void)ignoreFilter;   // the recall filter is the object's flag
    cRecordReader record(message);
    UBYTE const version = record.Byte();
    if (record.Failed() || version != VERSION1) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    // Everything is read into locals first, so a record that turns out too short leaves the cells
    // and links untouched.
    UBYTE const type = record.Byte();
    UBYTE const index = record.Byte();
    SWORD const differential = record.SignedWord();
    SWORD const threshold = record.SignedWord();
    UWORD const gapTime = record.Word();
    UWORD const minimum = record.Word();
    UWORD const maximum = record.Word();
    SWORD const rate = record.SignedWord();
    UBYTE const enabled = record.Byte();
    if (record.Failed()) {
        TRACE_ERR("%s - status record of %d bytes, %d expected; ignored", GetName(), int(message.GetLength()),
                  STATUS_LENGTH);
        return true;
    }

    // The old links go before any cell changes, because Active() may give another answer once the
    // enabled cell is written.
    bool const wasActive = Active();
    if (wasActive) {
        CreateMeteringAssignments(true);
        CreateRemoveGainElementAssignments(true);
    }
    StoreType(type);
    *mIndex = index;
    StoreDifferential(differential);
    StoreThreshold(threshold);
    *mGapTime = UBYTE(gapTime & 0xFF);
    StoreMinimum(minimum);
    StoreMaximum(maximum);
    // A refused rate does not reject the record: the present rate stays and the other fields are
    // taken.
    if (rate > 0)
        StoreRate(rate);
    else
        TRACE_ERR("%s - rate step %d refused: no step toward the target", GetName(), int(rate));
    StoreEnabled(UBYTEToBool(enabled));
    // Has to come before the announcement and the Active() test below, since a meter point this
    // unit lacks switches compensation off and no links may follow.
    ValdiateAmbientMeteringPoint();
    InformObjectsOfNewSettings();
    // The new limits are applied before the gain link is made, because that link is synced and
    // hands the controlled gain to the zone.
    LimitControlledGain();
    if (Active()) {
        CreateMeteringAssignments(false);
        CreateRemoveGainElementAssignments(false);
    }
    return true;
}
