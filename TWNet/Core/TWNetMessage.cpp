/*
 * Gives method numbers readable names and manages the heap buffer behind a protocol message. Each
 * message owns its buffer: copies are deep, and a length change within the capacity keeps the same
 * memory. Assignment goes through CopyFrom, which sizes the buffer with SetLength before copying,
 * so a message object can be reused without allocating again.
 */
#include "TWNetMessage.h"

#include <QByteArray>
#include <QString>
#include <cstring>

namespace {
// Indexed by method number, so the order has to match eTWNetSystemMethod: entry 16 is M_REG_TOCK.
char const* const kSystemMethodNames[] = {
    "M_INVALID_MESSAGE", "M_REG_TICK", "M_REPLY_OK", "M_REPLY_FAIL", "M_REG_FIND_OBJECT",
    "M_TEST_PRINT_REGISTRY", "M_OBJECT_ADD_TO_INFORM_LIST", "M_OBJECT_REMOVE_FROM_INFORM_LIST",
    "M_OBJECT_ADD_TO_DELETE_LIST", "M_OBJECT_DELETED", "M_ALL_SET_CURRENT_STORE", "M_ALL_GET_CURRENT_STORE",
    "M_ALL_COPY_DEFAULT_TO_CURRENT_STORE", "M_OBJECT_REMOVE_FROM_DELETE_LIST",
    "M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED", "M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE", "M_REG_TOCK",
    "M_TEST_PRINT_MESS_POOLS", "M_CURRENT_STORE_TRACKING_CHANGES", "M_ALL_RELATIVE_UPDATE_CURRENT_STORE",
};
} // namespace

char const* TWNetSystemMethodName(UWORD method)
{
    return method < sizeof(kSystemMethodNames) / sizeof(kSystemMethodNames[0]) ? kSystemMethodNames[method] : nullptr;
}

char const* TWNetMethodDescription(UWORD method, int& adjusted)
{
    // One buffer per thread: a returned "Is: ..." text holds until the same thread next describes
    // a named system method.
    static thread_local char text[64];
    // The higher base is tested first, since parameter methods lie above both bases: 0x1003 gives
    // 3 here, 0x0105 gives 5 in the next range.
    if (method >= PARAMETER_BASE) {
        adjusted = method - PARAMETER_BASE;
        return "PARAMETER_BASE method";
    }
    if (method >= NON_PARAMETER_BASE) {
        adjusted = method - NON_PARAMETER_BASE;
        return "NON_PARAMETER_BASE method";
    }
    adjusted = method;
    char const* name = TWNetSystemMethodName(method);
    if (!name)
        return "unspecified base method";
    snprintf(text, sizeof(text), "Is: %s", name);
    return text;
}

cTWNetMessage::cTWNetMessage()
    : mConnectionId(INVALID_CONNECTION_ID), mDestination(INVALID_HANDLE), mSource(0), mMethod(0),
      mLength(0), mCapacity(0), mData(nullptr)
{
}

cTWNetMessage::cTWNetMessage(UWORD size)
    : mConnectionId(INVALID_CONNECTION_ID), mDestination(INVALID_HANDLE), mSource(0), mMethod(0),
      mLength(size), mCapacity(size), mData(size ? new UBYTE[size] : nullptr)
{
    if (mData)
        memset(mData, 0, size);
}

// The copy's capacity is the source's length, so spare room is not carried over; an empty source
// gives a null buffer.
cTWNetMessage::cTWNetMessage(cTWNetMessage const& other)
    : mConnectionId(other.mConnectionId), mDestination(other.mDestination), mSource(other.mSource),
      mMethod(other.mMethod), mLength(other.mLength), mCapacity(other.mLength),
      mData(other.mLength ? new UBYTE[other.mLength] : nullptr)
{
    if (mLength)
        memcpy(mData, other.mData, mLength);
}

cTWNetMessage& cTWNetMessage::operator=(cTWNetMessage const& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

cTWNetMessage::~cTWNetMessage() { delete[] mData; }

void cTWNetMessage::SetLength(UWORD n)
{
    // Only growth replaces and zeroes the buffer. Within the capacity old bytes stay: after length
    // 6, then 2, then 6 again, bytes 2 to 5 still hold their earlier values.
    if (n > mCapacity) {
        delete[] mData;
        mData = new UBYTE[n];
        memset(mData, 0, n);
        mCapacity = n;
    }
    mLength = n;
}

void cTWNetMessage::CopyFrom(cTWNetMessage const& other)
{
    mConnectionId = other.mConnectionId;
    mDestination = other.mDestination;
    mSource = other.mSource;
    mMethod = other.mMethod;
    SetLength(other.mLength);
    if (mLength)
        memcpy(mData, other.mData, mLength);
}

void cTWNetMessage::SetDataBufferString(char const* text, int offset)
{
    size_t n = strlen(text) + 1;
    memcpy(mData + offset, text, n);
}

void cTWNetMessage::SetDataBufferQString(QString const& text, int offset)
{
    QByteArray utf8 = text.toUtf8();
    memcpy(mData + offset, utf8.constData(), static_cast<size_t>(utf8.size()));
    mData[offset + utf8.size()] = 0;
}

int cTWNetMessage::GetQStringLength(QString const& text) { return text.toUtf8().size() + 1; }

bool cTWNetMessage::IsStringTerminated(int offset) const
{
    // Also turns away an empty message, whose buffer may be null.
    if (offset < 0 || offset >= static_cast<int>(mLength))
        return false;
    return memchr(mData + offset, 0, static_cast<size_t>(mLength - offset)) != nullptr;
}
