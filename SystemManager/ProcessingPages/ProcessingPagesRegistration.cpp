/*
 * Fills Qt's two type registries for these pages from one function that keeps no state. Pointer
 * types go into the meta-type system first, so that they can travel in variants and queued
 * signals, then the classes get their QML names; cPEQScaleText's pointer is the one entered late,
 * beside its QML registration. The two lists overlap but do not mirror each other, as some types
 * appear in only one. Nothing here discovers types, so a new backend has to be entered by hand.
 */
#include "SystemManager/ProcessingPages/ProcessingPagesRegistration.h"

#include "SystemManager/BackendRegistration.h"
#include "SystemManager/ProcessingPages/AECBackend.h"
#include "SystemManager/ProcessingPages/AECChannelBackend.h"
#include "SystemManager/ProcessingPages/AMMBackend.h"
#include "SystemManager/ProcessingPages/AMMInputBackend.h"
#include "SystemManager/ProcessingPages/AMMManagerBackend.h"
#include "SystemManager/ProcessingPages/AmbientCompensatorBackend.h"
#include "SystemManager/ProcessingPages/ChromaticMeterBackend.h"
#include "SystemManager/ProcessingPages/CompQmlBackEnd.h"
#include "SystemManager/ProcessingPages/CompressorBackend.h"
#include "SystemManager/ProcessingPages/CopyResetBackend.h"
#include "SystemManager/ProcessingPages/DirectOutFormBackend.h"
#include "SystemManager/ProcessingPages/FilterPEQDriverInterface.h"
#include "SystemManager/ProcessingPages/GEQBackend.h"
#include "SystemManager/ProcessingPages/GEQDriver.h"
#include "SystemManager/ProcessingPages/GEQFormBackend.h"
#include "SystemManager/ProcessingPages/GEQGraphBackend.h"
#include "SystemManager/ProcessingPages/GateBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/ProcessingPages/LimiterBackend.h"
#include "SystemManager/ProcessingPages/LimiterQMLBackEnd.h"
#include "SystemManager/ProcessingPages/MeteringBallisticsBackend.h"
#include "SystemManager/ProcessingPages/MonitoringNetObject.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "SystemManager/ProcessingPages/RTABackend.h"
#include "SystemManager/ProcessingPages/RTANetObject.h"
#include "SystemManager/ProcessingPages/SideChainPEQDriverInterface.h"
#include "SystemManager/ProcessingPages/SignalGeneratorBackend.h"
#include "SystemManager/ProcessingPages/SourceSelectorBackend.h"
#include "SystemManager/ProcessingPages/XOverGraphBackend.h"

#include <QMetaType>

// Has to run before the engine loads QML that uses these types: a name not registered by then
// fails when the document is loaded, not when the program is built.
void ProcessingPages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    // The string must spell the type as signals and properties do, star included, because Qt may
    // have only that text to look it up by, for instance for the arguments of a queued connection.
    qRegisterMetaType<cCopyResetBackend*>("cCopyResetBackend*");
    qRegisterMetaType<cXOverGraphBackend*>("cXOverGraphBackend*");
    qRegisterMetaType<cSignalGeneratorBackend*>("cSignalGeneratorBackend*");
    qRegisterMetaType<cChromaticMeterBackend*>("cChromaticMeterBackend*");
    qRegisterMetaType<cMeteringBallisticsBackend*>("cMeteringBallisticsBackend*");
    qRegisterMetaType<cRTABackend*>("cRTABackend*");
    qRegisterMetaType<cAMMManagerBackend*>("cAMMManagerBackend*");
    qRegisterMetaType<cAECBackend*>("cAECBackend*");
    qRegisterMetaType<cDirectOutFormBackend*>("cDirectOutFormBackend*");
    qRegisterMetaType<cCompressorBackend*>("cCompressorBackend*");
    qRegisterMetaType<cHistoryMeterDriver*>("cHistoryMeterDriver*");
    qRegisterMetaType<cSideChainPEQDriverInterface*>("cSideChainPEQDriverInterface*");
    qRegisterMetaType<cSourceSelectorBackend*>("cSourceSelectorBackend*");
    qRegisterMetaType<cSourceSelectorSourceBackend*>("cSourceSelectorSourceBackend*");
    qRegisterMetaType<cAmbientCompensatorBackend*>("cAmbientCompensatorBackend*");
    qRegisterMetaType<cGateBackend*>("cGateBackend*");
    qRegisterMetaType<cLimiterBackend*>("cLimiterBackend*");
    // This class gets a pointer entry but no QML name below: QML can use a wrapper it is given,
    // yet cannot name the type or create one.
    qRegisterMetaType<QPainterPathWrapper*>("QPainterPathWrapper*");
    qRegisterMetaType<cGEQDriverInterface*>("cGEQDriverInterface*");
    qRegisterMetaType<cGEQFormBackend*>("cGEQFormBackend*");
    qRegisterMetaType<cRTABand*>("cRTABand*");
    qRegisterMetaType<cMonitoringNetObject*>("cMonitoringNetObject*");
    // The one entry here that is a plain value and not a pointer. It is registered under its own
    // spelling, so a signal that declares an SLONG argument can be matched by that name.
    qRegisterMetaType<SLONG>("SLONG");
    qRegisterMetaType<cChromaticMeterStepBackend*>("cChromaticMeterStepBackend*");
    qRegisterMetaType<cAMMBackend*>("cAMMBackend*");
    qRegisterMetaType<cAMMInputBackend*>("cAMMInputBackend*");
    qRegisterMetaType<cFilterPEQDriverInterface*>("cFilterPEQDriverInterface*");
    qRegisterMetaType<cAECChannelBackend*>("cAECChannelBackend*");
    // Makes the class a holder of enum values as well: QML reads them through the name
    // ChannelCopyResetMode, while an attempt to create one fails with the given text.
    qmlRegisterUncreatableType<cCopyResetBackend>(ENUMS_MODULE, 1, 0, "ChannelCopyResetMode",
                                                  QString::fromLatin1(ENUM_TYPE_TEXT));
    // These strings are the names QML documents use, here the class name without its leading c.
    // Changing one still compiles but breaks the QML that uses it.
    RegisterBackend<cDirectOutFormBackend>("DirectOutFormBackend");
    RegisterBackend<cSignalGeneratorBackend>("SignalGeneratorBackend");
    RegisterBackend<cChromaticMeterBackend>("ChromaticMeterBackend");
    RegisterBackend<cRTABackend>("RTABackend");
    RegisterBackend<cAMMManagerBackend>("AMMManagerBackend");
    RegisterBackend<cAECBackend>("AECBackend");
    RegisterBackend<cMeteringBallisticsBackend>("MeteringBallisticsBackend");
    RegisterBackend<cXOverGraphBackend>("XOverGraphBackend");
    RegisterBackend<cCompressorBackend>("CompressorBackend");
    RegisterBackend<cHistoryMeterDriver>("HistoryMeterDriver");
    RegisterBackend<cSideChainPEQDriverInterface>("SideChainPEQDriverInterface");
    qRegisterMetaType<cPEQScaleText*>("cPEQScaleText*");
    // Anonymous means that QML may read the properties of such an object when handed one but has
    // no name to declare one with.
    qmlRegisterAnonymousType<cPEQScaleText>(MODULE, 1);
    RegisterBackend<cSourceSelectorBackend>("SourceSelectorBackend");
    RegisterBackend<cSourceSelectorSourceBackend>("SourceSelectorSourceBackend");
    RegisterBackend<cAmbientCompensatorBackend>("AmbientCompensatorBackend");
    RegisterBackend<cGateBackend>("GateBackend");
    RegisterBackend<cLimiterBackend>("LimiterBackend");
    // QML may create these three itself, and does so without constructor arguments. A class like
    // cRTABackend, whose constructor needs a cSystemManager, could not be registered this way.
    qmlRegisterType<cCompQmlBackEnd>(MODULE, 1, 0, "CompQmlBackEnd");
    qmlRegisterType<cLimiterQMLBackEnd>(MODULE, 1, 0, "LimiterQmlBackEnd");
    qmlRegisterType<cGEQGraphBackend>(MODULE, 1, 0, "GEQGraphBackend");
    RegisterBackend<cGEQDriverInterface>("GEQDriverInterface", "Cannot instantiate this abstract interface");
    RegisterBackend<cGEQDriver>("GEQDriver", "Cannot instantiate this driver");
    RegisterBackend<cGEQBackend>("GEQBackend", "GEQ Backend");
    RegisterBackend<cGEQFormBackend>("GEQFormBackend");
    RegisterBackend<cGEQPEQBypassDriver>("GEQPEQBypassDriver");
    RegisterBackend<cRTABand>("RTABand", "Created and owned by the RTABackend");
    RegisterBackend<cMonitoringNetObject>("MonitoringNetObject");
    RegisterBackend<cChromaticMeterStepBackend>("ChromaticMeterStepBackend");
    RegisterBackend<cAMMBackend>("AMMBackend");
    RegisterBackend<cAMMInputBackend>("AMMInputBackend");
    RegisterBackend<cFilterPEQDriverInterface>("FilterPEQDriverInterface");
    RegisterBackend<cAECChannelBackend>("AECChannelBackend");
}
