#pragma once
// A small stand-in for the unit's "Mixer Configuration" object, as the application sees it:
// it keeps a configuration, takes a zones message (4096) or an inputs message (4097) from a
// linked program, refuses a configuration that does not fit ("Invalid Mixer Config!", then
// M zones without pairs or ways), reports the result as 4096 to every linked object, and
// sends a newly linked object the current 4096 (restore flag 0) and 4097.
#include "Common/MixerConfiguration.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

class cFakeMixerConfigurationUnit : public cNetObject
{
public:
    cFakeMixerConfigurationUnit(UBYTE inputs, UBYTE mixes)
        : cNetObject(MIXER_CONFIGURATION_OBJECT_NAME, 2), mConfig(inputs, mixes)
    {
    }
    ~cFakeMixerConfigurationUnit() override { Unregister(); }

    cMixerConfiguration& Config() { return mConfig; }
    bool LastRestoreFlag() const { return mLastRestoreFlag; }

    void EntrypointMessage(cTWNetMessage& message) override
    {
        if (message.mMethod == MIXER_CONFIGURATION_ZONES_METHOD) {
            cMixerConfiguration candidate(mConfig);
            if (!candidate.ReadZonesMessage(message))
                return;
            mLastRestoreFlag = candidate.ZonesMessageRestoreFlag(message);
            if (!candidate.IsConfigValid()) {
                TRACE_ERR("Invalid Mixer Config!");
                candidate.SetNumberOfZones(candidate.GetMaxMixes());
                for (int p = 0; p < candidate.NumberOfZonePairs(); ++p)
                    candidate.SetZoneStereoPair(p, false);
                for (int z = 0; z < candidate.GetMaxMixes(); ++z)
                    candidate.SetXOverWays(z, 0);
            }
            mConfig = candidate;
            ReportZones();
        } else if (message.mMethod == MIXER_CONFIGURATION_INPUTS_METHOD) {
            if (mConfig.ReadInputsMessage(message))
                InformOtherObjects(message);
        } else {
            cNetObject::EntrypointMessage(message);
        }
    }

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        cTWNetMessage m;
        if (sourceMethod == MIXER_CONFIGURATION_ZONES_METHOD)
            mConfig.WriteZonesMessage(m, false);
        else
            mConfig.WriteInputsMessage(m);
        m.mConnectionId = connectionId;
        m.mDestination = handle;
        m.mSource = GetHandle();
        m.mMethod = destinationMethod;
        SyscallSendMessage(m);
    }

    // Reports the held zones to every linked object (as after applying a change).
    void ReportZones()
    {
        cTWNetMessage m;
        mConfig.WriteZonesMessage(m, false);
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mSource = GetHandle();
        InformOtherObjects(m);
    }

private:
    cMixerConfiguration mConfig;
    bool mLastRestoreFlag = false;
};
