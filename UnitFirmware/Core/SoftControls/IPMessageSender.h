#pragma once
// Sends one custom IP message (an IP Control key's, or a scene's) by TCP or as one UDP
// datagram on a short-lived thread of its own, so that a slow or absent receiver never holds
// up the unit. This build sends only to its own host (127.0.0.0/8): a unit run on the desktop
// never sends to the network around it.
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/Trace.h"

#include <QThread>
#include <atomic>

class cIPMessageSender : public QThread
{
public:
    enum eSendType : SLONG { TCP_SEND = 0, UDP_SEND = 1 };
    static constexpr int CONNECT_TIMEOUT_MS = 30000;
    static constexpr int WRITE_TIMEOUT_MS = 30000;
    static constexpr int LINGER_MS = 1000;
    static constexpr int DISCONNECT_TIMEOUT_MS = 1000;

    // Copies the message and starts sending at once, at the creating thread's priority.
    explicit cIPMessageSender(sCustomIPMessage const& message);
    ~cIPMessageSender() override;

    bool IsFinished() const { return mFinished.load(); }

    // Strict dotted decimal: four parts of 1-3 decimal digits, each at most 255, no leading
    // zero (a part such as "010" reads as octal to inet_aton-style parsers, so the user's
    // "192.168.1.010" could mean 192.168.1.8 elsewhere), nothing before, between or after.
    static bool IsStringADottedIPAddress(const char* text);
    // The address of such a text, host order, into address; false for any other text.
    static bool ParseDottedIPAddress(const char* text, quint32& address);
    // One send, on the calling thread. The address is read from its 16-byte field only (its
    // last byte taken as the end); a length above maxLength sends nothing.
    static void Send(SLONG sendType, char const* addressField, UWORD port, UBYTE const* bytes, int length,
                     int maxLength);

protected:
    void run() override;

private:
    sCustomIPMessage mMessage;
    std::atomic<bool> mFinished{false};
};

// A fixed number of sender slots. A new send takes the first free slot, freeing finished
// senders on the way; when every slot holds a running sender nothing is sent.
template <typename Sender, int N>
class tIPMessageSenderSlots
{
public:
    tIPMessageSenderSlots() = default;
    tIPMessageSenderSlots(tIPMessageSenderSlots const&) = delete;
    tIPMessageSenderSlots& operator=(tIPMessageSenderSlots const&) = delete;
    // A sender still running is left to finish on its own and is deleted when it has.
    ~tIPMessageSenderSlots()
    {
        for (Sender*& sender : mSenders) {
            if (sender == nullptr)
                continue;
            if (sender->IsFinished()) {
                sender->wait();
                delete sender;
            } else {
                QObject::connect(sender, &QThread::finished, sender, &QObject::deleteLater);
                if (sender->isFinished())
                    sender->deleteLater();
            }
            sender = nullptr;
        }
    }

    template <typename Message>
    bool Start(Message const& message)
    {
        for (Sender*& sender : mSenders) {
            if (sender && sender->IsFinished()) {
                sender->wait();
                delete sender;
                sender = nullptr;
            }
            if (sender == nullptr) {
                sender = new Sender(message);
                return true;
            }
        }
        TRACE_DIAG("No room for IP Message Sender");
        return false;
    }

    int Count() const
    {
        int n = 0;
        for (Sender* sender : mSenders)
            n += sender ? 1 : 0;
        return n;
    }

    // Waits for every sender and frees its slot.
    void WaitForAll()
    {
        for (Sender*& sender : mSenders) {
            if (sender == nullptr)
                continue;
            sender->wait();
            delete sender;
            sender = nullptr;
        }
    }

private:
    Sender* mSenders[N] = {};
};
