#pragma once
// The receiving end of a strip's screen parameters: decodes each message into calls on its
// driver. Every record is checked against its length and its texts must end inside the
// message; a message that does not fit is dropped with a log entry and the driver hears
// nothing of it (a widget type is passed on only when the record holding it is whole).
#include "TWNet/Core/NetObject.h"

class cLCDScreenDriverBase;

class cLCDScreenNetObject : public cNetObject
{
public:
    cLCDScreenNetObject(char const* name, cLCDScreenDriverBase* driver);
    ~cLCDScreenNetObject() override;

    void EntrypointMessage(cTWNetMessage& message) override;

private:
    // True when the message holds width bytes at offset; otherwise logs and drops it.
    bool Has(cTWNetMessage const& message, int offset, int width) const;
    // True when a text starts at offset and ends inside the message; otherwise logs.
    bool HasText(cTWNetMessage const& message, int offset) const;
    void NorthWidget(cTWNetMessage const& message);
    void SouthWidget(cTWNetMessage const& message);

    cLCDScreenDriverBase* mDriver;
};
