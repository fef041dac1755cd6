// The offline unit run inside this process, and further copies of the application.
#include "SystemManager/SystemManager.h"

void cSystemManager::RunOffline(nZRXUnitType::eZRXUnitType) {}
bool cSystemManager::GrabUniqueInstanceLockForOfflineUnit(nZRXUnitType::eZRXUnitType) { return true; }
void cSystemManager::runOfflineBrindlet() {}
void cSystemManager::runOfflineTovemark() {}
void cSystemManager::runOfflineDunmole() {}
void cSystemManager::launchAdditionalInstance() {}
