#pragma once
// Guards for tests that broadcast. They run only where nothing can leave the machine: in a
// network namespace of the test's own that holds nothing but loopback.
#include <QString>

// True when this process is in a network namespace other than init's (when that can be
// told) and every interface in it is a loopback interface.
bool InPrivateLoopbackNamespace();

// Gives the namespace's loopback a second address, 127.0.0.2/8 with broadcast
// 127.255.255.255 (label lo:1), so that code which walks the IPv4 interfaces and skips
// 127.0.0.1 has one interface to broadcast on. Refuses (false, reason filled in) outside a
// private loopback namespace. Removed again by the destructor.
class cLoopbackBroadcastAddress
{
public:
    cLoopbackBroadcastAddress();
    ~cLoopbackBroadcastAddress();
    bool IsReady() const { return mReady; }
    QString Reason() const { return mReason; }

private:
    bool mReady = false;
    bool mAdded = false;
    QString mReason;
};
