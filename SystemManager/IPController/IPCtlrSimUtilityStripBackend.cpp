/*
 * Builds the local switch and lamp drivers for the view key and six layer keys of a simulated
 * controller, and links them with the parameters of the unit's manager. One table, chosen by
 * controller type, supplies both the key numbers in the driver names and the parameter numbers, so
 * the constructor and CreateAssignment always agree. The constructor only creates the drivers;
 * CreateAssignment must follow to connect them, and DestroyDrivers ends their network side before
 * the objects themselves go.
 */
#include "SystemManager/IPController/IPCtlrSimUtilityStripBackend.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "SystemManager/IPController/IPCSimulatorStripBackend.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <cstdio>

using namespace nSystemManagerControllers;

namespace
{
// The key numbers of the view key and the first layer key, and their parameters on the
// unit's manager: the switch state and the lamp of each.
struct sUtilityKeys {
    // KeysOf fills these by position, so the order of the fields must match its brace lists.
    int viewKey, firstLayerKey;
    UWORD viewSwitch, viewLED, firstLayerSwitch, firstLayerLED;
};
// Returns false, leaving keys untouched, for a type without these keys. The layer keys are
// consecutive and the view key follows them: on the RP6, keys 13 to 18 use switch parameters 4115
// to 4120 and lamps 4134 to 4139, and view key 19 uses 4121 and 4140.
bool KeysOf(int type, sUtilityKeys& keys)
{
    switch (type) {
    case RP_6_TYPE: keys = {19, 13, 4121, 4140, 4115, 4134}; return true;
    case RP_8_TYPE: keys = {23, 17, 4125, 4148, 4119, 4142}; return true;
    default: return false;
    }
}
constexpr int LAYERS = 6;
} // namespace

// The drivers are created all together or not at all, which lets the other methods test
// mViewSwitch alone. The driver prefix may be null and then counts as empty.
cIPCtlrSimUtilityStripBackend::cIPCtlrSimUtilityStripBackend(QString const& unitPrefix, int slot, int type,
                                                             QString const* driverPrefix, QObject* parent)
    : QObject(parent), mUnitPrefix(unitPrefix), mSlot(slot), mType(type), mDriverPrefix(driverPrefix),
      mLayerSwitches(this), mLayerLEDs(this)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The two lists are members of this object, so the QML engine must not be allowed to delete
    // them.
    QQmlEngine::setObjectOwnership(&mLayerSwitches, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&mLayerLEDs, QQmlEngine::CppOwnership);
    sUtilityKeys keys{};
    // For such a type the view pointers stay null and the lists empty, so CreateAssignment and
    // DestroyDrivers find nothing to work on.
    if (!KeysOf(type, keys)) {
        if (type == RP_1_TYPE || type == RP_GPIO_TYPE) {
            mNumberOfLayers = 1;
            TRACE_ERR("IPC Sim utility strip should nt be created for this type %d", type);
        } else {
            TRACE_ERR("Unknown IPControllerType type: %d", type);
        }
        return;
    }
    mNumberOfLayers = LAYERS;
    QByteArray const prefix = driverPrefix ? driverPrefix->toLatin1() : QByteArray();
    // Gives the prefix followed by the formatted text, for example "IP Controller Soft Switch 19"
    // for the RP6 view key. The result is a temporary that lasts only until the driver's
    // constructor returns.
    auto name = [&prefix](char const* format, int number) {
        char text[MAX_OBJECT_NAME_LENGTH + 1];
        std::snprintf(text, sizeof(text), format, number);
        return prefix + static_cast<char const*>(text);
    };
    UBYTE const divisor = cIPCSimulatorStripBackend::POLL_DIVISOR;
    // Held until the constructor ends, so the whole set of drivers is created under one lock.
    cSyscallMessagesPollLocker lock;
    mViewSwitch = new cQtBooleanSwitchDriver(name("IP Controller Soft Switch %02d", keys.viewKey).constData(), divisor,
                                             true, this);
    mViewLED = new cQtIntegerSwitchDriver(name("IP Controller Soft LED %02d", keys.viewKey).constData(), divisor, true,
                                          this);
    // Keys: a click quicker than the drivers' poll still presses and releases the unit's key.
    mViewSwitch->SetSendsEveryChange(true);
    QQmlEngine::setObjectOwnership(mViewSwitch, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(mViewLED, QQmlEngine::CppOwnership);
    for (int k = 0; k < LAYERS; ++k) {
        // Children of this strip, not of the lists: they go when the strip goes.
        auto* key = new cQtBooleanSwitchDriver(
            name("IP Controller Soft Switch %02d", keys.firstLayerKey + k).constData(), divisor, true, this);
        auto* lamp = new cQtIntegerSwitchDriver(name("IP Controller Soft LED %02d", keys.firstLayerKey + k).constData(),
                                                divisor, true, this);
        key->SetSendsEveryChange(true);
        QQmlEngine::setObjectOwnership(key, QQmlEngine::CppOwnership);
        QQmlEngine::setObjectOwnership(lamp, QQmlEngine::CppOwnership);
        // The position in each list is the layer index, which CreateAssignment adds to the first
        // layer parameter; the append order therefore matters.
        mLayerSwitches.append(key);
        mLayerLEDs.append(lamp);
    }
}

// Done in the destructor body because the lists are still alive here; the drivers, as child
// objects, are deleted later by the QObject base.
cIPCtlrSimUtilityStripBackend::~cIPCtlrSimUtilityStripBackend() { DestroyDrivers(); }

// The path is built from the slot held at the time of the call, so links must be undone with 255
// before SetTypeIndex changes the slot, and made again with 0 afterwards.
void cIPCtlrSimUtilityStripBackend::CreateAssignment(UBYTE remove)
{
    sUtilityKeys keys{};
    if (!KeysOf(mType, keys) || !mViewSwitch)
        return;
    // Kept in a local variable because unit points into it for all the Link calls below.
    QByteArray const path = cIPCSimulatorStripBackend::ManagerPath(mUnitPrefix, mType, mSlot);
    char const* unit = path.constData();
    cSyscallMessagesPollLocker lock;
    mViewSwitch->Link(unit, keys.viewSwitch, remove, 0, true);
    mViewLED->Link(unit, keys.viewLED, remove, 1, false);
    // On the RP8 this covers 4119 to 4124, just below the view switch at 4125.
    for (int k = 0; k < mLayerSwitches.count(); ++k)
        mLayerSwitches.at(k)->Link(unit, UWORD(keys.firstLayerSwitch + k), remove, 0, true);
    // On the RP8 the lamps take 4142 to 4147, just below the view lamp at 4148.
    for (int k = 0; k < mLayerLEDs.count(); ++k)
        mLayerLEDs.at(k)->Link(unit, UWORD(keys.firstLayerLED + k), remove, 1, false);
}

// The pointers and lists are not cleared, so the destructor reaches the same drivers again after
// an earlier explicit call.
void cIPCtlrSimUtilityStripBackend::DestroyDrivers()
{
    cSyscallMessagesPollLocker lock;
    if (mViewSwitch)
        mViewSwitch->DestroyDriver();
    if (mViewLED)
        mViewLED->DestroyDriver();
    for (int k = 0; k < mLayerSwitches.count(); ++k)
        mLayerSwitches.at(k)->DestroyDriver();
    for (int k = 0; k < mLayerLEDs.count(); ++k)
        mLayerLEDs.at(k)->DestroyDriver();
}
