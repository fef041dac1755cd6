/*
 * Registers the controller pages' C++ classes with Qt in one straight run that keeps no state.
 * Pointer types and the controller enumeration go to the meta-type system under a name, and the
 * classes and the enumeration's meta-object are given the names QML uses for them. It has to run
 * before a QML page using these names is loaded, because the engine resolves type names while
 * loading.
 */
#include "SystemManager/IPController/IPControllerRegistration.h"

#include "SystemManager/BackendRegistration.h"
#include "SystemManager/IPController/IPCContinuousControlSettingBackend.h"
#include "SystemManager/IPController/IPCItemDisplay.h"
#include "SystemManager/IPController/IPCPopoutManager.h"
#include "SystemManager/IPController/IPCSoftControlSettingBackend.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "SystemManager/IPController/LCDScreenItem.h"
#include "SystemManager/IPController/QtSignalSlotLCDScreenDriver.h"

#include <QMetaType>

void IPController::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    // The string is the name under which Qt looks the type up at run time, as for a property, an
    // invokable's return value or a queued argument.
    qRegisterMetaType<cIPCStatusHub*>("cIPCStatusHub*");
    qRegisterMetaType<cIPCUnitManager*>("cIPCUnitManager*");
    qRegisterMetaType<cIPCPopoutManager*>("cIPCPopoutManager");
    RegisterBackend<cIPCPopoutManager>("IPCPopoutManager", "Created and owned by system manager");
    qRegisterMetaType<cIPCSimulatorBackend*>("cIPCSimulatorBackend*");
    qRegisterMetaType<cIPCSimulatorStripBackend*>("cIPCSimulatorStripBackend*");
    qRegisterMetaType<cIPCtlrSimUtilityStripBackend*>("cIPCtlrSimUtilityStripBackend*");
    // Needed by name because cIPCUnitManager's selectedSlotChanged slot takes this enumeration as
    // an argument, and a queued call can only copy argument types that Qt knows.
    qRegisterMetaType<nSystemManagerControllers::eControllerType>("nSystemManagerControllers::eControllerType");
    RegisterBackend<cIPCSimulatorBackend>("IPCSimulatorBackend", "Created by the controller simulators");
    RegisterBackend<cIPCSimulatorStripBackend>("IPCSimulatorStripBackend", "Created by the controller simulators");
    RegisterBackend<cIPCtlrSimUtilityStripBackend>("IPCtlrSimUtilityStripBackend",
                                                   "Created by the controller simulators");
    RegisterBackend<cIPCStatusHub>("IPCStatusHub");
    RegisterBackend<cIPCStatusManagerList>("IPCStatusManagerList");
    RegisterBackend<cIPCStatusManager>("IPCStatusManager");
    RegisterBackend<cIPCUnitManager>("IPCUnitManager");
    qRegisterMetaType<cIPCContinuousControlSettingBackend*>("cIPCContinuousControlSettingBackend*");
    RegisterBackend<cIPCContinuousControlSettingBackend>("IPCContinuousControlSettingBackend", "Created by the controller slot mirror");
    // This is the return type of getSwitchItemDisplay and getCCItemDisplay, which QML calls on the
    // slot mirror.
    qRegisterMetaType<cIPCItemDisplay*>("cIPCItemDisplay*");
    RegisterBackend<cIPCItemDisplay>("IPCItemDisplay", "Owned by the controller slot mirror");
    // Registers a namespace's meta-object, not a class: QML can read the enumeration's values
    // through SystemManagerControllers, and trying to create an element of that name gives the
    // error text.
    qmlRegisterUncreatableMetaObject(nSystemManagerControllers::staticMetaObject, MODULE, 1, 0,
                                     "SystemManagerControllers", "An enumeration only");
    qRegisterMetaType<cQtSignalSlotLCDScreenDriver*>("cQtSignalSlotLCDScreenDriver*");
    RegisterBackend<cQtSignalSlotLCDScreenDriver>("QtSignalSlotLCDScreenDriver", "Created by the controller simulator");
    RegisterBackend<cIPCSoftControlSettingBackend>("IPCSoftControlSettingBackend", "Created and owned by the controller slot mirror");
    // QML creates this one itself, as an LCDScreen element, so cLCDScreenItem must stay default
    // constructible.
    qmlRegisterType<cLCDScreenItem>(MODULE, 1, 0, "LCDScreen");
}
