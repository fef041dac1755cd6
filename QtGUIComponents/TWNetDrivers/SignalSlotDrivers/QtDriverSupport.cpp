/*
 * Shared helpers for the signal-slot drivers: type registration for Qt and QML, access to the
 * registry router's rounds, and the naming and release of a driver's network object. A new name
 * goes through PrepareForNewName first, which releases an object the driver still holds.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotSwitchDriver.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QMetaType>
#include <QtQml/qqml.h>

namespace nQtDriverSupport
{
void RegisterDriverMetaTypes()
{
    // The static initializer runs once, however often and from whichever thread the function is
    // called.
    static bool const registered = [] {
        qRegisterMetaType<GAIN>("GAIN");
        qRegisterMetaType<UWORD>("UWORD");
        qRegisterMetaType<UBYTE>("UBYTE");
        qRegisterMetaType<SWORD>("SWORD");
        return true;
    }();
    (void)registered;
}

void RegisterDriverQmlTypes()
{
    RegisterDriverMetaTypes();
    char const* const module = "TWDrivers";
    qmlRegisterType<cQtBooleanSwitchDriver>(module, 1, 0, "QtBooleanSwitchDriver");
    qmlRegisterType<cQtIntegerSwitchDriver>(module, 1, 0, "QtIntegerSwitchDriver");
    qmlRegisterType<cQtSignalSlotSwitchDriver>(module, 1, 0, "QtSignalSlotSwitchDriver");
    qmlRegisterType<cQtSignalSlotContinuousControllerDriver>(module, 1, 0, "QtSignalSlotContinuousControllerDriver");
    qmlRegisterType<cQtSignalSlotMeterDriver>(module, 1, 0, "QtSignalSlotMeterDriver");
}

// Without a router the round is 0, so callers need no check of their own.
uint64_t cReadClock::Round() { return gRegistryRouter ? gRegistryRouter->GetRound() : 0; }

void cReadClock::ChangedSoon(cAudioDriver& driver)
{
    // Does nothing while the router or the driver's object does not exist.
    if (gRegistryRouter && driver.GetAudioObject())
        gRegistryRouter->TickObjectSoon(driver.GetAudioObject());
}

void ReleaseNetObject(cAudioDriver& driver)
{
    if (!driver.GetAudioObject())
        return;
    // The poll lock is held until the object is destroyed; a driver without an object returns
    // above without taking it.
    cSyscallMessagesPollLocker lock;
    driver.DestroyAudioObject();
}

bool PrepareForNewName(cAudioDriver& driver, QString const& name)
{
    // An empty name is refused before the release below, so it leaves an existing object in place.
    if (name.isEmpty())
        return false;
    if (driver.GetAudioObject()) {
        TRACE_ERR("Driver already has a net object");
        ReleaseNetObject(driver);
    }
    return true;
}

QByteArray RegistryName(QString const& name) { return name.toLocal8Bit(); }

QString NetObjectName(cAudioDriver const& driver)
{
    cNetObject const* object = driver.GetAudioObject();
    if (!object || !object->HasName())
        return QString();
    return QString::fromLatin1(object->GetName());
}
}
