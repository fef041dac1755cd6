#pragma once
// The common base of the page backends that the connection builds for the later page
// subsystems until their own classes land: a QObject that knows the system manager and
// retires like the real backends (UnregisterAndDeleteLater). Each stand-in carries only the
// constructor, name, signals and properties the application core and its QML use.
#include <QObject>

class cSystemManager;

class cPageBackendStandIn : public QObject
{
    Q_OBJECT
public:
    explicit cPageBackendStandIn(cSystemManager& systemManager, QObject* parent = nullptr);
    ~cPageBackendStandIn() override;
    // Unregisters whatever network objects the backend made and schedules its deletion.
    virtual void UnregisterAndDeleteLater();
    cSystemManager& SystemManager() const { return mSystemManager; }

protected:
    cSystemManager& mSystemManager;
};
