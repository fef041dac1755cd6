#pragma once
// "Custom Controller Manager Version": beside the configuration server, it tells a client which
// protocol generation the server speaks (1: salted login) and the lowest client version it
// accepts (1.3.0). It keeps no state per client.
#include "TWNet/Core/NetObject.h"

namespace CustomController {

class cConfigManagerVersion : public cNetObject
{
public:
    static constexpr UWORD MANAGER_VERSION = 1;
    static constexpr UBYTE MIN_CLIENT_MAJOR = 1;
    static constexpr UBYTE MIN_CLIENT_MINOR = 3;
    static constexpr UBYTE MIN_CLIENT_PATCH = 0;

    explicit cConfigManagerVersion(char const* name);
    ~cConfigManagerVersion() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ReplyWithManagerVersion(cTWNetMessage const& request);

private:
    cTWNetMessage mReply;
};

} // namespace CustomController
