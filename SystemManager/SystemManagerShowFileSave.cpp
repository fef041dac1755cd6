// Saving the connected unit's whole configuration as a show file.
#include "SystemManager/SystemManager.h"

int cSystemManager::configProgress() const { return 0; }
void cSystemManager::writeConfig(QUrl, int) {}
int cSystemManager::availableWriteConfigOptions() const { return 0; }
int cSystemManager::configOptions() const { return 0; }
QString cSystemManager::fileNameForQUrl(QUrl Url) const { return Url.toLocalFile(); }
void cSystemManager::writeConfigCheckScenesComplete() {}
void cSystemManager::writeConfigAfterAudioDownloadError() {}
void cSystemManager::writeConfigAfterAudioDownloadComplete() {}
void cSystemManager::writeConfigAfterCustomControllerConfigDownloadComplete() {}
void cSystemManager::writeConfigAfterCustomControllerConfigDownloadError() {}
