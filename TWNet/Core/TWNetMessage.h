#pragma once
// One protocol message: connection id, destination and source handles, method, and a
// data buffer whose multi-byte values are big-endian.
#include "TWNetTypes.h"

class QString;

// System methods (0..19). 256..4095 are a class's own commands, 0x1000 + n is parameter n.
enum eTWNetSystemMethod : UWORD {
    M_INVALID_MESSAGE = 0,
    M_REG_TICK = 1,
    M_REPLY_OK = 2,
    M_REPLY_FAIL = 3,
    M_REG_FIND_OBJECT = 4,
    M_TEST_PRINT_REGISTRY = 5,
    M_OBJECT_ADD_TO_INFORM_LIST = 6,
    M_OBJECT_REMOVE_FROM_INFORM_LIST = 7,
    M_OBJECT_ADD_TO_DELETE_LIST = 8,
    M_OBJECT_DELETED = 9,
    M_ALL_SET_CURRENT_STORE = 10,
    M_ALL_GET_CURRENT_STORE = 11,
    M_ALL_COPY_DEFAULT_TO_CURRENT_STORE = 12,
    M_OBJECT_REMOVE_FROM_DELETE_LIST = 13,
    M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED = 14,
    M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE = 15,
    M_REG_TOCK = 16,
    M_TEST_PRINT_MESS_POOLS = 17,
    M_CURRENT_STORE_TRACKING_CHANGES = 18,
    M_ALL_RELATIVE_UPDATE_CURRENT_STORE = 19,
};

constexpr UWORD NON_PARAMETER_BASE = 0x0100;
constexpr UWORD PARAMETER_BASE = 0x1000;
constexpr UWORD MAX_PARAMETERS = 0xF000;

// Name of a system method ("M_REG_TICK"), or null above 19.
char const* TWNetSystemMethodName(UWORD method);
// "Is: M_REG_TICK", "NON_PARAMETER_BASE method", "PARAMETER_BASE method", "unspecified base method";
// adjusted receives the method relative to its range base.
char const* TWNetMethodDescription(UWORD method, int& adjusted);

class cTWNetMessage
{
public:
    cTWNetMessage();
    explicit cTWNetMessage(UWORD size);
    cTWNetMessage(cTWNetMessage const& other);
    cTWNetMessage& operator=(cTWNetMessage const& other);
    ~cTWNetMessage();

    UWORD GetLength() const { return mLength; }
    UWORD GetCapacity() const { return mCapacity; }
    // The length becomes n; above the capacity the buffer is replaced and its bytes are lost.
    void SetLength(UWORD n);
    UBYTE* GetDataBuffer() { return mData; }
    UBYTE const* GetDataBuffer() const { return mData; }

    // Copies header, length and data (the buffer grows only when too small).
    void CopyFrom(cTWNetMessage const& other);

    // Typed big-endian accessors. Offsets are not checked against the length: the caller
    // sets the length first and keeps offset + width within it.
    void SetDataBufferUBYTE(UBYTE value, int offset) { mData[offset] = value; }
    UBYTE GetDataBufferUBYTE(int offset) const { return mData[offset]; }
    void SetDataBufferSBYTE(SBYTE value, int offset) { mData[offset] = static_cast<UBYTE>(value); }
    SBYTE GetDataBufferSBYTE(int offset) const { return static_cast<SBYTE>(mData[offset]); }
    void SetDataBufferUWORD(UWORD value, int offset)
    {
        mData[offset] = static_cast<UBYTE>(value >> 8);
        mData[offset + 1] = static_cast<UBYTE>(value);
    }
    UWORD GetDataBufferUWORD(int offset) const
    {
        return static_cast<UWORD>((mData[offset] << 8) | mData[offset + 1]);
    }
    void SetDataBufferSWORD(SWORD value, int offset) { SetDataBufferUWORD(static_cast<UWORD>(value), offset); }
    SWORD GetDataBufferSWORD(int offset) const { return static_cast<SWORD>(GetDataBufferUWORD(offset)); }
    void SetDataBufferULONG(ULONG value, int offset)
    {
        mData[offset] = static_cast<UBYTE>(value >> 24);
        mData[offset + 1] = static_cast<UBYTE>(value >> 16);
        mData[offset + 2] = static_cast<UBYTE>(value >> 8);
        mData[offset + 3] = static_cast<UBYTE>(value);
    }
    ULONG GetDataBufferULONG(int offset) const
    {
        return (static_cast<ULONG>(mData[offset]) << 24) | (static_cast<ULONG>(mData[offset + 1]) << 16) |
               (static_cast<ULONG>(mData[offset + 2]) << 8) | static_cast<ULONG>(mData[offset + 3]);
    }
    void SetDataBufferSLONG(SLONG value, int offset) { SetDataBufferULONG(static_cast<ULONG>(value), offset); }
    SLONG GetDataBufferSLONG(int offset) const { return static_cast<SLONG>(GetDataBufferULONG(offset)); }
    // Writes the string and its NUL.
    void SetDataBufferString(char const* text, int offset);
    // Pointer to the string inside the buffer (not checked for termination; see IsStringTerminated).
    char const* GetDataBufferString(int offset) const { return reinterpret_cast<char const*>(mData + offset); }
    // Writes the UTF-8 bytes of text and a NUL.
    void SetDataBufferQString(QString const& text, int offset);
    // UTF-8 byte count + 1: the space SetDataBufferQString needs.
    static int GetQStringLength(QString const& text);

    // Checked helpers for readers of peer messages: true when [offset, offset+width) lies
    // within the length, and when a NUL lies within the length at or after offset.
    bool HasBytes(int offset, int width) const
    {
        return offset >= 0 && width >= 0 && offset + width <= static_cast<int>(mLength);
    }
    bool IsStringTerminated(int offset) const;

    UWORD mConnectionId;
    UWORD mDestination;
    UWORD mSource;
    UWORD mMethod;

private:
    UWORD mLength;
    UWORD mCapacity;
    UBYTE* mData;
};
