#pragma once
// Stand-ins for the scene, library and utility pages' backends.
#include "SystemManager/StandIns/PageBackendStandIn.h"

class cDateTimeUIManager : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cAudioPlaybackBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cSceneManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cScheduledEventsManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cUpdaterBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cLibraryManager : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

class cFrontPanelBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    using cPageBackendStandIn::cPageBackendStandIn;
};

