/*
 * Turns a trim, polarity and mute setting into one coefficient word and writes it to the audio
 * processor. cDigitalAttenuator keeps the settings in stored cells and takes them from parameters,
 * status records, MIDI and pre-amp compensation steps; WriteCoefficient() then hands them to
 * cDigitalAttenuatorDriver, whose WriteDatt() calls Coefficient() and writes the result at its
 * address. Two trims are kept: the stored one, which is heard, and mRunningTrim, which
 * compensation steps add to. Other changes of trim must set both, or the next step would start
 * from an old value.
 */
#include "UnitFirmware/Core/Inputs/DigitalAttenuator.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

namespace {
// A trim this close to 0 dB is taken as 0 dB (about 0.2 dB).
constexpr SLONG UNITY_WINDOW = 51;
// Unity sits a factor of 4 (12.04 dB) below the table's scale, leaving headroom for gain.
constexpr SLONG UNITY_OFFSET = -3082;
// Coefficient() clears these four bits in each word taken from the table.
constexpr ULONG LOW_BITS = 0xFu;

// A record's SWORD as a gain: -32768 is taken as off, like -32767.
GAIN AsGain(SWORD value) { return value < GAIN_OFF ? GAIN_OFF : value; }
} // namespace

ULONG cDigitalAttenuator::Coefficient(GAIN trim, bool invert, bool mute)
{
    if (mute || trim <= GAIN_OFF)
        return 0;
    // Trims from -51 to 51 all give the unity coefficient, while 52 is used as it is.
    SLONG gain = (trim >= -UNITY_WINDOW && trim <= UNITY_WINDOW) ? 0 : SLONG(trim);
    // Taken in 32 bits: a trim near off lies below the table's bottom and reads its last,
    // smallest entry, where 16 bits would turn round to the top of the table.
    gain += UNITY_OFFSET;
    // A trim of -32000 becomes -35082 after the offset and is held at -32768, which still fits the
    // 16-bit gain passed on below.
    if (gain < -32768)
        gain = -32768;
    SLONG const word = COEFF_LOOKUP.GetCoeffS3d24(GAIN(gain), invert);
    return ULONG(word) & ~LOW_BITS;
}

cDigitalAttenuator::cDigitalAttenuator(char const* name, cDigitalAttenuatorDriver* driver,
                                       cNonVolatileStorageManager& storage, bool reset)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mTrim(mCells.Take(2)),
      mPolarity(mCells.Take(1)),
      mMute(mCells.Take(1)),
      mCompensation(mCells.Take(1))
{
    // Compensation is cleared before LoadDefaults(), which leaves that cell alone but announces
    // it. When Close() succeeds, the stored settings still have to be written to the processor.
    if (!mCells.Close(reset)) {
        *mCompensation = 0;
        LoadDefaults();
        mCells.Seal();
    } else {
        WriteCoefficient();
    }
    mRunningTrim = GetTrimGain();
}

cDigitalAttenuator::~cDigitalAttenuator() { Unregister(); }

GAIN cDigitalAttenuator::GetTrimGain() const { return static_cast<GAIN>(ReadCellWord(mTrim)); }

UWORD cDigitalAttenuator::GetTrim() const { return GainToUWORD(GetTrimGain()); }

void cDigitalAttenuator::StoreTrim(GAIN trim) { WriteCellWord(mTrim, static_cast<UWORD>(trim)); }

void cDigitalAttenuator::WriteCoefficient()
{
    if (mDriver)
        mDriver->WriteDatt(GetTrimGain(), GetPolarity(), GetMute());
}

void cDigitalAttenuator::Refresh() { WriteCoefficient(); }

void cDigitalAttenuator::InformObjectsOfNewSettings()
{
    InformWord(TRIM, GetTrim());
    InformByte(POLARITY, *mPolarity);
    InformByte(MUTE, *mMute);
    InformByte(PRE_AMP_COMPENSATION, *mCompensation);
}

void cDigitalAttenuator::LoadDefaults()
{
    // The compensation switch is not among these defaults: CopyDefaults() therefore keeps it,
    // while Reset() clears it beforehand.
    StoreTrim(0);
    mRunningTrim = 0;
    *mPolarity = 0;
    *mMute = 0;
    WriteCoefficient();
    InformObjectsOfNewSettings();
}

void cDigitalAttenuator::Reset()
{
    *mCompensation = 0;
    LoadDefaults();
}

void cDigitalAttenuator::MIDITrim(UWORD word)
{
    StoreTrim(UWORDToGain(word));
    mRunningTrim = GetTrimGain();
    // A muted attenuator has a coefficient of 0 whatever its trim, so the write can wait; unmuting
    // writes the trim stored here.
    if (!GetMute())
        WriteCoefficient();
    InformWord(TRIM, GetTrim());
}

bool cDigitalAttenuator::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter > PRE_AMP_COMPENSATION)
        return false;
    bool const word = parameter == TRIM;
    // A message that is too short still returns true: it counts as handled, and no setting
    // changes.
    if (word ? !HasWord(message) : !HasByte(message)) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), parameter, message.GetLength());
        return true;
    }
    switch (parameter) {
    case TRIM:
        MarkChangedSinceTracking();
        StoreTrim(UWORDToGain(message.GetDataBufferUWORD(0)));
        mRunningTrim = GetTrimGain();
        if (!GetMute())
            WriteCoefficient();
        if (mDriver)
            mDriver->NewAttenuation();
        break;
    case POLARITY:
        MarkChangedSinceTracking();
        *mPolarity = BoolToUBYTE(message.GetDataBufferUBYTE(0) != 0);
        if (!GetMute())
            WriteCoefficient();
        break;
    case MUTE:
        MarkChangedSinceTracking();
        *mMute = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        // Written in both directions, as this is where a trim or polarity changed during the mute
        // takes effect.
        WriteCoefficient();
        break;
    default:
        *mCompensation = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        break;
    }
    return true;
}

bool cDigitalAttenuator::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case TRIM: value.Word(GetTrim()); return true;
    case POLARITY: value.Byte(*mPolarity); return true;
    case MUTE: value.Byte(*mMute); return true;
    case PRE_AMP_COMPENSATION: value.Byte(*mCompensation); return true;
    default: return false;
    }
}

bool cDigitalAttenuator::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(CURRENT_DIGITAL_ATTENUATOR_VERSION);
    record.SignedWord(GetTrimGain());
    record.Byte(*mPolarity);
    record.Byte(*mMute);
    // The record leaves out the compensation switch. Its last two bytes are written as zero, and
    // SetStatus() does not read them.
    record.Byte(0);
    record.Byte(0);
    return true;
}

bool cDigitalAttenuator::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    if (reader.Byte() != DIGITAL_ATTENUATOR_VERSION1) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    // All values are read before any is stored, so the comparison below sees the old settings
    // complete.
    GAIN const trim = AsGain(reader.SignedWord());
    bool const polarity = UBYTEToBool(reader.Byte());
    bool const mute = UBYTEToBool(reader.Byte());
    // Comes before the comparison, so a record that matches the present settings still counts as a
    // change, though it writes and announces nothing.
    MarkChangedSinceTracking();
    if (trim == GetTrimGain() && polarity == GetPolarity() && mute == GetMute())
        return true;
    StoreTrim(trim);
    mRunningTrim = trim;
    *mPolarity = BoolToUBYTE(polarity);
    *mMute = BoolToUBYTE(mute);
    WriteCoefficient();
    InformObjectsOfNewSettings();
    return true;
}

bool cDigitalAttenuator::CopyDefaults()
{
    LoadDefaults();
    return true;
}

void cDigitalAttenuator::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_PRE_AMP_COMPENSATION_DELTA: NewPreAmpCompensationDelta(message); return;
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE: UpdateCurrentStore(message); return;
    case M_CURRENT_STORE_TRACKING_CHANGES: SetTrackingChanges(message); return;
    default: cProcessingObject::OtherMessage(message); return;
    }
}

void cDigitalAttenuator::NewPreAmpCompensationDelta(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    SWORD const delta = reader.SignedWord();
    if (reader.Failed()) {
        TRACE_ERR("%s - compensation step of %d bytes, 2 expected; ignored", GetName(), message.GetLength());
        return;
    }
    // Steps that arrive while compensation is off are dropped, not saved up: switching it on later
    // does not make up for them.
    if (!GetPreAmpCompensation())
        return;
    // In 32 bits and held to the gain range, so that no run of steps turns the trim round;
    // a trim that is off stays off.
    mRunningTrim = AddGains(mRunningTrim, delta);
    // Only this copy is limited, so the running trim remembers how far it went past the limit. If
    // it is 512 above, a step of -512 brings it back to the limit and the stored trim does not
    // move; feeding back the limited value would lower the trim by 512 instead.
    GAIN trim = mRunningTrim;
    if (trim != GAIN_OFF) {
        if (trim < -COMPENSATION_LIMIT)
            trim = -COMPENSATION_LIMIT;
        if (trim > COMPENSATION_LIMIT)
            trim = COMPENSATION_LIMIT;
    }
    StoreTrim(trim);
    InformWord(TRIM, GetTrim());
    if (!GetMute())
        WriteCoefficient();
}


// ---------------------------------------------------------------------------------------

cDigitalAttenuatorDriver::cDigitalAttenuatorDriver(char const* name, cNonVolatileStorageManager& storage,
                                                   cFPGAAudioProc* processor, UWORD address, bool reset)
    : mProcessor(processor), mAddress(address)
{
    // The attenuator's constructor already calls WriteDatt() on this driver, before mAttenuator is
    // assigned. That works because mProcessor and mAddress are initialised ahead of this body and
    // WriteDatt() uses nothing else of the driver.
    mAttenuator = new cDigitalAttenuator(name, this, storage, reset);
    mAudioObject = mAttenuator;
}

cDigitalAttenuatorDriver::~cDigitalAttenuatorDriver()
{
    // mAudioObject refers to the same object. With this pointer cleared first, the forwarding
    // methods below do nothing while DestroyAudioObject() runs.
    mAttenuator = nullptr;
    DestroyAudioObject();
}

void cDigitalAttenuatorDriver::WriteDatt(GAIN gain, bool invert, bool mute)
{
    // Without a processor the settings are still kept and announced by the attenuator; just the
    // coefficient write is left out.
    if (mProcessor)
        mProcessor->WriteCoefficientMemory(mAddress, cDigitalAttenuator::Coefficient(gain, invert, mute));
}

void cDigitalAttenuatorDriver::MIDITrim(UWORD word)
{
    if (mAttenuator)
        mAttenuator->MIDITrim(word);
}

void cDigitalAttenuatorDriver::Reset()
{
    if (mAttenuator)
        mAttenuator->Reset();
}

void cDigitalAttenuatorDriver::SetRecallFilter(bool protect)
{
    if (mAttenuator)
        mAttenuator->SetRecallFilter(protect);
}

UWORD cDigitalAttenuatorDriver::GetTrim() const
{
    // With no attenuator the answer is the word for 0 dB, made by GainToUWORD() like any other
    // trim, not a plain zero word.
    return mAttenuator ? mAttenuator->GetTrim() : GainToUWORD(0);
}
