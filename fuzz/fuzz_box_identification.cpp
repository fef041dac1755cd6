// Requests to "Box Identification" from a peer, one after another: the box type, name,
// network settings, security level and certificate upload messages with any length and
// any bytes. Whatever arrives, the start-up script only ever holds dotted IPv4 addresses
// in its address lines, and an upload never leaves a file outside its private folder.
//
// Input: a sequence of messages, each a method selector byte, a big-endian UWORD length and
// that many bytes (the last one cut short where the input ends).
#include "Common/FileLocations.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

QTemporaryDir* gHome = nullptr;
cLinuxGPIO gDIPSwitches;
cVBIdentification* gBox = nullptr;

UWORD const METHODS[] = {256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268,
                         0x1002, 0x1003, 0x1006, 0x1007, 10, 11};

void CheckScript()
{
    QFile script(cFileLocations::NetworkSettingsFilePath());
    if (!script.open(QIODevice::ReadOnly))
        return;
    QString const text = QString::fromLatin1(script.readAll());
    QRegularExpression const address(QStringLiteral("^#?ifconfig eth0 [0-9.]{7,15} netmask [0-9.]{7,15} up$|"
                                                    "^#?route add default gw [0-9.]{7,15} eth0$"));
    for (QString const& line : text.split('\n')) {
        if ((line.contains("ifconfig") || line.contains("route")) && !address.match(line).hasMatch())
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);
    gHome = new QTemporaryDir;
    qputenv("HOME", QFile::encodeName(gHome->path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(gHome->path() + "/.local/share"));
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    gRegistryRouter->SetSyscallPollCanRun(true);
    SyscallMessagesPollLock();
    gBox = new cVBIdentification(&gDIPSwitches, HARDWARE_FAILURE_NONE, nZRXUnitType::ZRX_32_TOVEMARK, "ZRX-32-Unit",
                                 "Fuzzed Unit");
    SyscallMessagesPollUnLock();
    std::atexit([] {
        SyscallMessagesPollLock();
        delete gBox;
        gBox = nullptr;
        SyscallMessagesPollUnLock();
        UninitialiseSyscall();
        delete gHome;
        gHome = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    size_t offset = 0;
    for (int n = 0; n < 32 && offset + 3 <= size; ++n) {
        UWORD const method = METHODS[data[offset] % (sizeof METHODS / sizeof METHODS[0])];
        size_t length = (static_cast<size_t>(data[offset + 1]) << 8) | data[offset + 2];
        offset += 3;
        if (length > size - offset)
            length = size - offset;
        cTWNetMessage message(static_cast<UWORD>(length));
        if (length)
            memcpy(message.GetDataBuffer(), data + offset, length);
        offset += length;
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mDestination = gBox->GetHandle();
        message.mSource = INVALID_HANDLE;
        message.mMethod = method;
        SyscallMessagesPollLock();
        gBox->EntrypointMessage(message);
        gRegistryRouter->SyscallPoll();   // replies go to no one and are dropped
        SyscallMessagesPollUnLock();
        if (method == 262)
            CheckScript();
        QString const folder = gBox->GetUploadFolder();
        if (!folder.isEmpty() && !QDir(folder).exists())
            abort();
    }
    // Nothing may appear in the home folder besides the unit's own data.
    for (QString const& entry : QDir(gHome->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry != ".local")
            abort();
    return 0;
}
