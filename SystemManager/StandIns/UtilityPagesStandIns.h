#pragma once
// Stand-ins for the scene, library and utility pages' backends.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QList>
#include <QString>
#include <QStringList>

// The scene labels.
class cSceneNameBackend : public QObject
{
    Q_OBJECT
public:
    struct sScene {
        QString name;
        bool hasData = false;
    };
    explicit cSceneNameBackend(QObject* parent = nullptr) : QObject(parent) {}
    // "%1: " with the 1-based scene number, then the name when the list has that scene.
    Q_INVOKABLE QString sceneLabelForIndex(int index) const;
    // The scene's name when it holds data, else empty.
    Q_INVOKABLE QString sceneNameForIndex(int index) const;
    QList<sScene> const& Scenes() const { return mScenes; }
    void SetScenes(QList<sScene> scenes) { mScenes = std::move(scenes); }

private:
    QList<sScene> mScenes;
};

class cSceneManagerBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(int lastSceneNumberRecalled READ lastSceneNumberRecalled NOTIFY lastSceneNumberRecalledChanged)
    Q_PROPERTY(cSceneNameBackend* sceneNameBackend READ sceneNameBackendPointer CONSTANT)
public:
    static constexpr int NO_SCENE = 0xFFFF;
    explicit cSceneManagerBackend(cSystemManager& systemManager)
        : cPageBackendStandIn(systemManager), mSceneNameBackend(this)
    {
    }
    int lastSceneNumberRecalled() const { return mLastSceneNumberRecalled; }
    cSceneNameBackend& sceneNameBackend() { return mSceneNameBackend; }
    cSceneNameBackend* sceneNameBackendPointer() { return &mSceneNameBackend; }
    // True when the scene at the 0-based index exists and holds data.
    Q_INVOKABLE bool sceneHasData(int index) const;

signals:
    void lastSceneNumberRecalledChanged();

private:
    int mLastSceneNumberRecalled = NO_SCENE;
    cSceneNameBackend mSceneNameBackend;
};
