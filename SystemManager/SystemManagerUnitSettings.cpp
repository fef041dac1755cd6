// The connected unit's identity and settings, the address and name checks, and help.
#include "SystemManager/SystemManager.h"

bool cSystemManager::connectedUnitDHCPEnabled() const { return false; }
QString cSystemManager::connectedUnitIPAddress() const { return {}; }
QString cSystemManager::connectedUnitSubnet() const { return {}; }
QString cSystemManager::connectedUnitGateway() const { return {}; }
QString cSystemManager::connectedUnitDNS1() const { return {}; }
QString cSystemManager::connectedUnitDNS2() const { return {}; }
QString cSystemManager::connectedUnitFirmwareVersion() const { return {}; }
QString cSystemManager::connectedUnitM4Version() const { return {}; }
QString cSystemManager::connectedUnitIPAddressActual() const { return {}; }
QString cSystemManager::connectedUnitMACAddress() const { return {}; }
bool cSystemManager::psu1Good() const { return false; }
bool cSystemManager::psu2Good() const { return false; }
void cSystemManager::CheckUnitTimeAutoSync() {}
void cSystemManager::changeUnitName(QString) {}
void cSystemManager::changeNetworkConfig(bool, QString, QString, QString, QString, QString) {}
void cSystemManager::syncUnitToLocalTime() {}
bool cSystemManager::isIPAddressValid(QString) const { return false; }
bool cSystemManager::isUnitNameValid(QString) const { return false; }
bool cSystemManager::isIPControllerNameValid(QString) const { return false; }
void cSystemManager::requestUnitRestart() {}
void cSystemManager::showHelp() {}
void cSystemManager::showHelpContext(QString) {}
void cSystemManager::closingMainWindow() {}
