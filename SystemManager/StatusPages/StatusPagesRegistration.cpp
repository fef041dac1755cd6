/*
 * Registers the status page backends in two passes: first the pointer types with Qt's meta-type
 * system, then the classes through the shared RegisterBackend helper.
 */
#include "SystemManager/StatusPages/StatusPagesRegistration.h"

#include "SystemManager/BackendRegistration.h"
#include "SystemManager/StatusPages/ChannelStatusBackend.h"
#include "SystemManager/StatusPages/PortBBackend.h"
#include "SystemManager/StatusPages/TavlexDeviceStatusBackend.h"
#include "SystemManager/StatusPages/TavlexStatusBackend.h"
#include "SystemManager/StatusPages/SSLMIDIBackend.h"

#include <QMetaType>

void StatusPages::RegisterQmlTypes()
{
    using namespace nBackendRegistration;
    // Qt finds a type by this string, so it must match the spelling of the pointer type, star
    // included.
    qRegisterMetaType<cSSLMIDIBackend*>("cSSLMIDIBackend*");
    qRegisterMetaType<cPortBBackend*>("cPortBBackend*");
    qRegisterMetaType<cMADIBackend*>("cMADIBackend*");
    qRegisterMetaType<cMADILinkBackend*>("cMADILinkBackend*");
    qRegisterMetaType<cTavlexStatusBackend*>("cTavlexStatusBackend*");
    qRegisterMetaType<cChannelStatusBackend*>("cChannelStatusBackend*");
    // The strings leave out the class prefix: cPortBBackend becomes "PortBBackend". Renaming one
    // means changing whatever refers to it by that string.
    RegisterBackend<cSSLMIDIBackend>("SSLMIDIBackend");
    RegisterBackend<cPortBBackend>("PortBBackend");
    RegisterBackend<cMADIBackend>("MADIBackend");
    RegisterBackend<cMADILinkBackend>("MADILinkBackend");
    RegisterBackend<cTavlexStatusBackend>("TavlexStatusBackend");
    RegisterBackend<cTavlexDeviceStatusBackend>("TavlexDeviceStatusBackend");
    RegisterBackend<cChannelStatusBackend>("ChannelStatusBackend");
}
