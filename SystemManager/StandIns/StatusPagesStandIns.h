#pragma once
// Stand-ins for the controller and I/O status pages' backends.
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QString>

class cParamHubBoolDriver;
class cParamHubCCDriver;

class cIPCUnitManager : public cPageBackendStandIn
{
    Q_OBJECT
public:
    cIPCUnitManager(cSystemManager& systemManager, char const* name, int controllerType)
        : cPageBackendStandIn(name, systemManager), mControllerType(controllerType)
    {
    }
    int ControllerType() const { return mControllerType; }

private:
    int const mControllerType;
};

// The controller simulators, built with the unit prefix and their parent (the system
// manager); the owner deletes them.
class cIPCPopoutManager : public QObject
{
    Q_OBJECT
public:
    cIPCPopoutManager(char const* unitPrefix, QObject* parent)
        : QObject(parent), mUnitPrefix(QString::fromLatin1(unitPrefix ? unitPrefix : ""))
    {
    }
    QString UnitPrefix() const { return mUnitPrefix; }
    void DestroySims() { mSimsDestroyed = true; }
    bool SimsDestroyed() const { return mSimsDestroyed; }

private:
    QString mUnitPrefix;
    bool mSimsDestroyed = false;
};
