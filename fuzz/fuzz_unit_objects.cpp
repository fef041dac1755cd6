// fuzz-links: UnitFirmware_Core
// Peers' messages to every object of an offline ZRX-64: any registered object, any method
// (mostly its parameters and the status methods), any data. The unit is built once, as the
// application builds its offline unit, with a temporary home; each input is one visit of
// two peers: their messages arrive as from their connections with a few action ticks
// between them, and at the end both connections are reported ended, so that what a peer
// subscribed to goes with it. Every object the unit registers is a target, whatever it is,
// and so are a remote controllers' scene header getter on the unit's scene manager and a
// controller's continuous control (with a manager of its own that only takes what the control
// stores on it).
//
// Input: see PeerMessageDecoder.h.
#include "fuzz/PeerMessageDecoder.h"
#include "tests/fixtures/OfflineUnit.h"
#include "tests/fixtures/TempHome.h"

#include "Common/FileLocations.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSarnelSceneHeaderGetter.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSoftCCSettingManager.h"
#include "UnitFirmware/Core/VBBox.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr nZRXUnitType::eZRXUnitType UNIT_TYPE = nZRXUnitType::ZRX_64_BRINDLET;

cPeerTransport gPeers;
cVBBox* gUnit = nullptr;
cIPCtlrSarnelSceneHeaderGetter* gHeaderGetter = nullptr;
cIPCtlrSoftCCSettingManager* gContinuousControl = nullptr;

class cFuzzCCOwner : public cIPCtlrSoftCCSettingOwner
{
public:
    void SetContinuousControllerValue(UBYTE, UWORD) override {}
    void SetContinuousControllerRange(UBYTE, UWORD, UWORD, bool) override {}
    void SetCCSwitchState(UBYTE, bool state) override
    {
        if (gContinuousControl)
            gContinuousControl->RotarySwitchStateChanged(state, true);
    }
    void ShowWidgets(UBYTE) override {}
} gCCOwner;

// The holder's inhibit flag is fuzzed like any other parameter, but its managers would then
// seek the targets the input gave them, anywhere: before every tick they are inhibited again,
// which also starts their countdown afresh, so no attempt is ever made.
void TickWithControllersInhibited()
{
    {
        cSyscallMessagesPollLocker lock;
        cIPCtlrManagerHolderBase* holder = gUnit && gUnit->GetAudioCore() ? gUnit->GetAudioCore()->GetIPCtlrManagerHolder()
                                                                         : nullptr;
        if (holder && !holder->IsInhibited())
            holder->SetInhibited(true);
    }
    cPeerMessageDecoder::Tick();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetUpPeerFuzzing(UNIT_TYPE, &gPeers);
    gUnit = nOfflineUnit::Build(UNIT_TYPE);
    {
        cSyscallMessagesPollLocker lock;
        gHeaderGetter = new cIPCtlrSarnelSceneHeaderGetter("Fuzz Controller Scene Header Getter", "", nullptr);
        gContinuousControl = new cIPCtlrSoftCCSettingManager(
            "Fuzz Continuous Controller Manager 01",
            cIPCtlrContinuousControllerSetting(cIPCtlrContinuousControllerSetting::CC_ZONE_SOURCE_SELECT, 0, 0, 0,
                                               0xFFFF, false, 0, false, true),
            "Fuzz RP6 Manager", "Fuzz", gCCOwner, 0, 0, 0, nullptr, gHeaderGetter,
            gUnit->GetAudioCore()->GetMixerConfiguration(), false);
    }
    cPeerMessageDecoder::PumpUntilLinked();
    cPeerMessageDecoder::Tick();
    std::atexit([] {
        {
            cSyscallMessagesPollLocker lock;
            delete gContinuousControl;
            gContinuousControl = nullptr;
            delete gHeaderGetter;
            gHeaderGetter = nullptr;
        }
        nOfflineUnit::TearDown(gUnit);
        UninitialiseSyscall();
        SetNetworkTransport(nullptr);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The unit may make and retire objects as it is told: once a target is found gone, the
    // targets are read afresh.
    static std::vector<cPeerMessageDecoder::sTarget> targets;
    if (targets.empty())
        targets = cPeerMessageDecoder::Targets([](UWORD) { return true; });
    cPeerMessageDecoder peers(data, size, targets);
    if (!peers.DeliverAll(&TickWithControllersInhibited))
        targets.clear();
    TickWithControllersInhibited();
    if (peers.Subscribed())
        cPeerMessageDecoder::EndConnections();
    if (gSystemBuilder && gSystemBuilder->IsBusy())
        cPeerMessageDecoder::PumpUntilLinked();
    return 0;
}
