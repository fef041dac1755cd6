/*
 * Keeps three display units and an air temperature in stored cells and reports them as parameters
 * and as a status record. Single setters store and send one value, while loading defaults or a
 * status record stores everything first and then sends all four through InformAll. Nothing here
 * converts a delay.
 */
#include "UnitFirmware/Core/Processing/DelaySettings.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "TWNet/Core/Trace.h"

// The braces make the Take calls run from left to right, so mUnits[0] to mUnits[2] follow the
// parameter numbers 0 to 2, with the temperature after them.
cDelaySettings::cDelaySettings(cNonVolatileStorageManager& storage)
    : cProcessingObject("Delay Settings", NUMBER_OF_PARAMETERS),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mUnits{mCells.Take(4), mCells.Take(4), mCells.Take(4)},
      mTemperature(mCells.Take(2))
{
    if (!mCells.Close()) {
        LoadDefaults();
        mCells.Seal();
    }
}

cDelaySettings::~cDelaySettings() { Unregister(); }

UBYTE cDelaySettings::GetUnits(eParameter which) const
{
    // The parameter number doubles as the index into mUnits. TEMPERATURE is 3 and would read past
    // the three entries, so it gives 0 instead.
    return which <= XOVER_UNITS ? static_cast<UBYTE>(ReadCellLong(mUnits[which])) : 0;
}

UWORD cDelaySettings::GetTemperature() const { return ReadCellWord(mTemperature); }

// Stores without sending, so that a caller changing several values can send them together
// afterwards.
void cDelaySettings::StoreUnits(eParameter which, UBYTE units)
{
    if (which <= XOVER_UNITS)
        WriteCellLong(mUnits[which], units);
}

void cDelaySettings::SetUnits(eParameter which, UBYTE units)
{
    StoreUnits(which, units);
    InformByte(which, GetUnits(which));
}

void cDelaySettings::SetTemperature(UWORD temperature)
{
    WriteCellWord(mTemperature, temperature);
    InformWord(TEMPERATURE, temperature);
}

void cDelaySettings::InformAll()
{
    for (UWORD p = INPUT_UNITS; p <= XOVER_UNITS; ++p)
        InformByte(p, GetUnits(static_cast<eParameter>(p)));
    InformWord(TEMPERATURE, GetTemperature());
}

void cDelaySettings::LoadDefaults()
{
    for (UWORD p = INPUT_UNITS; p <= XOVER_UNITS; ++p)
        StoreUnits(static_cast<eParameter>(p), MILLISECONDS);
    // The default is 0x8000 + 20 x 256 = 32768 + 5120 = 37888.
    WriteCellWord(mTemperature, DEFAULT_TEMPERATURE);
    InformAll();
}

bool cDelaySettings::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (parameter == TEMPERATURE ? !HasWord(message) : !HasByte(message)) {
        TRACE_ERR("%s - parameter %d: message too short (%d bytes); ignored", GetName(), parameter,
                  message.GetLength());
        DoNotEcho();
        return true;
    }
    // Values from a message are only stored; unlike the setters, this path makes no Inform call.
    if (parameter == TEMPERATURE)
        WriteCellWord(mTemperature, message.GetDataBufferUWORD(0));
    else
        StoreUnits(static_cast<eParameter>(parameter), message.GetDataBufferUBYTE(0));
    return true;
}

bool cDelaySettings::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter == TEMPERATURE)
        value.Word(GetTemperature());
    else if (parameter <= XOVER_UNITS)
        value.Byte(GetUnits(static_cast<eParameter>(parameter)));
    else
        return false;
    return true;
}

bool cDelaySettings::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(DELAY_SETTINGS_VERSION_1);
    for (UWORD p = INPUT_UNITS; p <= XOVER_UNITS; ++p)
        record.Byte(GetUnits(static_cast<eParameter>(p)));
    record.Word(GetTemperature());
    return true;
}

bool cDelaySettings::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    // Only 10: a scene recall does not reach the unit-wide delay settings.
    if (!ignoreFilter)
        return false;
    cRecordReader reader(message);
    if (!reader.Has(STATUS_LENGTH)) {
        TRACE_ERR("%s - status of %d bytes, %d expected; ignored", GetName(), message.GetLength(), STATUS_LENGTH);
        return true;
    }
    // The version must be exactly 1, so a 0 is refused here although cDelay accepts it. Nothing
    // has been stored at this point, and a refused record changes nothing.
    if (reader.Byte() != DELAY_SETTINGS_VERSION_1) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    // The reads must follow the order in GetStatusRecord: byte 0 is the version, bytes 1 to 3 the
    // units, bytes 4 and 5 the temperature.
    for (UWORD p = INPUT_UNITS; p <= XOVER_UNITS; ++p)
        StoreUnits(static_cast<eParameter>(p), reader.Byte());
    WriteCellWord(mTemperature, reader.Word());
    InformAll();
    return true;
}

bool cDelaySettings::CopyDefaults()
{
    LoadDefaults();
    return true;
}
