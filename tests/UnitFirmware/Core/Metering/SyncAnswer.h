#pragma once
// What an object answers a newly linked object with for one of its parameters: a fresh
// recording object of that name links to the parameter with sync, and the last value it was
// sent is the answer ("none" when nothing came).
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "TWNet/Core/SystemBuilder.h"

#include <gtest/gtest.h>

namespace nSyncAnswer {
// The fixture's pumping, for use outside a fixture's members.
struct sPump : cSyscallFixture {
    using cSyscallFixture::PumpUntilLinked;
};
} // namespace nSyncAnswer

inline QByteArray SyncAnswer(char const* object, char const* asker, UWORD askerParameters, UWORD parameter)
{
    UWORD const method = UWORD(PARAMETER_BASE + parameter);
    cRecordingNetObject recorder(asker, askerParameters);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(object, method, asker, method, true), false);
    EXPECT_TRUE(nSyncAnswer::sPump::PumpUntilLinked());
    auto const r = recorder.ReceivedWithMethod(method);
    return r.isEmpty() ? QByteArray("none") : r.last().data;
}
