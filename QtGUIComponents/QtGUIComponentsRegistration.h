#pragma once
// What the QML engine needs of this library: its QML types and its image provider.
// The program's start-up and the QML tests call both before loading any QML.
class QQmlEngine;

namespace QtGUIComponents
{
// Registers every QML type and singleton of the library (modules "TWDrivers", "TWQml",
// "ThemeColours", "UISettingsSingleton", ...). Safe to call more than once.
void RegisterQmlTypes();

// Adds the "graphicsfactory" image provider and the import paths to an engine.
void InstallInEngine(QQmlEngine& engine);
}
