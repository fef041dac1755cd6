// Restoring a show file or a factory template into the connected unit.
#include "SystemManager/SystemManager.h"

void cSystemManager::restoreConfig(QUrl) {}
void cSystemManager::continueRestoreConfig(int) {}
void cSystemManager::cancelRestoreConfig() {}
void cSystemManager::restoreTemplateConfig(int) {}
void cSystemManager::restoreConfigCheckScenesComplete() {}
void cSystemManager::restoreConfigCheckAudioComplete() {}
void cSystemManager::restoreConfigCompletedSlot() {}
void cSystemManager::restoreConfigAfterCustomControllerConfigUploadComplete() {}
void cSystemManager::restoreConfigAfterCustomControllerConfigUploadError() {}
