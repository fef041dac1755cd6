#pragma once
// Stand-ins for the controller and I/O status pages' backends.
#include "SystemManager/StandIns/PageBackendStandIn.h"

class cIPCStatusHub : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cIPCUnitManager : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cIPCPopoutManager : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cSSLMIDIBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cPortBBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cTavlexStatusBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cChannelStatusBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cZoneExpanderCrossBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

// The base by which the expander status managers know their parent; nothing is called
// through it.
class cTavlexStatusManagerParent
{
public:
    virtual ~cTavlexStatusManagerParent() = default;
};
