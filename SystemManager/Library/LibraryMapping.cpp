/*
 * Turns an entry type and a location into the list of unit objects to store or recall. Map asks
 * Rows which object types the entry holds at that location, then has ObjectName spell each row's
 * name, and a second name for the right half of a stereo pair. Rows decides scope and order
 * without knowing names; ObjectName knows names without knowing which rows an entry needs. Nothing
 * is kept between calls, so the result depends on the arguments alone.
 */
#include "SystemManager/Library/LibraryMapping.h"

#include "SystemManager/Library/LibraryEntry.h"

namespace
{
using namespace nLibraryEntryType;

enum eScope { SCOPE_INPUT, SCOPE_ZONE, SCOPE_WAY };

// Pads to two digits, so 3 gives "03" and 12 gives "12". Callers add 1 to their 0-based index
// first.
QString Number(int oneBased) { return QStringLiteral("%1").arg(oneBased, 2, 10, QLatin1Char('0')); }

// The object's name for input, zone or way (all 0-based) of a zone with ways ways; empty
// when the scope has no such object.
QString ObjectName(quint32 objectType, int entryType, eScope scope, int channel, int way, int ways, bool primaryPEQ)
{
    // The wording and commas differ from type to type ("Delay, Input Channel 01" but "Gate Input
    // Channel 01"). Objects are looked up by these names, so the strings must not be tidied up.
    if (scope == SCOPE_INPUT) {
        QString const n = Number(channel + 1);
        switch (objectType) {
        case LIBRARY_OBJECT_DELAY: return QStringLiteral("Delay, Input Channel ") + n;
        case LIBRARY_OBJECT_GATE: return QStringLiteral("Gate Input Channel ") + n;
        case LIBRARY_OBJECT_GATE_SCF: return QStringLiteral("SCF Gate, Input Channel ") + n;
        case LIBRARY_OBJECT_COMPRESSOR: return QStringLiteral("Compressor Input Channel ") + n;
        case LIBRARY_OBJECT_PEQ: return QStringLiteral("Parametric EQ, Input Channel ") + n;
        default: return QString();
        }
    }
    QString const zoneNumber = Number(channel + 1);
    // Zone 1, way 0 of a three-way zone (0-based) gives "XOver Zone 02 Way 01 - 03". The total is
    // part of the name, so a wrong way count names a different object.
    QString const part = scope == SCOPE_ZONE
                             ? QStringLiteral("Zone ") + zoneNumber
                             : QStringLiteral("XOver Zone %1 Way %2 - %3").arg(zoneNumber, Number(way + 1), Number(ways));
    switch (objectType) {
    case LIBRARY_OBJECT_DELAY: return QStringLiteral("Mix Delay, ") + part;
    case LIBRARY_OBJECT_COMPRESSOR: return scope == SCOPE_ZONE ? QStringLiteral("Compressor, ") + part : QString();
    case LIBRARY_OBJECT_GEQ: return QStringLiteral("GEQ, ") + part;
    case LIBRARY_OBJECT_PEQ:
        // A PEQ entry holds whichever of the two EQs the page has open; on a way that is the
        // GEQ-PEQ.
        if (entryType == LIBRARY_ENTRY_PEQ && (scope == SCOPE_WAY || !primaryPEQ))
            return QStringLiteral("GEQ-PEQ, ") + part;
        // Zone and crossover entries reach this whatever primaryPEQ says, because they carry the
        // GEQ-PEQ as a row of its own.
        return QStringLiteral("Parametric EQ, ") + part;
    case LIBRARY_OBJECT_GEQ_PEQ: return QStringLiteral("GEQ-PEQ, ") + part;
    case LIBRARY_OBJECT_LIMITER: return QStringLiteral("Limiter, ") + part;
    case LIBRARY_OBJECT_SOURCE_SELECT:
        return scope == SCOPE_ZONE ? QStringLiteral("Source Select Controller ") + zoneNumber : QString();
    case LIBRARY_OBJECT_ANC:
        return scope == SCOPE_ZONE ? QStringLiteral("Ambient Noise Compensator ") + zoneNumber : QString();
    case LIBRARY_OBJECT_XOVER_LEVELS: return QStringLiteral("XOver Levels ") + zoneNumber;
    default: return QString();
    }
}

// One object still without a name. The way is 0-based and stays -1 outside SCOPE_WAY, where
// ObjectName does not read it.
struct sRow {
    quint32 objectType;
    int occurrence;
    eScope scope;
    int way;
};

// The rows of an entry type at the location, before names are given.
QVector<sRow> Rows(int entryType, sLibraryLocation const& l)
{
    bool const input = l.input >= 0;
    bool const zone = l.zone >= 0;
    eScope const zoneOrWay = l.way >= 0 ? SCOPE_WAY : SCOPE_ZONE;
    auto one = [](quint32 type, eScope scope, int way) { return QVector<sRow>{{type, 0, scope, way}}; };
    switch (entryType) {
    case LIBRARY_ENTRY_INPUT:
        if (!input)
            return {};
        return {{LIBRARY_OBJECT_DELAY, 0, SCOPE_INPUT, -1},
                {LIBRARY_OBJECT_GATE, 0, SCOPE_INPUT, -1},
                {LIBRARY_OBJECT_GATE_SCF, 0, SCOPE_INPUT, -1},
                {LIBRARY_OBJECT_COMPRESSOR, 0, SCOPE_INPUT, -1},
                {LIBRARY_OBJECT_PEQ, 0, SCOPE_INPUT, -1}};
    case LIBRARY_ENTRY_ZONE:
        if (!zone)
            return {};
        return {{LIBRARY_OBJECT_DELAY, 0, SCOPE_ZONE, -1},      {LIBRARY_OBJECT_COMPRESSOR, 0, SCOPE_ZONE, -1},
                {LIBRARY_OBJECT_PEQ, 0, SCOPE_ZONE, -1},        {LIBRARY_OBJECT_GEQ, 0, SCOPE_ZONE, -1},
                {LIBRARY_OBJECT_GEQ_PEQ, 0, SCOPE_ZONE, -1},    {LIBRARY_OBJECT_LIMITER, 0, SCOPE_ZONE, -1},
                {LIBRARY_OBJECT_SOURCE_SELECT, 0, SCOPE_ZONE, -1}, {LIBRARY_OBJECT_ANC, 0, SCOPE_ZONE, -1}};
    case LIBRARY_ENTRY_XOVER_2WAY:
    case LIBRARY_ENTRY_XOVER_3WAY:
    case LIBRARY_ENTRY_XOVER_4WAY: {
        if (!zone)
            return {};
        QVector<sRow> rows{{LIBRARY_OBJECT_XOVER_LEVELS, 0, SCOPE_ZONE, -1}};
        // The entry type's own value is the number of ways, so the crossover constants must equal
        // 2, 3 and 4. A three-way entry gets 1 + 3 * 5 = 16 rows, and occurrence tells apart the
        // objects that share a type.
        for (int w = 0; w < entryType; ++w)
            for (quint32 type : {LIBRARY_OBJECT_PEQ, LIBRARY_OBJECT_DELAY, LIBRARY_OBJECT_GEQ, LIBRARY_OBJECT_GEQ_PEQ,
                                 LIBRARY_OBJECT_LIMITER})
                rows.append({type, w, SCOPE_WAY, w});
        return rows;
    }
    case LIBRARY_ENTRY_PEQ:
        // An input index wins when both an input and a zone are given; the compressor and delay
        // cases follow the same order.
        if (input)
            return one(LIBRARY_OBJECT_PEQ, SCOPE_INPUT, -1);
        return zone ? one(LIBRARY_OBJECT_PEQ, zoneOrWay, l.way) : QVector<sRow>();
    case LIBRARY_ENTRY_GEQ: return zone ? one(LIBRARY_OBJECT_GEQ, zoneOrWay, l.way) : QVector<sRow>();
    case LIBRARY_ENTRY_GATE:
        if (!input)
            return {};
        return {{LIBRARY_OBJECT_GATE, 0, SCOPE_INPUT, -1}, {LIBRARY_OBJECT_GATE_SCF, 0, SCOPE_INPUT, -1}};
    case LIBRARY_ENTRY_COMP:
        if (input)
            return one(LIBRARY_OBJECT_COMPRESSOR, SCOPE_INPUT, -1);
        // Stays at zone scope even when a way is given, since ObjectName has no compressor name
        // for a way.
        return zone ? one(LIBRARY_OBJECT_COMPRESSOR, SCOPE_ZONE, -1) : QVector<sRow>();
    case LIBRARY_ENTRY_DELAY:
        if (input)
            return one(LIBRARY_OBJECT_DELAY, SCOPE_INPUT, -1);
        return zone ? one(LIBRARY_OBJECT_DELAY, zoneOrWay, l.way) : QVector<sRow>();
    case LIBRARY_ENTRY_LIMITER: return zone ? one(LIBRARY_OBJECT_LIMITER, zoneOrWay, l.way) : QVector<sRow>();
    case LIBRARY_ENTRY_ANC: return zone ? one(LIBRARY_OBJECT_ANC, SCOPE_ZONE, -1) : QVector<sRow>();
    case LIBRARY_ENTRY_SOURCE_SELECT: return zone ? one(LIBRARY_OBJECT_SOURCE_SELECT, SCOPE_ZONE, -1) : QVector<sRow>();
    default: return {};
    }
}
} // namespace

QVector<sLibraryMappedObject> nLibraryMapping::Map(int entryType, sLibraryLocation const& l)
{
    QVector<sLibraryMappedObject> mapped;
    // The zone's real way count goes first: a two-way entry on a three-way zone names "Way 01 -
    // 03" and "Way 02 - 03". Without it a crossover entry falls back on its own count, while other
    // types get 0, so a location that gives a way needs zoneWays set too.
    int const ways = l.zoneWays > 0 ? l.zoneWays : (entryType >= LIBRARY_ENTRY_XOVER_2WAY && entryType <= LIBRARY_ENTRY_XOVER_4WAY ? entryType : 0);
    for (sRow const& row : Rows(entryType, l)) {
        int const channel = row.scope == SCOPE_INPUT ? l.input : l.zone;
        sLibraryMappedObject object;
        object.objectType = row.objectType;
        object.occurrence = row.occurrence;
        object.name = ObjectName(row.objectType, entryType, row.scope, channel, row.way, ways, l.primaryPEQ);
        // Every row built above has a name; this drops a type added to Rows but not to ObjectName,
        // so that no lookup runs on an empty name.
        if (object.name.isEmpty())
            continue;
        // The partner is the next channel with the same way and way count: input 4 gives "05" for
        // the object and "06" for its partner.
        if (l.stereoLHS)
            object.partnerName =
                ObjectName(row.objectType, entryType, row.scope, channel + 1, row.way, ways, l.primaryPEQ);
        mapped.append(object);
    }
    return mapped;
}
