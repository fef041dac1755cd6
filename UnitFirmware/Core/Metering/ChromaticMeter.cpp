/*
 * Turns meter levels into an LED colour and keeps the five-step table behind it in stored cells. A
 * level arriving by message picks its step, the step's colour is scaled by an intensity looked up
 * per whole decibel, and three bytes go out to the linked objects. The intensity table is derived
 * from the steps and is not stored, so code that writes a step must rebuild it before the next
 * level is shown. Parameter messages change one field of one step, while a status record or the
 * defaults replace the five steps together and announce them afterwards.
 */
#include "UnitFirmware/Core/Metering/ChromaticMeter.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"


namespace {

struct sDefaultStep {
    SWORD level;
    UBYTE red, green, blue;
};
// Levels are in 1/256 dB, so -1536 / 256 = -6 dB. They fall from entry to entry because the step
// search stops at the first level reached. The last two entries share a colour, which makes them
// one band for the ramp of INTENSITY_VARIABLE_1.
sDefaultStep const DEFAULT_STEPS[cChromaticMeter::STEPS] = {
    {-1536, 255, 102, 0},    // -6 dB
    {-3840, 210, 159, 0},    // -15 dB
    {-9728, 0, 210, 0},      // -38 dB
    {-14848, 0, 153, 99},    // -58 dB
    {-17408, 0, 153, 99},    // -68 dB
};
constexpr ULONG DEFAULT_MODE = cChromaticMeter::INTENSITY_VARIABLE_2;

// Band bounds one level inside a neighbouring step: taken in 32 bits and held to the word, so
// a step at the end of the range cannot turn a bound round.
SWORD Saturate(SLONG value)
{
    return value < -32768 ? SWORD(-32768) : value > 32767 ? SWORD(32767) : SWORD(value);
}

UBYTE Scale(UBYTE component, float factor)
{
    float const scaled = float(component) * factor;
    // Written as a negated comparison so that a NaN also ends as 0, along with the negative
    // factors that a level below the foot of a ramp produces. Converting such a float to UBYTE
    // would be undefined.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return UBYTE(scaled);   // toward zero
}

} // namespace

cChromaticMeter::cChromaticMeter(char const* name, cNonVolatileStorageManager& storage)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS), mCells(&storage, START_SENTINEL, END_SENTINEL, name)
{
    // The steps must be taken from the cell before Close, whose result decides whether the
    // contents are kept. When it is false the defaults are written first and then sealed.
    mSteps = mCells.Take(STEPS * STEP_BYTES);
    if (!mCells.Close()) {
        WriteDefaultSteps();
        mCells.Seal();
    }
    CreateIntensityLookup();
}

cChromaticMeter::~cChromaticMeter() { Unregister(); }

// ---------------------------------------------------------------------------------------
// Steps in the cell

cChromaticMeter::sStep cChromaticMeter::ReadStep(int step) const
{
    UBYTE const* cell = StepCell(step);
    // Layout of the 12 bytes of a step: level word at 0, red, green and blue at 2 to 4, mode long
    // at 8. Bytes 5 to 7 are neither read nor written here. WriteStep must keep the same offsets.
    return {SWORD(ReadCellWord(cell)), {cell[2], cell[3], cell[4]}, ReadCellLong(cell + 8)};
}

// Checks no range and leaves the intensity table as it was. The caller passes a step from 0 to 4
// and calls CreateIntensityLookup once its writes are done.
void cChromaticMeter::WriteStep(int step, sStep const& value)
{
    UBYTE* cell = StepCell(step);
    WriteCellWord(cell, UWORD(value.level));
    cell[2] = value.colour.red;
    cell[3] = value.colour.green;
    cell[4] = value.colour.blue;
    WriteCellLong(cell + 8, value.mode);
}

SWORD cChromaticMeter::GetStepLevel(int step) const { return ValidStep(step) ? ReadStep(step).level : SWORD(0); }

cChromaticMeter::sColour cChromaticMeter::GetStepColour(int step) const
{
    return ValidStep(step) ? ReadStep(step).colour : sColour();
}

ULONG cChromaticMeter::GetStepMode(int step) const { return ValidStep(step) ? ReadStep(step).mode : 0; }

void cChromaticMeter::WriteDefaultSteps()
{
    for (int k = 0; k < STEPS; ++k) {
        sDefaultStep const& d = DEFAULT_STEPS[k];
        WriteStep(k, {d.level, {d.red, d.green, d.blue}, DEFAULT_MODE});
    }
}

void cChromaticMeter::LoadDefaults()
{
    WriteDefaultSteps();
    CreateIntensityLookup();
    InformOtherObjectsOfNewSettings();
}

// ---------------------------------------------------------------------------------------
// Colour of a level

int cChromaticMeter::MeterValueToStep(SWORD level) const
{
    // The first match wins, so the result relies on levels that fall as the step number rises.
    // With the defaults, -4000 misses -1536 and -3840 and reaches -9728, which gives step 2.
    for (int k = 0; k < STEPS; ++k)
        if (level >= GetStepLevel(k))
            return k;
    return BELOW_LOWEST_STEP;
}

// One below the level of the louder neighbour: with the defaults, step 1 gets -1536 - 1 = -1537.
// Step 0 has no louder neighbour and gets 0 dB, as does an invalid step.
SWORD cChromaticMeter::GetMaximumLevel(int step) const
{
    if (!ValidStep(step) || step == 0)
        return 0;
    return Saturate(SLONG(GetStepLevel(step - 1)) - 1);
}

SWORD cChromaticMeter::GetMinimumLevel(int step) const
{
    if (!ValidStep(step) || step == STEPS - 1)
        return GetStepLevel(STEPS - 1);
    return Saturate(SLONG(GetStepLevel(step + 1)) + 1);
}

void cChromaticMeter::GetMaxMinLevelRange(int step, SWORD& maximum, SWORD& minimum) const
{
    // These bounds stand when a search below finds no other colour, and for an invalid step.
    // Default step 3 stops upward at step 2, giving -9728 - 1 = -9729; downward, step 4 has the
    // same colour, so the minimum stays at -17408.
    maximum = 0;
    minimum = GetStepLevel(STEPS - 1);
    if (!ValidStep(step))
        return;
    sColour const colour = GetStepColour(step);
    for (int k = step - 1; k >= 0; --k)
        if (GetStepColour(k) != colour) {
            maximum = Saturate(SLONG(GetStepLevel(k)) - 1);
            break;
        }
    for (int k = step + 1; k < STEPS; ++k)
        if (GetStepColour(k) != colour) {
            minimum = Saturate(SLONG(GetStepLevel(k)) + 1);
            break;
        }
}

// INTENSITY_VARIABLE_2 depends on the level alone: -8704 gives 8704 / 17408 = 0.5. An invalid step
// or an unknown mode gives 0, which shows as a dark LED.
float cChromaticMeter::GetColourIntensityFactor(int step, SWORD level) const
{
    if (!ValidStep(step))
        return 0.0f;
    switch (GetStepMode(step)) {
    case INTENSITY_FIXED: return 1.0f;
    case INTENSITY_VARIABLE_2: return float(SLONG(level) + 17408) / 17408.0f;
    case INTENSITY_VARIABLE_1: {
        SWORD upper = 0, lower = 0;
        GetMaxMinLevelRange(step, upper, lower);
        // The differences in 32 bits: a band that spans the whole word must not wrap.
        SLONG const span = SLONG(upper) - SLONG(lower);
        // A band of one level (steps set a level apart) is all top.
        float const ramp = span == 0 ? 1.0f : float(SLONG(level) - SLONG(lower)) / float(span);
        // Maps a ramp of 0 to 1 onto 0.01 to 0.90, so the foot of the band is not quite zero.
        // Default step 3 in this mode at -14848: 2560 / 7679 = 0.333, then 0.333 * 0.89 + 0.01 =
        // about 0.307.
        float const scaled = ramp * 0.89f;
        return scaled + 0.01f;
    }
    default: return 0.0f;
    }
}

void cChromaticMeter::CreateIntensityLookup()
{
    for (int n = 0; n < LOOKUP_ENTRIES; ++n) {
        // Entry n stands for -n dB; the last, n = 67, is -17152 and still fits the word.
        SWORD const level = SWORD(-256 * n);
        int const step = MeterValueToStep(level);
        mIntensity[n] = step == BELOW_LOWEST_STEP ? 0.0f : GetColourIntensityFactor(step, level);
    }
}

cChromaticMeter::sColour cChromaticMeter::ColourForLevel(SWORD level) const
{
    // Strictly above: -768 itself still goes through the steps.
    if (level > CLIP_LEVEL)
        return {255, 0, 0};
    int const step = MeterValueToStep(level);
    if (step == BELOW_LOWEST_STEP)
        return {};
    // Whole decibels below 0 dB, toward zero: a level just under a step boundary takes its
    // own step's colour at the intensity of the whole decibel above it.
    int const n = -(int(level) / 256);
    // With the defaults, -3900 lies in step 2 (green 210) and n is 15. The factor is that of
    // -3840, 13568 / 17408 = 0.779, so green becomes 163. From -68 dB down n is past the table,
    // the factor is 0 and the LED is dark in whatever mode.
    float const factor = GetIntensity(n);
    sColour const colour = GetStepColour(step);
    return {Scale(colour.red, factor), Scale(colour.green, factor), Scale(colour.blue, factor)};
}

void cChromaticMeter::MeterValue(SWORD level)
{
    sColour const colour = ColourForLevel(level);
    QByteArray bytes(3, '\0');
    bytes[0] = char(colour.red);
    bytes[1] = char(colour.green);
    bytes[2] = char(colour.blue);
    Inform(PARAM_LED_COLOUR, bytes);
}

// ---------------------------------------------------------------------------------------
// Messages

void cChromaticMeter::OtherMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_METER_VALUE) {
        cRecordReader reader(message);
        SWORD const level = reader.SignedWord();
        if (reader.Failed()) {
            TRACE_ERR("%s - meter value of %d bytes; ignored", GetName(), message.GetLength());
            return;
        }
        MeterValue(level);
        return;
    }
    cProcessingObject::OtherMessage(message);
}

bool cChromaticMeter::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= PARAM_LED_COLOUR)
        return false;   // the LED colour is only sent
    // A level needs two bytes, a colour three and a mode one. A shorter message is logged and
    // still returns true, with the step untouched.
    int const needed = parameter < PARAM_COLOUR ? 2 : parameter < PARAM_MODE ? 3 : 1;
    if (!message.HasBytes(0, needed)) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), parameter, message.GetLength());
        return true;
    }
    if (parameter < PARAM_COLOUR) {
        // The whole step is read, one field is changed and the step is written back, so its other
        // two fields survive. The colour and mode branches do the same.
        sStep s = ReadStep(parameter);
        s.level = UWORDToGain(message.GetDataBufferUWORD(0));
        WriteStep(parameter, s);
    } else if (parameter < PARAM_MODE) {
        int const step = parameter - PARAM_COLOUR;
        sStep s = ReadStep(step);
        s.colour = {message.GetDataBufferUBYTE(0), message.GetDataBufferUBYTE(1), message.GetDataBufferUBYTE(2)};
        WriteStep(step, s);
    } else {
        int const step = parameter - PARAM_MODE;
        sStep s = ReadStep(step);
        s.mode = message.GetDataBufferUBYTE(0);
        WriteStep(step, s);
    }
    // Needed after a colour change too: in INTENSITY_VARIABLE_1 the colours of the neighbours
    // decide where a ramp begins and ends.
    CreateIntensityLookup();
    return true;
}

bool cChromaticMeter::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter >= PARAM_LED_COLOUR)
        return false;
    if (parameter < PARAM_COLOUR) {
        value.Word(GainToUWORD(GetStepLevel(parameter)));
    } else if (parameter < PARAM_MODE) {
        sColour const c = GetStepColour(parameter - PARAM_COLOUR);
        value.Byte(c.red);
        value.Byte(c.green);
        value.Byte(c.blue);
    } else {
        value.Byte(UBYTE(GetStepMode(parameter - PARAM_MODE)));
    }
    return true;
}

void cChromaticMeter::InformOtherObjectsOfNewSettings()
{
    // Values are built by ParameterValue, so an announcement has the same bytes as an answer to a
    // request for that parameter. The LED colour is left out.
    for (UWORD k = 0; k < STEPS; ++k)
        for (UWORD parameter : {UWORD(PARAM_LEVEL + k), UWORD(PARAM_COLOUR + k), UWORD(PARAM_MODE + k)}) {
            cRecordWriter value;
            ParameterValue(parameter, value);
            Inform(parameter, value.Bytes());
        }
}

bool cChromaticMeter::GetStatusRecord(cRecordWriter& record) const
{
    record.Reserve(STATUS_BYTES);
    record.Byte(STATUS_VERSION);
    for (int k = 0; k < STEPS; ++k) {
        sStep const s = ReadStep(k);
        record.SignedWord(s.level);
        record.Byte(s.colour.red);
        record.Byte(s.colour.green);
        record.Byte(s.colour.blue);
        record.Byte(UBYTE(s.mode));
    }
    return true;
}

bool cChromaticMeter::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    if (!ignoreFilter)
        return false;   // a scene recall is not a status set here: 14 goes to the base
    cRecordReader reader(message);
    // The version byte is tested before the steps are read. Failed then tells an empty message
    // from one with another version; neither changes the steps.
    if (reader.Byte() != STATUS_VERSION) {
        if (reader.Failed())
            TRACE_ERR("%s - status of %d bytes; ignored", GetName(), message.GetLength());
        else
            TRACE_ERR("Mismatch version numbers");
        return true;
    }
    // The record is read into a local array first, so one that ends early leaves the stored steps
    // as they were instead of half replaced.
    sStep steps[STEPS];
    for (sStep& s : steps) {
        s.level = reader.SignedWord();
        s.colour.red = reader.Byte();
        s.colour.green = reader.Byte();
        s.colour.blue = reader.Byte();
        s.mode = reader.Byte();
    }
    if (reader.Failed()) {
        TRACE_ERR("%s - status of %d bytes; ignored", GetName(), message.GetLength());
        return true;
    }
    for (int k = 0; k < STEPS; ++k)
        WriteStep(k, steps[k]);
    CreateIntensityLookup();
    InformOtherObjectsOfNewSettings();
    return true;
}

bool cChromaticMeter::CopyDefaults()
{
    LoadDefaults();
    return true;
}
