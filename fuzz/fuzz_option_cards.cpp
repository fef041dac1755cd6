// fuzz-links: UnitFirmware_Core
// What the option cards hand the unit, and peers' messages to the cards' objects: the Dante
// module's words (frames of any length and command, noise between them), the MADI card's two
// status words, the Mirobus card's PHY status, each taken by the card's driver on its hardware
// tick and by its net object on the action tick; and any method with any data to the Dante
// and MADI objects. Every card runs on the simulated slot of the tests.
//
// Input: records of a kind byte, a length byte and that many bytes (fewer at the end):
//   kind 0: words the Dante module has to send; the driver's tick reads them;
//   kind 1: MADI status words (two big-endian words), then one card transfer;
//   kind 2: the Mirobus PHY status byte (and whether it answers), then one link poll;
//   kind 3 and 4: a message to "Port B Dante" or "Port B MADI Mk2": method word, then data.
#include "tests/fixtures/RecordingNetObject.h"
#include "tests/fixtures/SimulatedOptionCards.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/PortBPlus/MirobusOptionCardDriver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusDante.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusDanteNetObject.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADIMk2Driver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADINetObject.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct sCards {
    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cEthernetSwitchSetup mSwitch;
    cSimulatedOptionCardSlot mDanteSlot{39};
    cSimulatedOptionCardSlot mMADISlot{42};
    cSimulatedOptionCardSlot mMirobusSlot{40};
    std::vector<std::unique_ptr<cRecordingNetObject>> mInputs;   // the slot's analogue inputs
    std::unique_ptr<cPortBSocketType> mSocketTypes;
    std::unique_ptr<cPortBPlusDante> mDante;
    std::unique_ptr<cPortBPlusMADIMk2Driver> mMADI;
    std::unique_ptr<cMirobusOptionCardDriver> mMirobus;
};
sCards* gCards = nullptr;

void Pump()
{
    SyscallMessagesPollLock();
    gRegistryRouter->SyscallPoll();
    SyscallMessagesPollUnLock();
}

void Deliver(cNetObject& to, UBYTE const* bytes, size_t n)
{
    if (n < 2)
        return;
    cTWNetMessage m(UWORD(n - 2));
    m.mConnectionId = LOCAL_CONNECTION_ID;
    m.mDestination = to.GetHandle();
    m.mSource = to.GetHandle();
    m.mMethod = UWORD((bytes[0] << 8) | bytes[1]);
    for (size_t i = 2; i < n; ++i)
        m.SetDataBufferUBYTE(bytes[i], int(i - 2));
    SyscallMessagesPollLock();
    to.EntrypointMessage(m);
    gRegistryRouter->SyscallPoll();
    SyscallMessagesPollUnLock();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    gRegistryRouter->SetSyscallPollCanRun(true);

    gCards = new sCards;
    gCards->mStore = std::make_unique<cNonVolatileStorageManager>(gCards->mDir.filePath("nv.bin"), 0x10000, true, true);
    SyscallMessagesPollLock();
    gCards->mSocketTypes = std::make_unique<cPortBSocketType>("Port B Socket Type");
    gCards->mDante = std::make_unique<cPortBPlusDante>(&gCards->mDanteSlot, SPI_CS_6, SPI_CS_7, &gCards->mSwitch,
                                                       gCards->mSocketTypes.get(), 39);
    gCards->mDante->SetupCard();
    gCards->mMADI = std::make_unique<cPortBPlusMADIMk2Driver>(&gCards->mMADISlot, SPI_CS_6, SPI_CS_7);
    gCards->mMADI->SetupCard();
    gCards->mMirobus = std::make_unique<cMirobusOptionCardDriver>(&gCards->mMirobusSlot, SPI_CS_6, SPI_CS_7, false);
    gCards->mMirobus->SetupCard();
    gCards->mMirobus->DoMoreSetup();
    // The Dante mic pres link to the slot's inputs, which the card's link driver would build.
    for (int n = 1; n <= cPortBPlusDante::MicPreChannels(39); ++n) {
        char name[64];
        std::snprintf(name, sizeof(name), "Port B Analogue Input, Number %02d", n);
        gCards->mInputs.push_back(std::make_unique<cRecordingNetObject>(name, 8));
        gCards->mInputs.back()->mRecord = false;
    }
    gCards->mDante->CreateNetObjects(*gCards->mStore);
    gCards->mMADI->CreateNetObjects(*gCards->mStore);
    SyscallMessagesPollUnLock();
    for (int i = 0; i < 1000 && gSystemBuilder && gSystemBuilder->IsBusy(); ++i)
        Pump();
    std::atexit([] {
        SyscallMessagesPollLock();
        delete gCards;
        gCards = nullptr;
        SyscallMessagesPollUnLock();
        UninitialiseSyscall();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    sCards& c = *gCards;
    size_t at = 0;
    while (at + 2 <= size) {
        UBYTE const kind = data[at];
        size_t const n = std::min(size - at - 2, size_t(data[at + 1]));
        UBYTE const* bytes = data + at + 2;
        at += 2 + n;
        switch (kind % 5) {
        case 0:
            c.mDanteSlot.mDanteOutgoing.insert(c.mDanteSlot.mDanteOutgoing.end(), bytes, bytes + n);
            while (c.mDanteSlot.mDanteOutgoing.size() % 4)
                c.mDanteSlot.mDanteOutgoing.push_back(0);
            for (int k = 0; k < 4 && !c.mDanteSlot.mDanteOutgoing.empty(); ++k)
                c.mDante->TickEvent();
            break;
        case 1:
            c.mMADISlot.mMADIStatus[0] = UWORD(n > 1 ? (bytes[0] << 8) | bytes[1] : 0);
            c.mMADISlot.mMADIStatus[1] = UWORD(n > 3 ? (bytes[2] << 8) | bytes[3] : 0);
            for (int k = 0; k < cPortBPlusMADIMk2Driver::TICKS_PER_TRANSFER; ++k)
                c.mMADI->TickEvent();
            break;
        case 2:
            c.mMirobusSlot.mPHYStatus = n > 0 ? bytes[0] : 0;
            c.mMirobusSlot.mPHYAnswers = n < 2 || (bytes[1] & 1) != 0;
            for (int k = 0; k < cMirobusOptionCardDriver::TICKS_PER_POLL; ++k)
                c.mMirobus->TickEvent();
            if (n > 2)
                c.mMirobus->RequestVezirProtocolChange(eVezirProtocol(bytes[2] & 3));
            break;
        case 3:
            if (c.mDante->GetDanteNetObject())
                Deliver(*c.mDante->GetDanteNetObject(), bytes, n);
            break;
        default:
            if (c.mMADI->GetMADINetObject())
                Deliver(*c.mMADI->GetMADINetObject(), bytes, n);
            break;
        }
        // The action tick: the net objects take what the drivers left them.
        SyscallMessagesPollLock();
        if (c.mDante->GetDanteNetObject())
            c.mDante->GetDanteNetObject()->ActionTick();
        if (c.mMADI->GetMADINetObject())
            c.mMADI->GetMADINetObject()->ActionTick();
        SyscallMessagesPollUnLock();
        Pump();
    }
    // The slots keep a record of every transfer for the tests that read them, and the module's
    // words not yet taken: neither may outlive the input (hundreds of thousands of inputs run in
    // one process, and the next input's run must not depend on this one's leftovers).
    for (cSimulatedOptionCardSlot* slot : {&c.mDanteSlot, &c.mMADISlot, &c.mMirobusSlot}) {
        slot->ClearRecord();
        slot->mDanteOutgoing.clear();
    }
    return 0;
}
