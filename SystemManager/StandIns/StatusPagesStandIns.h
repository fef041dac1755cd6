#pragma once
// Stand-ins for the controller and I/O status pages' backends.
#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QPair>
#include <QSet>
#include <QString>

class cParamHubBoolDriver;
class cParamHubCCDriver;

// Every source and output patch point counts as present until it is told otherwise (the real
// backend follows the option card and the expander status).
class cChannelStatusBackend : public cPageBackendStandIn
{
    Q_OBJECT
public:
    explicit cChannelStatusBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager) {}

    bool AudioSourcePresent(sAudioSource source) const;
    bool OutputChannelPresent(cChannelMapperDiscovery::ePatchType patchType, int index) const;
    // What the hardware status would report; each emits its presence signal and
    // combinedStatusChanged on a change.
    void SetAudioSourcePresent(sAudioSource source, bool present);
    void SetOutputChannelPresent(cChannelMapperDiscovery::ePatchType patchType, int index, bool present);
    // 0 none, 1 digital, 2 or 3 analogue with a mic pre. Local inputs have a mic pre; the
    // stand-in follows no option card or expander, so their inputs have none.
    int AudioSourceInputType(sAudioSource source) const
    {
        return source.mSourceType == AUDIO_SOURCE_LOCAL_INPUT ? 2 : 0;
    }
    // [iogrid] Output sample-rate converters. Without a card no output has one; an output
    // that has one shares it with the other output of its pair, never with the whole port.
    bool OutputChannelSupportsSRC(cChannelMapperDiscovery::ePatchType patchType, int index) const
    {
        return mSRCOutputs.contains(qMakePair(int(patchType), index));
    }
    bool OutputChannelSRCSharedPair(cChannelMapperDiscovery::ePatchType patchType, int index) const
    {
        return OutputChannelSupportsSRC(patchType, index);
    }
    bool OutputChannelSRCSharedPort(cChannelMapperDiscovery::ePatchType, int) const { return false; }
    // What a card with sample-rate converters would report for one output.
    void SetOutputChannelSupportsSRC(cChannelMapperDiscovery::ePatchType patchType, int index, bool supports)
    {
        if (supports)
            mSRCOutputs.insert(qMakePair(int(patchType), index));
        else
            mSRCOutputs.remove(qMakePair(int(patchType), index));
    }
    // [iogrid] end

signals:
    void audioSourcePresencesChanged();
    void audioSourceInputTypesChanged();
    void outputChannelPresencesChanged();
    void combinedStatusChanged();

private:
    QSet<QPair<int, int>> mAbsentSources;
    QSet<QPair<int, int>> mAbsentOutputs;
    QSet<QPair<int, int>> mSRCOutputs;   // [iogrid]
};

