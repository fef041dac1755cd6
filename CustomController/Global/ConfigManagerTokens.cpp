// Login tokens of the configuration server: obtaining a token from another unit for a runner,
// taking a token deposited by another unit, and logging a runner in with one. Until the
// secondary-unit flow exists these refuse.
#include "CustomController/Global/ConfigManager.h"

#include "TWNet/Core/Syscall.h"

namespace CustomController {

void cConfigManager::GetRunnerLoginToken(cTWNetMessage const& message)
{
    mReply.mConnectionId = message.mConnectionId;
    mReply.mDestination = message.mSource;
    mReply.mSource = GetHandle();
    mReply.mMethod = M_REPLY_FAIL;
    mReply.SetLength(3);
    mReply.SetDataBufferUWORD(FAIL_NOT_AUTHENTICATED, 0);
    mReply.SetDataBufferUBYTE(0, 2);
    SyscallSendMessage(mReply);
}

void cConfigManager::SetRunnerLoginToken(cTWNetMessage const& message)
{
    SendReply(message, M_REPLY_FAIL);
}

void cConfigManager::AuthenticateByToken(cTWNetMessage const& message)
{
    SendReply(message, M_REPLY_FAIL);
}

void cConfigManager::CleanUpAuthenticators()
{
}

void cConfigManager::TokenStoreTick()
{
}

void cConfigManager::DeleteAllAuthenticators()
{
}

} // namespace CustomController
