#pragma once
// Which unit objects an entry of each type holds, in file order, and their names for the
// channel or crossover way a page addressed. An entry keeps object types only, so an entry
// stored from one place can be put back on any other that has objects of those types.
#include <QString>
#include <QVector>

struct sLibraryLocation {
    int input = -1;   // 0-based; -1 when not given
    int zone = -1;
    int way = -1;
    bool primaryPEQ = true;   // a zone's PEQ entry: the main PEQ (else the GEQ-PEQ)
    int zoneWays = 0;         // the addressed zone's current number of crossover ways
    bool stereoLHS = false;   // the addressed input or zone is the left half of a pair
};

struct sLibraryMappedObject {
    quint32 objectType = 0;
    int occurrence = 0;   // which object of its type in the file (the way of a crossover entry)
    QString name;         // the object of the addressed channel or way
    QString partnerName;  // the same object of the right partner; empty when not a pair
};

namespace nLibraryMapping
{
// The objects of an entry of the type at the location; empty when the location names
// nothing the type can hold (no index given where one is needed).
QVector<sLibraryMappedObject> Map(int entryType, sLibraryLocation const& location);
} // namespace nLibraryMapping
