/*
 * Maps seven hub drivers onto two PEQ bands and translates the drivers' change signals into band
 * signals. BandDrivers decides which drivers stand behind a band, and the base class's getters and
 * setters work through that choice. The band-pass switch changes the choice for band 0, so the
 * change slots test it before they emit, and bandPassEnableChanged announces the bands again when
 * it flips. CreateConnections has to run before there is anything to read or follow.
 */
#include "SystemManager/ProcessingPages/SideChainPEQDriverInterface.h"

#include "SystemManager/ParamHub.h"

namespace
{
constexpr uint HIGH_PASS_BAND = 0;
constexpr uint LOW_PASS_BAND = 1;
constexpr UBYTE BAND_PASS_TYPE = 0;
} // namespace

cSideChainPEQDriverInterface::cSideChainPEQDriverInterface(QObject* parent) : cHubPEQDriverInterface(parent) {}

cSideChainPEQDriverInterface::~cSideChainPEQDriverInterface() = default;

void cSideChainPEQDriverInterface::CreateConnections(cParamHubCCDriver* hpfFreq, cParamHubCCDriver* lpfFreq,
                                                     cParamHubCCDriver* bandPassFreq, cParamHubUBYTEDriver* hpfType,
                                                     cParamHubUBYTEDriver* lpfType,
                                                     cParamHubBoolDriver* bandPassEnable, cParamHubBoolDriver* bypass)
{
    // The pointers are stored before the connections are made, because the change slots read the
    // drivers through them. Call this once for an object: it adds connections and drops none.
    mHpfFreq = hpfFreq;
    mLpfFreq = lpfFreq;
    mBandPassFreq = bandPassFreq;
    mHpfType = hpfType;
    mLpfType = lpfType;
    mBandPassEnable = bandPassEnable;
    mBypass = bypass;
    using cThis = cSideChainPEQDriverInterface;
    // A missing driver is skipped, as a connection needs a sender.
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

// Without an enable driver the filter counts as a high-pass and low-pass pair.
bool cSideChainPEQDriverInterface::BandPassEnabled() const { return mBandPassEnable && mBandPassEnable->value(); }

cHubPEQDriverInterface::sBandDrivers cSideChainPEQDriverInterface::BandDrivers(uint band) const
{
    sBandDrivers d;
    // A band other than 0 gets the low-pass drivers, with no range check here; callers check the
    // band first, as SetBandType does.
    if (band != HIGH_PASS_BAND) {
        d.frequency = mLpfFreq;
        d.type = mLpfType;
    } else if (BandPassEnabled()) {
        d.frequency = mBandPassFreq;
        // The band-pass has no type driver, so the type is given as a constant and d.type is not
        // set.
        d.fixedType = BAND_PASS_TYPE;
    } else {
        d.frequency = mHpfFreq;
        d.type = mHpfType;
    }
    return d;
}

void cSideChainPEQDriverInterface::SetBandType(uint band, UBYTE type)
{
    // Band-pass blocks type changes for band 1 as well as for band 0.
    if (!ValidBand(band, "type") || BandPassEnabled())
        return;
    cHubPEQDriverInterface::SetBandType(band, type);
}

void cSideChainPEQDriverInterface::hpfFreqChanged()
{
    // A change skipped here is not lost: the driver holds the new value, and bandPassEnableChanged
    // reads it when band-pass is switched off.
    if (!BandPassEnabled())
        emit FreqChanged(HIGH_PASS_BAND, GetFreq(HIGH_PASS_BAND));
}

void cSideChainPEQDriverInterface::lpfFreqChanged()
{
    // Low-pass changes are also held back while band-pass is enabled, although band 1 still reads
    // the low-pass drivers.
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
    // Switching on replaces the drivers behind band 0, so that band alone is announced, with its
    // fixed type.
    if (BandPassEnabled()) {
        emit FreqChanged(HIGH_PASS_BAND, GetFreq(HIGH_PASS_BAND));
        emit TypeChanged(HIGH_PASS_BAND, BAND_PASS_TYPE);
        return;
    }
    // Switching off announces both bands, four signals in all: band 0 returns to the high-pass
    // drivers, and band 1 may have changed unannounced in the meantime.
    for (uint band = 0; band < BANDS; ++band) {
        emit FreqChanged(band, GetFreq(band));
        emit TypeChanged(band, GetType(band));
    }
}

void cSideChainPEQDriverInterface::bandPassFreqChanged()
{
    // While band-pass is off, band 0 shows the high-pass frequency, so this change would announce
    // a value nobody sees.
    if (BandPassEnabled())
        emit FreqChanged(HIGH_PASS_BAND, GetFreq(HIGH_PASS_BAND));
}

void cSideChainPEQDriverInterface::bypassChanged() { emit FullyBypassedChanged(IsFullyBypassed()); }
