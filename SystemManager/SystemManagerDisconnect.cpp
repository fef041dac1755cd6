// Disconnecting, closed and lost connections, and the clean-up every connection ends with.
#include "SystemManager/SystemManager.h"

void cSystemManager::CleanupAfterConnectionFailed() {}
QString cSystemManager::disconnectFromUnitConfirm() { return QString(); }
void cSystemManager::disconnectFromUnit()
{
    emit isBusyChanged();
}
void cSystemManager::HostLostComms(UWORD, std::string) {}
void cSystemManager::HostDisconnected(UWORD, std::string) {}
