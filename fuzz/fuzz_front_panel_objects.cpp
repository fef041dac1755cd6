// fuzz-links: UnitFirmware_Core
// Peers' messages to the front panel of an offline ZRX-32 and to what it is made of: the
// panel, its key and LED drivers, its scene header getter, the soft controls of its keys
// (a preset, a source, a level and a mute key are set up first, so that their pages are
// reached; the peers may change every record) and the fan control. Each input is one visit
// of two peers, as in the unit-object target: messages as from their connections with
// action ticks between them where the input asks, then both connections end.
//
// Input: see PeerMessageDecoder.h.
#include "fuzz/PeerMessageDecoder.h"
#include "tests/fixtures/OfflineUnit.h"
#include "tests/fixtures/TempHome.h"

#include "Common/SoftControlSetting.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr nZRXUnitType::eZRXUnitType UNIT_TYPE = nZRXUnitType::ZRX_32_TOVEMARK;

cPeerTransport gPeers;
cVBBox* gUnit = nullptr;

bool IsTarget(UWORD handle)
{
    char const* name = gRegistryRouter->GetObjectName(handle);
    return name && (std::strstr(name, "Front Panel") || std::strcmp(name, "PWM Control") == 0);
}

void SetRecord(cFrontPanel* panel, UWORD method, cSoftControlSetting const& setting)
{
    cTWNetMessage m;
    setting.SetLengthAndPackMessage(m);
    m.mConnectionId = LOCAL_CONNECTION_ID;
    m.mDestination = panel->GetHandle();
    m.mSource = INVALID_HANDLE;
    m.mMethod = method;
    cSyscallMessagesPollLocker lock;
    panel->EntrypointMessage(m);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetUpPeerFuzzing(UNIT_TYPE, &gPeers);
    gUnit = nOfflineUnit::Build(UNIT_TYPE);
    cFrontPanel* panel = static_cast<cVBBoxTovemark*>(gUnit)->GetFrontPanel();
    cSoftControlSetting preset, source, level, mute;
    preset.SetSceneSelect(0, 499);
    source.SetZoneControlSource({0, 0, 0x8A00, 0x4000, true});
    level.SetLevel(cSoftControlSetting::INPUT_XPOINT_LEVEL, {0, 1, 0x8A00, 0x4000, true});
    mute.SetMute(cSoftControlSetting::ZONE_MUTE, {0, 0, cSoftControlSetting::MUTE_TOGGLE, false});
    SetRecord(panel, cFrontPanel::METHOD_FIRST_PRESS_SETTING + 0, preset);
    SetRecord(panel, cFrontPanel::METHOD_FIRST_PRESS_SETTING + 1, source);
    SetRecord(panel, cFrontPanel::METHOD_FIRST_PRESS_SETTING + 2, level);
    SetRecord(panel, cFrontPanel::METHOD_FIRST_LED_SETTING + 3, mute);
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
    // Record changes make and retire soft controls, so the targets change between visits.
    static std::vector<cPeerMessageDecoder::sTarget> targets;
    cPeerMessageDecoder::Visit(data, size, targets, IsTarget);
    return 0;
}
