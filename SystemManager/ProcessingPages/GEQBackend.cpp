/*
 * Collects one hub driver per band gain, at consecutive parameters from 0x1021, so band 27 of 28
 * is at 0x103C.
 */
#include "SystemManager/ProcessingPages/GEQBackend.h"

#include "SystemManager/ParamHub.h"
#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

cGEQBackend::cGEQBackend(cParamHub& hub, UBYTE bands, int zone, int way, QObject* parent)
    : QObject(parent), mZone(zone), mWay(way)
{
    // Keeps the QML engine from taking ownership and deleting it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    for (int n = 0; n < bands; ++n)
        mBandDrivers.append(hub.CCDriverForParam(static_cast<UWORD>(FIRST_BAND_GAIN + n), GAIN_MIN, GAIN_MAX, false, false));
}

cGEQBackend::~cGEQBackend() = default;

cParamHubCCDriver* cGEQBackend::BandDriver(int band) const
{
    if (band < 0 || band >= mBandDrivers.size()) {
        TRACE_ERR("GEQ of zone %d way %d: band %d of %d", mZone + 1, mWay + 1, band, int(mBandDrivers.size()));
        return nullptr;
    }
    // The downcast holds because the constructor fills the list only from CCDriverForParam().
    return static_cast<cParamHubCCDriver*>(mBandDrivers.at(band));
}
