/*
 * Speaks a byte-record protocol with the USB co-processor over a stdio stream. A record opens with
 * a two-byte big-endian length that counts the whole record, then a type byte. Attaching a link
 * runs the version handshake at once; pin and firmware requests then use the same stream, and
 * without a stream they return early. Pin requests share the critical section passed in by the
 * owner.
 */
#include "UnitFirmware/Core/Brindlet/USBManager.h"

#include "TWNet/Core/Trace.h"

#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
constexpr UBYTE RECORD_VERSION = 0x01;
constexpr UBYTE RECORD_GET_PIN = 0x0A;
constexpr UBYTE RECORD_SET_PIN = 0x0B;
constexpr UBYTE RECORD_FIRMWARE = 0x0C;

void PutLong(UBYTE* p, ULONG v)
{
    p[0] = UBYTE(v >> 24);
    p[1] = UBYTE(v >> 16);
    p[2] = UBYTE(v >> 8);
    p[3] = UBYTE(v);
}

void CopyText(char* to, size_t size, const char* from)
{
    // strncpy leaves no terminator when the text fills the space, so the last byte is set by hand.
    // Longer text is cut: the 13-byte version field keeps at most 12 characters.
    strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}
}

cUSBManager::cUSBManager(const char* devicePath, const char* expectedVersion, TCriticalSection& criticalSection)
    : mFile(nullptr)
    , mFailed(false)
    , mCriticalSection(criticalSection)
{
    CopyText(mVersion, sizeof(mVersion), "Unknown");
    if (devicePath == nullptr || devicePath[0] == '\0')
    {
        // mFailed stays false here, unlike in the branch below: having no path is a permitted way
        // to run, not a hardware failure.
        CopyText(mDevicePath, sizeof(mDevicePath), "Dummy");
        return;
    }
    CopyText(mDevicePath, sizeof(mDevicePath), devicePath);
    // Device files are never opened by this build: the unit runs without its co-processor.
    TRACE_ERR("Unable to open %s", mDevicePath);
    TRACE_ERR("Error %d - %s", ENODEV, strerror(ENODEV));
    mFailed = true;
    (void)expectedVersion;
}

cUSBManager::cUSBManager(sAttachLink, FILE* attachedLink, const char* expectedVersion, TCriticalSection& criticalSection)
    : mFile(attachedLink)
    , mFailed(false)
    , mCriticalSection(criticalSection)
{
    CopyText(mVersion, sizeof(mVersion), "Unknown");
    CopyText(mDevicePath, sizeof(mDevicePath), attachedLink != nullptr ? "Attached" : "Dummy");
    if (mFile != nullptr)
        Handshake(expectedVersion);
}

cUSBManager::~cUSBManager()
{
    // The manager owns the stream, an attached one included, so whoever attached it must not close
    // it as well.
    if (mFile != nullptr && fclose(mFile) != 0)
        TRACE_ERR("Error Closing File - %s - %s", mDevicePath, strerror(errno));
}

void cUSBManager::Handshake(const char* expectedVersion)
{
    UBYTE const request[3] = {0x00, 0x03, RECORD_VERSION};
    if (fwrite(request, 1, sizeof(request), mFile) != sizeof(request))
        TRACE_ERR("Error Tx File - %s - %s", mDevicePath, strerror(errno));
    // The request must leave the stdio buffer before the reply is awaited, and C requires a flush
    // between writing and reading on the same stream.
    if (fflush(mFile) != 0)
        TRACE_ERR("Flush failed - %s", mDevicePath);
    char reply[VERSION_SIZE + 1] = {};
    // Waits for 12 bytes unless the stream ends or fails first. The array has one element more, so
    // the terminator fits even when got is 12.
    size_t got = fread(reply, 1, VERSION_SIZE, mFile);
    reply[got] = '\0';
    if (strncmp(reply, "Version", 7) != 0)
    {
        TRACE_ERR("Failed to get Version = %s - %s", reply, mDevicePath);
        mFailed = true;
        CopyText(mVersion, sizeof(mVersion), "USB Failed");
        return;
    }
    CopyText(mVersion, sizeof(mVersion), reply);
    TRACE("%s", mVersion);
    // A differing version is only logged; the link stays in use and mFailed stays false. strcmp
    // stops at the first zero byte, so an 11-character version matches when the twelfth reply byte
    // is zero.
    if (expectedVersion != nullptr && strcmp(mVersion, expectedVersion) != 0)
        TRACE_ERR("Device version is %s, when it should be %s. System update required.", mVersion, expectedVersion);
}

bool cUSBManager::USBGetPortPin(UBYTE pin)
{
    if (mFile == nullptr)
        return false;
    // Held over both the write and the read, so that another thread's pin request cannot slip in
    // between and take this reply.
    QMutexLocker lock(&mCriticalSection);
    UBYTE const request[4] = {0x00, 0x04, RECORD_GET_PIN, pin};
    if (fwrite(request, 1, sizeof(request), mFile) != sizeof(request))
        TRACE_ERR("%s - Error Tx File - %s", mDevicePath, strerror(errno));
    if (fflush(mFile) != 0)
    {
        TRACE_ERR("%s - Flush failed", mDevicePath);
        return false;
    }
    UBYTE state = 0;
    // A missing reply reads as off, the same answer as having no link.
    if (fread(&state, 1, 1, mFile) != 1)
        return false;
    return state != 0;
}

void cUSBManager::USBSetPortPin(UBYTE pin, bool value)
{
    if (mFile == nullptr)
        return;
    QMutexLocker lock(&mCriticalSection);
    UBYTE const request[5] = {0x00, 0x05, RECORD_SET_PIN, pin, UBYTE(value ? 1 : 0)};
    if (fwrite(request, 1, sizeof(request), mFile) != sizeof(request))
        TRACE_ERR("%s - Error Tx File - %s", mDevicePath, strerror(errno));
    if (fflush(mFile) != 0)
        TRACE_ERR("Flush failed, %s, %s", mDevicePath, strerror(errno));
}

// Fills in the length bytes, sends the record and waits for one status byte. Zero means accepted;
// another value or no byte at all causes a resend, up to 17 sends in total. The caller leaves
// bytes 0 and 1 free.
bool cUSBManager::SendFirmwareRecord(UBYTE* record, ULONG length)
{
    record[0] = UBYTE(length >> 8);
    record[1] = UBYTE(length);
    for (int attempt = 0; attempt <= MAX_FIRMWARE_RESENDS; ++attempt)
    {
        if (fwrite(record, 1, length, mFile) != length)
            TRACE_ERR("%s - Error Tx File - %s", mDevicePath, strerror(errno));
        if (fflush(mFile) != 0)
            TRACE_ERR("%s - Flush failed", mDevicePath);
        UBYTE status = 0xFF;
        if (fread(&status, 1, 1, mFile) == 1 && status == 0)
            return true;
    }
    TRACE_ERR("%s - Firmware record refused %d times, update abandoned", mDevicePath, MAX_FIRMWARE_RESENDS + 1);
    return false;
}

// Loads the whole image first, because the header record already carries the total size and the
// sum of all image bytes. A 1200-byte image goes out as 496 bytes in the header record, then data
// records of 504 and 200.
bool cUSBManager::UpdateFirmware(FILE* image)
{
    if (mFile == nullptr || image == nullptr)
        return false;
    if (fseek(image, 0, SEEK_END) != 0)
        return false;
    long const size = ftell(image);
    // Catches both an empty image and the -1 that ftell gives on failure, before the size is used
    // for the allocation.
    if (size <= 0)
        return false;
    rewind(image);
    std::vector<UBYTE> bytes(static_cast<size_t>(size));
    if (fread(bytes.data(), 1, bytes.size(), image) != bytes.size())
    {
        TRACE_ERR("%s - Firmware image could not be read", mDevicePath);
        return false;
    }
    ULONG const total = ULONG(size);
    ULONG imageSum = 0;
    for (UBYTE b : bytes)
        imageSum += b;

    UBYTE record[16 + FIRMWARE_RECORD_DATA];
    ULONG sent = 0;
    bool header = true;
    while (sent < total)
    {
        ULONG length = 0;
        if (header)
        {
            ULONG const n = total < FIRMWARE_HEADER_DATA ? total : FIRMWARE_HEADER_DATA;
            record[2] = RECORD_FIRMWARE;
            record[3] = 0;
            PutLong(record + 8, total);
            PutLong(record + 12, imageSum);
            memcpy(record + 16, bytes.data(), n);
            length = 16 + n;
            ULONG sum = 0;
            for (ULONG i = 8; i < length; ++i)
                sum += record[i];
            // The sum starts at byte 8, so it covers the total, the image sum and the data but not
            // its own field at bytes 4 to 7. It can only be stored once those are in place.
            PutLong(record + 4, sum);
            if (!SendFirmwareRecord(record, length))
                return false;
            // An image of 496 bytes or fewer is complete here, and the loop ends without a data
            // record.
            sent += n;
            header = false;
        }
        else
        {
            ULONG const left = total - sent;
            ULONG const n = left < FIRMWARE_RECORD_DATA ? left : FIRMWARE_RECORD_DATA;
            record[2] = RECORD_FIRMWARE;
            record[3] = 1;
            memcpy(record + 8, bytes.data() + sent, n);
            ULONG sum = 0;
            for (ULONG i = 0; i < n; ++i)
                sum += record[8 + i];
            PutLong(record + 4, sum);
            length = 8 + n;
            if (!SendFirmwareRecord(record, length))
                return false;
            sent += n;
        }
    }
    return true;
}
