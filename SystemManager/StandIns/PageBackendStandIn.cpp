#include "SystemManager/StandIns/PageBackendStandIn.h"

cPageBackendStandIn::cPageBackendStandIn(cSystemManager& systemManager, QObject* parent)
    : QObject(parent), mSystemManager(systemManager)
{
}

cPageBackendStandIn::~cPageBackendStandIn() = default;

void cPageBackendStandIn::UnregisterAndDeleteLater()
{
    deleteLater();
}
