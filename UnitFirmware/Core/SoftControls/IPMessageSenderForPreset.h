#pragma once
// Sends one custom IP message (a key press or a scene's message) by TCP or as one UDP
// datagram on a short-lived thread of its own, so that a slow or absent receiver never holds
// up the unit.
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QThread>
#include <atomic>

// One stored custom IP message, 1,024 bytes.
struct sCustomIPMessageForPresets {
    static constexpr int kAddressLength = sCustomIPMessage::kAddressLength;
    static constexpr int kMaxMessageLength = 1000;
    SLONG mSendType;                    // 0 TCP, 1 UDP
    char mAddress[kAddressLength];      // dotted IPv4 text, NUL-terminated within the field
    UWORD mPort;
    UWORD mLength;                      // at most 1,000
    UBYTE mMessage[kMaxMessageLength];

    // The record of a key's message.
    static sCustomIPMessageForPresets FromKeyMessage(sCustomIPMessage const& key);
};
static_assert(sizeof(sCustomIPMessageForPresets) == 1024, "custom IP message record is 1,024 bytes");

class cIPMessageSenderForPreset : public QThread
{
public:
    enum eSendType : SLONG { TCP_SEND = 0, UDP_SEND = 1 };
    static constexpr int CONNECT_TIMEOUT_MS = 30000;
    static constexpr int WRITE_TIMEOUT_MS = 30000;
    static constexpr int LINGER_MS = 1000;
    static constexpr int DISCONNECT_TIMEOUT_MS = 1000;

    // Copies the record and starts sending at once, at the creating thread's priority.
    explicit cIPMessageSenderForPreset(sCustomIPMessageForPresets& message);
    ~cIPMessageSenderForPreset() override;

    bool IsFinished() const { return mFinished.load(); }

    // Exactly three dots before the terminator, and an IPv4 address to the Qt parser.
    static bool IsStringADottedIPAddress(const char* text);

protected:
    void run() override;

private:
    void DoTCPSend();
    void DoUDPSend();

    sCustomIPMessageForPresets mMessage;
    std::atomic<bool> mFinished{false};
};
