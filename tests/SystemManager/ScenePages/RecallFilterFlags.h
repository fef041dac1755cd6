/*
 * One template walk hands each visited flag, with a name built on the way, to a visitor.
 * Comparing, listing, filling and randomising all go through that walk, so they agree on names and
 * order. The flag is passed by reference, so a visitor can write to a mutable block in place. Row
 * and Names touch no block; they only build name lists to compare with the walk's results.
 */
#pragma once
// Every flag of a recall-filter block by a short name ("input[3][76]", "mix[12][206]",
// "other[5]" ...), so that a test can say which flags two blocks differ in.
#include "Common/SceneSafesOrRecallFilter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <random>

namespace nRecallFilterFlags
{
// Calls visit(name, flag) for every flag of the block, in block order.
template <class tBlock, class tVisit>
void ForEach(tBlock& block, tVisit&& visit)
{
    // The area may already hold an index: "input[3]" with f = 76 becomes "input[3][76]".
    auto run = [&](QString const& area, auto& record) {
        for (int f = 0; f < int(std::size(record.mFlags)); ++f)
            visit(QStringLiteral("%1[%2]").arg(area).arg(f), record.mFlags[f]);
    };
    auto runEach = [&](char const* area, auto& records) {
        for (int i = 0; i < int(std::size(records)); ++i)
            run(QStringLiteral("%1[%2]").arg(QLatin1String(area)).arg(i), records[i]);
    };
    // Only mFlags[0] of a preamp record is visited, so its name carries a single index.
    auto runPreamps = [&](char const* area, auto& records) {
        for (int i = 0; i < int(std::size(records)); ++i)
            visit(QStringLiteral("%1[%2]").arg(QLatin1String(area)).arg(i), records[i].mFlags[0]);
    };
    runEach("input", block.mInputs);
    runEach("mix", block.mMixes);
    runEach("group", block.mGroups);
    runPreamps("unitpre", block.mUnitMicPres);
    runPreamps("mirobus", block.mMirobusPres);
    runPreamps("portb", block.mPortBPres);
    run(QStringLiteral("ipc"), block.mIPControllers);
    runEach("gpio", block.mGPIOControllers);
    run(QStringLiteral("patch"), block.mChannelMapper);
    run(QStringLiteral("other"), block.mOther);
    run(QStringLiteral("anc"), block.mANC);
    run(QStringLiteral("exp"), block.mExpander);
}

inline QStringList Differences(cUnitSceneSafesOrRecallFilter const& a, cUnitSceneSafesOrRecallFilter const& b)
{
    QStringList names;
    // The first walk keeps a's values by position; the second looks them up with a running index,
    // which relies on both walks yielding equally many flags in the same order.
    QList<bool> first;
    ForEach(a, [&](QString const&, bool flag) { first << flag; });
    int i = 0;
    ForEach(b, [&](QString const& name, bool flag) {
        if (first.at(i++) != flag)
            names << name;
    });
    return names;
}

inline QStringList Set(cUnitSceneSafesOrRecallFilter const& block)
{
    QStringList names;
    ForEach(block, [&](QString const& name, bool flag) {
        if (flag)
            names << name;
    });
    return names;
}

inline void Fill(cUnitSceneSafesOrRecallFilter& block, bool value)
{
    ForEach(block, [&](QString const&, bool& flag) { flag = value; });
}

inline void Randomise(cUnitSceneSafesOrRecallFilter& block, std::mt19937& random)
{
    // One draw per flag, lowest bit only, so an equally seeded generator repeats the same pattern.
    ForEach(block, [&](QString const&, bool& flag) { flag = (random() & 1) != 0; });
}

// "name[first..last]"-style lists.
inline QStringList Row(QString const& format, int first, int last)
{
    QStringList names;
    // Both ends are included; first > last gives an empty list.
    for (int a = first; a <= last; ++a)
        names << format.arg(a);
    return names;
}

// "name[first..last][flag]"-style lists: format gets the two numbers in turn.
inline QStringList Names(QString const& format, int firstA, int lastA, int firstB, int lastB)
{
    QStringList names;
    // The second number runs fastest: "mix[%1][%2]" with 0..1 and 5..6 gives mix[0][5], mix[0][6],
    // mix[1][5], mix[1][6].
    for (int a = firstA; a <= lastA; ++a)
        for (int b = firstB; b <= lastB; ++b)
            names << format.arg(a).arg(b);
    return names;
}
} // namespace nRecallFilterFlags
