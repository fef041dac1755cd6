#pragma once
// Types shared by the unit's hardware layer: 64-bit program words and the unit's tick
// critical section (a recursive mutex owned by the top object).
#include "TWNet/Core/TWNetTypes.h"

#include <QMutex>

typedef unsigned long long ULONGLONG;
typedef QMutex TCriticalSection;
