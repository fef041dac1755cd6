#include "SystemManager/UtilityPages/UtilityPagesRegistration.h"

#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/BackendRegistration.h"
#include "SystemManager/UtilityPages/EmailNotificationBackend.h"
#include "SystemManager/StandIns/UtilityPagesStandIns.h"

#include <QMetaType>

void UtilityPages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    qRegisterMetaType<cDateTimeUIManager*>("cDateTimeUIManager*");
    qRegisterMetaType<cAudioPlaybackBackend*>("cAudioPlaybackBackend*");
    qRegisterMetaType<cAudioPlaybackTrack*>("cAudioPlaybackTrack*");
    qRegisterMetaType<QQmlObjectListModel<cAudioPlaybackTrack>*>("QQmlObjectListModel<cAudioPlaybackTrack>*");
    qRegisterMetaType<cScheduledEventsManagerBackend*>("cScheduledEventsManagerBackend*");
    qRegisterMetaType<cUpdaterBackend*>("cUpdaterBackend*");
    qRegisterMetaType<cLibraryManager*>("cLibraryManager*");
    qRegisterMetaType<cFrontPanelBackend*>("cFrontPanelBackend*");
    qRegisterMetaType<cEmailNotificationBackend*>("cEmailNotificationBackend*");
    RegisterBackend<cEmailNotificationBackend>("EmailNotificationBackend");
    RegisterBackend<cDateTimeUIManager>("DateTimeUIManager");
    RegisterBackend<cAudioPlaybackBackend>("AudioPlaybackBackend");
    RegisterBackend<cAudioPlaybackTrack>("AudioPlaybackTrack");
    RegisterBackend<cScheduledEventsManagerBackend>("ScheduledEventsManagerBackend");
    RegisterBackend<cUpdaterBackend>("UpdaterBackend");
    RegisterBackend<cLibraryManager>("LibraryManager");
    RegisterBackend<cFrontPanelBackend>("FrontPanelBackend");
}
