/*
 * Maps two hub drivers onto bands 0 and 1 of the PEQ interface, so that its base class can follow
 * them and answer for the graph.
 */
#include "SystemManager/ProcessingPages/FilterPEQDriverInterface.h"

#include "SystemManager/ParamHub.h"

cFilterPEQDriverInterface::cFilterPEQDriverInterface(QObject* parent) : cHubPEQDriverInterface(parent) {}

cFilterPEQDriverInterface::~cFilterPEQDriverInterface() = default;

void cFilterPEQDriverInterface::CreateConnections(cParamHubCCDriver* hpf, cParamHubCCDriver* lpf)
{
    mHPF = hpf;
    mLPF = lpf;
    // The pointers must be stored first, since BandDrivers() reads them.
    FollowBand(0, BandDrivers(0));
    FollowBand(1, BandDrivers(1));
}

cHubPEQDriverInterface::sBandDrivers cFilterPEQDriverInterface::BandDrivers(uint band) const
{
    sBandDrivers d;
    d.frequency = band == 0 ? mHPF.data() : mLPF.data();
    d.fixedType = band == 0 ? HIGH_PASS_TYPE : LOW_PASS_TYPE;
    return d;
}
