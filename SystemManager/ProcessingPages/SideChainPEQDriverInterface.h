#pragma once
// The compressor's side-chain key filter seen as two PEQ bands, so that the PEQ graph can
// draw and drag it: band 0 is the high-pass filter, or the band-pass filter while band-pass
// is enabled, band 1 the low-pass filter. The seven drivers belong to the compressor's hub;
// this view only reads and writes them. Band-pass frequency changes show only while
// band-pass is enabled, high-pass ones only while it is not.
#include "SystemManager/PEQ/PEQDriverInterface.h"

class cParamHubBoolDriver;
class cParamHubCCDriver;
class cParamHubUBYTEDriver;

class cSideChainPEQDriverInterface : public cPEQDriverInterface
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

    // A band other than 0 and 1 is logged; it reads 0 and takes no writes.
    GAIN GetGain(uint band) override;
    UWORD GetFreq(uint band) override;
    UWORD GetQualityFactor(uint band) override;
    UWORD GetFreqMin(uint band) override;
    UWORD GetFreqMax(uint band) override;
    UBYTE GetType(uint band) override;
    bool IsBypassed(uint band) override;
    bool IsFullyBypassed() override;
    void SetBandGain(uint band, GAIN gain) override;
    void SetBandFreq(uint band, UWORD freq) override;
    void SetBandQualityFactor(uint band, UWORD q) override;
    void SetBandFreqRange(uint band, UWORD min, UWORD max) override;
    void SetBandType(uint band, UBYTE type) override;
    void SetBandBypassed(uint band, bool bypassed) override;
    void SetFullyBypassed(bool bypassed) override;

public slots:
    void hpfFreqChanged();
    void lpfFreqChanged();
    void hpfTypeChanged();
    void lpfTypeChanged();
    void bandPassEnableChanged();
    void bandPassFreqChanged();
    void bypassChanged();

private:
    bool ValidBand(uint band, char const* what) const;
    // The frequency driver that band's frequency is read from and written to.
    cParamHubCCDriver* FreqDriverOfBand(uint band) const;

    cParamHubCCDriver* mHpfFreq = nullptr;
    cParamHubCCDriver* mLpfFreq = nullptr;
    cParamHubCCDriver* mBandPassFreq = nullptr;
    cParamHubUBYTEDriver* mHpfType = nullptr;
    cParamHubUBYTEDriver* mLpfType = nullptr;
    cParamHubBoolDriver* mBandPassEnable = nullptr;
    cParamHubBoolDriver* mBypass = nullptr;
};
