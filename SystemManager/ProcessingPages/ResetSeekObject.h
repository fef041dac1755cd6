#pragma once
// Finds a unit object by path and sends it the generic "load your defaults" command (method
// 12, no data). A reset asked for before the object is found goes out once, when it is; a
// lookup that fails drops it with an error. Used by the GEQ form's slot and by every PEQ
// interface (for its plain PEQ object).
//
// Link and SendResetMessage may come from the GUI thread (they take the message-poll lock);
// FoundObject comes on the message-poll thread, which holds that lock.
#include "TWNet/Core/SeekObject.h"

#include <QByteArray>

class cResetSeekObject : public cSeekObject
{
public:
    explicit cResetSeekObject(char const* name);
    ~cResetSeekObject() override;

    // Forgets the object found so far and looks for the one at path (nothing for an empty
    // one). While an older lookup is pending its answer is not taken: path is sought next.
    void Link(char const* path);
    // The reset now when the object is known, else as soon as it is found.
    void SendResetMessage();

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    bool IsFound() const;
    bool IsResetPending() const;
    // A lookup for the linked path has not been answered yet.
    bool IsSeeking() const;
    // Where the object was found; INVALID_CONNECTION_ID and INVALID_HANDLE until it is.
    UWORD FoundConnectionId() const;
    UWORD FoundHandle() const;

private:
    void Send();

    QByteArray mWanted;
    UWORD mConnectionId = INVALID_CONNECTION_ID;
    UWORD mHandle = INVALID_HANDLE;
    bool mFound = false;
    bool mResetPending = false;
};
