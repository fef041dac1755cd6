#pragma once
// The virtual front panel of a connected 32- or 16-channel unit ("SM Front Panel"): switch
// drivers for the Up, Down and Select keys and for each soft key, an LED driver per soft key,
// all linked both ways to the unit's front-panel objects, and the picture of the unit's LCD
// assembled from the screen messages the unit sends on its parameters 4115 (a part) and 4116
// (the last part of an update).
//
// Screen message: x, y, w, h (one byte each), then 3 w h bytes of red, green, blue, column by
// column. A message shorter than its header says is dropped whole; pixels that fall outside
// the 160 x 128 screen are skipped, so a faulty rectangle never writes beside the picture.
//
// Threads: screen messages are decoded on the message-poll thread into the working image,
// which no other thread touches; a complete update is handed over to the shown image under
// the mutex and announced with screenChanged, which the painted item takes on the GUI thread.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "TWNet/Core/NetObject.h"

#include <QImage>
#include <QMutex>
#include <QObject>

class cSystemManager;

class cFrontPanelBackend : public QObject, public cNetObject
{
    Q_OBJECT
    Q_PROPERTY(cQtBooleanSwitchDriver* upSwitchDriver READ upSwitchDriver CONSTANT)
    Q_PROPERTY(cQtBooleanSwitchDriver* downSwitchDriver READ downSwitchDriver CONSTANT)
    Q_PROPERTY(cQtBooleanSwitchDriver* selectSwitchDriver READ selectSwitchDriver CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* switches READ switchesModel CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* leds READ ledsModel CONSTANT)
public:
    static constexpr char const* NAME = "SM Front Panel";
    static constexpr char const* UNIT_FRONT_PANEL = "Unit Front Panel";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 45;
    static constexpr int SCREEN_WIDTH = 160;
    static constexpr int SCREEN_HEIGHT = 128;
    static constexpr int SCREEN_HEADER_LENGTH = 4;
    static constexpr UWORD KEY_PARAMETER = PARAMETER_BASE;   // of the unit's key and LED drivers
    static constexpr UWORD FIRST_SOFT_KEY = PARAMETER_BASE + 3;   // soft key k is FIRST_SOFT_KEY - 1 + k
    static constexpr UWORD SCREEN_PART = PARAMETER_BASE + 19;     // 4115
    static constexpr UWORD SCREEN_LAST_PART = PARAMETER_BASE + 20;   // 4116
    static constexpr UBYTE POLL_DIVISOR = 50;

    explicit cFrontPanelBackend(cSystemManager& systemManager);
    ~cFrontPanelBackend() override;

    cQtBooleanSwitchDriver* upSwitchDriver() const { return mUp; }
    cQtBooleanSwitchDriver* downSwitchDriver() const { return mDown; }
    cQtBooleanSwitchDriver* selectSwitchDriver() const { return mSelect; }
    QQmlObjectListModel<cQtBooleanSwitchDriver>* switches() const { return mSwitches; }
    QQmlObjectListModel<cQtIntegerSwitchDriver>* leds() const { return mLeds; }
    QQmlObjectListModelBase* switchesModel() const { return mSwitches; }
    QQmlObjectListModelBase* ledsModel() const { return mLeds; }

    // A copy of the last complete screen; null until the first one has arrived.
    QImage screen() const;

    // Writes a screen message of length bytes into the screen (an RGB32 image of the LCD's
    // size); false (traced, nothing written) for one that is cut short.
    static bool DrawScreenMessage(QImage& screen, UBYTE const* data, int length);

    void EntrypointMessage(cTWNetMessage& message) override;
    // Unregisters the network object, releases every driver's network object and deletes the
    // backend on the event loop.
    void UnregisterAndDeleteLater();

signals:
    void screenChanged();

private:
    void CreateAssignments();
    void DestroyDrivers();
    bool TakeScreenMessage(cTWNetMessage const& message);

    cSystemManager& mSystemManager;
    cQtBooleanSwitchDriver* mUp = nullptr;
    cQtBooleanSwitchDriver* mDown = nullptr;
    cQtBooleanSwitchDriver* mSelect = nullptr;
    QQmlObjectListModel<cQtBooleanSwitchDriver>* mSwitches;
    QQmlObjectListModel<cQtIntegerSwitchDriver>* mLeds;
    QImage mWorkingImage;
    QImage mShownImage;
    mutable QMutex mMutex;
    bool mRetired = false;
};
