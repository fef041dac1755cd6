#pragma once
// The header the mixing objects' status records share: a version byte, 1 or 2; version 2
// gives the record's own counts (of inputs, zones or mixes) one byte each after it, while a
// version 1 record, the 64-channel unit's, has none and is read by the full counts.
#include "UnitFirmware/Core/ProcessingObject.h"

#include <initializer_list>

// Reads the header; for version 1 each count keeps the value it has. False for any other
// version or a record too short for its header (the caller logs its own text).
inline bool ReadStatusRecordHeader(cRecordReader& record, std::initializer_list<int*> counts)
{
    UBYTE const version = record.Byte();
    if (version == 2)
        for (int* count : counts)
            *count = record.Byte();
    return !record.Failed() && (version == 1 || version == 2);
}
