#pragma once
// The pad switch of an input strip as QML sees it: the value of the strip's own mic-pre
// hub driver; a setting made on the left half of a stereo pair is made on both halves' mic
// pres, each half's hub staying linked to its own mic pre.
#include "QtGUIComponents/AdaptingBoolDriver.h"

class cInputChannelBackend;

class cMicPrePadAdaptingDriver : public cAdaptingBoolDriver
{
    Q_OBJECT
public:
    explicit cMicPrePadAdaptingDriver(cInputChannelBackend& backend);
    ~cMicPrePadAdaptingDriver() override;

    bool GetValue() const override;
    void SetValue(bool value) override;

private:
    cInputChannelBackend& mBackend;
};
