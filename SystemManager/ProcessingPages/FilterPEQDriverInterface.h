#pragma once
// The automatic mic mixers' side-chain filters seen as a two-band PEQ for the filter graph:
// band 0 the high-pass filter, any other band the low-pass filter. Only the frequencies can
// be read and dragged; the rest answers fixed values and takes no writes. The two drivers
// belong to the mixers' hub.
#include "SystemManager/PEQ/PEQDriverInterface.h"

#include <QPointer>

class cParamHubCCDriver;

class cFilterPEQDriverInterface : public cPEQDriverInterface
{
    Q_OBJECT
public:
    static constexpr UBYTE HIGH_PASS_TYPE = 10;   // Butterworth 12 dB high-pass
    static constexpr UBYTE LOW_PASS_TYPE = 4;     // Butterworth 12 dB low-pass

    explicit cFilterPEQDriverInterface(QObject* parent = nullptr);
    ~cFilterPEQDriverInterface() override;

    // Stores the drivers and follows their changes; either may be null.
    void CreateConnections(cParamHubCCDriver* hpf, cParamHubCCDriver* lpf);

public slots:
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
    void hpfFreqChanged();
    void lpfFreqChanged();

private:
    cParamHubCCDriver* Band(uint band) const;

    QPointer<cParamHubCCDriver> mHPF;
    QPointer<cParamHubCCDriver> mLPF;
};
