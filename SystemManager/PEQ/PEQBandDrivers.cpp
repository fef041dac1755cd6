/*
 * Fetches one EQ band's parameter drivers from a hub and links them: the range drivers feed limits
 * to the frequency and width drivers, and a change of the type driver is passed on as a change of
 * the form's choice. The choice is not stored; one table translates it to and from the type
 * driver's value. A driver pointer may be null and is tested before use.
 */
#include "SystemManager/PEQ/PEQBandDrivers.h"

#include "SystemManager/ParamHub.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

// The position in this list is the choice number, so reordering it changes what the form's choices
// mean.
QList<int> const cPEQBandDrivers::mPEQTypeValues = {
    nPEQ::PEQ_BELL,          nPEQ::PEQ_BELL_CONSTANT_Q, nPEQ::PEQ_LFSHELF, nPEQ::PEQ_HFSHELF,
    nPEQ::PEQ_LPASS_BUTT_12, nPEQ::PEQ_HPASS_BUTT_12,   nPEQ::PEQ_NOTCH,
};

cPEQBandDrivers::cPEQBandDrivers(cParamHub& hub, int band, UWORD freqMin, UWORD freqMax, QObject* parent)
    : cQObjectCppOwned(parent), mBand(band)
{
    // The bases lie 8 apart, so band must stay within 0..7: band 8 would turn GAIN_BASE + n into
    // 0x100E, the frequency of band 0.
    UWORD const n = static_cast<UWORD>(band);
    mType = hub.UBYTEDriverForParam(static_cast<UWORD>(TYPE_BASE + n));
    mFrequency = hub.CCDriverForParam(static_cast<UWORD>(FREQUENCY_BASE + n), freqMin, freqMax, false, false);
    mWidth = hub.CCDriverForParam(static_cast<UWORD>(WIDTH_BASE + n), WIDTH_MIN, WIDTH_MAX, false, false);
    mGain = hub.CCDriverForParam(static_cast<UWORD>(GAIN_BASE + n), GAIN_MIN, GAIN_MAX, false, false);
    mBypass = hub.BoolDriverForParam(static_cast<UWORD>(BYPASS_BASE + n));
    mFrequencyRange = hub.RangeDriverForParam(static_cast<UWORD>(FREQUENCY_RANGE_BASE + n));
    mWidthRange = hub.RangeDriverForParam(static_cast<UWORD>(WIDTH_RANGE_BASE + n));
    if (mFrequencyRange && mFrequency)
        connect(mFrequencyRange, &cParamHubRangeDriver::rangeChanged, mFrequency, &cParamHubCCDriver::setRange);
    if (mWidthRange && mWidth)
        connect(mWidthRange, &cParamHubRangeDriver::rangeChanged, mWidth, &cParamHubCCDriver::setRange);
    if (mType)
        connect(mType, &cParamHubUBYTEDriver::valueChanged, this, &cPEQBandDrivers::peqTypeValueChanged);
}

cPEQBandDrivers::~cPEQBandDrivers() = default;

int cPEQBandDrivers::peqTypeValue() const
{
    // indexOf gives -1 for a type outside the table, the same answer as for a missing driver.
    return mType ? mPEQTypeValues.indexOf(mType->value()) : -1;
}

void cPEQBandDrivers::setPEQTypeValue(int index)
{
    if (index < 0 || index >= mPEQTypeValues.size()) {
        TRACE_ERR("PEQ band %d: type choice %d ignored (choices 0..%d)", mBand + 1, index,
                  int(mPEQTypeValues.size()) - 1);
        return;
    }
    if (mType)
        mType->setValue(static_cast<UBYTE>(mPEQTypeValues.at(index)));
}

void cPEQBandDrivers::CopyFrom(cPEQBandDrivers const* other)
{
    if (!other || other == this)
        return;
    // Each value is copied on its own, so a driver missing on either side skips just that value.
    if (mType && other->mType)
        mType->setValue(other->mType->value());
    if (mFrequency && other->mFrequency)
        mFrequency->setValueUWORD(other->mFrequency->networkValue());
    if (mWidth && other->mWidth)
        mWidth->setValueUWORD(other->mWidth->networkValue());
    if (mGain && other->mGain)
        mGain->setValueUWORD(other->mGain->networkValue());
}
