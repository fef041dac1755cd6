// fuzz-links: IPController_Common
// A controller screen's reader of the unit's screen parameters: whatever the record holds,
// every text the driver is given ends inside the message, and a record too short for its
// widget reaches the driver not at all.
//
// Input: byte 0 picks the parameter (0-12, above that a method the screen does not take),
// the rest is the message's data.
#include "fuzz/FuzzMessage.h"

#include "IPController/Common/LCDScreenDriverBase.h"
#include "IPController/Common/LCDScreenNetObject.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint8_t const* gBegin = nullptr;
uint8_t const* gEnd = nullptr;

// Aborts on a text that does not end inside the message being read.
void Check(char const* text)
{
    auto const* p = reinterpret_cast<uint8_t const*>(text);
    if (p < gBegin || p >= gEnd || !memchr(p, 0, size_t(gEnd - p)))
        abort();
}

class cCheckingDriver : public cLCDScreenDriverBase
{
public:
    using cLCDScreenDriverBase::cLCDScreenDriverBase;
    void SetBorderColour(eIPCtlrLCDBacklightColours) override {}
    void SetMixSendColour(eIPCtlrLCDBacklightColours) override {}
    void SetNorthWidgetType(eLCDNorthWidgetType) override {}
    void SetNorthButtonImages(eLCDButtonImages, eLCDButtonImages) override {}
    void SetNorthButtonText(char const* t) override { Check(t); }
    void SetNorthButtonWidgetState(bool) override {}
    void SetNorthTextWidgetText(char const* t) override { Check(t); }
    void SetMidAreaText1(char const* t) override { Check(t); }
    void SetMidAreaText2(char const* t) override { Check(t); }
    void SetEastWidgetType(eLCDEastWidgetType) override {}
    void SetEastFaderWidgetValue(UBYTE) override {}
    void SetEastMeterWidgetValue(UBYTE) override {}
    void SetSouthWidgetType(eLCDSouthWidgetType) override {}
    void SetSouthButtonImages(eLCDButtonImages, eLCDButtonImages) override {}
    void SetSouthButtonText(char const* t) override { Check(t); }
    void SetSouthButtonWidgetState(bool) override {}
    void SetSouthGainWidgetValue(UBYTE) override {}
    void SetSouthPanWidgetValue(signed char) override {}
    void SetSouthTextWidgetTextAlign(eTextHAlign) override {}
    void SetSouthTextWidgetText(char const* t) override { Check(t); }
};

cNullEventLogger gLogger;
cCheckingDriver* gDriver = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    cEventLogger::SetInstance(&gLogger);
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    gDriver = new cCheckingDriver("Fuzz LCD Screen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    cTWNetMessage message = FuzzMessage(data + 1, size - 1);
    message.mConnectionId = 1;
    message.mSource = 1;
    message.mDestination = gDriver->GetScreenNetObject()->GetHandle();
    message.mMethod = UWORD(0x1000 + (data[0] % 16));
    gBegin = message.GetDataBuffer();
    gEnd = gBegin ? gBegin + message.GetLength() : nullptr;
    gDriver->GetScreenNetObject()->EntrypointMessage(message);
    return 0;
}
