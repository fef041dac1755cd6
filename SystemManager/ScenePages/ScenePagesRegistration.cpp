#include "SystemManager/ScenePages/ScenePagesRegistration.h"

#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/BackendRegistration.h"
#include "SystemManager/ScenePages/CheckBoxGrid.h"

#include <QMetaType>

void ScenePages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    // The recall-scope grids, which QML reads and clicks but never creates.
    qRegisterMetaType<cCheckBoxGridAxisNode*>("cCheckBoxGridAxisNode*");
    qRegisterMetaType<cCheckBoxGridCell*>("cCheckBoxGridCell*");
    qRegisterMetaType<cCheckBoxGridCellList*>("cCheckBoxGridCellList*");
    qRegisterMetaType<cSafesFilterBackend*>("cSafesFilterBackend*");
    qRegisterMetaType<cCombinedSafesFiltersBackend*>("cCombinedSafesFiltersBackend*");
    RegisterBackend<cCheckBoxGridAxisNode>("CheckBoxGridAxisNode");
    RegisterBackend<cCheckBoxGridCell>("CheckBoxGridCell");
    RegisterBackend<cSafesFilterBackend>("SafesFilterBackend");
    RegisterBackend<cCombinedSafesFiltersBackend>("CombinedSafesFiltersBackend");
}
