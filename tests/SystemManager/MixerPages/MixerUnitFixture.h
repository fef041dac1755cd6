#pragma once
// The mixer backends of a system manager that runs an offline ZRX-64 in this process, as the
// connect page runs it (its mixer configuration, zones and strips as a connection makes them),
// with a view of the unit's own mixers: hubs of the test's own on "Mixer" and "Mix Mixer" (a
// second client of each), which the unit informs of every value it takes. What a backend sets
// reaches the unit on the next tick; what the test sends the unit comes back to the backends.
#include "AppCoreFixture.h"
#include "BuilderWait.h"
#include "UnitPeer.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/MixerPages/ZoneZoneCrossBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <vector>

class cMixerUnitFixture : public cAppCoreFixture, protected cUnitPeer
{
protected:
    static constexpr int UNIT_MIXER_PARAMETERS = 33504;
    static constexpr int UNIT_MIX_MIXER_PARAMETERS = 20480;

    bool WithDiscovery() const override { return false; }

    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            ReleaseUnitPeer();
        }
        cAppCoreFixture::TearDown();
    }

    // Runs the unit from the system manager and waits until every strip has linked.
    bool Connect()
    {
        SM().RunOffline(nZRXUnitType::ZRX_64_BRINDLET);
        return WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 120000) && WaitForBuilder() &&
               WaitFor([this] { return SM().numberOfZones() > 0; }, 10000);
    }
    static bool WaitForBuilder()
    {
        return nTestEvents::WaitForBuilder(120000);
    }

    static unsigned InputCrosspoint(int input, int zone) { return (unsigned(input) << 6) + unsigned(zone); }

    // The unit's "Mixer" and "Mix Mixer" as the test sees them; drivers asked of them before
    // WatchUnit.
    cParamHub* UnitMixer()
    {
        if (!mUnitMixer)
            mUnitMixer = Mirror("Mixer", UNIT_MIXER_PARAMETERS);
        return mUnitMixer;
    }
    cParamHub* UnitMixMixer()
    {
        if (!mUnitMixMixer)
            mUnitMixMixer = Mirror("Mix Mixer", UNIT_MIX_MIXER_PARAMETERS);
        return mUnitMixMixer;
    }
    cParamHubBoolDriver* UnitBool(cParamHub* hub, unsigned id) { return hub->BoolDriverForParam(UWORD(id)); }
    cParamHubCCDriver* UnitWord(cParamHub* hub, unsigned id)
    {
        return hub->CCDriverForParam(UWORD(id), 0, 65535, false, false);
    }
    // Once the drivers the test watches (or a backend just made) exist: their links are made
    // and the unit's values in.
    bool WatchUnit() { return WaitForBuilder(); }


    cInputChannelBackend* Strip(int input) { return SM().inputChannelBackend(input); }
    cGroupBackend* Group(int g) { return SM().groupBackend(g); }
    cZoneInputCrossBackend* Crosspoint(int zone, int input) { return SM().zoneInputCrossBackend(zone, input); }

    // The cells of a picker's first tab, in order.
    static QList<cGridSelectionBackendItem*> Cells(cGridSelectionTabsBackend* picker)
    {
        if (!picker || picker->grids()->count() == 0)
            return {};
        return picker->grids()->at(0)->items()->toList();
    }
    // The picker goes with the test (QML would own it).
    static std::unique_ptr<cGridSelectionTabsBackend> Own(cGridSelectionTabsBackend* picker)
    {
        return std::unique_ptr<cGridSelectionTabsBackend>(picker);
    }

    cParamHub* mUnitMixer = nullptr;
    cParamHub* mUnitMixMixer = nullptr;
};
