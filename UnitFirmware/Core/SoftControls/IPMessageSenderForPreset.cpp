/*
 * Turns a key's custom IP message into the scene record and sends such a record on a thread that
 * the constructor starts. The sending itself is cIPMessageSender::Send, so both kinds of message
 * pass the same address, length and type checks.
 */
#include "UnitFirmware/Core/SoftControls/IPMessageSenderForPreset.h"

#include <cstring>

sCustomIPMessageForPresets sCustomIPMessageForPresets::FromKeyMessage(sCustomIPMessage const& key)
{
    sCustomIPMessageForPresets r;
    // Clears the message bytes past mLength too, which the copy below leaves untouched.
    std::memset(&r, 0, sizeof(r));
    r.mSendType = key.mSendType;
    std::memcpy(r.mAddress, key.mAddress, sizeof(r.mAddress));
    r.mAddress[kAddressLength - 1] = '\0';
    r.mPort = key.mPort;
    r.mLength = qMin<UWORD>(key.mLength, sCustomIPMessage::kMaxMessageLength);
    std::memcpy(r.mMessage, key.mMessage, r.mLength);
    return r;
}

cIPMessageSenderForPreset::cIPMessageSenderForPreset(sCustomIPMessageForPresets const& message)
{
    std::memcpy(&mMessage, &message, sizeof(mMessage));
    start(QThread::InheritPriority);
}

cIPMessageSenderForPreset::~cIPMessageSenderForPreset()
{
    // run() reads mMessage and writes mFinished, so neither may go before the thread ends.
    wait();
}

void cIPMessageSenderForPreset::run()
{
    cIPMessageSender::Send(mMessage.mSendType, mMessage.mAddress, mMessage.mPort, mMessage.mMessage, mMessage.mLength,
                           sCustomIPMessageForPresets::kMaxMessageLength);
    // Set while the thread is still ending: an owner that sees it still has to wait() before
    // deleting.
    mFinished.store(true);
}
