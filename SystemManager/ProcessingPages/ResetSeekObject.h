#pragma once
// Finds a unit object by path and sends it the generic "load your defaults" command (method
// 12, no data). A reset asked for before the object is found goes out once, when it is.
#include "TWNet/Core/SeekObject.h"

class cResetSeekObject : public cSeekObject
{
public:
    explicit cResetSeekObject(char const* name);
    ~cResetSeekObject() override;

    // Forgets the object found so far and looks for the one at path.
    void Link(char const* path);
    // The reset now when the object is known, else as soon as it is found.
    void SendResetMessage();

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    bool IsFound() const;
    bool IsResetPending() const;

private:
    void Send();

    UWORD mConnectionId = 0xFFFF;
    UWORD mHandle = 0xFFFF;
    bool mFound = false;
    bool mResetPending = false;
};
