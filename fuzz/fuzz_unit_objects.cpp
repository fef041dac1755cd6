// fuzz-links: UnitFirmware_Core
// Peers' messages to every object of an offline ZRX-64: any registered object, any method
// (mostly its parameters and the status methods), any data. The unit is built once, as the
// application builds its offline unit, with a temporary home; each input is one visit of
// two peers: their messages arrive as from their connections with a few action ticks
// between them, and at the end both connections are reported ended, so that what a peer
// subscribed to goes with it. Every object the unit registers is a target, whatever it is,
// and so are a remote controllers' scene header getter on the unit's scene manager, a
// controller's continuous control (with a manager of its own that only takes what the control
// stores on it), and a soft key and a soft LED of every family, made by the factory from
// records as an owner of keys makes them, linked to the unit's objects.
//
// Input: see PeerMessageDecoder.h.
#include "fuzz/PeerMessageDecoder.h"
#include "tests/fixtures/OfflineUnit.h"
#include "tests/fixtures/TempHome.h"

#include "Common/FileLocations.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSarnelSceneHeaderGetter.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSoftCCSettingManager.h"
#include "UnitFirmware/Core/VBBox.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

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

// The owner of the fuzzed soft keys: their LEDs light its parameters, its 0x1005 is their layer.
class cFuzzKeyOwner : public cNetObject
{
public:
    cFuzzKeyOwner() : cNetObject("Fuzz Soft Key Owner", 32) {}
    ~cFuzzKeyOwner() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& message) override
    {
        if (!IsParameterMethod(message.mMethod))
            cNetObject::EntrypointMessage(message);
    }
    void UpdateNewObject(UWORD, UWORD, UWORD, UWORD) override {}
};

std::unique_ptr<cFuzzKeyOwner> gKeyOwner;
std::vector<std::unique_ptr<cNetObject>> gSoftControls;

// One record of every function that makes a soft key or a soft LED.
std::vector<cUnitSoftControlSetting> SoftControlRecords()
{
    using S = cSoftControlSetting;
    std::vector<cUnitSoftControlSetting> records;
    auto add = [&records](auto&& set) {
        cUnitSoftControlSetting r;
        set(r);
        records.push_back(r);
    };
    for (auto f : {S::INPUT_MUTE, S::ZONE_MUTE, S::CONTROL_GROUP_MUTE, S::INPUT_XPOINT_MUTE, S::ZONE_XPOINT_MUTE})
        add([f](cUnitSoftControlSetting& r) { r.SetMute(f, S::sMuteData{1, 2, S::MUTE_TOGGLE, false}); });
    for (auto f : {S::INPUT_LEVEL_UP, S::ZONE_XPOINT_DOWN, S::CONTROL_GROUP_LEVEL, S::INPUT_XPOINT_LEVEL})
        add([f](cUnitSoftControlSetting& r) { r.SetLevel(f, S::sLevelData{1, 2, 0x8000, 0x4000, true}); });
    add([](cUnitSoftControlSetting& r) { r.SetSceneRecall(4); });
    add([](cUnitSoftControlSetting& r) {
        UBYTE const midi[] = {0x90, 0x05, 0x7F};
        r.SetMIDIString(midi, 3);
    });
    add([](cUnitSoftControlSetting& r) { r.SetLayer(1); });
    add([](cUnitSoftControlSetting& r) {
        S::sPagingData paging{};
        paging.mInputChannel = 3;
        paging.mZones[0] = paging.mZones[5] = true;
        r.SetPaging(paging);
    });
    add([](cUnitSoftControlSetting& r) { r.SetStaticLED(4); });
    add([](cUnitSoftControlSetting& r) { r.SetLevelSensing(S::sLevelSensingData{2, 1, -4608, -7680, 50}); });
    add([](cUnitSoftControlSetting& r) { r.SetUnused(); });
    return records;
}

void MakeSoftControls(cMixerConfigurationBase& configuration)
{
    cSyscallMessagesPollLocker lock;
    gKeyOwner = std::make_unique<cFuzzKeyOwner>();
    int n = 0;
    for (cUnitSoftControlSetting const& record : SoftControlRecords()) {
        ++n;
        std::string const key = "Fuzz Soft Key " + std::to_string(n);
        std::string const led = "Fuzz Soft LED " + std::to_string(n);
        if (cSoftSwitchControl* s = record.CreateSoftControl(key.c_str(), true, gKeyOwner->GetName(), configuration))
            gSoftControls.emplace_back(s);
        if (cSoftLEDControl* l = record.CreateSoftLED(led.c_str(), key.c_str(), gKeyOwner->GetName(), UWORD(0x1000 + n),
                                                      configuration))
            gSoftControls.emplace_back(l);
    }
}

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
    MakeSoftControls(*gUnit->GetMixerConfiguration());
    cPeerMessageDecoder::PumpUntilLinked();
    cPeerMessageDecoder::Tick();
    std::atexit([] {
        {
            cSyscallMessagesPollLocker lock;
            delete gContinuousControl;
            gContinuousControl = nullptr;
            delete gHeaderGetter;
            gHeaderGetter = nullptr;
            gSoftControls.clear();
            gKeyOwner.reset();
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
    cPeerMessageDecoder::Visit(data, size, targets, [](UWORD) { return true; }, &TickWithControllersInhibited);
    return 0;
}
