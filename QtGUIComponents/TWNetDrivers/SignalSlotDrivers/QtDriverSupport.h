#pragma once
// What the QML drivers share: making and releasing their network object from the GUI thread
// under the message-poll lock, the poll divisor, and the registration of their value types.
//
// A driver's network object runs on the message-poll thread (action tick, message dispatch)
// and calls into the driver there; QML and the backends use the driver on the GUI thread.
// So every creation, deletion and write into a driver's network object from the GUI thread
// holds the message-poll lock, and the driver's signals from the message-poll thread reach
// GUI-thread receivers queued (their argument types are registered by name for that).
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace nQtDriverSupport
{
// Registers GAIN, UWORD and UBYTE by name, so that signals carrying them can be queued and
// QML can read and write properties of those types. Safe to call more than once.
void RegisterDriverMetaTypes();

// Registers the QML drivers of the module "TWDrivers" 1.0 (and the value types above).
void RegisterDriverQmlTypes();

// Deletes the driver's network object, if it has one, under the message-poll lock (the
// object unregisters itself and leaves its links).
void ReleaseNetObject(cAudioDriver& driver);

// Checks a name given to a driver: false for an empty name. A driver that has a network
// object already logs "Driver already has a net object" and releases it, as DestroyDriver
// does, so that no object stays registered and bound to the driver.
bool PrepareForNewName(cAudioDriver& driver, QString const& name);

// The name as the registry takes it (8-bit, local encoding).
QByteArray RegistryName(QString const& name);

// The network object's registered name, or empty without one.
QString NetObjectName(cAudioDriver const& driver);

// A driver's read signal, every divisor-th round (256 for 0) from the round its network
// object was made. Its network object is ticked on demand: in the round the signal is due
// and in the round after each change of the driver's value (ChangedSoon).
class cReadClock
{
public:
    // From this round on; under the message-poll lock, where the object is made.
    void Start() { mLast = Round(); }
    // Taken at each poll: true when the read signal is due (at most once per divisor rounds).
    bool Due(UBYTE divisor)
    {
        uint64_t const d = Rounds(divisor), now = Round();
        if (now - mLast < d)
            return false;
        mLast += d * ((now - mLast) / d);
        return true;
    }
    // Rounds from now to the round the signal is due, at least 1.
    u32 RoundsUntilDue(UBYTE divisor) const
    {
        uint64_t const due = mLast + Rounds(divisor), now = Round();
        return due > now ? u32(due - now) : 1u;
    }
    // The driver's value changed: its object is polled in the next round.
    static void ChangedSoon(cAudioDriver& driver);

private:
    static uint64_t Rounds(UBYTE divisor) { return divisor ? divisor : 256; }
    static uint64_t Round();
    uint64_t mLast = 0;
};
}
