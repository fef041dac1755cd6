#pragma once
// One strip of a controller simulator: its keys with their lamps, its LCD screen, its
// rotaries or fader and the rotary's push switch, each a local driver with a network object
// of its own ("Sim %d" followed by the controller's object name, so simulators never clash),
// linked parameter for parameter with the unit's manager of the slot, where a real
// controller's objects would be linked. A control the controller type lacks stays null.
#include "SystemManager/IPController/SystemManagerControllers.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class cQtBooleanSwitchDriver;
class cQtIntegerSwitchDriver;
class cQtSignalSlotContinuousControllerDriver;
class cQtSignalSlotLCDScreenDriver;

class cIPCSimulatorStripBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(cQtBooleanSwitchDriver* upperSwitchDriver READ upperSwitchDriver CONSTANT)
    Q_PROPERTY(cQtBooleanSwitchDriver* lowerSwitchDriver READ lowerSwitchDriver CONSTANT)
    Q_PROPERTY(cQtIntegerSwitchDriver* upperLEDDriver READ upperLEDDriver CONSTANT)
    Q_PROPERTY(cQtIntegerSwitchDriver* lowerLEDDriver READ lowerLEDDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotLCDScreenDriver* screenDriver READ screenDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* mainContinuousControllerDriver READ
                   mainContinuousControllerDriver CONSTANT)
    Q_PROPERTY(cQtSignalSlotContinuousControllerDriver* shiftContinuousControllerDriver READ
                   shiftContinuousControllerDriver CONSTANT)
    Q_PROPERTY(cQtBooleanSwitchDriver* shiftControlDriver READ shiftControlDriver CONSTANT)
    Q_PROPERTY(int stripIndex READ stripIndex CONSTANT)
public:
    // The range a continuous control starts with (-59 dB to +10 dB as gain words) until the
    // unit's own arrives.
    static constexpr UWORD DEFAULT_CC_MINIMUM = 17664;
    static constexpr UWORD DEFAULT_CC_MAXIMUM = 35328;
    static constexpr UBYTE POLL_DIVISOR = 50;

    cIPCSimulatorStripBackend(QString const& unitPrefix, int type, int slot, int stripIndex,
                              QString const* driverPrefix, QObject* parent);
    ~cIPCSimulatorStripBackend() override;

    void CreateDrivers();
    // 0 makes the links with the unit's manager of the slot, 255 undoes them.
    void CreateAssignments(UBYTE remove);
    // The unit's screen manager at path to this strip's screen, one way.
    void LinkLCDScreen(char const* path, UBYTE remove);
    void SetTypeIndex(int slot) { mSlot = slot; }
    void DestroyDrivers();

    // The unit object a simulator of the type and slot drives ("RP6 Manager 01", "GPIO
    // Manager"), after the prefix; empty for a type without one.
    static QByteArray ManagerPath(QString const& unitPrefix, int type, int slot);
    // The unit's screen manager of the strip ("RP6 - 1 LCD Screen Manager 01"), after the prefix.
    static QByteArray ScreenManagerPath(QString const& unitPrefix, int type, int slot, int stripIndex);

    cQtBooleanSwitchDriver* upperSwitchDriver() const { return mUpperSwitch; }
    cQtBooleanSwitchDriver* lowerSwitchDriver() const { return mLowerSwitch; }
    cQtIntegerSwitchDriver* upperLEDDriver() const { return mUpperLED; }
    cQtIntegerSwitchDriver* lowerLEDDriver() const { return mLowerLED; }
    cQtSignalSlotLCDScreenDriver* screenDriver() const { return mScreen; }
    cQtSignalSlotContinuousControllerDriver* mainContinuousControllerDriver() const { return mMainCC; }
    cQtSignalSlotContinuousControllerDriver* shiftContinuousControllerDriver() const { return mShiftCC; }
    cQtBooleanSwitchDriver* shiftControlDriver() const { return mShiftControl; }
    int stripIndex() const { return mStripIndex; }
    int Slot() const { return mSlot; }
    int Type() const { return mType; }

private:
    QByteArray DriverName(char const* format, int number) const;
    // A switch or LED driver with its network object, owned by this strip.
    template <class tDriver>
    tDriver* MakeSwitch(char const* format, int number);
    cQtSignalSlotContinuousControllerDriver* MakeCC(int number);

    QString mUnitPrefix;
    int mType;
    int mSlot;
    int mStripIndex;
    QString const* mDriverPrefix;
    cQtBooleanSwitchDriver* mUpperSwitch = nullptr;
    cQtBooleanSwitchDriver* mLowerSwitch = nullptr;
    cQtSignalSlotLCDScreenDriver* mScreen = nullptr;
    cQtIntegerSwitchDriver* mUpperLED = nullptr;
    cQtIntegerSwitchDriver* mLowerLED = nullptr;
    cQtSignalSlotContinuousControllerDriver* mMainCC = nullptr;
    cQtSignalSlotContinuousControllerDriver* mShiftCC = nullptr;
    cQtBooleanSwitchDriver* mShiftControl = nullptr;
};
