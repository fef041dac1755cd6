/*
 * Registers the mixer pages' classes with Qt's type system and with the application's own backend
 * registration. Each backend class gets two entries, a pointer metatype and a backend name, while
 * the list models get the metatype alone. The calls run as one straight sequence and keep no state
 * here.
 */
#include "SystemManager/MixerPages/MixerPagesRegistration.h"

#include "QtGUIComponents/AdaptingBoolDriver.h"
#include "QtGUIComponents/AdaptingCCDriver.h"
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/BackendRegistration.h"
#include "SystemManager/MixerPages/CrossfadeGridBackend.h"
#include "SystemManager/MixerPages/GridPageBackend.h"
#include "SystemManager/MixerPages/MixerPagesBackends.h"
#include "SystemManager/StatusPages/ZoneExpanderCrossBackend.h"

#include <QMetaType>

void MixerPages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    // The text is the name under which Qt finds the metatype, so it has to match the spelling used
    // where a property or signal mentions the type; otherwise a lookup by name fails.
    qRegisterMetaType<QQmlObjectListModel<cInputChannelBackend>*>("QQmlObjectListModel<cInputChannelBackend>*");
    qRegisterMetaType<cInputChannelBackend*>("cInputChannelBackend*");
    qRegisterMetaType<cAdaptingBoolDriver*>("cAdaptingBoolDriver*");
    qRegisterMetaType<cAdaptingCCDriver*>("cAdaptingCCDriver*");
    qRegisterMetaType<cZoneChannelBackend*>("cZoneChannelBackend*");
    qRegisterMetaType<QQmlObjectListModel<cZoneChannelBackend>*>("QQmlObjectListModel<cZoneChannelBackend>*");
    qRegisterMetaType<QQmlObjectListModel<cGroupBackend>*>("QQmlObjectListModel<cGroupBackend>*");
    qRegisterMetaType<cGroupBackend*>("cGroupBackend*");
    qRegisterMetaType<QQmlObjectListModel<cZoneInputCrossBackend>*>("QQmlObjectListModel<cZoneInputCrossBackend>*");
    qRegisterMetaType<QQmlObjectListModel<cZoneZoneCrossBackend>*>("QQmlObjectListModel<cZoneZoneCrossBackend>*");
    qRegisterMetaType<cIOGridBackend*>("cIOGridBackend*");
    qRegisterMetaType<cAssignGridBackend*>("cAssignGridBackend*");
    qRegisterMetaType<cSceneCrossfadeBackend*>("cSceneCrossfadeBackend*");
    qRegisterMetaType<cZoneInputCrossBackend*>("cZoneInputCrossBackend*");
    qRegisterMetaType<cZoneZoneCrossBackend*>("cZoneZoneCrossBackend*");
    // The expander crosspoint comes from the status pages but is registered here; unlike the other
    // two crosspoint kinds it gets no list model entry.
    qRegisterMetaType<cZoneExpanderCrossBackend*>("cZoneExpanderCrossBackend*");
    // These names drop the leading c of the class, while the metatype names above keep it and the
    // asterisk.
    RegisterBackend<cInputChannelBackend>("InputChannelBackend");
    RegisterBackend<cAdaptingBoolDriver>("AdaptingBoolDriver");
    RegisterBackend<cAdaptingCCDriver>("AdaptingCCDriver");
    RegisterBackend<cZoneChannelBackend>("ZoneChannelBackend");
    RegisterBackend<cGroupBackend>("GroupBackend");
    RegisterBackend<cZoneInputCrossBackend>("ZoneInputCrossBackend");
    RegisterBackend<cZoneZoneCrossBackend>("ZoneZoneCrossBackend");
    RegisterBackend<cZoneExpanderCrossBackend>("ZoneExpanderCrossBackend");
    RegisterBackend<cSceneCrossfadeBackend>("SceneCrossfadeBackend");
    RegisterBackend<cIOGridBackend>("IOGridBackend");
    RegisterBackend<cAssignGridBackend>("AssignGridBackend");
    // The grid page, its cells and its axis items follow the same pattern, so a class added here
    // needs both calls.
    qRegisterMetaType<cGridPageBackend*>("cGridPageBackend*");
    qRegisterMetaType<cIOGridCellBackend*>("cIOGridCellBackend*");
    qRegisterMetaType<cIOGridLeftAxisItemBackend*>("cIOGridLeftAxisItemBackend*");
    qRegisterMetaType<cIOGridTopAxisItemBackend*>("cIOGridTopAxisItemBackend*");
    RegisterBackend<cGridPageBackend>("GridPageBackend");
    RegisterBackend<cIOGridCellBackend>("IOGridCellBackend");
    RegisterBackend<cIOGridLeftAxisItemBackend>("IOGridLeftAxisItemBackend");
    RegisterBackend<cIOGridTopAxisItemBackend>("IOGridTopAxisItemBackend");
    // scene crossfades: the crosspoint grid the crossfade backend hands out
    qRegisterMetaType<cCrossfadeGridBackend*>("cCrossfadeGridBackend*");
    RegisterBackend<cCrossfadeGridBackend>("CrossfadeGridBackend");
}
