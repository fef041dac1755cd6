#include "SystemManager/ScenePages/ScenePagesRegistration.h"

#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/BackendRegistration.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"

#include <QMetaType>

void ScenePages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    qRegisterMetaType<cSceneManagerBackend*>("cSceneManagerBackend*");
    qRegisterMetaType<cSceneBackend*>("cSceneBackend*");
    qRegisterMetaType<cSceneNameBackend*>("cSceneNameBackend*");
    qRegisterMetaType<QQmlObjectListModel<cSceneBackend>*>("QQmlObjectListModel<cSceneBackend>*");
    RegisterBackend<cSceneManagerBackend>("SceneManagerBackend");
    RegisterBackend<cSceneBackend>("SceneBackend");
    RegisterBackend<cSceneNameBackend>("SceneNameBackend");
}
