// Stereo pairs, zones and crossovers of the connected unit, and its monitor point.
#include "SystemManager/SystemManager.h"

int cSystemManager::numberOfZones() const { return 0; }
int cSystemManager::numberOfSpareChannels() const { return 0; }
QString cSystemManager::monitorPointInfo() const { return {}; }
int cSystemManager::MixerHubNumberOfInputs() const { return mUnitNumberOfInputs; }
int cSystemManager::MixerHubNumberOfMixes() const { return mUnitNumberOfMixes; }
QString cSystemManager::MixerHubUnitObjectPath(char const* objectName) { return QString::fromLatin1(ConnectedUnitPath(objectName)); }
void cSystemManager::InputStereoChanged(int, bool) {}
void cSystemManager::ZonesMixConfigChanged(int, bool) {}
void cSystemManager::setInputsStereoConfig(QList<bool>) {}
QList<bool> cSystemManager::inputsStereoConfig() const { return {}; }
QList<bool> cSystemManager::zonesStereoConfig() const { return {}; }
QList<int> cSystemManager::zonesXOverConfig() const { return {}; }
void cSystemManager::setZonesConfig(int, QList<bool>, QList<int>) {}
void cSystemManager::monitorZonePoint(int, int) {}
void cSystemManager::monitorInputPoint(int, int) {}
void cSystemManager::monitorXOverPoint(int, int, int) {}
void cSystemManager::monitorClear() {}
