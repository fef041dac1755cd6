#pragma once
// Stand-ins for the processing pages' backends.
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QString>

class cCopyResetBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    cCopyResetBackend(char const* name, cSystemManager& systemManager) : cPageBackendStandIn(name, systemManager) {}
};

class cChromaticMeterBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cChromaticMeterBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

class cAMMManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cAMMManagerBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
};

// Built with the unit prefix and its parent (the system manager); its owner deletes it.
class cDirectOutFormBackend : public QObject
{
    Q_OBJECT
public:
    cDirectOutFormBackend(char const* unitPrefix, QObject* parent);
    QString UnitPrefix() const { return mUnitPrefix; }
    // Destroys its switch drivers (none in the stand-in) and leaves the backend in place.
    void DestroyDrivers() { mDriversDestroyed = true; }
    bool DriversDestroyed() const { return mDriversDestroyed; }

private:
    QString mUnitPrefix;
    bool mDriversDestroyed = false;
};

class cAECBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cAECBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}
    void NotifyInsertChanged()
    {
        ++mInsertChanges;
        emit insertChanged();
    }
    int InsertChanges() const { return mInsertChanges; }
    // Retires its hub and meter drivers; the owner deletes the backend.
    void UnregisterAndDeleteLater() override { MarkRetired(); }

signals:
    void insertChanged();

private:
    int mInsertChanges = 0;
};
