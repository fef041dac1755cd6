#pragma once
// The thread of the unit's MIDI server: an event loop that owns the server, its listening
// socket, the logins and every connection's socket. The unit's top object makes it unless
// external control is off, and stops it (with quit, wait and delete) when the unit ends.

#include <QThread>

#include <atomic>
#include <vector>

class cMIDIManager;
class cTCPMidiServer;
class cUserProfileManager;

class cTCPMidiServerThread : public QThread
{
public:
    // encrypted: TLS with a login on 51327, otherwise raw MIDI on 51325. loopbackOnly: listen on
    // 127.0.0.1 only (a unit run on a desktop serves no other machine), otherwise on every
    // IPv4 address.
    cTCPMidiServerThread(bool encrypted, cUserProfileManager* profiles, bool loopbackOnly = false);
    // Stops the loop and waits for it; then deletes the connections' relays, under the
    // message-poll lock (which the caller may hold already). Stop it by deleting it.
    ~cTCPMidiServerThread() override;

    bool IsEncrypted() const { return mEncrypted; }
    cUserProfileManager* GetUserProfileManager() const { return mProfiles; }
    bool IsLoopbackOnly() const { return mLoopbackOnly; }
    // Whether the server has been made and listens if it can (any thread).
    bool IsServerSetUp() const { return mServerSetUp.load(); }

    // Set once the thread is being stopped: the server thread then gives up waiting for the
    // message-poll lock, since its holder may be the one waiting for the thread to end.
    bool IsStopping() const { return mStopping.load(); }
    // Relays whose connections went with the server: the server thread leaves them to be
    // deleted here, under the lock it can no longer wait for.
    void KeepRelayForDeletion(cMIDIManager* relay);

protected:
    void run() override;

private:
    bool const mEncrypted;
    cUserProfileManager* const mProfiles;
    bool const mLoopbackOnly;
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mServerSetUp{false};
    std::vector<cMIDIManager*> mRelaysLeft;
};
