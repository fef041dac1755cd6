/*
 * Checks the lookup that turns a 16-bit word into a table position, by comparing it with a plain
 * linear scan and with hand-picked values. The scan defines the rule: the first index whose value
 * is at or above the word, capped at the count. The fader law table is walked over the full range
 * of words, a four-entry table over a short one, and Diagnose is read back through a log capture.
 */
#include "Common/Misc/NonLinearLookup.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace non_linear_lookup_test {

namespace {
// The plain rule the search must agree with.
int LinearIndex(const UWORD* table, int count, UWORD value)
{
    // With a count of 0 the table is not read at all, and every word answers 0.
    if (count == 0)
        return 0;
    // The bound is inclusive, so the table needs count + 1 entries. With {10, 20, 30, 40} and a
    // count of 3, 25 gives 2, 35 gives 3, and 50 passes the whole loop and also gives 3.
    for (int i = 0; i <= count; ++i)
        if (table[i] >= value)
            return i;
    return count;
}
} // namespace

TEST(FaderLookup, TellingPositions)
{
    cFaderLookup full(255);
    struct sCase { UWORD gain; int position; };
    // The pairs sit on either side of a step: 7424 still belongs to position 1 and 7425 already
    // needs 2. Words above the last gain, 35328, stay at 255.
    const sCase cases[] = {
        {0, 0}, {1, 1}, {7424, 1}, {7425, 2}, {32767, 196}, {32768, 196}, {32769, 197},
        {35327, 255}, {35328, 255}, {35329, 255}, {65535, 255},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(full.GetIndex(c.gain), c.position) << "gain " << c.gain;

    // A count of 196 caps the answer at the 0 dB position, so louder words no longer reach 197 to
    // 255.
    cFaderLookup toZero(196);
    for (unsigned gain : {32768u, 32769u, 33000u, 35328u, 65535u})
        EXPECT_EQ(toZero.GetIndex(UWORD(gain)), 196) << "gain " << gain;
    EXPECT_EQ(toZero.GetIndex(32767), 196);
    EXPECT_EQ(toZero.GetIndex(32735), 195);

    // dB rows of the law: 0x8000 is 0 dB, 256 words a dB.
    struct sRow { int position; int dB; };
    for (sRow r : {sRow{1, -99}, {8, -69}, {16, -50}, {31, -40}, {124, -10}, {157, -5}, {196, 0},
                   {231, 5}, {255, 10}})
        EXPECT_EQ(cFaderLookup::PositionToGain(r.position), 32768 + 256 * r.dB) << r.position;
    EXPECT_EQ(cFaderLookup::PositionToGain(0x100 + 196), 32768); // low 8 bits only
}

TEST(FaderLookup, EveryGainWordMatchesThePlainRule)
{
    for (int count : {255, 196, 1, 0}) {
        const cFaderLookup lookup{UBYTE(count)};
        // The counter is an int because a UWORD would wrap from 0xFFFF to 0 and the loop would not
        // end.
        for (int value = 0; value <= 0xFFFF; ++value) {
            const int expected = LinearIndex(gFaderLawTable, count, UWORD(value));
            ASSERT_EQ(lookup.GetIndex(UWORD(value)), expected) << "count " << count << " value " << value;
        }
    }
    // And the position found never has a gain below the word (round-trip from position).
    cFaderLookup full(255);
    // This holds only while the table rises strictly: of two equal gains the search would return
    // the lower position.
    for (int p = 0; p < FADER_TABLE_SIZE; ++p)
        EXPECT_EQ(full.GetIndex(gFaderLawTable[p]), p);
}

TEST(NonLinearLookup, SmallTablesAndCopies)
{
    const UWORD table[] = {10, 20, 30, 40};
    cNonLinearLookup lookup(table, 3);
    for (int value = 0; value <= 50; ++value)
        EXPECT_EQ(lookup.GetIndex(UWORD(value)), LinearIndex(table, 3, UWORD(value))) << value;
    // The copy refers to the same table, so the array must outlive both objects.
    cNonLinearLookup copy = lookup;
    EXPECT_EQ(copy.Table(), table);
    EXPECT_EQ(copy.GetIndex(25), 2);
    cNonLinearLookup empty(table, 0);
    EXPECT_EQ(empty.GetIndex(0), 0);
    EXPECT_EQ(empty.GetIndex(65535), 0);
}

TEST(NonLinearLookup, DiagnoseReportsOnlyEntriesOutOfOrder)
{
    cLogCapture trace;
    cFaderLookup(255).Diagnose();
    EXPECT_TRUE(trace.Errors().isEmpty());

    // Neighbours are compared in pairs: 1 and 5 are in order, 5 and 5 are reported because equal
    // counts as out of order, 5 and 3 are reported, and 3 and 9 pass.
    const UWORD bad[] = {1, 5, 5, 3, 9};
    cNonLinearLookup(bad, 4).Diagnose();
    const QStringList errors = trace.Errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains("Index: 1 >= 2  --  Value: 5 >= 5"));
    EXPECT_TRUE(errors[1].contains("Index: 2 >= 3  --  Value: 5 >= 3"));
}

}  // namespace non_linear_lookup_test
