// The application's and the connected unit's event logs, as QML shows them.
#include "SystemManager/SystemManager.h"

QList<QObject*> cSystemManager::eventLogUnit() const { return {}; }
QList<QObject*> cSystemManager::eventLogLocal() const { return {}; }
QList<QObject*> cSystemManager::eventLogCombined() const { return {}; }
bool cSystemManager::writeEventLogs(QUrl) { return false; }
void cSystemManager::suppressOldEvents() {}
void cSystemManager::PriorEventsOccurredLocal(QList<sTraceEvent>, bool) {}
void cSystemManager::EventOccurredLocal(sTraceEvent) {}
void cSystemManager::PriorEventsOccurredUnit(QList<sTraceEvent>, bool) {}
void cSystemManager::EventOccurredUnit(sTraceEvent) {}
