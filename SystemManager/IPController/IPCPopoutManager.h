#pragma once
// The open controller simulators of the connected unit (the system manager's
// "ipcPopoutManager"): at most one per controller type and slot, each with a name of its own
// ("Sim %d", never reused) that starts the names of its drivers' network objects. The system
// manager makes it with the unit's object path prefix (empty for the offline unit, whose
// objects have bare names) and closes every simulator when it clears its models.
#include "SystemManager/IPController/IPCSimulatorBackend.h"
#include "SystemManager/IPController/SystemManagerControllers.h"

#include <QList>
#include <QObject>
#include <QString>

class cIPCPopoutManager : public QObject
{
    Q_OBJECT
public:
    cIPCPopoutManager(char const* name, QObject* parent);
    ~cIPCPopoutManager() override;

    // Closes every open simulator.
    void DestroySims();
    int GetNextId() { return mNextId++; }

    QString UnitPrefix() const { return mName; }
    QList<cIPCSimulatorBackend*> const& Simulators() const { return mSimulators; }

public slots:
    // The open simulator of that type and slot, or a new one.
    cIPCSimulatorBackend* addIPSimulator(int Slot, nSystemManagerControllers::eControllerType Type);
    // Takes the simulator's drivers down and deletes it, also one not in the list.
    void removeIpSimulator(cIPCSimulatorBackend* Simulator);

signals:
    void simulatorsChanged();

private:
    QString mName;
    QList<cIPCSimulatorBackend*> mSimulators;
    int mNextId = 0;
};
