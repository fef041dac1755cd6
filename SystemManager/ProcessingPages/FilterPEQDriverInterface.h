#pragma once
// The automatic mic mixers' side-chain filters seen as a two-band PEQ for the filter graph:
// band 0 the high-pass filter, any other band the low-pass filter. Only the frequencies can
// be read and dragged; the rest answers fixed values and takes no writes. The two drivers
// belong to the mixers' hub.
#include "SystemManager/PEQ/HubPEQDriverInterface.h"

#include <QPointer>

class cFilterPEQDriverInterface : public cHubPEQDriverInterface
{
    Q_OBJECT
public:
    static constexpr UBYTE HIGH_PASS_TYPE = 10;   // Butterworth 12 dB high-pass
    static constexpr UBYTE LOW_PASS_TYPE = 4;     // Butterworth 12 dB low-pass

    explicit cFilterPEQDriverInterface(QObject* parent = nullptr);
    ~cFilterPEQDriverInterface() override;

    // Stores the drivers and follows their changes; either may be null.
    void CreateConnections(cParamHubCCDriver* hpf, cParamHubCCDriver* lpf);

protected:
    sBandDrivers BandDrivers(uint band) const override;
    uint BandCount() const override { return 2; }
    char const* FilterName() const override { return "Mic mixer filter"; }
    // Every band past the first is the low-pass filter.
    bool ValidBand(uint, char const*) const override { return true; }

private:
    QPointer<cParamHubCCDriver> mHPF;
    QPointer<cParamHubCCDriver> mLPF;
};
