/*
 * Drives three pieces of board hardware: a network switch, the source of a MAC address and a small
 * LCD. The switch and MAC code share one stdio stream, on which a request is written and flushed
 * before its reply is read. A port change is stored by SetPortEnabledState; the SMI variant sends
 * it at the next TickEvent, while the GPIO variant also sets its signal at once. The LCD class
 * maps its two windows in the constructor, copies pixels straight into mapped memory and starts
 * each update through registers.
 */
#include "UnitFirmware/Core/BoardSetup.h"

#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

namespace {
// Writes one co-processor record and flushes it; false (traced) when it did not all go out.
bool SendRecord(FILE* file, UBYTE const* record, size_t length, char const* shortWriteText)
{
    bool ok = true;
    // The element size is 1, so the return value counts bytes. A short write still goes on to the
    // flush, so both failures can be traced in one call.
    if (std::fwrite(record, 1, length, file) != length) {
        TRACE_ERR("%s", shortWriteText);
        ok = false;
    }
    if (std::fflush(file) != 0) {
        TRACE_ERR("Flush failed");
        ok = false;
    }
    return ok;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Network switch

cEthernetSwitchSetup::cEthernetSwitchSetup() = default;
cEthernetSwitchSetup::~cEthernetSwitchSetup() = default;

void cEthernetSwitchSetup::SetPortEnabledState(bool enabled)
{
    mPortEnabled = enabled;
    mChanged = true;
}

cEthernetSwitchSetupBrindlet::cEthernetSwitchSetupBrindlet(FILE* usbFile) : mFile(usbFile)
{
    // Pairs of data and command, sent in this order. Only the second command, 0x9AC1, has
    // READ_COMMAND_BIT set, so only that step waits for a reply, which is discarded.
    static UWORD const steps[8][2] = {
        {0xC013, 0x96C1}, {0x0000, 0x9AC1}, {0x0000, 0x9799}, {0x9469, 0x9798},
        {0x2100, 0x9799}, {0x9460, 0x9798}, {0xA100, 0x9799}, {0x9460, 0x9798},
    };
    for (auto const& step : steps)
        ReadWriteGSwitchSMI(step[0], step[1]);
    mSetUpDone = true;
}

UWORD cEthernetSwitchSetupBrindlet::ReadWriteGSwitchSMI(UWORD data, UWORD command)
{
    if (mFile == nullptr)
        return 0;
    // Data and command go out high byte first: data 3 with command 0x9661 ends the record with 00
    // 03 96 61.
    UBYTE const record[8] = {0x00, 0x08, 0x11, 0x10, UBYTE(data >> 8), UBYTE(data), UBYTE(command >> 8),
                             UBYTE(command)};
    SendRecord(mFile, record, sizeof(record), "Error Tx File");
    // Commands without the read bit get no reply, and waiting for one here would block or eat
    // later bytes.
    if ((command & READ_COMMAND_BIT) == 0)
        return 0;
    UBYTE reply[2] = {0, 0};
    std::clearerr(mFile);   // an earlier short reply does not end the link
    if (std::fread(reply, 1, sizeof(reply), mFile) != sizeof(reply)) {
        TRACE_ERR("Network switch: short SMI reply");
        return 0;
    }
    // The reply is low byte first, the reverse of the request: bytes 34 12 give 0x1234.
    return UWORD(reply[0] | (reply[1] << 8));
}

UWORD cEthernetSwitchSetupBrindlet::ReadWriteGSwitchSMIPhy(UWORD data, UWORD command)
{
    // The data must go ahead of the command that uses it; the constructor's table sends its last
    // six steps as three such pairs.
    ReadWriteGSwitchSMI(data, 0x9799);
    return ReadWriteGSwitchSMI(command, 0x9798);
}

void cEthernetSwitchSetupBrindlet::TickEvent()
{
    // Nothing is sent until SetPortEnabledState has been called; several calls between two ticks
    // collapse into one send of the latest state.
    if (!mChanged)
        return;
    ReadWriteGSwitchSMI(mPortEnabled ? 3 : 16, 0x9661);
    // This command has the read bit set, so its two reply bytes are taken off the stream here and
    // dropped.
    ReadWriteGSwitchSMI(0, 0x9A61);
    mChanged = false;
}

cEthernetSwitchSetupTovemark::cEthernetSwitchSetupTovemark(cHWGPIODriverBase* gpio) : mGPIO(gpio) {}

void cEthernetSwitchSetupTovemark::SetPortEnabledState(bool enabled)
{
    // The base call comes first and does not depend on the GPIO driver, so GetPortEnabled is right
    // even when mGPIO is null.
    cEthernetSwitchSetup::SetPortEnabledState(enabled);
    if (mGPIO)
        mGPIO->SetGPOState(HW_GPIO_6, enabled);
}

// ---------------------------------------------------------------------------------------
// cMacAddressManager

cMacAddressManager::cMacAddressManager(FILE* usbFile)
{
    if (usbFile == nullptr)
        return;
    UBYTE const request[3] = {0x00, 0x03, 0x14};
    SendRecord(usbFile, request, sizeof(request), "Error Tx File ");
    UBYTE bytes[6] = {0, 0, 0, 0, 0, 0};
    std::clearerr(usbFile);
    // A short reply leaves the address at 0 and reports no event.
    if (std::fread(bytes, 1, sizeof(bytes), usbFile) != sizeof(bytes)) {
        TRACE_ERR("Mirobus MAC address: short reply");
        return;
    }
    mMACAddress = 0;
    // The last byte received is shifted in first and ends up highest: 01 02 03 04 05 06 becomes
    // 0x060504030201.
    for (int i = 5; i >= 0; --i)
        mMACAddress = (mMACAddress << 8) | bytes[i];
    char text[32];
    FormatMACAddress(bytes, text, sizeof(text));
    char entry[64];
    std::snprintf(entry, sizeof(entry), "Mirobus MAC Address: %s", text);
    if (cEventLogger* logger = cEventLogger::Instance())
        logger->EventLoggerReportEvent(entry);
}

void cMacAddressManager::FormatMACAddress(UBYTE const bytes[6], char* text, int size)
{
    // Same byte order as the number from GetMACAddress, so 01 to 06 reads "06:05:04:03:02:01". The
    // full text needs 18 bytes with its terminator; snprintf cuts it to fit a smaller buffer.
    std::snprintf(text, size_t(size), "%02X:%02X:%02X:%02X:%02X:%02X", bytes[5], bytes[4], bytes[3], bytes[2],
                  bytes[1], bytes[0]);
}

// ---------------------------------------------------------------------------------------
// cAXIToSPIVideoController

cAXIToSPIVideoController::cAXIToSPIVideoController(cLinuxMemoryMapper& mapper) : mMapper(mapper)
{
    mRegisterWindow = mMapper.MapMemory(REGISTERS_PHYSICAL_ADDRESS, REGISTERS_SIZE);
    mFrameBufferWindow = mMapper.MapMemory(FRAME_BUFFER_PHYSICAL_ADDRESS, FRAME_BUFFER_SIZE);
    // Either mapping may fail on its own; IsMapped needs both pointers, so one failure turns
    // drawing off.
    if (mRegisterWindow)
        mRegisters =
            static_cast<volatile ULONGLONG*>(mMapper.RegisterPointer(mRegisterWindow, REGISTERS_PHYSICAL_ADDRESS));
    if (mFrameBufferWindow)
        mFrameBuffer =
            static_cast<volatile ULONG*>(mMapper.RegisterPointer(mFrameBufferWindow, FRAME_BUFFER_PHYSICAL_ADDRESS));
    StartController();
}

cAXIToSPIVideoController::~cAXIToSPIVideoController()
{
    // The controller is disabled while its registers are still mapped; after the unmapping below
    // this write would hit an invalid address.
    if (mRegisters)
        mRegisters[REG_ENABLE] = 0;
    if (mRegisterWindow)
        mMapper.UnMapMemory(mRegisterWindow, REGISTERS_PHYSICAL_ADDRESS, REGISTERS_SIZE);
    if (mFrameBufferWindow)
        mMapper.UnMapMemory(mFrameBufferWindow, FRAME_BUFFER_PHYSICAL_ADDRESS, FRAME_BUFFER_SIZE);
    mRegisters = nullptr;
    mFrameBuffer = nullptr;
}

void cAXIToSPIVideoController::StartController()
{
    if (!IsMapped())
        return;
    // The address is set and the visible pixels are cleared before the enable, so the controller
    // does not start on old memory contents. Only the first 160 of each row's 256 words are
    // cleared.
    mRegisters[REG_FRAME_BUFFER_ADDRESS] = FRAME_BUFFER_PHYSICAL_ADDRESS;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            mFrameBuffer[y * ROW_WORDS + x] = 0;
    mRegisters[REG_ENABLE] = 1;
}

void cAXIToSPIVideoController::UpdateScreen(ULONG const* pixels, int width, int height, QRect const& rect)
{
    if (!IsMapped())
        return;
    // The image must cover the whole screen even when rect is small, because pixels are indexed by
    // screen position.
    if (pixels == nullptr || width != WIDTH || height != HEIGHT) {
        TRACE_ERR("Image is the wrong size (%d, %d)", width, height);
        return;
    }
    // Only the part of the rectangle on the screen is copied.
    QRect const area = rect.intersected(QRect(0, 0, WIDTH, HEIGHT));
    if (area.isEmpty())
        return;
    // The previous update must have gone out; a controller that never finishes does not
    // hold the unit up for more than a moment.
    for (int waited = 0; mRegisters[REG_UPDATE_PENDING] != 0; ++waited) {
        if (waited >= MAX_UPDATE_WAIT_MS) {
            TRACE_ERR("LCD update still pending after %d ms; screen update dropped", MAX_UPDATE_WAIT_MS);
            return;
        }
        Wait(1);
    }
    // QRect edges are inclusive, hence <=. The row lengths differ: pixel (2, 1) is read from word
    // 162 and written to word 258.
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            mFrameBuffer[y * ROW_WORDS + x] = pixels[y * WIDTH + x];
    // The bounds must be in place before the last write, which starts the update and is the flag
    // the next call polls.
    mRegisters[REG_LEFT] = ULONGLONG(area.left());
    mRegisters[REG_RIGHT] = ULONGLONG(area.right());
    mRegisters[REG_TOP] = ULONGLONG(area.top());
    mRegisters[REG_BOTTOM] = ULONGLONG(area.bottom());
    mRegisters[REG_UPDATE_PENDING] = 1;
}
