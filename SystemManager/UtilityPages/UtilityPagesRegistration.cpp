/*
 * Announces the utility pages' classes to Qt's meta-type system and to QML. The pointer types are
 * registered under their names first, then the classes themselves are handed to the QML
 * registration. It has to run before QML that uses these types is loaded.
 */
#include "SystemManager/UtilityPages/UtilityPagesRegistration.h"

#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/BackendRegistration.h"
#include "SystemManager/UtilityPages/DateTimeUIManager.h"
#include "SystemManager/UtilityPages/EmailNotificationBackend.h"
#include "SystemManager/UtilityPages/FrontPanelBackend.h"
#include "SystemManager/UtilityPages/FrontPanelScreen.h"
#include "SystemManager/UtilityPages/UIUserProfileManager.h"
#include "SystemManager/UtilityPages/UpdaterBackend.h"
#include "SystemManager/UtilityPages/UserProfileQObj.h"

#include <QMetaType>

void UtilityPages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    qRegisterMetaType<cDateTimeUIManager*>("cDateTimeUIManager*");
    qRegisterMetaType<cUpdaterBackend*>("cUpdaterBackend*");
    qRegisterMetaType<cFrontPanelBackend*>("cFrontPanelBackend*");
    qRegisterMetaType<cEmailNotificationBackend*>("cEmailNotificationBackend*");
    qRegisterMetaType<cUserProfileQObj*>("cUserProfileQObj*");
    // A template has no single registration: this covers the list model for user profiles, and a
    // model of another element type would need a line of its own.
    qRegisterMetaType<QQmlObjectListModel<cUserProfileQObj>*>("QQmlObjectListModel<cUserProfileQObj>*");
    RegisterBackend<cEmailNotificationBackend>("EmailNotificationBackend");
    RegisterBackend<cDateTimeUIManager>("DateTimeUIManager");
    RegisterBackend<cUpdaterBackend>("UpdaterBackend");
    RegisterBackend<cFrontPanelBackend>("FrontPanelBackend");
    qmlRegisterType<cFrontPanelScreen>(MODULE, 1, 0, "FrontPanelScreen");
    RegisterBackend<cUserProfileQObj>("UserProfileQObj");
}
