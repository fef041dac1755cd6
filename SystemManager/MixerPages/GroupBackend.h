#pragma once
// A control group strip.
#include "SystemManager/StandIns/PageBackendStandIn.h"

// stand-in: the control group backend replaces it.
class cGroupBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int groupNumber READ groupNumber CONSTANT)
public:
    cGroupBackend(cSystemManager& systemManager, int group);
    int groupNumber() const { return mGroup; }

private:
    int const mGroup;
};
