#pragma once
// stand-in: the embedded recall popup's backend; the real form with its unit list, loop
// search and recall list replaces it.
#include <QObject>

class cSceneManagerBackend;
class cSystemManager;

class cEmbeddedRecallFormBackend : public QObject
{
    Q_OBJECT
public:
    cEmbeddedRecallFormBackend(cSystemManager& systemManager, cSceneManagerBackend& sceneManager, QObject* parent);
    void UnregisterAndDeleteLater();
};
