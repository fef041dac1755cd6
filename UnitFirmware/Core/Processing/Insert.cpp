/*
 * Keeps an insert's bypass and level mode in non-volatile cells and turns them, with the
 * assignment held in RAM, into send, return and through coefficients on the audio processor. A
 * change arrives by parameter message, status record, channel mapper call or reset; it updates the
 * stored state first and then starts a switch. The action tick carries the switch out: it has the
 * driver mute the return and through paths, and some ticks later write levels worked out from the
 * state as it is then. The net object and its driver point at each other, and the driver creates
 * and destroys the net object. The intermediate keeps separate copies of the three values for the
 * pages, and the build functions at the end supply the coefficient addresses.
 */
#include "UnitFirmware/Core/Processing/Insert.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

// The order and sizes of the Take calls, 1 byte for bypass and then 4 for level mode, set the
// layout of the stored block, so changing them changes how settings already stored are read. The
// cells must be taken before Close, and Close must come before the values are relied on.
cInsertNetObject::cInsertNetObject(char const* name, cInsertDriver* driver, cNonVolatileStorageManager* storage,
                                   bool forceDefaults)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mDriver(driver),
      mCells(storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mBypass(mCells.Take(1)),
      mLevelMode(mCells.Take(4))
{
    // When Close returns false the cells are brought to the defaults before they are sealed. A
    // block that is accepted still has its level mode checked, because the mode later serves as an
    // array index in the driver.
    if (!mCells.Close(forceDefaults)) {
        Reset();
        mCells.Seal();
    } else if (!IsLevelMode(ReadCellLong(mLevelMode))) {
        // Not a mode any message could have stored: the insert starts digital.
        WriteCellLong(mLevelMode, INSERT_LEVEL_DIGITAL);
    }
    // Reset returns early when the cells already read as the defaults, and an accepted block does
    // not go through Reset at all. Starting the switch here covers both cases, so the levels get
    // written to the processor after construction.
    StartSwitching();
}

cInsertNetObject::~cInsertNetObject() { Unregister(); }

// The cell is 32 bits wide but the mode is a byte. The constructor therefore tests the full word
// before this narrowing: a stored 256 would come out here as 0 and pass for digital.
UBYTE cInsertNetObject::GetLevelMode() const { return static_cast<UBYTE>(ReadCellLong(mLevelMode)); }

// Does not check the mode; callers pass a constant or a value that has been through IsLevelMode.
void cInsertNetObject::StoreLevelMode(UBYTE mode) { WriteCellLong(mLevelMode, mode); }

// Every switch starts here: the insert is ticked from the next round until it has written.
void cInsertNetObject::StartSwitching()
{
    mSwitch.Start();
    mTicks.Start(*this);
}

void cInsertNetObject::ActionTick()
{
    // The switch advances by one step per tick and says what is due now. The values are read at
    // the WRITE step and not when the change was requested, so a second change that arrives while
    // the insert is muted goes out in the same write.
    switch (mSwitch.Tick()) {
    case cMutedChange::MUTE:
        if (mDriver)
            mDriver->MuteReturn(SWITCH_MUTE_GAIN);
        break;
    case cMutedChange::WRITE:
        // While mSecond is set the driver gets the digital levels whatever mode is stored. The
        // stored mode is left alone, so it takes effect again once SetAssigned clears mSecond.
        if (mDriver)
            mDriver->SetBypassAndLevel(mAssigned, GetBypass(), mSecond ? INSERT_LEVEL_DIGITAL : GetLevelMode());
        break;
    case cMutedChange::WAIT:
        break;
    }
    // Tested after the step has been handled, so the ticks stop in the same round in which the
    // switch becomes idle.
    if (mSwitch.State() == cMutedChange::IDLE)
        mTicks.Stop(*this);
}

void cInsertNetObject::Reset()
{
    // Without this test, resetting an insert that is already at its defaults would mute the audio
    // for a few ticks and mark the insert as changed for nothing.
    if (!GetBypass() && GetLevelMode() == INSERT_LEVEL_DIGITAL)
        return;
    MarkChangedSinceTracking();
    *mBypass = 0;
    StoreLevelMode(INSERT_LEVEL_DIGITAL);
    StartSwitching();
    InformByte(BYPASS, 0);
    InformByte(LEVEL_MODE, INSERT_LEVEL_DIGITAL);
}

// Neither flag is stored in the cells. Both are false after construction, so the insert passes
// audio along the through path until this is called with assigned set. A change of second alone
// starts a switch but sends no message, since it is not a parameter.
void cInsertNetObject::SetAssigned(bool assigned, bool second)
{
    bool const assignedChanged = assigned != mAssigned;
    bool const secondChanged = second != mSecond;
    mAssigned = assigned;
    mSecond = second;
    if (assignedChanged)
        InformByte(ASSIGNED, BoolToUBYTE(assigned));
    if (assignedChanged || secondChanged)
        StartSwitching();
}

void cInsertNetObject::InsertBypass(bool bypass)
{
    // Repeating the current value must not start a switch, as that would briefly mute the audio.
    if (bypass == GetBypass())
        return;
    *mBypass = BoolToUBYTE(bypass);
    MarkChangedSinceTracking();
    StartSwitching();
}

bool cInsertNetObject::InsertLevelMode(UBYTE mode)
{
    // Refusing the mode before it is stored keeps the cell within 0 to 2, the range the driver's
    // level table covers. Setting the current mode again counts as success but does not switch.
    if (!IsLevelMode(mode)) {
        TRACE_ERR("%s - unknown insert level mode %d; ignored", GetName(), mode);
        return false;
    }
    if (mode != GetLevelMode()) {
        StoreLevelMode(mode);
        MarkChangedSinceTracking();
        StartSwitching();
    }
    return true;
}

// True means the parameter number belongs to the insert, even if the message was refused; false is
// left for unknown numbers. Refusals of an assignment or a short message also suppress the echo.
bool cInsertNetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    switch (parameter) {
    case ASSIGNED:
        TRACE_ERR("Insert needs to be assigned via the channel mapper");
        DoNotEcho();
        return true;
    case BYPASS:
    case LEVEL_MODE:
        if (!HasByte(message)) {
            TRACE_ERR("%s - parameter %d: message too short; ignored", GetName(), parameter);
            DoNotEcho();
            return true;
        }
        if (parameter == BYPASS)
            InsertBypass(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        else
            InsertLevelMode(message.GetDataBufferUBYTE(0));
        return true;
    default:
        return false;
    }
}

bool cInsertNetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case ASSIGNED: value.Byte(BoolToUBYTE(mAssigned)); return true;
    case BYPASS: value.Byte(*mBypass); return true;
    // Reports the stored mode, even while mSecond makes the driver use the digital levels.
    case LEVEL_MODE: value.Byte(GetLevelMode()); return true;
    default: return false;
    }
}

// SetStatus reads the fields in this same order. The assignment is left out because it belongs to
// the channel mapper and must not come back with a recalled record.
bool cInsertNetObject::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(INSERT_VERSION);
    record.Byte(*mBypass);
    record.Byte(GetLevelMode());
    return true;
}

// Checks the length, version and mode before changing anything, so a refused record leaves the
// insert as it was. Refusals return true as well.
bool cInsertNetObject::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    // Checking the whole length here lets the three byte reads below go without checks of their
    // own.
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    UBYTE const version = reader.Byte();
    if (version != INSERT_VERSION1 && version != INSERT_VERSION) {
        TRACE_ERR("insert version mismatch %d", version);
        return true;
    }
    bool const bypass = UBYTEToBool(reader.Byte());
    // The meaning of the third byte depends on the version. In version 1, the bytes 1, 0, 1 give
    // bypass off and digital (0), while 1, 0, 0 give bypass off and mode 2; analogue cannot come
    // from a version 1 record. In version 2 the byte is the mode itself.
    UBYTE const field = reader.Byte();
    // Version 1 said only whether the insert was digital.
    UBYTE const mode = version == INSERT_VERSION1
                           ? (UBYTEToBool(field) ? INSERT_LEVEL_DIGITAL : INSERT_LEVEL_MINUS_10_DBV)
                           : field;
    if (!IsLevelMode(mode)) {
        TRACE_ERR("%s - status with unknown insert level mode %d; ignored", GetName(), mode);
        return true;
    }
    if (bypass != GetBypass() || mode != GetLevelMode()) {
        *mBypass = BoolToUBYTE(bypass);
        StoreLevelMode(mode);
        StartSwitching();
        InformByte(BYPASS, *mBypass);
        InformByte(LEVEL_MODE, mode);
    }
    // Reached for any accepted record, including one whose values match the current ones.
    MarkChangedSinceTracking();
    return true;
}

void cInsertNetObject::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE: UpdateCurrentStore(message); return;
    case M_CURRENT_STORE_TRACKING_CHANGES: SetTrackingChanges(message); return;
    default: cProcessingObject::OtherMessage(message); return;
    }
}


// ---------------------------------------------------------------------------------------

cInsertDriver::cInsertDriver(char const* name, cNonVolatileStorageManager* storage, cFPGAAudioProc* processor,
                             ULONG send, ULONG ret, ULONG through, bool forceDefaults)
    : mProcessor(processor), mSend(send), mReturn(ret), mThrough(through)
{
    // The net object gets this driver while the driver is still being built. That works because
    // its constructor merely starts a switch; the first coefficient write comes from a later tick.
    mInsert = new cInsertNetObject(name, this, storage, forceDefaults);
    mAudioObject = mInsert;
}

cInsertDriver::~cInsertDriver()
{
    // mInsert is a second pointer to the object held in mAudioObject. Clearing it first turns
    // Reset, SetRecallFilter and AssignInsert into no-ops while the object is destroyed.
    mInsert = nullptr;
    DestroyAudioObject();
}

void cInsertDriver::Reset()
{
    if (mInsert)
        mInsert->Reset();
}

void cInsertDriver::SetRecallFilter(bool protect)
{
    if (mInsert)
        mInsert->SetRecallFilter(protect);
}

void cInsertDriver::AssignInsert(bool assigned, bool second)
{
    if (mInsert)
        mInsert->SetAssigned(assigned, second);
}

// With no processor the word is dropped, so the insert still keeps its settings and answers
// messages.
void cInsertDriver::Write(ULONG address, ULONG word)
{
    if (mProcessor)
        mProcessor->WriteCoefficientMemory(static_cast<UWORD>(address), word);
}

// Both paths get the same word because a switch can move the audio from one to the other, and
// either may be the one now open. The send is not touched.
void cInsertDriver::MuteReturn(SWORD gain)
{
    ULONG const word = static_cast<ULONG>(COEFF_LOOKUP.GetCoeffS3d24(gain, false));
    Write(mReturn, word);
    Write(mThrough, word);
}

// Opens one of the two paths and closes the other. Assigned, not bypassed and in mode 2, the send
// gets 276439356, the return 165211349 and the through 0; bypassed or unassigned, the return gets
// 0 and the through unity. In digital mode the send of 4 times unity and the return of a quarter
// cancel out.
void cInsertDriver::SetBypassAndLevel(bool assigned, bool bypass, UBYTE mode)
{
    bool const known = cInsertNetObject::IsLevelMode(mode);
    // The send follows the mode even when the insert is bypassed or unassigned.
    if (known)
        Write(mSend, mode == INSERT_LEVEL_MINUS_10_DBV ? SEND_LEVEL_MINUS_10_DBV : SEND_LEVEL);
    if (assigned && !bypass) {
        if (known) {
            // Indexed by the mode, so the order must follow eInsertLevelMode; the known test keeps
            // the index inside the table.
            ULONG const levels[] = {RETURN_LEVEL_DIGITAL, RETURN_LEVEL_ANALOGUE, RETURN_LEVEL_MINUS_10_DBV};
            Write(mReturn, levels[mode]);
        }
        Write(mThrough, 0);
    } else {
        Write(mReturn, 0);
        Write(mThrough, THROUGH_LEVEL);
    }
}

// ---------------------------------------------------------------------------------------

cInsertIntermediate::cInsertIntermediate(char const* name, char const* channel1, char const* channel2)
    : cProcessingIntermediate(name, NUMBER_OF_PARAMETERS)
{
    CreateAssignments(channel1, channel2);
}

cInsertIntermediate::~cInsertIntermediate() = default;

// Looks the first channel's handle up by name on each call and compares it with the sender's,
// accepting local messages alone. Without a registry router the answer is false, and an assignment
// is then refused.
bool cInsertIntermediate::FromChannel1(cTWNetMessage const& message) const
{
    return gRegistryRouter && message.mConnectionId == LOCAL_CONNECTION_ID &&
           gRegistryRouter->FindHandle(GetChannel1()) == message.mSource;
}

bool cInsertIntermediate::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (!HasByte(message)) {
        TRACE_ERR("%s - parameter %d: message too short; ignored", GetName(), parameter);
        DoNotEcho();
        return true;
    }
    UBYTE const value = message.GetDataBufferUBYTE(0);
    switch (parameter) {
    case cInsertNetObject::ASSIGNED:
        // Only the channel mapper assigns, through the channel's insert: a page's value would
        // be refused there and would only mislead the other pages here.
        if (!FromChannel1(message)) {
            TRACE_ERR("Insert needs to be assigned via the channel mapper");
            DoNotEcho();
            return true;
        }
        mAssigned = UBYTEToBool(value);
        return true;
    case cInsertNetObject::BYPASS:
        mBypass = UBYTEToBool(value);
        return true;
    // The range check at the top leaves level mode as the one number that can get here.
    default:
        mLevelMode = value;
        return true;
    }
}

bool cInsertIntermediate::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case cInsertNetObject::ASSIGNED: value.Byte(BoolToUBYTE(mAssigned)); return true;
    case cInsertNetObject::BYPASS: value.Byte(BoolToUBYTE(mBypass)); return true;
    case cInsertNetObject::LEVEL_MODE: value.Byte(mLevelMode); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------

namespace {
// An input channel's two inserts: send, return and through words in the channel's block.
constexpr UWORD INSERT1_SEND = 94, INSERT1_RETURN = 22, INSERT1_THROUGH = 23;
constexpr UWORD INSERT2_SEND = 95, INSERT2_RETURN = 92, INSERT2_THROUGH = 93;

// The offsets are relative to the channel's base address, so one set serves all input channels:
// for insert 2 the return word is at base + 92 and the through word at base + 93.
cProcessingBlock* BuildInputInsert(sBlockContext const& context, UWORD send, UWORD ret, UWORD through)
{
    ULONG const base = cFPGAInputProc::GetChannelBaseAddress(context.mChannel);
    return new cInsertDriver(context.mName, context.mStorage, context.mInputProcessor, base + send, base + ret,
                             base + through, context.mForceDefaults);
}
} // namespace

cProcessingBlock* BuildInputInsert1(sBlockContext const& context)
{
    return BuildInputInsert(context, INSERT1_SEND, INSERT1_RETURN, INSERT1_THROUGH);
}

cProcessingBlock* BuildInputInsert2(sBlockContext const& context)
{
    return BuildInputInsert(context, INSERT2_SEND, INSERT2_RETURN, INSERT2_THROUGH);
}

// The processor's bypass address is passed as the through address: it is the coefficient that is
// set to unity when the insert is bypassed or unassigned.
cProcessingBlock* BuildMixInsert(sBlockContext const& context)
{
    cFPGAMixProc* processor = context.mMixProcessor;
    UBYTE const channel = context.mChannel;
    // Without a mix processor nothing is written, and the addresses do not matter.
    return new cInsertDriver(context.mName, context.mStorage, processor,
                             processor ? processor->GetInsertSendParameterAddress(channel) : 0,
                             processor ? processor->GetInsertReturnParameterAddress(channel) : 0,
                             processor ? processor->GetInsertBypassParameterAddress(channel) : 0,
                             context.mForceDefaults);
}

cNetObject* BuildInsertIntermediate(sIntermediateContext const& context)
{
    return new cInsertIntermediate(context.mName, context.mChannel1, context.mChannel2);
}
