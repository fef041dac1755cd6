#pragma once
// Both sides of the mixer configuration for tests of the application's configuration hub:
// the unit side commits a zone change at once; the application side records what the hub
// asks of the system manager.
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationOwner.h"

#include <QString>
#include <QStringList>

namespace nMixerConfigurationSides {
constexpr int N = 16;
constexpr int M = 16;
}

// The unit side: commits a zone change at once, as the unit does once its current settings
// are saved.
class cUnitSide : public cMixerConfigurationOwner
{
public:
    cMixerConfigurationNonVolatile* mConfig = nullptr;
    void MixerConfigAboutToChange() override { mConfig->CurrentSettingsStored(false); }
    void CurrentSettingsStored(bool noRestore) override { mConfig->CurrentSettingsStored(noRestore); }
    void MixerConfigChanged(bool) override {}
    void InputStereoChanged(UBYTE) override {}
    void ZoneStereoChanged(UBYTE) override {}
    void StereosChanged() override {}
};

// The application side: records what the hub asks of the system manager.
class cOwnerRecorder : public cMixerConfigurationHubOwner
{
public:
    int MixerHubNumberOfInputs() const override { return mInputs; }
    int MixerHubNumberOfMixes() const override { return mMixes; }
    int mInputs = nMixerConfigurationSides::N;
    int mMixes = nMixerConfigurationSides::M;
    QString MixerHubUnitObjectPath(char const* name) override { return QString::fromLatin1(name); }
    void InputStereoChanged(int pair, bool stereo) override { mInputCalls << QString("%1:%2").arg(pair).arg(stereo); }
    void ZonesMixConfigChanged(int oldZones, bool waysChanged) override
    {
        mZoneCalls << QString("%1:%2").arg(oldZones).arg(waysChanged);
        mBusy = false;
    }
    void SetZoneMixConfigChangedBusy() override { mBusy = true; ++mBusyCalls; }
    void ClearMonitoringPoint() override { ++mMonitorClears; }

    QStringList mInputCalls;
    QStringList mZoneCalls;
    bool mBusy = false;
    int mBusyCalls = 0;
    int mMonitorClears = 0;
};

