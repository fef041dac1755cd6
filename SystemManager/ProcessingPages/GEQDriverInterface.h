#pragma once
// The biquad coefficients of a graphic EQ's bands as the response graph reads them: each band
// is five fixed-point words (1.0 = 2^28) of H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 - b1 z^-1 -
// b2 z^-2), with the EQ's bypass state and a redraw request after a set of band changes.
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>
#include <array>

struct sGEQBandData {
    SLONG a0 = 0;
    SLONG a1 = 0;
    SLONG a2 = 0;
    SLONG b1 = 0;
    SLONG b2 = 0;
    bool operator==(sGEQBandData const& o) const
    {
        return a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && b1 == o.b1 && b2 == o.b2;
    }
    bool operator!=(sGEQBandData const& o) const { return !(*this == o); }
};

class cGEQDriverInterface : public QObject
{
    Q_OBJECT
public:
    explicit cGEQDriverInterface(QObject* parent = nullptr) : QObject(parent) {}
    ~cGEQDriverInterface() override = default;

    virtual bool IsBypassed() = 0;
    // A band the EQ does not have reads as all zeros.
    virtual sGEQBandData GetBandData(UBYTE band) = 0;

public slots:
    virtual void WriteBypassed(bool bypassed) = 0;
    virtual void WriteBandData(UBYTE band, SLONG a0, SLONG a1, SLONG a2, SLONG b1, SLONG b2) = 0;
    virtual void RequestRedraw() = 0;

signals:
    void BandDataChanged(UBYTE BandIndex, SLONG A0, SLONG A1, SLONG A2, SLONG B1, SLONG B2);
    void BypassedChanged(bool Bypassed);
    void RedrawRequested();
};
