/*
 * Checks and stores a custom IP record that arrives in a message, and hands it to a sender when it
 * came as a store. FromMessage reads a record into mMessage, PackMessage writes it out again, and
 * SendMessage starts a sender from it. EntrypointMessage chooses between them by method number. A
 * refused record leaves mMessage as it was.
 */
#include "UnitFirmware/Core/SoftControls/CustomIPSend.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"

#include <cstring>

cCustomIPSend::cCustomIPSend() : cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS)
{
    std::memset(&mMessage, 0, sizeof(mMessage));
}

cCustomIPSend::~cCustomIPSend()
{
    Unregister();
}

void cCustomIPSend::WaitForSenders()
{
    mSenders.WaitForAll();
}

bool cCustomIPSend::FromMessage(cTWNetMessage const& message, int offset, int version,
                                sCustomIPMessageForPresets& out)
{
    if (version != 1 && version != 2) {
        TRACE_ERR("Invalid Version");
        return false;
    }
    // Both layouts hold the type at 0, the address from 1, the port at 17 and the length at 19.
    // The length is one byte in version 1 (header 19 + 1 = 20) and two in version 2 (19 + 2 = 21).
    int const header = version == 1 ? WIRE_HEADER_V1 : WIRE_HEADER_V2;
    // The header must be known to fit first, because the text length checked further down is read
    // from it.
    if (!message.HasBytes(offset, header)) {
        TRACE_ERR("Custom IP message record cut short (%d bytes)", int(message.GetLength()) - offset);
        return false;
    }
    int const length = version == 1 ? message.GetDataBufferUBYTE(offset + 19) : message.GetDataBufferUWORD(offset + 19);
    int const maximum = version == 1 ? MAX_V1_LENGTH : sCustomIPMessageForPresets::kMaxMessageLength;
    if (length > maximum) {
        TRACE_ERR("Length %d greater max allowed string length", length);
        return false;
    }
    if (!message.HasBytes(offset + header, length)) {
        TRACE_ERR("Custom IP message of %d bytes cut short", length);
        return false;
    }
    sCustomIPMessageForPresets record;
    std::memset(&record, 0, sizeof(record));
    record.mSendType = message.GetDataBufferUBYTE(offset);
    // The address is read within its field and always ends inside it.
    std::memcpy(record.mAddress, message.GetDataBuffer() + offset + 1, sCustomIPMessageForPresets::kAddressLength);
    record.mAddress[sCustomIPMessageForPresets::kAddressLength - 1] = '\0';
    record.mPort = message.GetDataBufferUWORD(offset + 17);
    record.mLength = UWORD(length);
    if (length > 0)
        std::memcpy(record.mMessage, message.GetDataBuffer() + offset + header, size_t(length));
    out = record;
    return true;
}

// The caller must have sized the message for offset + 21 + mLength bytes; nothing is checked here.
void cCustomIPSend::PackMessage(sCustomIPMessageForPresets const& record, cTWNetMessage& message, int offset)
{
    message.SetDataBufferUBYTE(UBYTE(record.mSendType), offset);
    std::memcpy(message.GetDataBuffer() + offset + 1, record.mAddress, sCustomIPMessageForPresets::kAddressLength);
    message.SetDataBufferUWORD(record.mPort, offset + 17);
    message.SetDataBufferUWORD(record.mLength, offset + 19);
    if (record.mLength > 0)
        std::memcpy(message.GetDataBuffer() + offset + WIRE_HEADER_V2, record.mMessage, record.mLength);
}

void cCustomIPSend::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case SET_MESSAGE:
        FromMessage(message, 0, CURRENT_VERSION, mMessage);
        return;
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED: {
        // An empty message yields version 0, which the next test refuses.
        UBYTE const version = message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0;
        if (version != 1 && version != 2) {
            TRACE_ERR("Mismatched version numbers: %d", version);
            return;
        }
        // The record starts after the version byte. Sending depends on a successful read, so a bad
        // record does not send the older stored message again.
        if (FromMessage(message, 1, version, mMessage))
            SendMessage();
        return;
    }
    case M_ALL_GET_CURRENT_STORE: {
        // Version byte, header and text: a 10-byte text needs 1 + 21 + 10 = 32 bytes. The reply is
        // in version 2 even if the record arrived as version 1.
        cTWNetMessage reply(UWORD(1 + WIRE_HEADER_V2 + mMessage.mLength));
        reply.mConnectionId = message.mConnectionId;
        reply.mDestination = message.mSource;
        reply.mSource = GetHandle();
        reply.mMethod = M_REPLY_OK;
        reply.SetDataBufferUBYTE(CURRENT_VERSION, 0);
        PackMessage(mMessage, reply, 1);
        SyscallSendMessage(reply);
        return;
    }
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

int cCustomIPSend::NumberOfSenders() const
{
    return mSenders.Count();
}

bool cCustomIPSend::SendMessage()
{
    if (mMessage.mLength == 0)
        return false;
    return mSenders.Start(mMessage);
}
