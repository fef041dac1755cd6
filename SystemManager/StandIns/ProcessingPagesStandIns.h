#pragma once
// Stand-ins for the processing pages' backends.
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QString>

// Kept for the application's lifetime.
class cXOverGraphBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cXOverGraphBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};
