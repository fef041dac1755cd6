#pragma once
// Stand-ins for the processing pages' backends.
#include "SystemManager/StandIns/PageBackendStandIn.h"

class cCopyResetBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cSignalGeneratorBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cMonitoringNetObject : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cChromaticMeterBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cRTABackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cAMMManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cDirectOutFormBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cAECBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cMeteringBallisticsBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cXOverGraphBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

