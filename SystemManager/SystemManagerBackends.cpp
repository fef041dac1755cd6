// The unit's backends: built once the user has logged in, taken down on disconnection.
#include "SystemManager/SystemManager.h"

QQmlObjectListModelBase* cSystemManager::inputChannelBackendsModel() const { return nullptr; }
QQmlObjectListModelBase* cSystemManager::zoneChannelBackendsModel() const { return nullptr; }
QQmlObjectListModelBase* cSystemManager::groupBackendsModel() const { return nullptr; }
QList<QObject*> cSystemManager::inputChannelBackendsNoRHS() const { return {}; }
QList<QObject*> cSystemManager::zoneChannelBackendsNoRHS() const { return {}; }
void cSystemManager::CreateStripsAndBanks() {}
void cSystemManager::ClearModels() {}
void cSystemManager::NotifyInputChannelLinkCompleted(cInputChannelBackend&) {}
void cSystemManager::DoSecondaryChannelLinking() {}
void cSystemManager::EnableMetering() {}
cInputChannelBackend* cSystemManager::inputChannelBackend(int) const { return nullptr; }
cZoneChannelBackend* cSystemManager::zoneChannelBackend(int) const { return nullptr; }
cZoneInputCrossBackend* cSystemManager::zoneInputCrossBackend(int, int) const { return nullptr; }
cZoneZoneCrossBackend* cSystemManager::zoneZoneCrossBackend(int, int) const { return nullptr; }
cZoneExpanderCrossBackend* cSystemManager::zoneExpanderCrossBackend(int, int) const { return nullptr; }
cGroupBackend* cSystemManager::groupBackend(int) const { return nullptr; }
void cSystemManager::createFrontPanelBackend() {}
void cSystemManager::clearFrontPanelBackend() {}
int cSystemManager::numberOfFrontPanelSwitchesAndLEDs() const { return 0; }
void cSystemManager::unitInitialConnectionCompletedSlot() {}
void cSystemManager::unitConnectionCompleted() {}
void cSystemManager::PatchSourceChangedSlot(int, int, int, int, int, int) {}
