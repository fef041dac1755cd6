// The graphic EQ's channel object, driver and intermediate. Fader changes are collected and
// corrected together on the next tick; a type change mutes the wet path for nine ticks so
// that the switch of bell shapes (or to the companion PEQ) is not heard. The channel object
// is on the action-tick list only while it has work for the tick.
#include "UnitFirmware/Core/Processing/GraphicEq.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Processing/ParametricEq.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

namespace {

// The biquad that passes the signal unchanged, in DSP order b2, b1, b0, a2, a1.
constexpr ULONG PASS_THROUGH[5] = {0x00000001, 0, 0x10000000, 0, 0};

// Built on the first call and shared from then on. The defaults of the channel object and of the
// intermediate both come from this one correction, so the two start from the same flat design.
cGraphicEqCorrection const& FlatDesigns()
{
    static cGraphicEqCorrection const designs;
    return designs;
}

// The wire order is b0, b1, b2, a1, a2, not the DSP order of PASS_THROUGH, and takes 20 bytes a
// band in packages, band records, band data and status records alike. ReadWords has to change
// together with it.
void WriteWords(cRecordWriter& record, sBiquadWords const& w)
{
    for (SLONG v : {w.b0, w.b1, w.b2, w.a1, w.a2})
        record.Long(static_cast<ULONG>(v));
}

// Undoes WriteWords: the five longs are taken in wire order and handed over as cache order, so the
// two orders must stay the same. Callers check the record's length before they come here.
sBiquadWords ReadWords(cRecordReader& reader)
{
    SLONG words[5];
    for (SLONG& v : words)
        v = static_cast<SLONG>(reader.Long());
    return cParametricEQ::FromCacheOrder(words);
}

bool SameWords(sBiquadWords const& a, sBiquadWords const& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Channel object

sBiquadWords cGraphicEQUnit::DefaultWords(int band) { return FlatDesigns().FlatWords(band); }

// The order and sizes of the Take calls fix the stored layout: 20 bytes of words a band, then a
// 2-byte fader a band, then bypass and type. For band 3 the words start 60 bytes into mWords and
// the fader 6 bytes into mFaders.
cGraphicEQUnit::cGraphicEQUnit(char const* name, cGraphicEQDriver* driver, cNonVolatileStorageManager& storage,
                               bool forceDefaults, cParametricEQ* parametricEQ)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mParametricEQ(parametricEQ),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mWords(mCells.Take(size_t(20) * BANDS)),
      mFaders(mCells.Take(size_t(2) * BANDS)),
      mBypass(mCells.Take(1)),
      mType(mCells.Take(1))
{
    if (!mCells.Close(forceDefaults)) {
        LoadDefaults(true);
        mCells.Seal();
    } else {
        // The stored words go out as they are, without a new design. With PEQ mode stored, this
        // call and the next send nothing, and EnterPEQMode below sets up the DSP instead.
        UpdateGraphic();
        SendBypassedToDriver();
        ResyncCorrection();
    }
    if (*mType == GEQ_TYPE_PEQ)
        EnterPEQMode();
    if (mParametricEQ)
        mParametricEQ->SetEnabled(*mType == GEQ_TYPE_PEQ);
    // Scenes are kept off until the chain hands over its filter.
    SetRecallFilter(true);
    TickIfWorkWaits();
}

cGraphicEQUnit::~cGraphicEQUnit()
{
    // Faders are stored at once but designed on the tick. A design still waiting goes into
    // the cells now: the next start takes the stored words as the faders' design and would
    // never design them, the band keeping its fader with the old words.
    if (mGraphicDirty && *mType != GEQ_TYPE_PEQ)
        DesignChangedBands(nullptr);
    Unregister();
}

// A band out of range reads as 0, which is not a way to ask for a flat fader; FLAT_FADER is the
// word for that.
UWORD cGraphicEQUnit::GetFader(int band) const
{
    return band >= 0 && band < BANDS ? ReadCellWord(mFaders + 2 * band) : 0;
}

sBiquadWords cGraphicEQUnit::GetBandWords(int band) const
{
    if (band < 0 || band >= BANDS)
        return sBiquadWords();
    SLONG words[5];
    for (int k = 0; k < 5; ++k)
        words[k] = static_cast<SLONG>(ReadCellLong(mWords + 20 * band + 4 * k));
    return cParametricEQ::FromCacheOrder(words);
}

// The held word is what is stored, so GetFader can differ from what a client sent. Announcements
// read the fader back from the cells and therefore carry the held value.
void cGraphicEQUnit::StoreFader(int band, UWORD fader)
{
    UWORD const held = HeldFader(fader);
    if (held != fader)
        TRACE_ERR("%s - band %d fader word %u beyond +-12 dB; held to %u", GetName(), band, unsigned(fader),
                  unsigned(held));
    WriteCellWord(mFaders + 2 * band, held);
}

// Changes the cells only; the caller sends the band to the DSP and announces it. The band is not
// checked here, so it must already be within 0 to BANDS - 1.
void cGraphicEQUnit::StoreBandWords(int band, sBiquadWords const& words)
{
    SLONG cache[5];
    cParametricEQ::ToCacheOrder(words, cache);
    for (int k = 0; k < 5; ++k)
        WriteCellLong(mWords + 20 * band + 4 * k, static_cast<ULONG>(cache[k]));
}

// In PEQ mode the DSP's graphic bands must stay pass-through, so new words wait in the cells.
// UpdateGraphic or SetStatus sends them once the type has changed back.
void cGraphicEQUnit::SendBandCoeffsToDriver(int band)
{
    if (mDriver && *mType != GEQ_TYPE_PEQ)
        mDriver->UpdateCoeff(band, GetBandWords(band));
}

void cGraphicEQUnit::UpdateGraphic()
{
    for (int band = 0; band < BANDS; ++band)
        SendBandCoeffsToDriver(band);
}

// Writes to the DSP only and leaves the cells alone, so the designed words survive PEQ mode. It
// goes straight to the driver because SendBandCoeffsToDriver sends nothing once the type is PEQ.
void cGraphicEQUnit::FlattenGEQBands()
{
    if (!mDriver)
        return;
    sBiquadWords through;
    through.b2 = static_cast<SLONG>(PASS_THROUGH[0]);
    through.b1 = static_cast<SLONG>(PASS_THROUGH[1]);
    through.b0 = static_cast<SLONG>(PASS_THROUGH[2]);
    through.a2 = static_cast<SLONG>(PASS_THROUGH[3]);
    through.a1 = static_cast<SLONG>(PASS_THROUGH[4]);
    for (int band = 0; band < BANDS; ++band)
        mDriver->UpdateCoeff(band, through);
}

// The bands are made pass-through before the wet path is opened. After a bypass the wet path was
// shut, and opening it first would let the old graphic curve through for a moment.
void cGraphicEQUnit::EnterPEQMode()
{
    FlattenGEQBands();
    if (mDriver)
        mDriver->SetPEQMode();
}

void cGraphicEQUnit::SendBypassedToDriver()
{
    if (!mDriver || *mType == GEQ_TYPE_PEQ)
        return;
    // SetBypass(false) opens the wet path, so the mute of a running temporary bypass has to be
    // written again after it, not before.
    mDriver->SetBypass(IsBypassed());
    // A running temporary bypass keeps the wet path muted until it ends.
    if (!IsBypassed() && mTempBypass)
        mDriver->SetTempBypass(true);
}

void cGraphicEQUnit::SendTempBypassedToDriver()
{
    if (mDriver && *mType != GEQ_TYPE_PEQ)
        mDriver->SetTempBypass(mTempBypass);
}

// Does nothing while bypassed, as the wet path is already shut then. Calling it again while a
// temporary bypass runs starts the count from 0, so the mute lasts its full time from the latest
// type change.
void cGraphicEQUnit::SetTempBypass(bool on)
{
    if (IsBypassed())
        return;
    mTempBypass = on;
    mTempBypassCounter = 0;
    SendTempBypassedToDriver();
    TickIfWorkWaits();
}

bool cGraphicEQUnit::HasWorkForTheTick() const
{
    // Faders wait for PEQ mode to end, and a temporary bypass that has run its ticks for the
    // bypass to go off: meanwhile the tick does nothing.
    bool const design = mGraphicDirty && *mType != GEQ_TYPE_PEQ;
    // Counting goes on under a bypass, but once the count is full only the bypass going off makes
    // work again. Without this test the object would stay on the tick list for as long as the
    // channel is bypassed.
    bool const tempBypass = mTempBypass && (mTempBypassCounter < NUMBER_OF_FRAMES_FOR_TEMP_BYPASS || !IsBypassed());
    return design || tempBypass;
}

// To be called after each change that can give the tick something to do; a change without it would
// wait until something else starts the tick. Taking the object off the list is left to ActionTick.
void cGraphicEQUnit::TickIfWorkWaits()
{
    if (HasWorkForTheTick())
        mTicks.Start(*this);
}

void cGraphicEQUnit::ResyncCorrection()
{
    // The correction's last gains must describe the words the bands hold now, or a later
    // fader change would leave a band whose words came from elsewhere undesigned. Bands
    // already waiting for the tick keep their marks; PEQ mode has no correction.
    if (mGraphicDirty || *mType == GEQ_TYPE_PEQ)
        return;
    CorrectStoredFaders(mCorrection);
    // With no callback the calculated words are dropped. Only the correction's own record of its
    // gains moves on, and the bands keep the words they were recalled with.
    mCorrection.CalculateNewCoeffs(nullptr);
}

// The caller has already stored the new type, since the driver calls here test *mType. With
// redesign false the cells must already hold words designed for the new type.
void cGraphicEQUnit::ApplyTypeChange(bool redesign)
{
    bool const peq = *mType == GEQ_TYPE_PEQ;
    // Going to PEQ, the graphic bands are flattened before the companion is enabled; coming back,
    // the companion is disabled before the graphic words are sent. Either way the two curves are
    // not stacked on each other.
    if (peq)
        EnterPEQMode();
    if (mParametricEQ)
        mParametricEQ->SetEnabled(peq);
    if (peq)
        return;
    UpdateGraphic();
    // Must come before the temporary bypass: it writes the wet path open, which would undo the
    // mute.
    SendBypassedToDriver();
    if (!IsBypassed())
        SetTempBypass(true);
    // Reached only when the new type is not PEQ. A switch to PEQ leaves the bands unmarked, and
    // the later switch out of it through SetType marks all of them.
    if (redesign) {
        // The bands were designed with the old type's bell shapes: the next tick designs them
        // again with the new type's, while the wet path is still muted.
        for (int band = 0; band < BANDS; ++band)
            mCorrection.MarkChanged(band);
        mGraphicDirty = true;
    }
    TickIfWorkWaits();
}

// With resetType false the type stays, and in PEQ mode the flat words then reach only the cells.
// With it true, leaving another type also mutes the wet path for the temporary bypass.
void cGraphicEQUnit::LoadDefaults(bool resetType)
{
    // The default words come from a default-constructed correction as well, so a fresh one agrees
    // with the bands. That is why the dirty flag can be cleared below without a design.
    mCorrection = cGraphicEqCorrection();
    for (int band = 0; band < BANDS; ++band) {
        StoreFader(band, FLAT_FADER);
        StoreBandWords(band, DefaultWords(band));
    }
    mGraphicDirty = false;
    *mBypass = 0;
    SendBypassedToDriver();
    if (resetType && *mType != 0) {
        *mType = 0;
        if (mParametricEQ)
            mParametricEQ->SetEnabled(false);
        // Needed a second time: if the old type was PEQ, the call above sent nothing, and the dry
        // and wet words still stood as PEQ mode left them.
        SendBypassedToDriver();
        SetTempBypass(true);
    }
    // Has to follow the type reset, or a channel coming from PEQ mode would keep its pass-through
    // bands in the DSP.
    UpdateGraphic();
    InformObjectsOfNewSettings();
    // The bypass off ends a temporary bypass that it held.
    TickIfWorkWaits();
}

bool cGraphicEQUnit::CopyDefaults()
{
    LoadDefaults(false);
    return true;
}

// A band record is 22 bytes: the fader word and five longs. The settings package is two bytes,
// bypass and type, followed by one such record for each band, and SetGraphic reads it in the same
// order.
void cGraphicEQUnit::WriteBandRecord(cRecordWriter& record, int band) const
{
    record.Word(GetFader(band));
    WriteWords(record, GetBandWords(band));
}

QByteArray cGraphicEQUnit::SendSettings() const
{
    cRecordWriter record;
    record.Reserve(PACKAGE_LENGTH);
    record.Byte(*mBypass);
    record.Byte(*mType);
    for (int band = 0; band < BANDS; ++band)
        WriteBandRecord(record, band);
    return record.Bytes();
}

void cGraphicEQUnit::InformObjectsOfNewSettings() { Inform(SETTINGS, SendSettings()); }

// Two messages with the same words: the band record adds the fader and can be taken as a setting
// by another channel object, while BAND_DATA leads with the band number and serves the graph.
void cGraphicEQUnit::InformBand(int band)
{
    cRecordWriter record;
    WriteBandRecord(record, band);
    Inform(static_cast<UWORD>(FIRST_BAND_RECORD + band), record.Bytes());
    cRecordWriter data;
    data.Byte(static_cast<UBYTE>(band));
    WriteWords(data, GetBandWords(band));
    Inform(BAND_DATA, data.Bytes());
}

// The whole set of faders is passed in even when one has moved, together with the type, which
// selects the bell shape. The correction is a parameter so that GetStatusRecord can work on a
// copy.
void cGraphicEQUnit::CorrectStoredFaders(cGraphicEqCorrection& correction) const
{
    UWORD faders[BANDS];
    for (int band = 0; band < BANDS; ++band)
        faders[band] = GetFader(band);
    correction.ModifyGainsForCombinationalGainReduction(faders, *mType);
}

// Designs the waiting faders into the cells and calls designed for each band it stores. An empty
// function is allowed: the destructor passes one, as it only needs the cells brought up to date.
void cGraphicEQUnit::DesignChangedBands(std::function<void(int band)> const& designed)
{
    // Cleared before the work, so that HasWorkForTheTick at the end of the same tick sees the
    // faders as done.
    mGraphicDirty = false;
    CorrectStoredFaders(mCorrection);
    mCorrection.CalculateNewCoeffs([this, &designed](int band, sBiquadWords const& words) {
        // Stored before the callback runs, because the callback reads the words back from the
        // cells to send and announce them.
        StoreBandWords(band, words);
        if (designed)
            designed(band);
    });
}

// The design comes before the count of the temporary bypass, so after a type change the new bell
// shapes are written on the first tick, while the wet path is still muted.
void cGraphicEQUnit::ActionTick()
{
    if (mGraphicDirty && *mType != GEQ_TYPE_PEQ)
        DesignChangedBands([this](int band) {
            SendBandCoeffsToDriver(band);
            InformBand(band);
        });
    if (mTempBypass) {
        // For a limit of N, ticks 1 to N only count, and tick N + 1 opens the wet path, provided
        // the channel is not bypassed.
        if (mTempBypassCounter < NUMBER_OF_FRAMES_FOR_TEMP_BYPASS) {
            ++mTempBypassCounter;
        } else if (!IsBypassed()) {
            // Reached only without a bypass. Ending the mute writes the wet path to unity, and
            // under a bypass that would add the wet signal to the open dry path.
            mTempBypass = false;
            mTempBypassCounter = 0;
            SendTempBypassedToDriver();
        }
    }
    if (!HasWorkForTheTick())
        mTicks.Stop(*this);
}

// A repeated type is dropped here, so sending the current type again neither mutes the channel nor
// designs its bands anew.
void cGraphicEQUnit::SetType(UBYTE type)
{
    if (type == *mType)
        return;
    *mType = type;
    ApplyTypeChange(true);
}

void cGraphicEQUnit::SetBypassed(UBYTE bypass)
{
    if (bypass == *mBypass)
        return;
    *mBypass = bypass;
    SendBypassedToDriver();
    TickIfWorkWaits();   // a temporary bypass held by the bypass ends on the next tick
}

// Takes over a whole package of faders with their designed words. The length is checked before
// anything is stored, so a short package leaves the channel as it was.
void cGraphicEQUnit::SetGraphic(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    if (!reader.Has(PACKAGE_LENGTH)) {
        TRACE_ERR("%s - settings of %d bytes, %d expected; ignored", GetName(), message.GetLength(), PACKAGE_LENGTH);
        DoNotEcho();
        return;
    }
    UBYTE const bypass = reader.Byte();
    UBYTE const type = reader.Byte();
    // The cells are filled before bypass and type are applied, as ApplyTypeChange sends the words
    // it finds there.
    for (int band = 0; band < BANDS; ++band) {
        StoreFader(band, reader.Word());
        StoreBandWords(band, ReadWords(reader));
    }
    SetBypassed(bypass);
    if (type != *mType) {
        *mType = type;
        // The package carries designed words: no redesign.
        ApplyTypeChange(false);
    } else {
        // ApplyTypeChange sends the bands itself; with the type unchanged it is not called, so
        // they are sent here.
        UpdateGraphic();
    }
    // The words came from the package, not from this object's correction. Its gains are brought
    // into line so that the next fader move is compared with the right state.
    ResyncCorrection();
}

// ParameterMessage sends every unnamed parameter below FIRST_FADER here, so the band may be out of
// range, even negative, and is checked before it is used as an offset.
void cGraphicEQUnit::SetBandFaderAndCoeffAndInform(int band, cTWNetMessage const& message)
{
    if (band < 0 || band >= BANDS) {
        TRACE_ERR("Band out of range: %d", band);
        DoNotEcho();
        return;
    }
    cRecordReader reader(message);
    if (!reader.Has(BAND_RECORD_LENGTH)) {
        TRACE_ERR("%s - band record of %d bytes, %d expected; ignored", GetName(), message.GetLength(),
                  BAND_RECORD_LENGTH);
        DoNotEcho();
        return;
    }
    StoreFader(band, reader.Word());
    StoreBandWords(band, ReadWords(reader));
    SendBandCoeffsToDriver(band);
    // Fader and words are read back from the cells, so a fader that StoreFader held is announced
    // as held, not as received.
    InformWord(static_cast<UWORD>(FIRST_FADER + band), GetFader(band));
    cRecordWriter data;
    data.Byte(static_cast<UBYTE>(band));
    WriteWords(data, GetBandWords(band));
    Inform(BAND_DATA, data.Bytes());
}

// Only stores and marks. Several moves of a fader between two ticks therefore cost one design,
// made from the last position. In PEQ mode the mark stays until the type changes.
void cGraphicEQUnit::ProcessFader(int band, UWORD fader)
{
    StoreFader(band, fader);
    mCorrection.MarkChanged(band);
    mGraphicDirty = true;
    TickIfWorkWaits();
}

bool cGraphicEQUnit::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    switch (parameter) {
    case BYPASS:
    case TYPE:
        if (!HasByte(message)) {
            TRACE_ERR("%s - parameter %d without its byte; ignored", GetName(), parameter);
            DoNotEcho();
            return true;
        }
        if (parameter == BYPASS)
            SetBypassed(message.GetDataBufferUBYTE(0));
        else
            SetType(message.GetDataBufferUBYTE(0));
        return true;
    case SETTINGS:
        SetGraphic(message);
        return true;
    case BAND_DATA:
        // Sent only.
        return false;
    default:
        break;
    }
    // The named parameters were handled above, so what is left below FIRST_FADER counts as a band
    // record, and the rest as faders.
    if (parameter < FIRST_FADER) {
        SetBandFaderAndCoeffAndInform(parameter - FIRST_BAND_RECORD, message);
        return true;
    }
    // A fader is corrected on the tick; what the tick designs is announced then.
    DoNotEcho();
    if (!HasWord(message)) {
        TRACE_ERR("%s - fader without its word; ignored", GetName());
        return true;
    }
    ProcessFader(parameter - FIRST_FADER, message.GetDataBufferUWORD(0));
    return true;
}

// Only the whole package can be read. Faders, bypass and type have no value of their own here;
// they are found inside it.
bool cGraphicEQUnit::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter != SETTINGS)
        return false;
    QByteArray const settings = SendSettings();
    for (char c : settings)
        value.Byte(static_cast<UBYTE>(c));
    return true;
}

bool cGraphicEQUnit::GetStatusRecord(cRecordWriter& record) const
{
    // A record taken while faders wait for the tick carries the words the tick will give
    // them: recalled later, the faders come back with their design, not with older words
    // the correction would take as designed.
    sBiquadWords words[BANDS];
    for (int band = 0; band < BANDS; ++band)
        words[band] = GetBandWords(band);
    if (mGraphicDirty && *mType != GEQ_TYPE_PEQ) {
        // Working on a copy leaves the live correction with its marks, so the tick still designs
        // these bands, sends them and announces them. Taking a record changes nothing in the
        // channel.
        cGraphicEqCorrection correction = mCorrection;
        CorrectStoredFaders(correction);
        correction.CalculateNewCoeffs([&words](int band, sBiquadWords const& w) { words[band] = w; });
    }
    record.Reserve(STATUS_LENGTH);
    record.Byte(GEQ_VERSION1);
    for (int band = 0; band < BANDS; ++band) {
        record.Word(GetFader(band));
        WriteWords(record, words[band]);
    }
    record.Byte(*mBypass);
    record.Byte(*mType);
    return true;
}

// Recalls a stored record, sending and announcing only if something differs. A record that is
// empty, too short or of another version is traced and dropped before any setting changes, and the
// answer is true in those cases too.
bool cGraphicEQUnit::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    if (!reader.Has(1)) {
        TRACE_ERR("%s - empty status; ignored", GetName());
        return true;
    }
    if (reader.Byte() != GEQ_VERSION1) {
        TRACE_ERR("Version number mismatch");
        return true;
    }
    // The version byte has already been read, hence one byte less than the full length.
    if (!reader.Has(STATUS_LENGTH - 1)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    // Bypass and type stand at the end of the record but must be applied before the bands, so the
    // bands are first read into local arrays.
    UWORD faders[BANDS];
    sBiquadWords words[BANDS];
    for (int band = 0; band < BANDS; ++band) {
        faders[band] = reader.Word();
        words[band] = ReadWords(reader);
    }
    UBYTE const bypass = reader.Byte();
    UBYTE const type = reader.Byte();

    bool changed = false;
    if (bypass != *mBypass) {
        SetBypassed(bypass);
        changed = true;
    }
    // Noted before the type is overwritten: after PEQ mode the DSP holds pass-through words, which
    // the comparison with the cells below cannot show.
    bool const wasPEQ = *mType == GEQ_TYPE_PEQ;
    if (type != *mType) {
        *mType = type;
        changed = true;
        bool const peq = *mType == GEQ_TYPE_PEQ;
        if (peq)
            EnterPEQMode();
        if (mParametricEQ)
            mParametricEQ->SetEnabled(peq);
        if (!peq) {
            // Unlike ApplyTypeChange, the bands are not sent here but in the loop below, by which
            // time the wet path is muted. The record brings designed words, so nothing is marked
            // for a new design.
            SendBypassedToDriver();
            if (!IsBypassed())
                SetTempBypass(true);
        }
    }
    for (int band = 0; band < BANDS; ++band) {
        // The recorded fader is held before the comparison. A record with a word beyond the range
        // would otherwise differ from the cells at every recall and be announced each time.
        if (HeldFader(faders[band]) != GetFader(band)) {
            StoreFader(band, faders[band]);
            changed = true;
        }
        bool const wordsChanged = !SameWords(words[band], GetBandWords(band));
        // Coming from PEQ mode a band is sent even when its words match the cells, but that alone
        // does not count as a change. If the type is still PEQ, the send does nothing.
        if (wordsChanged || wasPEQ) {
            StoreBandWords(band, words[band]);
            SendBandCoeffsToDriver(band);
            changed = changed || wordsChanged;
        }
    }
    if (changed) {
        ResyncCorrection();
        InformObjectsOfNewSettings();
    }
    // Leaving PEQ mode bypassed starts no temporary bypass, but faders kept meanwhile are
    // designed on the next tick.
    TickIfWorkWaits();
    return true;
}

// ---------------------------------------------------------------------------------------
// Driver

cGraphicEQDriver::cGraphicEQDriver(char const* name, cFPGAMixProc* processor, ULONG coefficientBase,
                                   UWORD dryAddress, UWORD wetAddress, cNonVolatileStorageManager& storage,
                                   cParametricEQ* parametricEQ, bool forceDefaults)
    : mProcessor(processor), mCoefficientBase(coefficientBase), mDryAddress(dryAddress), mWetAddress(wetAddress)
{
    // The unit's constructor already calls back into this driver to write bands and bypass, so the
    // processor and addresses are set in the initializer list. mUnit is still null during those
    // calls.
    mUnit = new cGraphicEQUnit(name, this, storage, forceDefaults, parametricEQ);
    mAudioObject = mUnit;
}

cGraphicEQDriver::~cGraphicEQDriver()
{
    // The unit is owned through mAudioObject. Clearing mUnit first keeps Reset and SetRecallFilter
    // from reaching it while it is destroyed.
    mUnit = nullptr;
    DestroyAudioObject();
}

void cGraphicEQDriver::Reset()
{
    if (mUnit)
        mUnit->Reset();
}

void cGraphicEQDriver::SetRecallFilter(bool protect)
{
    if (mUnit)
        mUnit->SetRecallFilter(protect);
}

// Each band takes five consecutive coefficient words, so band 3 starts at the base plus 15.
void cGraphicEQDriver::UpdateCoeff(int band, sBiquadWords const& w)
{
    cParametricEQDriver::WriteBiquad(mProcessor, static_cast<UWORD>(mCoefficientBase + 5 * band), w);
}

// Dry and wet are set as opposites: bypassed is dry at unity and wet at 0. This overwrites the
// mute of SetTempBypass, which uses the same wet address.
void cGraphicEQDriver::SetBypass(bool bypass)
{
    if (!mProcessor)
        return;
    mProcessor->WriteCoefficientMemory(mDryAddress, bypass ? UNITY : 0);
    mProcessor->WriteCoefficientMemory(mWetAddress, bypass ? 0 : UNITY);
}

// Leaves the dry path alone. Without a bypass the dry path is at 0, so shutting the wet path
// silences the channel instead of letting the unequalized signal through.
void cGraphicEQDriver::SetTempBypass(bool on)
{
    if (mProcessor)
        mProcessor->WriteCoefficientMemory(mWetAddress, on ? 0 : UNITY);
}

// Writes the same words as SetBypass(false) whatever the stored bypass is: in PEQ mode the signal
// must run through the wet path, and the graphic's bypass has no effect.
void cGraphicEQDriver::SetPEQMode()
{
    if (!mProcessor)
        return;
    mProcessor->WriteCoefficientMemory(mDryAddress, 0);
    mProcessor->WriteCoefficientMemory(mWetAddress, UNITY);
}

// ---------------------------------------------------------------------------------------
// Intermediate

cGraphicEqIntermediate::cGraphicEqIntermediate(char const* name, char const* channel1, char const* channel2)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mChannel1(channel1 ? channel1 : ""),
      mChannel2(channel2 ? channel2 : ""),
      mRelay(32)
{
    // Starts with the same flat faders and words as a channel object on its defaults. GraphicSet
    // sends only differences, so a first package from a flat channel causes no band messages.
    for (int band = 0; band < BANDS; ++band) {
        mFaders[band] = cGraphicEQUnit::FLAT_FADER;
        cParametricEQ::ToCacheOrder(cGraphicEQUnit::DefaultWords(band), mWords[band]);
    }
    CreateAssignments(channel1, channel2);
}

cGraphicEqIntermediate::~cGraphicEqIntermediate() { Unregister(); }

// Without a first channel or a name of its own the intermediate stays unlinked. A second channel
// makes it a stereo pair, which adds the links that pass the first channel's settings on.
void cGraphicEqIntermediate::CreateAssignments(char const* channel1, char const* channel2)
{
    if (!channel1 || !*channel1 || !HasName())
        return;
    char const* self = GetName();
    // Links use full method numbers, the parameter plus PARAMETER_BASE: parameter 2 becomes 4098.
    auto own = [](UWORD p) { return static_cast<UWORD>(PARAMETER_BASE + p); };
    bool const stereo = channel2 && *channel2;
    // The second zone's links go first, so that the first zone's synced package reaches it.
    if (stereo) {
        for (int band = 0; band < BANDS; ++band)
            cAudioDriver::QueueLink(self, own(UWORD(FIRST_BAND_RECORD + band)), channel2,
                                    own(UWORD(cGraphicEQUnit::FIRST_BAND_RECORD + band)), false, false, false);
        // The same number serves both ends, so bypass, type and settings must have equal numbers
        // in the intermediate and the channel object. Band records and faders are numbered
        // separately for each side.
        for (UWORD p : {UWORD(BYPASS), UWORD(TYPE), UWORD(SETTINGS)})
            cAudioDriver::QueueLink(self, own(p), channel2, own(p), false, false, false);
    }
    for (int band = 0; band < BANDS; ++band)
        cAudioDriver::QueueLink(channel1, own(UWORD(cGraphicEQUnit::FIRST_FADER + band)), self,
                                own(UWORD(FIRST_FADER + band)), false, false, true);
    cAudioDriver::QueueLink(channel1, own(cGraphicEQUnit::BYPASS), self, own(BYPASS), false, false, true);
    cAudioDriver::QueueLink(channel1, own(cGraphicEQUnit::TYPE), self, own(TYPE), false, false, true);
    cAudioDriver::QueueLink(channel1, own(cGraphicEQUnit::BAND_DATA), self, own(BAND_DATA), false, false, false);
    if (stereo)
        for (int band = 0; band < BANDS; ++band)
            cAudioDriver::QueueLink(channel1, own(UWORD(cGraphicEQUnit::FIRST_BAND_RECORD + band)), self,
                                    own(UWORD(FIRST_BAND_RECORD + band)), false, false, false);
    // Queued last, so that the links for single faders, bypass, type and band data are queued
    // ahead of the package that sets them all.
    cAudioDriver::QueueLink(channel1, own(cGraphicEQUnit::SETTINGS), self, own(SETTINGS), true, false, false);
}

sBiquadWords cGraphicEqIntermediate::GetBandWords(int band) const
{
    return band >= 0 && band < BANDS ? cParametricEQ::FromCacheOrder(mWords[band]) : sBiquadWords();
}

// 21 bytes: the band number and five longs, the same form as the channel object's BAND_DATA.
QByteArray cGraphicEqIntermediate::GraphData(int band) const
{
    cRecordWriter data;
    data.Byte(static_cast<UBYTE>(band));
    WriteWords(data, GetBandWords(band));
    return data.Bytes();
}

void cGraphicEqIntermediate::SendGraphInvalidate() { InformByte(GRAPH_INVALIDATE, 0); }

// Sends one value split out of a package, under the connection and source of the message it came
// from. The relay message is shared and overwritten by each call.
void cGraphicEqIntermediate::InformAs(cTWNetMessage const& from, UWORD parameter, QByteArray const& value)
{
    // The longest value sent this way is the 21 bytes of GraphData, within the 32 the relay is
    // made with. A longer one would need a larger relay.
    mRelay.SetLength(static_cast<UWORD>(value.size()));
    for (int i = 0; i < value.size(); ++i)
        mRelay.SetDataBufferUBYTE(static_cast<UBYTE>(value[i]), i);
    mRelay.mConnectionId = from.mConnectionId;
    mRelay.mDestination = 0xFFFF;
    mRelay.mSource = from.mSource;
    mRelay.mMethod = static_cast<UWORD>(PARAMETER_BASE + parameter);
    InformOtherObjects(mRelay);
}

// Splits a package into single messages for the controls and sends only what differs from the
// state held here. If one fader and its words changed, that gives one fader message, one BAND_DATA
// and one GRAPH_INVALIDATE.
void cGraphicEqIntermediate::GraphicSet(cTWNetMessage const& message)
{
    cRecordReader reader(message);
    if (!reader.Has(cGraphicEQUnit::PACKAGE_LENGTH)) {
        TRACE_ERR("%s - settings of %d bytes; ignored", GetName(), message.GetLength());
        DoNotEcho();
        return;
    }
    UBYTE const bypass = reader.Byte();
    UBYTE const type = reader.Byte();
    bool graphChanged = false;
    for (int band = 0; band < BANDS; ++band) {
        UWORD const fader = reader.Word();
        sBiquadWords const words = ReadWords(reader);
        if (fader != mFaders[band]) {
            mFaders[band] = fader;
            cRecordWriter value;
            value.Word(fader);
            InformAs(message, UWORD(FIRST_FADER + band), value.Bytes());
        }
        if (!SameWords(words, GetBandWords(band))) {
            cParametricEQ::ToCacheOrder(words, mWords[band]);
            InformAs(message, BAND_DATA, GraphData(band));
            graphChanged = true;
        }
    }
    if (bypass != mBypass) {
        mBypass = bypass;
        InformAs(message, BYPASS, QByteArray(1, static_cast<char>(bypass)));
        graphChanged = true;
    }
    // A type change alone does not invalidate the graph; the curve is drawn from the words, and
    // those are compared band by band above.
    if (type != mType) {
        mType = type;
        InformAs(message, TYPE, QByteArray(1, static_cast<char>(type)));
    }
    // Sent once and last, so a redraw finds all the new words in place, however many bands
    // changed.
    if (graphChanged)
        InformAs(message, GRAPH_INVALIDATE, QByteArray(1, 0));
}

bool cGraphicEqIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    switch (parameter) {
    case BYPASS:
    case TYPE:
        if (!HasByte(message)) {
            DoNotEcho();
            return true;
        }
        (parameter == BYPASS ? mBypass : mType) = message.GetDataBufferUBYTE(0);
        return true;
    case SETTINGS:
        GraphicSet(message);
        return true;
    case BAND_DATA: {
        cRecordReader reader(message);
        // Nothing is echoed by default; the message is passed on by hand below, and only if the
        // words are new. Data that a package has already brought is dropped here.
        DoNotEcho();
        if (!reader.Has(cGraphicEQUnit::BAND_DATA_LENGTH)) {
            TRACE_ERR("%s - band data of %d bytes; ignored", GetName(), message.GetLength());
            return true;
        }
        UBYTE const band = reader.Byte();
        // The band comes from the message and indexes mWords, so it is checked before use.
        if (band >= BANDS) {
            TRACE_ERR("Band out of range: %d", band);
            return true;
        }
        sBiquadWords const words = ReadWords(reader);
        if (SameWords(words, GetBandWords(band)))
            return true;
        cParametricEQ::ToCacheOrder(words, mWords[band]);
        InformOtherObjects(message);
        // Follows the band data, so the graph has the new words before it is told to redraw.
        SendGraphInvalidate();
        return true;
    }
    case GRAPH_INVALIDATE:
        return false;
    default:
        break;
    }
    if (parameter < FIRST_FADER)
        return true;   // a band record: passed on only
    if (!HasWord(message)) {
        DoNotEcho();
        return true;
    }
    // Kept as it comes; the limit of +-12 dB is applied in the channel object's StoreFader.
    mFaders[parameter - FIRST_FADER] = message.GetDataBufferUWORD(0);
    return true;
}

// Band data, band records and the settings package have no single value to read here. A new
// subscriber to band data is served by UpdateNewObject instead.
bool cGraphicEqIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case BYPASS: value.Byte(mBypass); return true;
    case TYPE: value.Byte(mType); return true;
    case GRAPH_INVALIDATE: value.Byte(0); return true;
    default: break;
    }
    if (parameter >= FIRST_FADER && parameter < FIRST_FADER + BANDS) {
        value.Word(mFaders[parameter - FIRST_FADER]);
        return true;
    }
    return false;
}

void cGraphicEqIntermediate::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                             UWORD sourceMethod)
{
    // One subscription has to deliver a message for each band, which a single parameter value
    // cannot do. These go only to the new object's handle and method, not to all subscribers.
    if (sourceMethod == PARAMETER_BASE + BAND_DATA) {
        // The graph asks for every band at once.
        for (int band = 0; band < BANDS; ++band) {
            QByteArray const data = GraphData(band);
            mRelay.SetLength(static_cast<UWORD>(data.size()));
            for (int i = 0; i < data.size(); ++i)
                mRelay.SetDataBufferUBYTE(static_cast<UBYTE>(data[i]), i);
            mRelay.mConnectionId = connectionId;
            mRelay.mDestination = handle;
            mRelay.mSource = GetHandle();
            mRelay.mMethod = destinationMethod;
            SyscallSendMessage(mRelay);
        }
        return;
    }
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

// ---------------------------------------------------------------------------------------
// Builders of the mix channel and the audio core

cProcessingBlock* BuildGraphicEQ(sBlockContext const& c)
{
    cFPGAMixProc* const processor = c.mMixProcessor;
    // The companion has to be built before this block: its parametric EQ is fetched here and
    // already switched by the unit's constructor. Without one the graphic still works, and a PEQ
    // type merely leaves its bands flat.
    auto* companion = dynamic_cast<cParametricEQDriver*>(c.mCompanionPEQ);
    if (!companion)
        TRACE_ERR("%s: built without its companion parametric EQ", c.mName);
    // With no processor the addresses fall back to 0, and the driver's bypass writes are skipped,
    // so the 0 is not used as a real address there.
    UWORD const base = processor ? processor->GetGEQCoeffBase(c.mChannel) : 0;
    UWORD const dry = processor ? processor->GetGEQDryBypassParamAddress(c.mChannel) : 0;
    UWORD const wet = processor ? processor->GetGEQWetBypassParamAddress(c.mChannel) : 0;
    return new cGraphicEQDriver(c.mName, processor, base, dry, wet, *c.mStorage,
                                companion ? companion->GetParametricEQ() : nullptr, c.mForceDefaults);
}

cNetObject* BuildGraphicEQIntermediate(sIntermediateContext const& c)
{
    return new cGraphicEqIntermediate(c.mName, c.mChannel1, c.mChannel2);
}
