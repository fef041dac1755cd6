#pragma once
// The common base of the page backends that the connection builds for the later page
// subsystems until their own classes land: a QObject that knows the system manager and
// retires like the real backends (UnregisterAndDeleteLater). Each stand-in carries only the
// constructor, name, signals and properties the application core and its QML use, and makes
// no network object of its own unless it says so (the channel mapper manager does).
#include <QObject>

class cSystemManager;

class cPageBackendStandIn : public QObject
{
    Q_OBJECT
public:
    explicit cPageBackendStandIn(cSystemManager& systemManager, QObject* parent = nullptr);
    // The same, with the backend's own name (its QObject name).
    cPageBackendStandIn(char const* name, cSystemManager& systemManager, QObject* parent = nullptr);
    ~cPageBackendStandIn() override;
    // Unregisters whatever network objects the backend made and schedules its deletion.
    virtual void UnregisterAndDeleteLater();
    cSystemManager& SystemManager() const { return mSystemManager; }
    // True once UnregisterAndDeleteLater has run.
    bool IsRetired() const { return mRetired; }

protected:
    // Marks the backend retired without scheduling its deletion (the backends whose owner
    // deletes them separately).
    void MarkRetired() { mRetired = true; }

    cSystemManager& mSystemManager;

private:
    bool mRetired = false;
};
