// Connecting to a unit and logging in.
#include "SystemManager/SystemManager.h"

void cSystemManager::setDIPSwitchWarning(QString warning)
{
    mDIPSwitchWarning = std::move(warning);
    emit dIPSwitchWarningChanged();
}

quint32 cSystemManager::EncryptPassword(QString const&) { return 0; }
void cSystemManager::NotifyOfCurrentUserPermissionsChanged() {}
void cSystemManager::UpdateTemplateConfigs() {}
void cSystemManager::connectToUnit(QString, QString, QString) {}
void cSystemManager::changeUser(QString, QString) {}
void cSystemManager::InitialEnquiryCompleteSlot() {}
void cSystemManager::UserProfilesReceivedSlot() {}
void cSystemManager::ConnectionCheckSuccess() {}
void cSystemManager::ConnectionCheckFailed() {}
void cSystemManager::ConnectConnectionTableSignals() {}
