#include "UnitFirmware/Core/MIDI/TCPMidiServerThread.h"

#include "UnitFirmware/Core/Services/UserProfileManager.h"

cTCPMidiServerThread::cTCPMidiServerThread(bool encrypted, cUserProfileManager* profiles)
    : mEncrypted(encrypted), mProfiles(profiles)
{
}

cTCPMidiServerThread::~cTCPMidiServerThread()
{
    quit();
    wait();
}

void cTCPMidiServerThread::run()
{
    setPriority(QThread::NormalPriority);
    // The MIDI server is not part of this build: nothing listens, the loop only waits to
    // be told to quit.
    exec();
}
