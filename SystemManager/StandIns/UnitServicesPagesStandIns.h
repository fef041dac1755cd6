#pragma once
// Stand-in for the unit services' application backend (e-mail notifications).
#include "SystemManager/StandIns/PageBackendStandIn.h"

class cEmailNotificationBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

