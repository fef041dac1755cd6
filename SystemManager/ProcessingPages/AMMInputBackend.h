#pragma once
// The automatic-mic-mixer side of one input: its on, solo, chair and priority-level drivers
// on the mixers' hub, the gain the unit applies to it as a bar height (0 dB at 6/7), which
// mixer holds it and whether it is bypassed. Its input strip shows it as ammInputBackend.
#include "SystemManager/ParamHub.h"
#include "SystemManager/QObjectCppOwned.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"

#include <QPointer>

class cAMMManagerBackend;

class cAMMInputBackend : public cQObjectCppOwned
{
    Q_OBJECT
    Q_PROPERTY(cParamHubBoolDriver* onDriver READ onDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* soloDriver READ soloDriver CONSTANT)
    Q_PROPERTY(cParamHubBoolDriver* chairDriver READ chairDriver CONSTANT)
    Q_PROPERTY(cParamHubCCDriver* priorityLevelDriver READ priorityLevelDriver CONSTANT)
    Q_PROPERTY(cInputChannelBackend* inputChannelBackend READ inputChannelBackend CONSTANT)
    Q_PROPERTY(float outputGainZeroToOne READ outputGainZeroToOne NOTIFY outputGainZeroToOneChanged)
    Q_PROPERTY(int ammPresence READ ammPresence NOTIFY ammPresenceChanged)
    Q_PROPERTY(bool bypassed READ bypassed NOTIFY bypassedChanged)
public:
    // The bar spans -60 dB to +10 dB (gains in 1/256 dB).
    static constexpr int BAR_BOTTOM = -15360;
    static constexpr int BAR_TOP = 2560;

    cAMMInputBackend(cAMMManagerBackend& manager, cInputChannelBackend* input, int gain);
    ~cAMMInputBackend() override;

    cParamHubBoolDriver* onDriver() const { return mOnDriver; }
    cParamHubBoolDriver* soloDriver() const { return mSoloDriver; }
    cParamHubBoolDriver* chairDriver() const { return mChairDriver; }
    cParamHubCCDriver* priorityLevelDriver() const { return mPriorityLevelDriver; }
    cInputChannelBackend* inputChannelBackend() const { return mInput; }
    float outputGainZeroToOne() const { return mOutputGain; }
    int ammPresence() const;
    bool bypassed() const;

    // The bar height of a gain, clamped to the bar.
    static float GainToFraction(int gain);
    void SetOutputGain(int gain);
    // Lets go of the input strip (it no longer shows this backend).
    void Detach();

signals:
    void outputGainZeroToOneChanged();
    void ammPresenceChanged();
    void bypassedChanged();

private:
    int Channel() const;

    cAMMManagerBackend& mManager;
    QPointer<cInputChannelBackend> mInput;
    int const mChannel;
    cParamHubBoolDriver* mOnDriver = nullptr;
    cParamHubBoolDriver* mSoloDriver = nullptr;
    cParamHubBoolDriver* mChairDriver = nullptr;
    cParamHubCCDriver* mPriorityLevelDriver = nullptr;
    float mOutputGain = 0.0f;
};
