#include "SystemManager/StandIns/PageBackendStandIn.h"

cPageBackendStandIn::cPageBackendStandIn(cSystemManager& systemManager, QObject* parent)
    : QObject(parent), mSystemManager(systemManager)
{
}

cPageBackendStandIn::cPageBackendStandIn(char const* name, cSystemManager& systemManager, QObject* parent)
    : QObject(parent), mSystemManager(systemManager)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
}

cPageBackendStandIn::~cPageBackendStandIn() = default;

void cPageBackendStandIn::UnregisterAndDeleteLater()
{
    mRetired = true;
    deleteLater();
}
