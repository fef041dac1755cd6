#include "SystemManager/ProcessingPages/SideChainPEQDriverInterface.h"

#include "SystemManager/ParamHub.h"
#include "TWNet/Core/Trace.h"

namespace
{
constexpr uint HIGH_PASS_BAND = 0;
constexpr uint LOW_PASS_BAND = 1;
constexpr UBYTE BAND_PASS_TYPE = 0;
} // namespace

cSideChainPEQDriverInterface::cSideChainPEQDriverInterface(QObject* parent) : cPEQDriverInterface(parent) {}

cSideChainPEQDriverInterface::~cSideChainPEQDriverInterface() = default;

void cSideChainPEQDriverInterface::CreateConnections(cParamHubCCDriver* hpfFreq, cParamHubCCDriver* lpfFreq,
                                                     cParamHubCCDriver* bandPassFreq, cParamHubUBYTEDriver* hpfType,
                                                     cParamHubUBYTEDriver* lpfType,
                                                     cParamHubBoolDriver* bandPassEnable, cParamHubBoolDriver* bypass)
{
    mHpfFreq = hpfFreq;
    mLpfFreq = lpfFreq;
    mBandPassFreq = bandPassFreq;
    mHpfType = hpfType;
    mLpfType = lpfType;
    mBandPassEnable = bandPassEnable;
    mBypass = bypass;
    using cThis = cSideChainPEQDriverInterface;
    if (mHpfFreq)
        connect(mHpfFreq, &cParamHubCCDriver::valueChanged, this, &cThis::hpfFreqChanged);
    if (mLpfFreq)
        connect(mLpfFreq, &cParamHubCCDriver::valueChanged, this, &cThis::lpfFreqChanged);
    if (mHpfType)
        connect(mHpfType, &cParamHubUBYTEDriver::valueChanged, this, &cThis::hpfTypeChanged);
    if (mLpfType)
        connect(mLpfType, &cParamHubUBYTEDriver::valueChanged, this, &cThis::lpfTypeChanged);
    if (mBandPassEnable)
        connect(mBandPassEnable, &cParamHubBoolDriver::valueChanged, this, &cThis::bandPassEnableChanged);
    if (mBandPassFreq)
        connect(mBandPassFreq, &cParamHubCCDriver::valueChanged, this, &cThis::bandPassFreqChanged);
    if (mBypass)
        connect(mBypass, &cParamHubBoolDriver::valueChanged, this, &cThis::bypassChanged);
}

QObject* cSideChainPEQDriverInterface::hpfFreqDriver() const { return mHpfFreq; }
QObject* cSideChainPEQDriverInterface::lpfFreqDriver() const { return mLpfFreq; }
QObject* cSideChainPEQDriverInterface::bandPassFreqDriver() const { return mBandPassFreq; }
QObject* cSideChainPEQDriverInterface::highPassBandTypeDriver() const { return mHpfType; }
QObject* cSideChainPEQDriverInterface::lowPassBandTypeDriver() const { return mLpfType; }
QObject* cSideChainPEQDriverInterface::bandPassEnableDriver() const { return mBandPassEnable; }
QObject* cSideChainPEQDriverInterface::bypassDriver() const { return mBypass; }

bool cSideChainPEQDriverInterface::BandPassEnabled() const { return mBandPassEnable && mBandPassEnable->value(); }

bool cSideChainPEQDriverInterface::ValidBand(uint band, char const* what) const
{
    if (band < BANDS)
        return true;
    TRACE_ERR("Side chain filter: %s of band %u ignored (two bands)", what, band);
    return false;
}

cParamHubCCDriver* cSideChainPEQDriverInterface::FreqDriverOfBand(uint band) const
{
    if (band == HIGH_PASS_BAND)
        return BandPassEnabled() ? mBandPassFreq : mHpfFreq;
    return mLpfFreq;
}

GAIN cSideChainPEQDriverInterface::GetGain(uint band)
{
    ValidBand(band, "gain");
    return 0;
}

UWORD cSideChainPEQDriverInterface::GetFreq(uint band)
{
    if (!ValidBand(band, "frequency"))
        return 0;
    cParamHubCCDriver const* driver = FreqDriverOfBand(band);
    return driver ? driver->networkValue() : 0;
}

UWORD cSideChainPEQDriverInterface::GetQualityFactor(uint band)
{
    ValidBand(band, "quality factor");
    return 0;
}

UWORD cSideChainPEQDriverInterface::GetFreqMin(uint band)
{
    if (!ValidBand(band, "lowest frequency"))
        return 0;
    cParamHubCCDriver const* driver = FreqDriverOfBand(band);
    return driver ? static_cast<UWORD>(driver->min()) : 0;
}

UWORD cSideChainPEQDriverInterface::GetFreqMax(uint band)
{
    if (!ValidBand(band, "highest frequency"))
        return 0;
    cParamHubCCDriver const* driver = FreqDriverOfBand(band);
    return driver ? static_cast<UWORD>(driver->max()) : 0;
}

UBYTE cSideChainPEQDriverInterface::GetType(uint band)
{
    if (!ValidBand(band, "type"))
        return 0;
    if (band == HIGH_PASS_BAND) {
        if (BandPassEnabled())
            return BAND_PASS_TYPE;
        return mHpfType ? mHpfType->value() : 0;
    }
    return mLpfType ? mLpfType->value() : 0;
}

bool cSideChainPEQDriverInterface::IsBypassed(uint band)
{
    ValidBand(band, "bypass");
    return false;
}

bool cSideChainPEQDriverInterface::IsFullyBypassed() { return mBypass && mBypass->value(); }

void cSideChainPEQDriverInterface::SetBandGain(uint band, GAIN)
{
    ValidBand(band, "gain");
}

void cSideChainPEQDriverInterface::SetBandFreq(uint band, UWORD freq)
{
    if (!ValidBand(band, "frequency"))
        return;
    if (cParamHubCCDriver* driver = FreqDriverOfBand(band))
        driver->setValueUWORD(freq);
}

void cSideChainPEQDriverInterface::SetBandQualityFactor(uint band, UWORD)
{
    ValidBand(band, "quality factor");
}

void cSideChainPEQDriverInterface::SetBandFreqRange(uint band, UWORD, UWORD)
{
    ValidBand(band, "frequency range");
}

void cSideChainPEQDriverInterface::SetBandType(uint band, UBYTE type)
{
    if (!ValidBand(band, "type") || BandPassEnabled())
        return;
    cParamHubUBYTEDriver* driver = band == HIGH_PASS_BAND ? mHpfType : mLpfType;
    if (driver)
        driver->setValue(type);
}

void cSideChainPEQDriverInterface::SetBandBypassed(uint band, bool)
{
    ValidBand(band, "bypass");
}

void cSideChainPEQDriverInterface::SetFullyBypassed(bool bypassed)
{
    if (mBypass)
        mBypass->setValue(bypassed);
}

void cSideChainPEQDriverInterface::hpfFreqChanged()
{
    if (!BandPassEnabled())
        emit FreqChanged(HIGH_PASS_BAND, GetFreq(HIGH_PASS_BAND));
}

void cSideChainPEQDriverInterface::lpfFreqChanged()
{
    if (!BandPassEnabled())
        emit FreqChanged(LOW_PASS_BAND, GetFreq(LOW_PASS_BAND));
}

void cSideChainPEQDriverInterface::hpfTypeChanged()
{
    if (!BandPassEnabled())
        emit TypeChanged(HIGH_PASS_BAND, GetType(HIGH_PASS_BAND));
}

void cSideChainPEQDriverInterface::lpfTypeChanged()
{
    if (!BandPassEnabled())
        emit TypeChanged(LOW_PASS_BAND, GetType(LOW_PASS_BAND));
}

void cSideChainPEQDriverInterface::bandPassEnableChanged()
{
    if (BandPassEnabled()) {
        emit FreqChanged(HIGH_PASS_BAND, GetFreq(HIGH_PASS_BAND));
        emit TypeChanged(HIGH_PASS_BAND, BAND_PASS_TYPE);
        return;
    }
    for (uint band = 0; band < BANDS; ++band) {
        emit FreqChanged(band, GetFreq(band));
        emit TypeChanged(band, GetType(band));
    }
}

void cSideChainPEQDriverInterface::bandPassFreqChanged()
{
    if (BandPassEnabled())
        emit FreqChanged(HIGH_PASS_BAND, GetFreq(HIGH_PASS_BAND));
}

void cSideChainPEQDriverInterface::bypassChanged() { emit FullyBypassedChanged(IsFullyBypassed()); }
