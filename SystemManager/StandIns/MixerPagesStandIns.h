#pragma once
// Stand-ins for the mixer pages' backends (strips, crosspoints, groups, assigns, patching).
#include "SystemManager/StandIns/PageBackendStandIn.h"

class cInputChannelBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cZoneChannelBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cGroupBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cZoneInputCrossBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cZoneZoneCrossBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cAssignsHub : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cSceneCrossfadeBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cChannelMapperManager : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cIOGridBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cAssignGridBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

