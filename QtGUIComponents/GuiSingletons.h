#pragma once
// The user interface's process-wide objects that QML and the painters read: the font manager
// (every metrics cache filled), the UI settings and the theme colours. They must exist before
// the QML engine is built and before any image is painted. The program's start-up makes them
// one by one in its order (cFontManager::Init after the type registration, then
// cUISettings::CreateGlobal and cThemeColours::CreateGlobal); the QML tests call this.
namespace QtGUIComponents
{
// Builds whichever of the three does not exist yet, on the GUI thread. Safe to call again.
// It also chooses the scene graph (ChooseSceneGraph): the software renderer where there is no
// graphics hardware, unless QT_QUICK_BACKEND chose one.
void CreateGuiSingletons(float screenScale = 1.0f);
}
