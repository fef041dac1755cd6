#pragma once
// The TCP MIDI server's thread.
// stand-in: the full MIDI server, which listens for MIDI over TCP, replaces it.

#include <QThread>

class cUserProfileManager;

// The TCP MIDI server's thread: runs an event loop and stops cleanly. No server listens in
// this build (the MIDI server is not part of it).
class cTCPMidiServerThread : public QThread
{
public:
    cTCPMidiServerThread(bool encrypted, cUserProfileManager* profiles);
    ~cTCPMidiServerThread() override;

    bool IsEncrypted() const { return mEncrypted; }
    cUserProfileManager* GetUserProfileManager() const { return mProfiles; }

protected:
    void run() override;

private:
    bool mEncrypted;
    cUserProfileManager* mProfiles;
};
