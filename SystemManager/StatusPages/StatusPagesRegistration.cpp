#include "SystemManager/StatusPages/StatusPagesRegistration.h"

#include "SystemManager/BackendRegistration.h"
#include "SystemManager/StandIns/StatusPagesStandIns.h"
#include "SystemManager/StatusPages/SSLMIDIBackend.h"

#include <QMetaType>

void StatusPages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    qRegisterMetaType<cSSLMIDIBackend*>("cSSLMIDIBackend*");
    qRegisterMetaType<cPortBBackend*>("cPortBBackend*");
    qRegisterMetaType<cTavlexStatusBackend*>("cTavlexStatusBackend*");
    qRegisterMetaType<cChannelStatusBackend*>("cChannelStatusBackend*");
    RegisterBackend<cSSLMIDIBackend>("SSLMIDIBackend");
    RegisterBackend<cPortBBackend>("PortBBackend");
    RegisterBackend<cTavlexStatusBackend>("TavlexStatusBackend");
    RegisterBackend<cChannelStatusBackend>("ChannelStatusBackend");
}
