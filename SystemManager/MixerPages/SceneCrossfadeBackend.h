#pragma once
// The scene crossfade times of the connected unit.
#include "SystemManager/StandIns/PageBackendStandIn.h"

// stand-in: the scene crossfade backend replaces it.
class cSceneCrossfadeBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cSceneCrossfadeBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};
