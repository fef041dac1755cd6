// "Zero dB Mic-Pre", the mic pre of an input that has none: each parameter's fixed value is
// what a new link gets, a message with that value is dropped, and any other value (or a
// message too short to carry one) makes every subscriber, the sender included, receive the
// fixed value again.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/Inputs/ZerodBInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_zero_db_input {

namespace {

class ZerodBInputTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mZero = std::make_unique<cZerodBInput>("Zero dB Mic-Pre");
        mPre = std::make_unique<cRecordingNetObject>("Mic Pre", 5);
        mPage = std::make_unique<cRecordingNetObject>("Page", 5);
    }
    void TearDown() override
    {
        mPage.reset();
        mPre.reset();
        mZero.reset();
        cSyscallFixture::TearDown();
    }
    void Link(char const* to, UWORD parameter, bool sync)
    {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Zero dB Mic-Pre", UWORD(PARAMETER_BASE + parameter),
                                                                      to, UWORD(PARAMETER_BASE + parameter), sync),
                                             false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // What each object received on a method, in hex, since it was last cleared.
    static std::string Last(cRecordingNetObject const& object, UWORD method)
    {
        auto const r = object.ReceivedWithMethod(method);
        return r.isEmpty() ? std::string("none") : r.last().data.toHex().toStdString();
    }
    void Clear()
    {
        mPre->ClearReceived();
        mPage->ClearReceived();
    }

    std::unique_ptr<cZerodBInput> mZero;
    std::unique_ptr<cRecordingNetObject> mPre;
    std::unique_ptr<cRecordingNetObject> mPage;
};

} // namespace

// Each row: a parameter's fixed value in its payload form, answered to a new link; the same
// value sent changes nothing; a different or short value brings the fixed one back to both
// subscribers, the sender among them.
TEST_F(ZerodBInputTest, FixedValuesAsATable)
{
    struct sCase {
        UWORD parameter;
        char const* fixed;
        QByteArray other;
        QByteArray shortValue;
    } const cases[] = {
        {0, "9400", QByteArray::fromHex("8000"), QByteArray::fromHex("94")},
        {1, "00", QByteArray::fromHex("01"), QByteArray()},
        {2, "01", QByteArray::fromHex("00"), QByteArray()},
        {3, "8000", QByteArray::fromHex("7f00"), QByteArray::fromHex("80")},
        {4, "0000", QByteArray::fromHex("0001"), QByteArray::fromHex("00")},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.parameter);
        UWORD const method = UWORD(PARAMETER_BASE + c.parameter);
        Clear();
        Link("Mic Pre", c.parameter, true);
        Link("Page", c.parameter, true);
        EXPECT_EQ(Last(*mPre, method), c.fixed);
        EXPECT_EQ(Last(*mPage, method), c.fixed);

        Clear();
        mPage->Send(LOCAL_CONNECTION_ID, mZero->GetHandle(), method, QByteArray::fromHex(c.fixed));
        Pump();
        EXPECT_EQ(Last(*mPre, method), "none");
        EXPECT_EQ(Last(*mPage, method), "none");

        for (QByteArray const& wrong : {c.other, c.shortValue}) {
            Clear();
            mPage->Send(LOCAL_CONNECTION_ID, mZero->GetHandle(), method, wrong);
            Pump();
            EXPECT_EQ(Last(*mPre, method), c.fixed) << wrong.toHex().toStdString();
            EXPECT_EQ(Last(*mPage, method), c.fixed) << wrong.toHex().toStdString();
        }
    }
}

// What a mic pre linked to it takes is the fixed values, also when the link is made with
// sync and taken down again at once (as the channel mapper does for an insert return).
TEST_F(ZerodBInputTest, SyncThenRemoveLeavesTheValuesAndNoLink)
{
    for (UWORD p = 0; p < 3; ++p)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Zero dB Mic-Pre", UWORD(PARAMETER_BASE + p), "Mic Pre", UWORD(PARAMETER_BASE + p + 1),
                                     true),
            false);
    for (UWORD p = 0; p < 3; ++p)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Zero dB Mic-Pre", UWORD(PARAMETER_BASE + p), "Mic Pre", UWORD(PARAMETER_BASE + p + 1),
                                     true, true),
            false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Last(*mPre, PARAMETER_BASE + 1), "9400");
    EXPECT_EQ(Last(*mPre, PARAMETER_BASE + 2), "00");
    EXPECT_EQ(Last(*mPre, PARAMETER_BASE + 3), "01");
    for (UWORD p = 0; p < 3; ++p)
        EXPECT_EQ(mZero->GetNumberOfInformListItems(UWORD(PARAMETER_BASE + p)), 0) << p;
}

// It keeps no status: status methods and unknown parameters go to the base and are logged.
TEST_F(ZerodBInputTest, NoStatusAndNoOtherParameters)
{
    for (UWORD method : {UWORD(M_ALL_GET_CURRENT_STORE), UWORD(M_ALL_SET_CURRENT_STORE), UWORD(PARAMETER_BASE + 5)}) {
        mLog.Clear();
        mPage->ClearReceived();
        mPage->Send(LOCAL_CONNECTION_ID, mZero->GetHandle(), method, QByteArray::fromHex("01"));
        Pump();
        EXPECT_TRUE(mLog.HasError("Unknown Method")) << method;
        EXPECT_TRUE(mPage->Received().isEmpty()) << method;
    }
}

}  // namespace test_zero_db_input
