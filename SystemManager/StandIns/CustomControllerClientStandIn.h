#pragma once
// Stand-in for the custom-controller configuration transfer client.
#include "SystemManager/StandIns/PageBackendStandIn.h"

class cCustomControllerConfigTransferClient : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

