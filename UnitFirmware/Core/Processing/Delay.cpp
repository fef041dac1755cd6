/*
 * Keeps a channel's delay and bypass in stored cells and carries each change to the delay unit.
 * The setters store the value, raise a changed flag and start the ticks; ActionTick later runs the
 * mute, write and unmute steps through the driver, so no setter touches the hardware itself. A
 * driver creates its delay object and passes itself in, and the delay calls back through that
 * pointer. The intermediate holds its own copy of the two values, filled by messages. The Build
 * functions create the right driver or intermediate from a context.
 */
#include "UnitFirmware/Core/Processing/Delay.h"

#include "UnitFirmware/Core/FPGADelayUnit.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

// The cells are taken in member order, two bytes for the delay and then one for the bypass, so
// reordering the members would change the stored layout. mCells must stay declared ahead of both
// pointers, because they are initialised from it.
cDelay::cDelay(char const* name, cDelayDriver* driver, cNonVolatileStorageManager* storage, bool forceDefaults)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mCells(storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mDelay(mCells.Take(2)),
      mBypass(mCells.Take(1))
{
    // Close comes after the last Take. When it returns false the defaults are loaded first and
    // only then sealed. LoadDefaults can run here because the setters only raise flags and start
    // the ticks: the driver, still inside its own constructor, gets no call from them.
    if (!mCells.Close(forceDefaults)) {
        LoadDefaults();
        mCells.Seal();
    }
    // Scene recalls wait until the channel hands over its filter.
    SetRecallFilter(true);
    // Whatever the defaults started, the stored delay goes out on the first ticks.
    StartChange();
    mDelayChanged = true;
}

// Unregister runs in the destructor body, while the cells and this class's overrides still exist.
cDelay::~cDelay() { Unregister(); }

UWORD cDelay::GetDelay() const { return ReadCellWord(mDelay); }

// Every change starts here: the delay is ticked from the next round until it has written.
void cDelay::StartChange()
{
    mChange.Start();
    mTicks.Start(*this);
}

void cDelay::SetDelay(UWORD delay)
{
    // An unchanged value ends here, so repeating a setting causes no new mute or write. A change
    // already on its way is left to run on.
    if (delay == GetDelay())
        return;
    WriteCellWord(mDelay, delay);
    mDelayChanged = true;
    StartChange();
}

void cDelay::SetBypass(bool bypass)
{
    if (bypass == GetBypass())
        return;
    *mBypass = BoolToUBYTE(bypass);
    mBypassChanged = true;
    StartChange();
}

void cDelay::SetDelayAndInformOthers(UWORD delay)
{
    SetDelay(delay);
    InformWord(DELAY, GetDelay());
}

void cDelay::SetBypassAndInformOthers(bool bypass)
{
    SetBypass(bypass);
    InformByte(BYPASS, *mBypass);
}

void cDelay::LoadDefaults()
{
    SetBypassAndInformOthers(true);
    SetDelayAndInformOthers(0);
}

void cDelay::ActionTick()
{
    if (mDelayChanged || mBypassChanged) {
        switch (mChange.Tick(mChangeMuting)) {
        case cMutedChange::MUTE:
            if (mDriver)
                mDriver->MuteDelay(CHANGE_MUTE_GAIN);
            break;
        case cMutedChange::WRITE:
            // One write covers both flags because it is built from the current delay and bypass.
            // Several changes made before this step therefore reach the driver as a single call
            // with the latest values.
            mDelayChanged = false;
            mBypassChanged = false;
            if (mDriver) {
                // Bypass is made by writing a delay of 0, and the stored delay is left alone. With
                // 960 samples stored, 10 ms at 96 kHz, switching bypass on writes 0 and switching
                // it off writes 960 again.
                mDriver->SetDelay(GetBypass() ? 0 : GetDelay());
                // Unmuting must follow the write, so that a muted channel does not sound while its
                // delay jumps. It is called whether or not change muting is on.
                mDriver->UnMuteDelay();
            }
            break;
        // The flags stay set while waiting, which keeps the ticks running until the write has been
        // made.
        case cMutedChange::WAIT:
            break;
        }
    }
    // Nothing changed is left to write: until the next change a tick would do nothing.
    if (!mDelayChanged && !mBypassChanged)
        mTicks.Stop(*this);
}

bool cDelay::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    // The delay needs a word, the other two parameters one byte. A short message changes nothing,
    // but true is still returned so that it counts as handled.
    if (parameter == DELAY ? !HasWord(message) : !HasByte(message)) {
        TRACE_ERR("%s - parameter %d: message too short (%d bytes); ignored", GetName(), parameter,
                  message.GetLength());
        DoNotEcho();
        return true;
    }
    switch (parameter) {
    case DELAY:
        SetDelay(message.GetDataBufferUWORD(0));
        break;
    case BYPASS:
        SetBypass(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        break;
    // Only CHANGE_MUTING gets here, since larger numbers were turned away above. It starts no
    // change sequence; ActionTick uses it the next time it runs one.
    default:
        mChangeMuting = UBYTEToBool(message.GetDataBufferUBYTE(0));
        break;
    }
    return true;
}

bool cDelay::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case DELAY: value.Word(GetDelay()); return true;
    case BYPASS: value.Byte(*mBypass); return true;
    case CHANGE_MUTING: value.Byte(BoolToUBYTE(mChangeMuting)); return true;
    default: return false;
    }
}

bool cDelay::GetStatusRecord(cRecordWriter& record) const
{
    // Order and widths must match what SetStatus reads: 1 + 2 + 1 bytes make up STATUS_LENGTH.
    record.Byte(DELAY_VERSION1);
    record.Word(GetDelay());
    record.Byte(*mBypass);
    return true;
}

bool cDelay::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    // The checks come before any setter, so a refused record leaves both settings as they were.
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    // Version 0 records read as version 1.
    if (reader.Byte() > DELAY_VERSION1) {
        TRACE_ERR("Invalid version number");
        return true;
    }
    UWORD const delay = reader.Word();
    bool const bypass = UBYTEToBool(reader.Byte());
    SetDelayAndInformOthers(delay);
    SetBypassAndInformOthers(bypass);
    return true;
}

bool cDelay::CopyDefaults()
{
    LoadDefaults();
    return true;
}

// ---------------------------------------------------------------------------------------

cDelayDriver::~cDelayDriver()
{
    // mDelay and mAudioObject point to the same object. Clearing mDelay first keeps Reset and
    // SetRecallFilter from reaching it once it is being destroyed.
    mDelay = nullptr;
    DestroyAudioObject();
}

void cDelayDriver::CreateDelay(char const* name, cNonVolatileStorageManager* storage, bool forceDefaults)
{
    mDelay = new cDelay(name, this, storage, forceDefaults);
    mAudioObject = mDelay;
}

void cDelayDriver::Reset()
{
    if (mDelay)
        mDelay->LoadDefaults();
}

void cDelayDriver::SetRecallFilter(bool protect)
{
    if (mDelay)
        mDelay->SetRecallFilter(protect);
}

cDelayUnitDriver::cDelayUnitDriver(char const* name, cNonVolatileStorageManager* storage,
                                   cFPGADelayUnitBase* delayUnit, UBYTE channel, UWORD firstChannel,
                                   bool forceDefaults)
    : cDelayDriver(channel), mDelayUnit(delayUnit), mFirstChannel(firstChannel)
{
    // Called in the body, once mDelayUnit and mFirstChannel are set, because the delay keeps this
    // driver's pointer and calls SetDelay on it when its ticks run.
    CreateDelay(name, storage, forceDefaults);
}

cDelayUnitDriver::~cDelayUnitDriver() = default;

void cDelayUnitDriver::MuteDelay(SWORD) {}

void cDelayUnitDriver::UnMuteDelay() {}

void cDelayUnitDriver::SetDelay(UWORD delay)
{
    // The offset separates the two kinds of channel: mix channel 5 writes to 64 + 5 = 69, input
    // channel 5 to 5. Without a delay unit the write is dropped, while the delay object still
    // keeps its settings.
    if (mDelayUnit)
        mDelayUnit->WriteDelayAmount(static_cast<UWORD>(mFirstChannel + GetChannel()), delay);
}

cInputDelayDriver::cInputDelayDriver(char const* name, cNonVolatileStorageManager* storage,
                                     cFPGADelayUnitBase* delayUnit, UBYTE channel)
    : cDelayUnitDriver(name, storage, delayUnit, channel, 0, false)
{
}

cMixDelayDriver::cMixDelayDriver(char const* name, cNonVolatileStorageManager* storage, cFPGADelayUnitBase* delayUnit,
                                 UBYTE channel, bool forceDefaults)
    : cDelayUnitDriver(name, storage, delayUnit, channel, FIRST_MIX_DELAY_CHANNEL, forceDefaults)
{
}

// ---------------------------------------------------------------------------------------

cDelayIntermediate::cDelayIntermediate(char const* name, char const* channel1, char const* channel2)
    : cProcessingIntermediate(name, NUMBER_OF_PARAMETERS)
{
    CreateAssignments(channel1, channel2);
}

cDelayIntermediate::~cDelayIntermediate() = default;

bool cDelayIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    // This updates only the copy that ParameterValue reports; nothing is sent from here. Change
    // muting falls to the default and is not taken.
    switch (parameter) {
    case cDelay::DELAY:
        if (!HasWord(message)) {
            TRACE_ERR("%s - delay: message too short (%d bytes); ignored", GetName(), message.GetLength());
            DoNotEcho();
            return true;
        }
        mDelay = message.GetDataBufferUWORD(0);
        return true;
    case cDelay::BYPASS:
        if (!HasByte(message)) {
            TRACE_ERR("%s - bypass: message too short; ignored", GetName());
            DoNotEcho();
            return true;
        }
        mBypass = UBYTEToBool(message.GetDataBufferUBYTE(0));
        return true;
    default:
        return false;
    }
}

bool cDelayIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case cDelay::DELAY: value.Word(mDelay); return true;
    case cDelay::BYPASS: value.Byte(BoolToUBYTE(mBypass)); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------

cProcessingBlock* BuildInputDelay(sBlockContext const& context)
{
    return new cInputDelayDriver(context.mName, context.mStorage, context.mDelayUnit, context.mChannel);
}

cProcessingBlock* BuildMixDelay(sBlockContext const& context)
{
    // Unlike the input delay, a mix delay takes mForceDefaults from the context, so its stored
    // settings can be replaced by the defaults at construction.
    return new cMixDelayDriver(context.mName, context.mStorage, context.mDelayUnit, context.mChannel,
                               context.mForceDefaults);
}

cNetObject* BuildDelayIntermediate(sIntermediateContext const& context)
{
    return new cDelayIntermediate(context.mName, context.mChannel1, context.mChannel2);
}
