// fuzz-links: UnitFirmware_Core
// Peers' messages to the scene manager of an offline ZRX-16: its requests (stores, recalls,
// removals, names, filters, transfers, update scopes), its parameters and the status methods,
// with any data, and with action ticks between them, so that stores and recalls run against
// the unit's objects and write their scene files in a temporary home. None may read outside
// its message or a scene's records, nor leave the engine unable to go idle again. The
// scheduled events manager is the second target: its status blocks and single events are
// read by the same kind of record walk, and its fired events recall scenes.
//
// Input: see PeerMessageDecoder.h (target index 0 the scene manager, 1 the scheduled events
// manager).
#include "fuzz/PeerMessageDecoder.h"
#include "tests/fixtures/OfflineUnit.h"
#include "tests/fixtures/TempHome.h"

#include "UnitFirmware/Core/Services/ScheduledEventManager.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"

#include "TWNet/Core/SystemBuilder.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr nZRXUnitType::eZRXUnitType UNIT_TYPE = nZRXUnitType::ZRX_16_DUNMOLE;

cPeerTransport gPeers;
cVBBox* gUnit = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetUpPeerFuzzing(UNIT_TYPE, &gPeers);
    gUnit = nOfflineUnit::Build(UNIT_TYPE);
    cPeerMessageDecoder::PumpUntilLinked();
    cPeerMessageDecoder::Tick();
    std::atexit([] {
        nOfflineUnit::TearDown(gUnit);
        UninitialiseSyscall();
        SetNetworkTransport(nullptr);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    cUnitSceneManager* manager = gUnit->GetUnitSceneManager();
    UWORD const handle = manager->GetHandle();
    UWORD const events = gUnit->GetScheduledEventManager()->GetHandle();
    std::vector<cPeerMessageDecoder::sTarget> targets =
        cPeerMessageDecoder::Targets([handle, events](UWORD h) { return h == handle || h == events; });
    std::stable_partition(targets.begin(), targets.end(),
                          [handle](cPeerMessageDecoder::sTarget const& t) { return t.handle == handle; });
    cPeerMessageDecoder peers(data, size, targets);
    peers.DeliverAll(&cPeerMessageDecoder::Tick);
    // Whatever was asked, the engine finishes its work (an object that never answers is
    // left out after its time-out) and is idle again.
    for (int i = 0; i < 20 * cSceneManager::REPLY_TIMEOUT_TICKS && manager->GetState() != cSceneManager::IDLE; ++i)
        cPeerMessageDecoder::Tick();
    if (manager->GetState() != cSceneManager::IDLE)
        __builtin_trap();
    if (peers.Subscribed())
        cPeerMessageDecoder::EndConnections();
    if (gSystemBuilder && gSystemBuilder->IsBusy())
        cPeerMessageDecoder::PumpUntilLinked();
    return 0;
}
