/*
 * Keeps one global settings object for C++ and QML; CreateGlobal must run before the two
 * accessors, which otherwise report an error and return null.
 */
#include "QtGUIComponents/Widgets/UISettings.h"

#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

cUISettings* gUISettings = nullptr;

cUISettings::cUISettings() : mEnableDisplayAsConnected(true), mListboxBackGroundColour(0, 0, 0) {}

QObject* cUISettings::UISettingsSingletonProvider(QQmlEngine*, QJSEngine*)
{
    // C++ ownership keeps the QML engine from deleting the object while gUISettings still points
    // to it.
    if (gUISettings == nullptr)
        TRACE_ERR("gUISettings is NULL");
    else
        QQmlEngine::setObjectOwnership(gUISettings, QQmlEngine::CppOwnership);
    return gUISettings;
}

cUISettings* cUISettings::Instance()
{
    if (gUISettings == nullptr)
        TRACE_ERR("gUISettings is NULL");
    return gUISettings;
}

cUISettings* cUISettings::CreateGlobal()
{
    if (gUISettings == nullptr)
        gUISettings = new cUISettings();
    return gUISettings;
}
