#pragma once
// "Custom Controller User List Server": tells a client that links to its one parameter which
// users may log in (the active profiles, each with whether it has a password), or nothing when
// the configuration file does not allow the list. It sends only at link time.
#include "TWNet/Core/NetObject.h"

#include <string>

namespace CustomController {

class cConfigManager;

class cUserListServer : public cNetObject
{
public:
    static constexpr UWORD PARAM_USER_LIST = PARAMETER_BASE + 0;

    cUserListServer(std::string const& name, cConfigManager* configManager);
    ~cUserListServer() override;

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

private:
    cConfigManager* mConfigManager;
    cTWNetMessage mReply;
};

} // namespace CustomController
