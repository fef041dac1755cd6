#include "UnitFirmware/Core/MIDI/TCPMidiServerThread.h"

#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/MIDI/MIDIManager.h"
#include "UnitFirmware/Core/MIDI/TCPMidiServer.h"

#include <QHostAddress>
#include <QSslSocket>

cTCPMidiServerThread::cTCPMidiServerThread(bool encrypted, cUserProfileManager* profiles, bool loopbackOnly)
    : mEncrypted(encrypted), mProfiles(profiles), mLoopbackOnly(loopbackOnly)
{
    setObjectName(QStringLiteral("MIDI Server"));   // the thread's name in the system's lists
    // Qt's TLS support is initialised before the server's thread starts, on the thread that
    // makes it: its first use on two threads at once takes Qt's locks in opposite orders.
    // The program's main has normally done so already, before any thread started.
    if (mEncrypted)
        QSslSocket::supportsSsl();
}

cTCPMidiServerThread::~cTCPMidiServerThread()
{
    mStopping = true;
    // Held while the server goes: no relay is ticked meanwhile, whose port is then deleted.
    // The server thread, stopping, never waits for it.
    cSyscallMessagesPollLocker lock;
    quit();
    wait();
    for (cMIDIManager* relay : mRelaysLeft)
        delete relay;
    mRelaysLeft.clear();
}

void cTCPMidiServerThread::KeepRelayForDeletion(cMIDIManager* relay)
{
    if (relay)
        mRelaysLeft.push_back(relay);
}

void cTCPMidiServerThread::run()
{
    setPriority(QThread::NormalPriority);
    auto* server = new cTCPMidiServer(mEncrypted, mProfiles,
                                      QHostAddress(mLoopbackOnly ? QHostAddress::LocalHost : QHostAddress::AnyIPv4), this);
    mServerSetUp = true;
    exec();
    // The loop ends only when the thread is stopped: whoever stopped it may hold the lock.
    mStopping = true;
    delete server;
}
