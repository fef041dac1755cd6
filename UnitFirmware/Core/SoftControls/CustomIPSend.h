#pragma once
// "Custom IP Send": the custom IP message that scenes store (their status of this object); a
// recall sends it, at most ten at a time. Method 256 only stores a message.

#include "UnitFirmware/Core/SoftControls/IPMessageSenderForPreset.h"

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/TWNetTypes.h"

class cTWNetMessage;

class cCustomIPSend : public cNetObject
{
public:
    static constexpr char const* OBJECT_NAME = "Custom IP Send";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr int MAX_SENDERS = 10;
    static constexpr UWORD SET_MESSAGE = 256;
    static constexpr UBYTE CURRENT_VERSION = 2;
    static constexpr int WIRE_HEADER_V2 = 21;
    static constexpr int WIRE_HEADER_V1 = 20;
    static constexpr int MAX_V1_LENGTH = 50;

    cCustomIPSend();
    ~cCustomIPSend() override;

    void EntrypointMessage(cTWNetMessage& message) override;

    // Starts a sender for the stored message; false when nothing was started.
    bool SendMessage();
    sCustomIPMessageForPresets const& GetMessage() const { return mMessage; }
    int NumberOfSenders() const;
    // Waits for every sender and deletes it.
    void WaitForSenders();

    // Reads one record at the offset in the given layout version (1 or 2); false, with out
    // unchanged, when it does not fit or is longer than allowed.
    static bool FromMessage(cTWNetMessage const& message, int offset, int version, sCustomIPMessageForPresets& out);
    static void PackMessage(sCustomIPMessageForPresets const& record, cTWNetMessage& message, int offset);

private:
    sCustomIPMessageForPresets mMessage;
    tIPMessageSenderSlots<cIPMessageSenderForPreset, MAX_SENDERS> mSenders;
};
