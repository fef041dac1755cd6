#pragma once
// The sender of a scene's custom IP message: cIPMessageSender's twin for the 1,024-byte record
// that "Custom IP Send" and the scenes keep.
#include "UnitFirmware/Core/SoftControls/IPMessageSender.h"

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
    static constexpr SLONG TCP_SEND = cIPMessageSender::TCP_SEND;
    static constexpr SLONG UDP_SEND = cIPMessageSender::UDP_SEND;

    // Copies the record and starts sending at once, at the creating thread's priority.
    explicit cIPMessageSenderForPreset(sCustomIPMessageForPresets const& message);
    ~cIPMessageSenderForPreset() override;

    bool IsFinished() const { return mFinished.load(); }

    static bool IsStringADottedIPAddress(const char* text) { return cIPMessageSender::IsStringADottedIPAddress(text); }

protected:
    void run() override;

private:
    sCustomIPMessageForPresets mMessage;
    std::atomic<bool> mFinished{false};
};
