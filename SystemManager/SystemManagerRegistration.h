#pragma once
// Makes the application core's classes and value types known to Qt and QML, together with the
// GUI library's own types. main calls it once, before the QML engine loads its first file.
void RegisterMetaTypes();

class QQmlEngine;
class cSystemManager;

// Prepares an engine as the program does before it loads "qrc:/main.qml": the import paths
// "qrc:/", "qrc:/BrindletComponents" and "qrc:/qml/TWQml", the system manager as the context
// property "systemManager" (owned by C++, never by the engine) and the "graphicsfactory"
// image provider. Tests that load the application's QML use the same.
void PrepareQmlEngine(QQmlEngine& engine, cSystemManager& systemManager);
