/*
 * Keeps the MADI card's settings in stored cells, passes them to the driver and publishes the
 * links' status as single-byte parameters. A setting arrives as one parameter or within a whole
 * status record; either way the cell is written and the driver updated, and the driver sends it on
 * a later tick. In the other direction ActionTick polls the driver's status words, splits a
 * changed word into values and announces the values that differ from those last sent. The cells
 * must be taken, closed and, if need be, filled with defaults before anything is applied to the
 * driver.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADINetObject.h"

#include "UnitFirmware/Core/PortBPlus/PortBPlusMADIMk2Driver.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

// The order and sizes of the Take calls fix the layout of the stored block, 15 bytes in all, and
// they run in the order the members are declared in the class. Reordering them, or the members,
// would make settings already stored be read into the wrong fields.
cPortBPlusMADINetObject::cPortBPlusMADINetObject(char const* name, cPortBPlusMADIMk2Driver* driver,
                                                 cNonVolatileStorageManager& storage)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS, true),
      mDriver(driver),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mRxMode(mCells.Take(4)),
      mSyncSource(mCells.Take(1)),
      mWordClockDirection(mCells.Take(1)),
      mRedundant(mCells.Take(1)),
      mIgnoreSymbolErrors(mCells.Take(2)),
      mIgnoreParity(mCells.Take(2)),
      mIgnoreValid(mCells.Take(2)),
      mIgnoreActive(mCells.Take(2))
{
    // When Close answers false the cells are given defaults and sealed, so ApplyAll below has
    // valid settings to work with in either case.
    if (!mCells.Close()) {
        LoadDefaults();
        mCells.Seal();
    }
    ApplyAll();
    // mLastSent starts at zero, so only values other than zero are announced here.
    for (UBYTE link = 0; link < NUMBER_OF_LINKS; ++link) {
        mLastStatusWord[link] = mDriver ? mDriver->GetStatusWord(link) : 0;
        SendOutNewStatus(link);
    }
}

// Unregister is called while this class's members still exist, before the base class is torn down.
cPortBPlusMADINetObject::~cPortBPlusMADINetObject() { Unregister(); }

void cPortBPlusMADINetObject::LoadDefaults()
{
    WriteCellLong(mRxMode, MADI_RX_MODE_48K);
    *mSyncSource = 0;
    *mWordClockDirection = 1;
    *mRedundant = 0;
    for (int l = 0; l < NUMBER_OF_LINKS; ++l) {
        mIgnoreSymbolErrors[l] = 0;
        mIgnoreParity[l] = 0;
        mIgnoreValid[l] = 0;
        mIgnoreActive[l] = 0;
    }
}

ULONG cPortBPlusMADINetObject::GetRxMode() const { return ReadCellLong(mRxMode); }

// Brings the driver, whose control bytes start at zero, into line with the cells. Each call only
// marks the driver changed, so all the settings can go out in one transfer.
void cPortBPlusMADINetObject::ApplyAll()
{
    if (mDriver == nullptr)
        return;
    mDriver->SetRxMode(GetRxMode());
    mDriver->SetWordClockDirection(*mWordClockDirection != 0);
    mDriver->SetSyncSource(*mSyncSource);
    mDriver->SetRedundant(*mRedundant != 0);
    ApplyIgnores(0);
    ApplyIgnores(1);
}

// The driver replaces a link's four flags together, so all four are passed even when just one has
// changed.
void cPortBPlusMADINetObject::ApplyIgnores(UBYTE link)
{
    if (mDriver == nullptr || link >= NUMBER_OF_LINKS)
        return;
    mDriver->SetIgnores(link, mIgnoreSymbolErrors[link] != 0, mIgnoreParity[link] != 0, mIgnoreValid[link] != 0,
                        mIgnoreActive[link] != 0);
}

// The mode takes a four-byte cell, hence WriteCellLong; the other settings are single bytes
// written directly.
void cPortBPlusMADINetObject::RxMode(ULONG mode)
{
    WriteCellLong(mRxMode, mode);
    if (mDriver)
        mDriver->SetRxMode(mode);
}

void cPortBPlusMADINetObject::SyncSourceLinkNumber(UBYTE source)
{
    *mSyncSource = source;
    if (mDriver)
        mDriver->SetSyncSource(source);
}

void cPortBPlusMADINetObject::WordClockDirection(bool on)
{
    *mWordClockDirection = BoolToUBYTE(on);
    if (mDriver)
        mDriver->SetWordClockDirection(on);
}

void cPortBPlusMADINetObject::Redundant(bool on)
{
    *mRedundant = BoolToUBYTE(on);
    if (mDriver)
        mDriver->SetRedundant(on);
}

// As in the three methods after it, the link is checked before it is used as an index, because
// each flag has just two cells.
void cPortBPlusMADINetObject::IgnoreSymbolErrors(UBYTE link, bool on)
{
    if (link >= NUMBER_OF_LINKS)
        return;
    mIgnoreSymbolErrors[link] = BoolToUBYTE(on);
    ApplyIgnores(link);
}

void cPortBPlusMADINetObject::IgnoreParity(UBYTE link, bool on)
{
    if (link >= NUMBER_OF_LINKS)
        return;
    mIgnoreParity[link] = BoolToUBYTE(on);
    ApplyIgnores(link);
}

void cPortBPlusMADINetObject::IgnoreValid(UBYTE link, bool on)
{
    if (link >= NUMBER_OF_LINKS)
        return;
    mIgnoreValid[link] = BoolToUBYTE(on);
    ApplyIgnores(link);
}

void cPortBPlusMADINetObject::IgnoreActive(UBYTE link, bool on)
{
    if (link >= NUMBER_OF_LINKS)
        return;
    mIgnoreActive[link] = BoolToUBYTE(on);
    ApplyIgnores(link);
}

// Status parameters come in pairs, one per link, so half a parameter's number is its index here.
// The word 0x0D40 gives 64 channels (0x40) and sets signal, clock, stream lock and stream OK from
// bits 8, 10 and 11; the rest are 0.
void cPortBPlusMADINetObject::StatusValues(UWORD word, UBYTE values[NUMBER_OF_STATUS_PARAMETERS / 2])
{
    auto bit = [word](int b) { return BoolToUBYTE((word >> b) & 1); };
    values[CHANNEL_COUNT / 2] = UBYTE(word & 0x7F);
    values[SIGNAL / 2] = bit(8);
    values[CLOCK / 2] = bit(8);   // the card's clock follows its signal
    values[STREAM_LOCK / 2] = bit(10);
    values[STREAM_OK / 2] = bit(11);
    values[SYMBOL_ERROR / 2] = bit(7);
    values[PARITY_ERROR / 2] = bit(12);
    values[PARITY_INVERTED / 2] = bit(13);
    values[PARITY_STUCK_HIGH / 2] = bit(15);
    values[PARITY_STUCK_LOW / 2] = bit(14);
    values[VALID_INVERTED / 2] = 0;   // no bit of their own in the word
    values[ACTIVE_INVERTED / 2] = 0;
}

void cPortBPlusMADINetObject::SendOutNewStatus(UBYTE link)
{
    if (link >= NUMBER_OF_LINKS)
        return;
    UBYTE values[NUMBER_OF_STATUS_PARAMETERS / 2];
    StatusValues(mLastStatusWord[link], values);
    // Turns the index back into a parameter number: stream lock has k = 3, so link 1 uses
    // parameter 6 and link 2 parameter 7.
    for (UWORD k = 0; k < NUMBER_OF_STATUS_PARAMETERS / 2; ++k)
        SendOutNewStatus(UWORD(2 * k + link), values[k]);
}

void cPortBPlusMADINetObject::SendOutNewStatus(UWORD parameter, UBYTE value)
{
    // Filters value by value, so a word in which just the channel count moved causes one
    // announcement, not twelve.
    if (parameter >= NUMBER_OF_STATUS_PARAMETERS || mLastSent[parameter] == value)
        return;
    mLastSent[parameter] = value;
    InformByte(parameter, value);
}

void cPortBPlusMADINetObject::ActionTick()
{
    if (mDriver == nullptr)
        return;
    for (UBYTE link = 0; link < NUMBER_OF_LINKS; ++link) {
        UWORD const word = mDriver->GetStatusWord(link);
        // Comparing whole words first avoids splitting an unchanged status on every tick. A change
        // that reverts between two action ticks goes unnoticed.
        if (word == mLastStatusWord[link])
            continue;
        mLastStatusWord[link] = word;
        SendOutNewStatus(link);
    }
}

bool cPortBPlusMADINetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // Status parameters lie below RX_MODE and are refused here, which makes them read-only.
    if (parameter < RX_MODE || parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (IsShortValue(parameter, message, false))
        return true;
    UBYTE const byte = message.GetDataBufferUBYTE(0);
    // The single settings must be handled first: 0x19 and 0x1B are odd, but their lowest bit does
    // not stand for a link.
    switch (parameter) {
    case RX_MODE: RxMode(byte); return true;
    case SYNC_SOURCE: SyncSourceLinkNumber(byte); return true;
    case WORD_CLOCK_DIRECTION: WordClockDirection(UBYTEToBool(byte)); return true;
    case REDUNDANT: Redundant(UBYTEToBool(byte)); return true;
    default: break;
    }
    bool const on = UBYTEToBool(byte);
    // The ignore parameters start at even numbers, so the lowest bit is the link and the rest
    // names the flag: 0x1F is ignore parity (0x1E) for link 2.
    UBYTE const link = UBYTE(parameter & 1);
    switch (parameter & ~1) {
    case IGNORE_SYMBOL_ERRORS: IgnoreSymbolErrors(link, on); break;
    case IGNORE_PARITY: IgnoreParity(link, on); break;
    case IGNORE_VALID: IgnoreValid(link, on); break;
    // Only 0x22 and 0x23 can get here, given the range check at the top.
    default: IgnoreActive(link, on); break;
    }
    return true;
}

UBYTE* cPortBPlusMADINetObject::SettingCell(UWORD parameter) const
{
    switch (parameter) {
    case RX_MODE: return nullptr;   // a four-byte cell, read with GetRxMode
    case SYNC_SOURCE: return mSyncSource;
    case WORD_CLOCK_DIRECTION: return mWordClockDirection;
    case REDUNDANT: return mRedundant;
    default: break;
    }
    if (parameter < IGNORE_SYMBOL_ERRORS || parameter >= NUMBER_OF_PARAMETERS)
        return nullptr;
    int const link = parameter & 1;
    switch (parameter & ~1) {
    case IGNORE_SYMBOL_ERRORS: return mIgnoreSymbolErrors + link;
    case IGNORE_PARITY: return mIgnoreParity + link;
    case IGNORE_VALID: return mIgnoreValid + link;
    default: return mIgnoreActive + link;
    }
}

bool cPortBPlusMADINetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    // Answers with the value last announced, not a fresh reading, so a query agrees with what
    // listeners have been told.
    if (parameter < NUMBER_OF_STATUS_PARAMETERS) {
        value.Byte(mLastSent[parameter]);
        return true;
    }
    // Must come before SettingCell, which answers null for the receive mode and would make the
    // query fail.
    if (parameter == RX_MODE) {
        value.Byte(UBYTE(GetRxMode()));
        return true;
    }
    UBYTE const* cell = SettingCell(parameter);
    if (cell == nullptr)
        return false;
    value.Byte(*cell);
    return true;
}

// Writes 1 + 4 + 2 x 4 = 13 bytes, which must stay equal to STATUS_LENGTH and in the order
// SetStatus reads them.
bool cPortBPlusMADINetObject::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(MADI_VERSION1);
    record.Byte(UBYTE(GetRxMode()));
    record.Byte(*mSyncSource);
    record.Byte(*mWordClockDirection);
    record.Byte(*mRedundant);
    for (int l = 0; l < NUMBER_OF_LINKS; ++l) {
        record.Byte(mIgnoreSymbolErrors[l]);
        record.Byte(mIgnoreParity[l]);
        record.Byte(mIgnoreValid[l]);
        record.Byte(mIgnoreActive[l]);
    }
    return true;
}

bool cPortBPlusMADINetObject::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    (void)ignoreFilter;
    cRecordReader reader(message);
    // The length is checked before the first read, so a short record changes nothing. It still
    // answers true, as does a version mismatch.
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    if (reader.Byte() != MADI_VERSION1) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    UBYTE const mode = reader.Byte();
    // Only settings that differ are applied and announced, so a record equal to the current state
    // causes no traffic.
    if (mode != GetRxMode()) {
        RxMode(mode);
        InformByte(RX_MODE, mode);
    }
    UBYTE const source = reader.Byte();
    if (source != *mSyncSource) {
        SyncSourceLinkNumber(source);
        InformByte(SYNC_SOURCE, source);
    }
    bool const direction = UBYTEToBool(reader.Byte());
    // Compared in the form BoolToUBYTE produces, the same form in which the cell is written.
    if (BoolToUBYTE(direction) != *mWordClockDirection) {
        WordClockDirection(direction);
        InformByte(WORD_CLOCK_DIRECTION, *mWordClockDirection);
    }
    bool const redundant = UBYTEToBool(reader.Byte());
    if (BoolToUBYTE(redundant) != *mRedundant) {
        Redundant(redundant);
        InformByte(REDUNDANT, *mRedundant);
    }
    for (UBYTE l = 0; l < NUMBER_OF_LINKS; ++l) {
        bool changed = false;
        // Both arrays follow the flag order of GetStatusRecord; a new flag needs the same place in
        // each.
        UBYTE* cells[4] = {mIgnoreSymbolErrors + l, mIgnoreParity + l, mIgnoreValid + l, mIgnoreActive + l};
        UWORD const parameters[4] = {IGNORE_SYMBOL_ERRORS, IGNORE_PARITY, IGNORE_VALID, IGNORE_ACTIVE};
        for (int k = 0; k < 4; ++k) {
            // The byte is read before the comparison, so an unchanged flag still moves the reader
            // on to the next one.
            UBYTE const flag = BoolToUBYTE(UBYTEToBool(reader.Byte()));
            if (flag == *cells[k])
                continue;
            *cells[k] = flag;
            changed = true;
            InformByte(UWORD(parameters[k] + l), flag);
        }
        // Called once after the link's four flags are in their cells, since the driver takes them
        // as a set.
        if (changed)
            ApplyIgnores(l);
    }
    return true;
}
