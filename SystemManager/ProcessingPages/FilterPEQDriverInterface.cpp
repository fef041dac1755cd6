#include "SystemManager/ProcessingPages/FilterPEQDriverInterface.h"

#include "SystemManager/ParamHub.h"

cFilterPEQDriverInterface::cFilterPEQDriverInterface(QObject* parent) : cPEQDriverInterface(parent) {}

cFilterPEQDriverInterface::~cFilterPEQDriverInterface() = default;

void cFilterPEQDriverInterface::CreateConnections(cParamHubCCDriver* hpf, cParamHubCCDriver* lpf)
{
    mHPF = hpf;
    mLPF = lpf;
    if (hpf)
        connect(hpf, &cParamHubCCDriver::valueChanged, this, &cFilterPEQDriverInterface::hpfFreqChanged);
    if (lpf)
        connect(lpf, &cParamHubCCDriver::valueChanged, this, &cFilterPEQDriverInterface::lpfFreqChanged);
}

cParamHubCCDriver* cFilterPEQDriverInterface::Band(uint band) const { return band == 0 ? mHPF.data() : mLPF.data(); }

GAIN cFilterPEQDriverInterface::GetGain(uint) { return 0; }
UWORD cFilterPEQDriverInterface::GetFreq(uint band)
{
    cParamHubCCDriver* d = Band(band);
    return d ? d->networkValue() : 0;
}
UWORD cFilterPEQDriverInterface::GetQualityFactor(uint) { return 0; }
UWORD cFilterPEQDriverInterface::GetFreqMin(uint band)
{
    cParamHubCCDriver* d = Band(band);
    return d ? UWORD(d->min()) : 0;
}
UWORD cFilterPEQDriverInterface::GetFreqMax(uint band)
{
    cParamHubCCDriver* d = Band(band);
    return d ? UWORD(d->max()) : 0;
}
UBYTE cFilterPEQDriverInterface::GetType(uint band) { return band == 0 ? HIGH_PASS_TYPE : LOW_PASS_TYPE; }
bool cFilterPEQDriverInterface::IsBypassed(uint) { return false; }
bool cFilterPEQDriverInterface::IsFullyBypassed() { return false; }
void cFilterPEQDriverInterface::SetBandGain(uint, GAIN) {}
void cFilterPEQDriverInterface::SetBandFreq(uint band, UWORD freq)
{
    if (cParamHubCCDriver* d = Band(band))
        d->setValueUWORD(freq);
}
void cFilterPEQDriverInterface::SetBandQualityFactor(uint, UWORD) {}
void cFilterPEQDriverInterface::SetBandFreqRange(uint, UWORD, UWORD) {}
void cFilterPEQDriverInterface::SetBandType(uint, UBYTE) {}
void cFilterPEQDriverInterface::SetBandBypassed(uint, bool) {}
void cFilterPEQDriverInterface::SetFullyBypassed(bool) {}

void cFilterPEQDriverInterface::hpfFreqChanged() { emit FreqChanged(0, GetFreq(0)); }
void cFilterPEQDriverInterface::lpfFreqChanged() { emit FreqChanged(1, GetFreq(1)); }
