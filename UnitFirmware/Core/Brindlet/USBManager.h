#pragma once
// The 64-channel unit's link to its USB co-processor: version handshake, co-processor port
// pins and firmware update. The manager never opens a device file itself: a unit built from
// a device path has no link and every request does nothing (a get answers false). A link
// already opened by the caller (a test harness's in-memory stream) can be attached instead.
#include "UnitFirmware/Core/UnitHardwareTypes.h"

#include <cstdio>

class cUSBManager
{
public:
    static constexpr int DEVICE_PATH_SIZE = 256;
    static constexpr int VERSION_SIZE = 12;
    // Resends of one rejected firmware record before the update is abandoned.
    static constexpr int MAX_FIRMWARE_RESENDS = 16;
    static constexpr ULONG FIRMWARE_HEADER_DATA = 496;
    static constexpr ULONG FIRMWARE_RECORD_DATA = 504;

    cUSBManager(const char* devicePath, const char* expectedVersion, TCriticalSection& criticalSection);
    struct sAttachLink
    {
    };
    cUSBManager(sAttachLink, FILE* attachedLink, const char* expectedVersion, TCriticalSection& criticalSection);
    virtual ~cUSBManager();
    cUSBManager(cUSBManager const&) = delete;
    cUSBManager& operator=(cUSBManager const&) = delete;

    bool USBGetPortPin(UBYTE pin);
    void USBSetPortPin(UBYTE pin, bool value);
    // Sends a co-processor image; answers whether every byte was accepted.
    bool UpdateFirmware(FILE* image);

    FILE* GetFile() const { return mFile; }
    const char* GetDevicePath() const { return mDevicePath; }
    const char* GetDeviceVersion() const { return mVersion; }
    bool Failed() const { return mFailed; }

private:
    void Handshake(const char* expectedVersion);
    bool SendFirmwareRecord(UBYTE* record, ULONG length);

    char mDevicePath[DEVICE_PATH_SIZE];
    FILE* mFile;
    bool mFailed;
    TCriticalSection& mCriticalSection;
    char mVersion[VERSION_SIZE + 1];
};
