#include "SystemManager/MixerPages/GroupBackend.h"


cGroupBackend::cGroupBackend(cSystemManager& systemManager, int group)
    : cPageBackendStandIn(systemManager), mGroup(group)
{
}
