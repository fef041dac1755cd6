/*
 * Holds the source point and the three follow flags shared by the direct outputs, and passes them
 * on through queued links rather than by calling those objects. The constructor fills the stored
 * cells if needed and then links each input's direct output to the four parameters. Later changes
 * come from a parameter message or a status record. Both compare with the cell first, so a value
 * already held is neither written nor passed on again.
 */
#include "UnitFirmware/Core/Processing/DirectOutputGlobal.h"

#include "UnitFirmware/Core/Processing/DirectOutput.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>

cDirectOutputGlobal::cDirectOutputGlobal(cNonVolatileStorageManager& storage, UBYTE inputs)
    : cProcessingObject("Global Direct Outputs", NUMBER_OF_PARAMETERS),
      mInputs(inputs > MAX_INPUTS ? MAX_INPUTS : inputs),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mSourcePoint(mCells.Take(4)),
      mFollowMute(mCells.Take(1)),
      mFollowFader(mCells.Take(1)),
      mFollowAll(mCells.Take(1))
{
    // When Close returns false the cells take the defaults: source point 2 and all follow flags
    // off. This has to come before CreateAssignments, because the links hand over the current
    // values.
    if (!mCells.Close()) {
        WriteCellLong(mSourcePoint, DEFAULT_SOURCE_POINT);
        *mFollowMute = 0;
        *mFollowFader = 0;
        *mFollowAll = 0;
        mCells.Seal();
    }
    CreateAssignments();
}

cDirectOutputGlobal::~cDirectOutputGlobal() { Unregister(); }

// The source point fills a 32-bit cell, but the code here writes only byte values to it, so the
// low byte is the whole value.
UBYTE cDirectOutputGlobal::GetSourcePoint() const { return static_cast<UBYTE>(ReadCellLong(mSourcePoint)); }

// Gives null for the source point and for unknown numbers. ParameterMessage and SetStatus use the
// result unchecked because they pass only the three follow parameters; ParameterValue can pass
// others and tests it.
UBYTE* cDirectOutputGlobal::FlagCell(UWORD parameter) const
{
    switch (parameter) {
    case FOLLOW_FADER: return mFollowFader;
    case FOLLOW_MUTE: return mFollowMute;
    case FOLLOW_ALL: return mFollowAll;
    default: return nullptr;
    }
}

void cDirectOutputGlobal::CreateAssignments()
{
    // Follow mute last: it is the one that tells a direct output its settings are complete.
    struct sLink {
        // The two objects number their parameters differently, because a direct output has its
        // trim at 1. Follow fader, for example, goes from 4097 here to 4098 there.
        UWORD mOwn;
        UWORD mTheirs;
    } const links[] = {
        {SOURCE_POINT, cDirectOutput::SOURCE_POINT},
        {FOLLOW_FADER, cDirectOutput::FOLLOW_FADER},
        {FOLLOW_ALL, cDirectOutput::FOLLOW_ALL},
        {FOLLOW_MUTE, cDirectOutput::FOLLOW_MUTE},
    };
    // Inputs count from 1 in the names and are padded to two digits, as in "Direct Output, Input
    // Channel 05". The names must match those of the direct outputs exactly, or the links do not
    // find them.
    for (int input = 1; input <= mInputs; ++input) {
        char name[64];
        std::snprintf(name, sizeof(name), "Direct Output, Input Channel %02d", input);
        for (sLink const& link : links)
            cAudioDriver::QueueLink(GetName(), static_cast<UWORD>(PARAMETER_BASE + link.mOwn), name,
                                    static_cast<UWORD>(PARAMETER_BASE + link.mTheirs), true, false, false);
    }
}

bool cDirectOutputGlobal::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (!HasByte(message)) {
        TRACE_ERR("%s - parameter %d: message too short; ignored", GetName(), parameter);
        DoNotEcho();
        return true;
    }
    UBYTE const value = message.GetDataBufferUBYTE(0);
    // A value the object holds already goes no further.
    if (parameter == SOURCE_POINT) {
        if (value == GetSourcePoint()) {
            DoNotEcho();
            return true;
        }
        WriteCellLong(mSourcePoint, value);
        return true;
    }
    // Reduced to on or off before the comparison, so 1 and 7 count as the same setting.
    UBYTE const flag = BoolToUBYTE(value != 0);
    UBYTE* cell = FlagCell(parameter);
    if (*cell == flag) {
        DoNotEcho();
        return true;
    }
    *cell = flag;
    return true;
}

bool cDirectOutputGlobal::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter == SOURCE_POINT) {
        value.Byte(GetSourcePoint());
        return true;
    }
    UBYTE const* cell = FlagCell(parameter);
    if (!cell)
        return false;
    value.Byte(*cell);
    return true;
}

bool cDirectOutputGlobal::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(VERSION);
    record.Byte(GetSourcePoint());
    // The flags follow the order of the parameter numbers, which SetStatus relies on when it reads
    // them in a loop. The cells are taken in another order, with follow mute first.
    record.Byte(*mFollowFader);
    record.Byte(*mFollowMute);
    record.Byte(*mFollowAll);
    record.Byte(0);
    return true;
}

bool cDirectOutputGlobal::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    // The whole length is checked before anything is read, so a short record changes no setting.
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    if (reader.Byte() != VERSION) {
        TRACE_ERR("Version number mismatch");
        return true;
    }
    UBYTE const point = reader.Byte();
    if (point != GetSourcePoint()) {
        WriteCellLong(mSourcePoint, point);
        InformByte(SOURCE_POINT, point);
    }
    // Parameters 1 to 3 match the next three bytes of the record one by one. The reserved last
    // byte is left unread.
    for (UWORD p = FOLLOW_FADER; p <= FOLLOW_ALL; ++p) {
        UBYTE const flag = BoolToUBYTE(reader.Byte() != 0);
        UBYTE* cell = FlagCell(p);
        if (*cell != flag) {
            *cell = flag;
            InformByte(p, flag);
        }
    }
    return true;
}
