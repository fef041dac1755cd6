/*
 * Builds the local drivers of one strip and links them with the unit's manager objects. The
 * constructor creates the drivers the type calls for; CreateAssignments then adds the strip index
 * to a table of first parameters and links each driver that exists, so a null pointer is what
 * marks a missing control. Object names count from 1, while slots and strips are kept from 0.
 * Creating, linking and destroying hold the syscall poll lock, and links must be undone with the
 * same slot they were made with.
 */
#include "SystemManager/IPController/IPCSimulatorStripBackend.h"

#include "IPController/Common/LCDScreenNetObject.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/IPController/QtSignalSlotLCDScreenDriver.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <cstdio>

using namespace nSystemManagerControllers;

namespace
{
constexpr char const* SWITCH = "IP Controller Soft Switch %02d";
constexpr char const* LED = "IP Controller Soft LED %02d";
constexpr char const* SCREEN = "IP Controller LCD Screen %02d";
constexpr char const* CC = "IP Controller Continuous Ctlr %02d";
constexpr char const* SHIFT = "IP Controller Latching Switch Control %02d";

// Where a strip's controls sit on the unit's manager: parameter n of a block is the block's
// first plus the strip index; 0 where the type has no such control.
struct sStripParameters {
    UWORD upperSwitch, upperLED, lowerSwitch, lowerLED, mainValue, mainRange, shiftValue, shiftRange, shiftSwitch;
};
// Fills p for a known type; for any other it returns false and leaves p as it was. On RP_6_TYPE
// the upper switches take 4103 to 4108 and the lower ones start at 4109, so a strip index of 6
// would already run into the next block.
bool ParametersOf(int type, sStripParameters& p)
{
    switch (type) {
    case RP_6_TYPE: p = {4103, 4122, 4109, 4128, 4153, 4177, 4159, 4183, 4141}; return true;
    case RP_8_TYPE: p = {4103, 4126, 4111, 4134, 4149, 4165, 0, 0, 0}; return true;
    case RP_1_TYPE: p = {0, 0, 0, 0, 4105, 4109, 4106, 4110, 4103}; return true;
    case RP_GPIO_TYPE: p = {4098, 4106, 0, 0, 0, 0, 0, 0, 0}; return true;
    case INTERNAL_GPIO_TYPE: p = {4096, 4098, 0, 0, 0, 0, 0, 0, 0}; return true;
    default: return false;
    }
}

// The screen's parameters that carry values (synced on linking), and those that only carry
// changes: the two button states and the meter.
constexpr UWORD SYNCED_SCREEN_PARAMETERS[] = {0x1000, 0x1001, 0x1002, 0x1004, 0x1005,
                                              0x1006, 0x1007, 0x1009, 0x100B, 0x100C};
constexpr UWORD UNSYNCED_SCREEN_PARAMETERS[] = {0x1003, 0x100A, 0x1008};

// Takes the pointer by reference so that it ends up null, which makes a second call do nothing.
// That matters because the destructor calls DestroyDrivers again after the simulator has already
// done so. DestroyDriver is called at once, while the driver itself is deleted later by the event
// loop.
template <class tDriver>
void Release(tDriver*& driver)
{
    if (!driver)
        return;
    driver->DestroyDriver();
    driver->deleteLater();
    driver = nullptr;
}
} // namespace

cIPCSimulatorStripBackend::cIPCSimulatorStripBackend(QString const& unitPrefix, int type, int slot, int stripIndex,
                                                     QString const* driverPrefix, QObject* parent)
    : QObject(parent), mUnitPrefix(unitPrefix), mType(type), mSlot(slot), mStripIndex(stripIndex),
      mDriverPrefix(driverPrefix)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    CreateDrivers();
}

cIPCSimulatorStripBackend::~cIPCSimulatorStripBackend()
{
    // The drivers are children; their network objects go under the lock.
    DestroyDrivers();
}

// Slot 2 of RP_8_TYPE gives the prefix followed by "RP8 Manager 03". The internal GPIO manager has
// no number in its name, so its slot is ignored.
QByteArray cIPCSimulatorStripBackend::ManagerPath(QString const& unitPrefix, int type, int slot)
{
    char const* format = nullptr;
    switch (type) {
    case RP_6_TYPE: format = "RP6 Manager %02d"; break;
    case RP_8_TYPE: format = "RP8 Manager %02d"; break;
    case RP_1_TYPE: format = "RP1 Manager %02d"; break;
    case RP_GPIO_TYPE: format = "RPGPIO Manager %02d"; break;
    case INTERNAL_GPIO_TYPE: return unitPrefix.toLatin1() + "GPIO Manager";
    default: return QByteArray();
    }
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    std::snprintf(name, sizeof(name), format, slot + 1);
    return unitPrefix.toLatin1() + static_cast<char const*>(name);
}

// Slot 0, strip 2 of RP_6_TYPE gives the prefix and "RP6 - 1 LCD Screen Manager 03". Any type
// other than the first two falls to the RP1 name; CreateAssignments asks only for strips with a
// screen, and CreateDrivers gives none to the GPIO types.
QByteArray cIPCSimulatorStripBackend::ScreenManagerPath(QString const& unitPrefix, int type, int slot, int stripIndex)
{
    char const* model = type == RP_6_TYPE ? "RP6 -" : type == RP_8_TYPE ? "RP8 -" : "RP1 -";
    // The manager's own name prefix: the model and slot, cut as the unit cuts it.
    char shortName[10];
    // Ten bytes hold nine characters and the terminator: slot 0 makes the seven of "RP6 - 1", and
    // a three-digit number still just fits.
    std::snprintf(shortName, sizeof(shortName), "%s %d", model, slot + 1);
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    std::snprintf(name, sizeof(name), "%s LCD Screen Manager %02d", shortName, stripIndex + 1);
    return unitPrefix.toLatin1() + static_cast<char const*>(name);
}

QByteArray cIPCSimulatorStripBackend::DriverName(char const* format, int number) const
{
    char name[MAX_OBJECT_NAME_LENGTH + 1];
    std::snprintf(name, sizeof(name), format, number);
    return (mDriverPrefix ? mDriverPrefix->toLatin1() : QByteArray()) + static_cast<char const*>(name);
}

template <class tDriver>
tDriver* cIPCSimulatorStripBackend::MakeSwitch(char const* format, int number)
{
    auto* driver = new tDriver(DriverName(format, number).constData(), POLL_DIVISOR, true, this);
    // The driver has this strip as its parent, and the explicit C++ ownership keeps the QML engine
    // from collecting it once script code has held it.
    QQmlEngine::setObjectOwnership(driver, QQmlEngine::CppOwnership);
    return driver;
}

cQtSignalSlotContinuousControllerDriver* cIPCSimulatorStripBackend::MakeCC(int number)
{
    auto* driver = new cQtSignalSlotContinuousControllerDriver(
        DriverName(CC, number).constData(), DEFAULT_CC_MINIMUM, DEFAULT_CC_MAXIMUM, false, POLL_DIVISOR, this);
    QQmlEngine::setObjectOwnership(driver, QQmlEngine::CppOwnership);
    return driver;
}

// Upper and lower rows share one number series: on RP_6_TYPE strip 0 has switches 1 and 7 and
// strip 5 has 6 and 12, while on RP_8_TYPE the lower row starts at 9. Pointers of controls the
// type lacks are not touched and stay null. A second call without DestroyDrivers in between would
// overwrite the pointers to the existing drivers.
void cIPCSimulatorStripBackend::CreateDrivers()
{
    int const n = mStripIndex;
    cSyscallMessagesPollLocker lock;
    auto makeScreen = [this](int number) {
        mScreen = new cQtSignalSlotLCDScreenDriver(DriverName(SCREEN, number).constData(), this);
        QQmlEngine::setObjectOwnership(mScreen, QQmlEngine::CppOwnership);
    };
    switch (mType) {
    case RP_6_TYPE:
        mUpperSwitch = MakeSwitch<cQtBooleanSwitchDriver>(SWITCH, n + 1);
        mUpperLED = MakeSwitch<cQtIntegerSwitchDriver>(LED, n + 1);
        mLowerSwitch = MakeSwitch<cQtBooleanSwitchDriver>(SWITCH, n + 7);
        mLowerLED = MakeSwitch<cQtIntegerSwitchDriver>(LED, n + 7);
        makeScreen(n + 1);
        mMainCC = MakeCC(n + 1);
        mShiftCC = MakeCC(n + 7);
        mShiftControl = MakeSwitch<cQtBooleanSwitchDriver>(SHIFT, n + 1);
        break;
    case RP_8_TYPE:
        mUpperSwitch = MakeSwitch<cQtBooleanSwitchDriver>(SWITCH, n + 1);
        mUpperLED = MakeSwitch<cQtIntegerSwitchDriver>(LED, n + 1);
        mLowerSwitch = MakeSwitch<cQtBooleanSwitchDriver>(SWITCH, n + 9);
        mLowerLED = MakeSwitch<cQtIntegerSwitchDriver>(LED, n + 9);
        makeScreen(n + 1);
        mMainCC = MakeCC(n + 1);
        break;
    case RP_1_TYPE:
        makeScreen(1);
        mMainCC = MakeCC(1);
        mShiftCC = MakeCC(7);
        mShiftControl = MakeSwitch<cQtBooleanSwitchDriver>(SHIFT, 1);
        break;
    case RP_GPIO_TYPE:
    case INTERNAL_GPIO_TYPE:
        mUpperSwitch = MakeSwitch<cQtBooleanSwitchDriver>(SWITCH, n + 1);
        mUpperLED = MakeSwitch<cQtIntegerSwitchDriver>(LED, n + 1);
        break;
    default: TRACE_ERR("Cannot Create Strip for invalid IP Manager type %d", mType); break;
    }
    // Keys: a click quicker than the drivers' poll still presses and releases the unit's key.
    for (cQtBooleanSwitchDriver* key : {mUpperSwitch, mLowerSwitch, mShiftControl})
        if (key)
            key->SetSendsEveryChange(true);
}

// Making and undoing links run through the same code with the same names and numbers, and differ
// just in remove. For strip 2 of RP_6_TYPE the upper switch is linked with parameter 4103 + 2 =
// 4105, its LED with 4122 + 2 = 4124 and the main value with 4153 + 2 = 4155.
void cIPCSimulatorStripBackend::CreateAssignments(UBYTE remove)
{
    sStripParameters p{};
    if (!ParametersOf(mType, p)) {
        TRACE_ERR("Unknown Manager type %d", mType);
        return;
    }
    QByteArray const path = ManagerPath(mUnitPrefix, mType, mSlot);
    char const* unit = path.constData();
    UWORD const n = UWORD(mStripIndex);
    cSyscallMessagesPollLocker lock;
    // Keys both ways without sync: a press reaches the unit, the unit's state comes back.
    if (mUpperSwitch)
        mUpperSwitch->Link(unit, UWORD(p.upperSwitch + n), remove, 0, true);
    if (mLowerSwitch)
        mLowerSwitch->Link(unit, UWORD(p.lowerSwitch + n), remove, 0, true);
    // Lamps only from the unit, synced so they show its state at once.
    if (mUpperLED)
        mUpperLED->Link(unit, UWORD(p.upperLED + n), remove, 1, false);
    if (mLowerLED)
        mLowerLED->Link(unit, UWORD(p.lowerLED + n), remove, 1, false);
    // An RP1 has a single strip: its parameters carry no strip offset.
    UWORD const ccOffset = mType == RP_1_TYPE ? 0 : n;
    if (mMainCC) {
        mMainCC->Link(unit, UWORD(p.mainValue + ccOffset), remove, true);
        mMainCC->LinkRange(unit, UWORD(p.mainRange + ccOffset), remove);
    }
    if (mShiftCC) {
        mShiftCC->Link(unit, UWORD(p.shiftValue + ccOffset), remove, true);
        mShiftCC->LinkRange(unit, UWORD(p.shiftRange + ccOffset), remove);
    }
    // Linked both ways like the keys, but synced like the lamps, so the switch takes on the unit's
    // state when the link is made.
    if (mShiftControl)
        mShiftControl->Link(unit, UWORD(p.shiftSwitch + ccOffset), remove, 1, true);
    if (mScreen)
        LinkLCDScreen(ScreenManagerPath(mUnitPrefix, mType, mSlot, mStripIndex).constData(), remove);
}

void cIPCSimulatorStripBackend::LinkLCDScreen(char const* path, UBYTE remove)
{
    if (!mScreen || !mScreen->GetScreenNetObject())
        return;
    char const* own = mScreen->GetScreenNetObject()->GetName();
    // CreateAssignments already holds this lock when it calls here, so the locker has to allow
    // nesting. It is taken again because the method is public and can be called by itself.
    cSyscallMessagesPollLocker lock;
    for (UWORD parameter : SYNCED_SCREEN_PARAMETERS)
        cAudioDriver::QueueLink(path, parameter, own, parameter, true, remove != 0, false);
    for (UWORD parameter : UNSYNCED_SCREEN_PARAMETERS)
        cAudioDriver::QueueLink(path, parameter, own, parameter, false, remove != 0, false);
}

void cIPCSimulatorStripBackend::DestroyDrivers()
{
    cSyscallMessagesPollLocker lock;
    Release(mUpperSwitch);
    Release(mUpperLED);
    // The screen's object goes with it, at once: its name may be taken again straight away.
    delete mScreen;
    mScreen = nullptr;
    Release(mLowerSwitch);
    Release(mLowerLED);
    Release(mMainCC);
    Release(mShiftCC);
    Release(mShiftControl);
}
