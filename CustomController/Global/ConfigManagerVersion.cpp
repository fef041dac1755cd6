/*
 * Answers the one version request with the constants of its class and leaves every other method to
 * the base object. The reply is built in a member message and sent within the same call.
 */
#include "CustomController/Global/ConfigManagerVersion.h"

#include "CustomController/Global/ConfigProtocol.h"
#include "TWNet/Core/Syscall.h"

namespace CustomController {

cConfigManagerVersion::cConfigManagerVersion(char const* name)
    : cNetObject(name, 0)
{
}

cConfigManagerVersion::~cConfigManagerVersion()
{
    Unregister();
}

void cConfigManagerVersion::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_GET_MANAGER_VERSION)
        ReplyWithManagerVersion(message);
    else
        cNetObject::EntrypointMessage(message);
}

void cConfigManagerVersion::ReplyWithManagerVersion(cTWNetMessage const& request)
{
    mReply.mConnectionId = request.mConnectionId;
    mReply.mDestination = request.mSource;
    mReply.mSource = GetHandle();
    mReply.mMethod = M_REPLY_OK;
    // Two bytes of manager version and one each for major, minor and patch; the asking side
    // discards a shorter answer.
    mReply.SetLength(5);
    mReply.SetDataBufferUWORD(MANAGER_VERSION, 0);
    mReply.SetDataBufferUBYTE(MIN_CLIENT_MAJOR, 2);
    mReply.SetDataBufferUBYTE(MIN_CLIENT_MINOR, 3);
    mReply.SetDataBufferUBYTE(MIN_CLIENT_PATCH, 4);
    SyscallSendMessage(mReply);
}

} // namespace CustomController
