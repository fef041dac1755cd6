#pragma once
// The mic-pre gain of an input strip as QML sees it (+5 dB to +60 dB, 34048..48128): the
// value of the strip's own mic-pre hub driver; a gain set on the left half of a stereo pair
// is set on both halves' mic pres.
#include "QtGUIComponents/AdaptingCCDriver.h"

class cInputChannelBackend;

class cMicPreGainAdaptingDriver : public cAdaptingCCDriver
{
    Q_OBJECT
public:
    static constexpr int GAIN_MIN = 34048;
    static constexpr int GAIN_MAX = 48128;

    explicit cMicPreGainAdaptingDriver(cInputChannelBackend& backend);
    ~cMicPreGainAdaptingDriver() override;

    int GetValue() const override;
    // The low 16 bits of the value (the hub driver keeps it inside the gain range).
    void SetValue(int value) override;

private:
    cInputChannelBackend& mBackend;
};
