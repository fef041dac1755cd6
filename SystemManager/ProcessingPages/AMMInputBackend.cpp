/*
 * Ties one input to its drivers on the mixers' shared hub and turns the unit's gain for it into a
 * bar height. The drivers are fetched once, at construction, while presence and bypass are worked
 * out from the manager's mixers on every read, so the manager has to signal when they change. The
 * input strip points back here until Detach clears that link.
 */
#include "SystemManager/ProcessingPages/AMMInputBackend.h"

#include "SystemManager/ProcessingPages/AMMBackend.h"
#include "SystemManager/ProcessingPages/AMMManagerBackend.h"

#include <QtGlobal>

cAMMInputBackend::cAMMInputBackend(cAMMManagerBackend& manager, cInputChannelBackend* input, int gain)
    : mManager(manager), mInput(input), mChannel(input ? input->channelNumber() : -1)
{
    // Without a hub or an input the drivers stay null, and bypassed then answers true.
    if (cParamHub* hub = mManager.Hub(); hub && mChannel >= 0) {
        UWORD const c = UWORD(mChannel);
        mOnDriver = hub->BoolDriverForParam(UWORD(cAMMManagerBackend::INPUT_ON + c));
        mSoloDriver = hub->BoolDriverForParam(UWORD(cAMMManagerBackend::SOLO + c));
        mChairDriver = hub->BoolDriverForParam(UWORD(cAMMManagerBackend::CHAIR + c));
        mPriorityLevelDriver = hub->GainDriverForParam(UWORD(cAMMManagerBackend::PRIORITY_LEVEL + c), 28928, 36608,
                                                       false);
    }
    SetOutputGain(gain);
    if (mOnDriver)
        connect(mOnDriver, &cParamHubBoolDriver::valueChanged, this, &cAMMInputBackend::bypassedChanged);
    if (mInput)
        mInput->SetAMMInputBackend(this);
}

cAMMInputBackend::~cAMMInputBackend() { Detach(); }

void cAMMInputBackend::Detach()
{
    // The strip may already show another backend, and that link must survive.
    if (mInput && mInput->ammInputBackend() == this)
        mInput->SetAMMInputBackend(nullptr);
    mInput = nullptr;
}

float cAMMInputBackend::GainToFraction(int gain)
{
    int const clamped = qBound(BAR_BOTTOM, gain, BAR_TOP);
    // A gain of 0 gives 15360 / 17920, or 6/7; anything from 2560 up gives 1.
    return float(clamped - BAR_BOTTOM) / float(BAR_TOP - BAR_BOTTOM);
}

void cAMMInputBackend::SetOutputGain(int gain)
{
    float const fraction = GainToFraction(gain);
    if (fraction == mOutputGain)
        return;
    mOutputGain = fraction;
    emit outputGainZeroToOneChanged();
}

int cAMMInputBackend::ammPresence() const { return mManager.ammPresence(mChannel); }

bool cAMMInputBackend::bypassed() const
{
    cAMMBackend const* mixer = mManager.Mixer(ammPresence());
    if (!mixer)
        return true;
    if (mixer->bypassDriver() && mixer->bypassDriver()->value())
        return true;
    return !mOnDriver || !mOnDriver->value();
}
