#pragma once
// The one band of a side-chain key filter in band-pass mode: a fixed-width band-pass (Q 2.9,
// fourth order, 0 dB at its frequency) that the user moves left and right; it has no gain,
// width or type of its own.
#include "SystemManager/PEQ/PEQQmlBandBase2.h"

class cBandPassQmlBand : public cPEQQmlBandBase2
{
    Q_OBJECT
public:
    static constexpr double Q = 2.9;

    explicit cBandPassQmlBand(QObject* parent = nullptr);
    ~cBandPassQmlBand() override;

    void setPinchDelta(double) override {}
    void UpdateSPlaneCalculation() override;
    void SetType(UBYTE) override {}
    UBYTE GetType() override { return 0; }
    bool TypeHasGainControl() const override { return false; }
};
