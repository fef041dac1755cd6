#pragma once
// A compressor's or gate's side-chain key filter seen as two PEQ bands, so that the PEQ graph
// can draw and drag it: band 0 is the high-pass filter, or the band-pass filter while
// band-pass is enabled, band 1 the low-pass filter. The seven drivers belong to the dynamics
// block's hubs; this view only reads and writes them. Band-pass frequency changes show only
// while band-pass is enabled, high-pass ones only while it is not.
#include "SystemManager/PEQ/HubPEQDriverInterface.h"

class cParamHubBoolDriver;
class cParamHubCCDriver;
class cParamHubUBYTEDriver;

class cSideChainPEQDriverInterface : public cHubPEQDriverInterface
{
    Q_OBJECT
    Q_PROPERTY(QObject* hpfFreqDriver READ hpfFreqDriver CONSTANT)
    Q_PROPERTY(QObject* lpfFreqDriver READ lpfFreqDriver CONSTANT)
    Q_PROPERTY(QObject* bandPassFreqDriver READ bandPassFreqDriver CONSTANT)
    Q_PROPERTY(QObject* highPassBandTypeDriver READ highPassBandTypeDriver CONSTANT)
    Q_PROPERTY(QObject* lowPassBandTypeDriver READ lowPassBandTypeDriver CONSTANT)
    Q_PROPERTY(QObject* bandPassEnableDriver READ bandPassEnableDriver CONSTANT)
    Q_PROPERTY(QObject* bypassDriver READ bypassDriver CONSTANT)
public:
    static constexpr uint BANDS = 2;

    explicit cSideChainPEQDriverInterface(QObject* parent = nullptr);
    ~cSideChainPEQDriverInterface() override;

    // Stores the drivers and follows their changes. Any of them may be null (that band's
    // answers are then 0 and its writes go nowhere).
    void CreateConnections(cParamHubCCDriver* hpfFreq, cParamHubCCDriver* lpfFreq, cParamHubCCDriver* bandPassFreq,
                           cParamHubUBYTEDriver* hpfType, cParamHubUBYTEDriver* lpfType,
                           cParamHubBoolDriver* bandPassEnable, cParamHubBoolDriver* bypass);

    QObject* hpfFreqDriver() const;
    QObject* lpfFreqDriver() const;
    QObject* bandPassFreqDriver() const;
    QObject* highPassBandTypeDriver() const;
    QObject* lowPassBandTypeDriver() const;
    QObject* bandPassEnableDriver() const;
    QObject* bypassDriver() const;
    bool BandPassEnabled() const;

    // No filter type is taken while band-pass is enabled.
    void SetBandType(uint band, UBYTE type) override;

public slots:
    void hpfFreqChanged();
    void lpfFreqChanged();
    void hpfTypeChanged();
    void lpfTypeChanged();
    void bandPassEnableChanged();
    void bandPassFreqChanged();
    void bypassChanged();

protected:
    // Band 0 reads the band-pass frequency (and the band-pass type) while band-pass is
    // enabled, else the high-pass ones.
    sBandDrivers BandDrivers(uint band) const override;
    cParamHubBoolDriver* FullBypassDriver() const override { return mBypass; }
    uint BandCount() const override { return BANDS; }
    char const* FilterName() const override { return "Side chain filter"; }

private:

    cParamHubCCDriver* mHpfFreq = nullptr;
    cParamHubCCDriver* mLpfFreq = nullptr;
    cParamHubCCDriver* mBandPassFreq = nullptr;
    cParamHubUBYTEDriver* mHpfType = nullptr;
    cParamHubUBYTEDriver* mLpfType = nullptr;
    cParamHubBoolDriver* mBandPassEnable = nullptr;
    cParamHubBoolDriver* mBypass = nullptr;
};
