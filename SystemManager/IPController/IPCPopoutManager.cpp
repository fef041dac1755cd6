/*
 * Keeps the list of open simulators: a request for a type and slot already open gets the existing
 * one, and simulatorsChanged follows each real change of the list. Closing always runs through
 * removeIpSimulator, also from the destructor.
 */
#include "SystemManager/IPController/IPCPopoutManager.h"

#include <QQmlEngine>

using namespace nSystemManagerControllers;

cIPCPopoutManager::cIPCPopoutManager(char const* name, QObject* parent)
    : QObject(parent), mName(QString::fromLatin1(name ? name : "").left(MAX_OBJECT_NAME_LENGTH))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

cIPCPopoutManager::~cIPCPopoutManager() { DestroySims(); }

cIPCSimulatorBackend* cIPCPopoutManager::addIPSimulator(int Slot, eControllerType Type)
{
    for (cIPCSimulatorBackend* sim : qAsConst(mSimulators))
        if (sim->unitType() == int(Type) && sim->slot() == Slot)
            return sim;
    // The id is taken only once the search has failed, so reopening an open simulator uses up no
    // number.
    QString const name = QStringLiteral("Sim %1").arg(GetNextId());
    auto* sim = new cIPCSimulatorBackend(mName, name, this, Type, Slot);
    mSimulators.append(sim);
    emit simulatorsChanged();
    return sim;
}

void cIPCPopoutManager::removeIpSimulator(cIPCSimulatorBackend* Simulator)
{
    if (!Simulator)
        return;
    // The drivers stop at once, but the object lives until the event loop runs again, as its own
    // code may still be on the call stack.
    Simulator->DestroyDrivers();
    if (mSimulators.removeOne(Simulator))
        emit simulatorsChanged();
    Simulator->deleteLater();
}

void cIPCPopoutManager::DestroySims()
{
    // Each call removes the first entry, so the loop ends without iterating over a changing list.
    while (!mSimulators.isEmpty())
        removeIpSimulator(mSimulators.first());
}
