/*
 * Registers the PEQ types with Qt's meta-type system and the QML engine. Pointer types are
 * registered by name first, then the filter-type enum and the back ends, and finally the graph's
 * elements. QML can resolve these names only after this has run, so it must come before any QML
 * that imports them is loaded.
 */
#include "SystemManager/PEQ/PEQRegistration.h"

#include "SystemManager/BackendRegistration.h"
#include "SystemManager/PEQ/BandPassQmlBand.h"
#include "SystemManager/PEQ/GraphShape.h"
#include "SystemManager/PEQ/PEQBandDriverInterface.h"
#include "SystemManager/PEQ/PEQBandDrivers.h"
#include "SystemManager/PEQ/PEQQmlBackEnd2.h"
#include "SystemManager/PEQ/PEQQmlBand2.h"
#include "SystemManager/PEQ/PEQScaleText.h"
#include "SystemManager/PEQ/QQuickPathPainterPath.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

void PEQ::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    // Registering the pointers by name lets Qt carry them in variants and queued signal arguments.
    qRegisterMetaType<cPEQDriverInterface*>("cPEQDriverInterface*");
    qRegisterMetaType<cPEQBandDriverInterface*>("cPEQBandDriverInterface*");
    qRegisterMetaType<cPEQBandDrivers*>("cPEQBandDrivers*");
    qRegisterMetaType<QPainterPathWrapper*>("QPainterPathWrapper*");
    // Exposes the namespace's enums only; trying to create a PEQTypes object in QML reports the
    // text given here.
    qmlRegisterUncreatableMetaObject(nPEQ::staticMetaObject, ENUMS_MODULE, 1, 0, "PEQTypes",
                                     QString::fromLatin1(ENUM_TYPE_TEXT));
    RegisterBackend<cPEQDriverInterface>("PEQDriverInterface");
    RegisterBackend<cPEQBandDriverInterface>("PEQBandDriverInterface");
    RegisterBackend<cPEQBandDrivers>("PEQBandDrivers");
    RegisterBackend<QPainterPathWrapper>("QPainterPathWrapper", "Made by the backends that draw paths");

    // The graph: its back end and bands are made in QML.
    constexpr char const* GRAPH_MODULE = "TWQml";
    // These need a constructor callable without arguments. The QML names drop the C++ prefix and
    // the 2, so renaming a class leaves QML files unaffected, while changing the string breaks
    // them.
    qmlRegisterType<cPEQQmlBackEnd2>(GRAPH_MODULE, 2, 0, "PEQQmlBackEnd");
    qmlRegisterType<cPEQQmlBand2>(GRAPH_MODULE, 2, 0, "PEQQmlBand");
    qmlRegisterType<cBandPassQmlBand>(GRAPH_MODULE, 2, 0, "BandPassQmlBand");
    // Abstract, yet registered so that QML knows the properties that the bands share.
    qmlRegisterUncreatableType<cPEQQmlBandBase2>(GRAPH_MODULE, 2, 0, "PEQQmlBandBase",
                                                 QStringLiteral("Cannot instantiate base class"));
    // Its constructor needs a position and a text, so QML reads labels but cannot create them.
    qmlRegisterUncreatableType<cPEQScaleText>(GRAPH_MODULE, 2, 0, "PEQScaleText",
                                              QStringLiteral("This type should not be used directly in qml"));
    // These two go into a different module at version 1.0, so a QML file using them with the graph
    // imports both.
    qmlRegisterType<QQuickPathPainterPath>(MODULE, 1, 0, "PathPainterPath");
    qmlRegisterType<cGraphShape>(MODULE, 1, 0, "GraphShape");
}
