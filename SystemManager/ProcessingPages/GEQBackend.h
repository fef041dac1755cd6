#pragma once
// The band faders of one graphic EQ (a zone's or a crossover way's): the EQ form's hub
// drivers of the band gains, -12 dB to +12 dB, in band order.
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QObject>

class cParamHub;
class cParamHubCCDriver;

class cGEQBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> faderDrivers READ faderDrivers CONSTANT)
public:
    static constexpr UWORD FIRST_BAND_GAIN = 0x1021;
    static constexpr UWORD GAIN_MIN = 29696;   // -12 dB
    static constexpr UWORD GAIN_MAX = 35840;   // +12 dB

    cGEQBackend(cParamHub& hub, UBYTE bands, int zone, int way, QObject* parent);
    ~cGEQBackend() override;

    QList<QObject*> faderDrivers() const { return mBandDrivers; }
    int Zone() const { return mZone; }
    int Way() const { return mWay; }
    // Band n's driver; null (traced) for a band the EQ does not have.
    cParamHubCCDriver* BandDriver(int band) const;

private:
    int mZone;
    int mWay;
    QList<QObject*> mBandDrivers;
};
