/*
 * Answers a client's link to the user list parameter with one message built from the configuration
 * manager's profiles. The users are gathered and measured first, because the count and the message
 * length must be known before the data is written.
 */
#include "CustomController/Global/UserListServer.h"

#include "CustomController/Global/ConfigManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <vector>

namespace CustomController {

// The configuration manager is not owned; a null one yields an empty list.
cUserListServer::cUserListServer(std::string const& name, cConfigManager* configManager)
    : cNetObject(name.c_str(), 1), mConfigManager(configManager)
{
}

cUserListServer::~cUserListServer()
{
    Unregister();
}

void cUserListServer::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    mReply.mConnectionId = connectionId;
    mReply.mDestination = handle;
    mReply.mSource = GetHandle();
    mReply.mMethod = destinationMethod;
    if (sourceMethod != PARAM_USER_LIST) {
        TRACE_ERR("No matching method at this level.");
        return;
    }

    struct sEntry { std::string name; bool hasPassword; };
    std::vector<sEntry> users;
    // The count byte is always there, so a list that is not allowed goes out as a single zero
    // byte.
    int length = 1;
    if (mConfigManager && mConfigManager->AllowUserList()) {
        int const count = mConfigManager->NumberOfUserProfiles();
        // The second bound keeps the index within what a UWORD can hold.
        for (int i = 0; i < count && i <= 0xFFFF; ++i) {
            UWORD const user = static_cast<UWORD>(i);
            if (!mConfigManager->UserIsActive(user))
                continue;
            sEntry entry{mConfigManager->UserName(user), mConfigManager->UserHasPassword(user)};
            // Two extra bytes: the name's terminator and the password flag. "Admin" takes 5 + 2 =
            // 7.
            int const entryLength = static_cast<int>(entry.name.size()) + 2;
            // The count is one byte and the message at most 65,535 bytes: list what fits.
            if (users.size() == 255 || length + entryLength > 0xFFFF)
                break;
            length += entryLength;
            users.push_back(std::move(entry));
        }
    }

    mReply.SetLength(static_cast<UWORD>(length));
    mReply.SetDataBufferUBYTE(static_cast<UBYTE>(users.size()), 0);
    int offset = 1;
    for (sEntry const& entry : users) {
        // These steps must add up to the entryLength counted above, or the data would not match
        // the length set.
        mReply.SetDataBufferString(entry.name.c_str(), offset);
        offset += static_cast<int>(entry.name.size()) + 1;
        mReply.SetDataBufferUBYTE(BoolToUBYTE(entry.hasPassword), offset);
        ++offset;
    }
    SyscallSendMessage(mReply);
}

} // namespace CustomController
