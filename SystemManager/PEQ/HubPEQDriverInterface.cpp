/*
 * Answers a graph's band-indexed PEQ calls from whatever parameter drivers the subclass names for
 * a band. Band reads and writes pass ValidBand first, then ask BandDrivers afresh and keep no
 * driver pointer, so a subclass may name other drivers from one call to the next. Frequency and
 * width pass through as network words, while gain is converted in both directions. Changes travel
 * the other way through FollowBand, which a subclass has to call for each band whose signals it
 * wants sent.
 */
#include "SystemManager/PEQ/HubPEQDriverInterface.h"

#include "SystemManager/ParamHub.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cHubPEQDriverInterface::cHubPEQDriverInterface(QObject* parent) : cPEQDriverInterface(parent) {}

cHubPEQDriverInterface::~cHubPEQDriverInterface() = default;

cParamHubBoolDriver* cHubPEQDriverInterface::FullBypassDriver() const { return nullptr; }

// The text in what serves only the log: asking "gain" of band 9 in an 8-band filter logs "gain of
// band 9 ignored (bands 0..7)". Callers must stop on false, because BandDrivers answers for
// existing bands only.
bool cHubPEQDriverInterface::ValidBand(uint band, char const* what) const
{
    uint const bands = BandCount();
    if (band < bands)
        return true;
    TRACE_ERR("%s: %s of band %u ignored (bands 0..%u)", FilterName(), what, band, bands - 1);
    return false;
}

// Each lambda keeps the band number, not the driver, and reads the value back through the getter,
// so the signal carries the converted value that a direct read would give. Only the drivers passed
// in are followed; if a band's drivers are replaced, it has to be followed again. A second call
// with the same drivers would send each signal twice.
void cHubPEQDriverInterface::FollowBand(uint band, sBandDrivers const& d)
{
    if (d.frequency)
        connect(d.frequency, &cParamHubCCDriver::valueChanged, this,
                [this, band] { emit FreqChanged(band, GetFreq(band)); });
    if (d.width)
        connect(d.width, &cParamHubCCDriver::valueChanged, this,
                [this, band] { emit QualityFactorChanged(band, GetQualityFactor(band)); });
    if (d.gain)
        connect(d.gain, &cParamHubCCDriver::valueChanged, this,
                [this, band] { emit GainChanged(band, GetGain(band)); });
    if (d.type)
        connect(d.type, &cParamHubUBYTEDriver::valueChanged, this,
                [this, band] { emit TypeChanged(band, GetType(band)); });
    if (d.bypass)
        connect(d.bypass, &cParamHubBoolDriver::valueChanged, this,
                [this, band] { emit BypassChanged(band, IsBypassed(band)); });
}

GAIN cHubPEQDriverInterface::GetGain(uint band)
{
    if (!ValidBand(band, "gain"))
        return 0;
    cParamHubCCDriver const* d = BandDrivers(band).gain;
    return d ? UWORDToGain(d->networkValue()) : 0;
}

UWORD cHubPEQDriverInterface::GetFreq(uint band)
{
    if (!ValidBand(band, "frequency"))
        return 0;
    cParamHubCCDriver const* d = BandDrivers(band).frequency;
    return d ? d->networkValue() : 0;
}

UWORD cHubPEQDriverInterface::GetQualityFactor(uint band)
{
    if (!ValidBand(band, "width"))
        return 0;
    cParamHubCCDriver const* d = BandDrivers(band).width;
    return d ? d->networkValue() : 0;
}

UWORD cHubPEQDriverInterface::GetFreqMin(uint band)
{
    if (!ValidBand(band, "lowest frequency"))
        return 0;
    cParamHubCCDriver const* d = BandDrivers(band).frequency;
    return d ? UWORD(d->min()) : 0;
}

UWORD cHubPEQDriverInterface::GetFreqMax(uint band)
{
    if (!ValidBand(band, "highest frequency"))
        return 0;
    cParamHubCCDriver const* d = BandDrivers(band).frequency;
    return d ? UWORD(d->max()) : 0;
}

// Takes the whole struct, since the answer may come from either of two fields: the driver when
// there is one, else fixedType.
UBYTE cHubPEQDriverInterface::GetType(uint band)
{
    if (!ValidBand(band, "type"))
        return 0;
    sBandDrivers const d = BandDrivers(band);
    return d.type ? d.type->value() : d.fixedType;
}

bool cHubPEQDriverInterface::IsBypassed(uint band)
{
    if (!ValidBand(band, "bypass"))
        return false;
    cParamHubBoolDriver const* d = BandDrivers(band).bypass;
    return d && d->value();
}

// With the base FullBypassDriver, which gives null, this reads false and SetFullyBypassed does
// nothing.
bool cHubPEQDriverInterface::IsFullyBypassed()
{
    cParamHubBoolDriver const* d = FullBypassDriver();
    return d && d->value();
}

void cHubPEQDriverInterface::SetBandGain(uint band, GAIN gain)
{
    if (!ValidBand(band, "gain"))
        return;
    if (cParamHubCCDriver* d = BandDrivers(band).gain)
        d->setValueUWORD(GainToUWORD(gain));
}

void cHubPEQDriverInterface::SetBandFreq(uint band, UWORD freq)
{
    if (!ValidBand(band, "frequency"))
        return;
    if (cParamHubCCDriver* d = BandDrivers(band).frequency)
        d->setValueUWORD(freq);
}

void cHubPEQDriverInterface::SetBandQualityFactor(uint band, UWORD q)
{
    if (!ValidBand(band, "width"))
        return;
    if (cParamHubCCDriver* d = BandDrivers(band).width)
        d->setValueUWORD(q);
}

// The band is still checked, so a wrong number shows in the log as it does for the other setters.
void cHubPEQDriverInterface::SetBandFreqRange(uint band, UWORD, UWORD) { ValidBand(band, "frequency range"); }

void cHubPEQDriverInterface::SetBandType(uint band, UBYTE type)
{
    if (!ValidBand(band, "type"))
        return;
    if (cParamHubUBYTEDriver* d = BandDrivers(band).type)
        d->setValue(type);
}

void cHubPEQDriverInterface::SetBandBypassed(uint band, bool bypassed)
{
    if (!ValidBand(band, "bypass"))
        return;
    if (cParamHubBoolDriver* d = BandDrivers(band).bypass)
        d->setValue(bypassed);
}

void cHubPEQDriverInterface::SetFullyBypassed(bool bypassed)
{
    if (cParamHubBoolDriver* d = FullBypassDriver())
        d->setValue(bypassed);
}
