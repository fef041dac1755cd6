// fuzz-links: SystemManager
// Messages to the application's own network objects (its hubs, page backends, event logs,
// everything it registers) while it is connected to an offline ZRX-64 in this process, as
// the tests connect it: the unit built, the system manager told it is connecting, the
// unit's backends built and linked until the connection completes. All of that happens once;
// each input is then a run of messages from the unit's side, from two peers' connections or
// from the unit's own objects in this process, with action ticks between them. Delivery,
// ticks and the queued signals are driven from this thread alone (no message-poll thread, no
// tick thread, no Qt timers), so an input does the same each time it runs. The targets are
// the registered objects that are not the unit's.
//
// Input: see PeerMessageDecoder.h.
#include "fuzz/PeerMessageDecoder.h"
#include "tests/fixtures/ConnectingSystemManager.h"
#include "tests/fixtures/OfflineUnit.h"
#include "tests/fixtures/TempHome.h"

#include "Common/EventLogServer.h"
#include "Common/FileLocations.h"
#include "SystemManager/ScenePages/EmbeddedPatchRecallInt.h"
#include "SystemManager/ScenePages/EmbeddedRecallFormBackend.h"
#include "SystemManager/ScenePages/SceneManagerBackend.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

constexpr nZRXUnitType::eZRXUnitType UNIT_TYPE = nZRXUnitType::ZRX_64_BRINDLET;
constexpr int CHANNELS = 64;
constexpr int EXPANDER_RETURNS = 12;
constexpr int AEC_CHANNELS = 12;
// Rounds of delivery, tick and queued signals the connection may take to complete.
constexpr int CONNECT_ROUNDS = 20000;

// The unit's objects that send to the application's hubs in this process.
char const* const UNIT_SENDERS[] = {"Mixer", "Channel Mapper", "Unit PSU Status Monitor", "Metering Repeater"};

cPeerTransport gPeers;
cEventLogServer* gEventLogServer = nullptr;
cConnectingSystemManager* gSystemManager = nullptr;
cVBBox* gUnit = nullptr;
std::set<UWORD> gUnitHandles;
std::vector<UWORD> gUnitSenders;

// What the GUI thread's event loop would do with the queued signals and deferred deletions.
void QueuedSignals()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Tick()
{
    cPeerMessageDecoder::Tick();
    QueuedSignals();
}

// A round of the connection also lets due timers fire: the application links its strips
// in turns of zero-interval timers.
void Round()
{
    cPeerMessageDecoder::Pump();
    Tick();
    QCoreApplication::processEvents();
}

std::set<UWORD> RegisteredHandles()
{
    std::set<UWORD> handles;
    for (cPeerMessageDecoder::sTarget const& t : cPeerMessageDecoder::Targets([](UWORD) { return true; }))
        handles.insert(t.handle);
    return handles;
}

void WaitForBuilder()
{
    for (int i = 0; i < CONNECT_ROUNDS && gSystemBuilder && gSystemBuilder->IsBusy(); ++i)
        Round();
}

void TearDown()
{
    if (gSystemManager) {
        gSystemManager->ClearModels();
        QueuedSignals();
        WaitForBuilder();
        nOfflineUnit::TearDown(gUnit);
        gSystemManager->PretendNotConnected();
        delete gSystemManager;
        gSystemManager = nullptr;
        QueuedSignals();
    }
    {
        cSyscallMessagesPollLocker lock;
        delete gEventLogServer;
        gEventLogServer = nullptr;
    }
    UninitialiseSyscall();
    SetNetworkTransport(nullptr);
}

} // namespace

// Qt's offscreen platform keeps its screen objects past the end of the program, which the
// leak check at exit would report; the leak check of each input stays.
extern "C" __attribute__((used)) char const* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    SetUpPeerFuzzing(UNIT_TYPE, &gPeers);
    {
        cSyscallMessagesPollLocker lock;
        gEventLogServer = new cEventLogServer(cEventLogServer::DEFAULT_NAME);
    }
    gSystemManager = new cConnectingSystemManager;
    SyscallSetStartTicks(true);
    QueuedSignals();

    std::set<UWORD> const before = RegisteredHandles();
    gUnit = nOfflineUnit::Build(UNIT_TYPE);
    WaitForBuilder();
    for (UWORD handle : RegisteredHandles())
        if (!before.count(handle))
            gUnitHandles.insert(handle);
    for (char const* name : UNIT_SENDERS) {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter->FindHandle(name);
        if (handle != INVALID_HANDLE)
            gUnitSenders.push_back(handle);
    }

    gSystemManager->PretendConnecting(gUnit, UNIT_TYPE, CHANNELS, CHANNELS, EXPANDER_RETURNS, AEC_CHANNELS);
    gSystemManager->CreateStripsAndBanks();
    for (int i = 0; i < CONNECT_ROUNDS && !gSystemManager->connectedToUnit(); ++i)
        Round();
    if (!gSystemManager->connectedToUnit()) {
        fprintf(stderr, "The application did not complete its connection to the offline unit\n");
        abort();
    }
    WaitForBuilder();
    if (!gSystemManager->sceneManager()) {
        fprintf(stderr, "The application made no scene manager for the offline unit\n");
        abort();
    }
    // The scene manager's embedded recall form makes its network objects when its popup
    // opens; it goes with the scene manager.
    cEmbeddedRecallFormBackend* form = gSystemManager->sceneManager()->embeddedRecallBackend();
    form->initialise();
    for (int i = 0; i < CONNECT_ROUNDS && !form->Intermediate()->BothFound(); ++i)
        Round();
    WaitForBuilder();
    std::atexit(TearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // Backends may retire and make objects as they are told: once a target is found gone,
    // the targets are read afresh.
    static std::vector<cPeerMessageDecoder::sTarget> targets;
    if (targets.empty())
        targets = cPeerMessageDecoder::Targets([](UWORD handle) { return gUnitHandles.count(handle) == 0; });
    cPeerMessageDecoder peers(data, size, targets, gUnitSenders);
    if (!peers.DeliverAll(&Tick))
        targets.clear();
    Tick();
    if (peers.Subscribed())
        cPeerMessageDecoder::EndConnections();
    QueuedSignals();
    if (gSystemBuilder && gSystemBuilder->IsBusy())
        WaitForBuilder();
    return 0;
}
