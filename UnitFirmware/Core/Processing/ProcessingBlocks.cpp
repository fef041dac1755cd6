/*
 * Holds the fixed table of intermediates that go with an input channel, a zone or a crossover way,
 * and gives access to it by row number. Each row ties a kind of owner and its printf-style name
 * patterns to the function that builds the intermediate. A row's number is simply its position in
 * the table, so inserting or moving a row renumbers those after it. Callers can walk the rows from
 * 0 up to the count, or look a row up by its name pattern and then fetch it by the number found.
 * The table is constant, so nothing here changes state or needs a call order.
 */
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"

#include <cstring>

namespace {
// The intermediates of every channel, in the order they are built for a stereo pair.
sIntermediateRow const INTERMEDIATE_ROWS[] = {
    // An input channel or input pair.
    {INTERMEDIATE_INPUT, "Stereo Image Input Channel %02d - Intermediate", "", BuildStereoImageIntermediate, true,
     false},
    {INTERMEDIATE_INPUT, "SCF Gate, Input Channel %02d - Intermediate", "SCF Gate, Input Channel %02d",
     BuildSideChainFilterIntermediate, false, false},
    {INTERMEDIATE_INPUT, "Gate Input Channel %02d - Intermediate", "Gate Input Channel %02d", BuildGateIntermediate,
     false, false},
    {INTERMEDIATE_INPUT, "SC Select Gate, Input Channel %02d - Intermediate", "Gate side chain, Input Channel %02d",
     BuildSideChainSelectIntermediate, false, false},
    {INTERMEDIATE_INPUT, "Parametric EQ, Input Channel %02d - Intermediate", "Parametric EQ, Input Channel %02d",
     BuildParametricEQIntermediate, false, true},
    {INTERMEDIATE_INPUT, "Compressor Input Channel %02d - Intermediate", "Compressor Input Channel %02d",
     BuildCompressorIntermediate, false, false},
    {INTERMEDIATE_INPUT, "SC Select Compressor, Input Channel %02d - Intermediate",
     "Compressor side chain, Input Channel %02d", BuildSideChainSelectIntermediate, false, false},
    {INTERMEDIATE_INPUT, "Insert 1, Input Channel %02d - Intermediate", "Insert 1, Input Channel %02d",
     BuildInsertIntermediate, false, false},
    {INTERMEDIATE_INPUT, "Insert 2, Input Channel %02d - Intermediate", "Insert 2, Input Channel %02d",
     BuildInsertIntermediate, false, false},
    {INTERMEDIATE_INPUT, "Delay, Input Channel %02d - Intermediate", "Delay, Input Channel %02d",
     BuildDelayIntermediate, false, false},

    // A zone or zone pair ("%s" is the zone's mix channel name).
    {INTERMEDIATE_ZONE, "Parametric EQ, Zone Channel %02d - Intermediate", "Parametric EQ, %s",
     BuildParametricEQIntermediate, false, false},
    {INTERMEDIATE_ZONE, "Second Parametric EQ, Zone Channel %02d - Intermediate", "GEQ-PEQ, %s",
     BuildParametricEQIntermediate, false, false},
    {INTERMEDIATE_ZONE, "GEQ, Zone Channel %02d - Intermediate", "GEQ, %s", BuildGraphicEQIntermediate, false, false},
    {INTERMEDIATE_ZONE, "Compressor, Zone Channel %02d - Intermediate", "Compressor, %s", BuildCompressorIntermediate,
     false, false},
    {INTERMEDIATE_ZONE, "SC Select Compressor, Zone Channel %02d - Intermediate", "Compressor side chain, %s",
     BuildSideChainSelectIntermediate, false, false},
    {INTERMEDIATE_ZONE, "Delay, ZoneChannel %02d - Intermediate", "Mix Delay, %s", BuildDelayIntermediate, false,
     false},
    {INTERMEDIATE_ZONE, "Limiter, ZoneChannel %02d - Intermediate", "Limiter, %s", BuildLimiterIntermediate, false,
     false},
    {INTERMEDIATE_ZONE, "Insert, Zone Channel %02d - Intermediate", "Insert, %s", BuildInsertIntermediate, false,
     false},

    // A crossover way of a zone or zone pair (the zone's number, then the way's).
    {INTERMEDIATE_XOVER_WAY, "Second Parametric EQ,, XOver %02d Way %02d - Intermediate", "GEQ-PEQ, %s",
     BuildParametricEQIntermediate, false, false},
    {INTERMEDIATE_XOVER_WAY, "GEQ, XOver %02d Way %02d - Intermediate", "GEQ, %s", BuildGraphicEQIntermediate, false,
     false},
    {INTERMEDIATE_XOVER_WAY, "Delay, XOver %02d Way %02d - Intermediate", "Mix Delay, %s", BuildDelayIntermediate,
     false, false},
    {INTERMEDIATE_XOVER_WAY, "Limiter, XOver %02d Way %02d - Intermediate", "Limiter, %s", BuildLimiterIntermediate,
     false, false},
};
// Derived from the table itself, so a new row is counted without further edits: 10 input, 8 zone
// and 4 crossover rows give 22, numbered 0 to 21.
constexpr int ROWS = int(sizeof(INTERMEDIATE_ROWS) / sizeof(INTERMEDIATE_ROWS[0]));
// Stops the build when the table outgrows the limit; a table exactly as long as the limit still
// passes.
static_assert(ROWS <= MAX_INTERMEDIATE_ROWS, "the audio core keeps one slot array a row");
} // namespace

int IntermediateRowCount()
{
    return ROWS;
}

// The reference points into the static table, so it stays valid and the caller must not free it.
sIntermediateRow const& IntermediateRow(int row)
{
    // An out-of-range number falls back to row 0 instead of reading past the table: both -1 and 22
    // give the stereo image row. A caller cannot tell this from a real request for row 0.
    return INTERMEDIATE_ROWS[(row >= 0 && row < ROWS) ? row : 0];
}

// Finds a row by linear search, comparing the unexpanded pattern character for character. A name
// with its channel number already filled in, "01" in place of "%02d", does not match.
int IntermediateRowOf(char const* nameFormat)
{
    // The null test must come first, since strcmp may not be given a null pointer.
    if (nameFormat)
        for (int row = 0; row < ROWS; ++row)
            if (std::strcmp(INTERMEDIATE_ROWS[row].mNameFormat, nameFormat) == 0)
                return row;
    // Reached for a null or unknown pattern. Check for -1 before calling IntermediateRow, which
    // would turn it into row 0.
    return -1;
}
