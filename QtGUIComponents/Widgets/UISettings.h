#pragma once
// Fixed settings of the user interface, the QML singleton "UISettings" of the module
// "UISettingsSingleton" 1.0 and the global gUISettings.
#include <QColor>
#include <QObject>

class QQmlEngine;
class QJSEngine;

class cUISettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableDisplayAsConnected READ enableDisplayAsConnected CONSTANT)
    Q_PROPERTY(QColor listboxBackGroundColour READ listboxBackGroundColour CONSTANT)
public:
    cUISettings();

    bool enableDisplayAsConnected() const { return mEnableDisplayAsConnected; }
    QColor listboxBackGroundColour() const { return mListboxBackGroundColour; }

    // The singleton provider: gUISettings, or null with the error "gUISettings is NULL".
    static QObject* UISettingsSingletonProvider(QQmlEngine* engine, QJSEngine* scriptEngine);

    // gUISettings, or null with the error "gUISettings is NULL".
    static cUISettings* Instance();

    // Creates gUISettings when it does not exist yet (start-up, and the QML test set-up).
    static cUISettings* CreateGlobal();

private:
    bool mEnableDisplayAsConnected;
    QColor mListboxBackGroundColour;
};

extern cUISettings* gUISettings;
