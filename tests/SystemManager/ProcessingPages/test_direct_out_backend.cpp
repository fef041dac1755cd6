// The direct outputs' shared settings against an offline unit in this process: the unit's tap
// point shows as the offered index, a choice sends the tap point's value, values that are not
// offered leave the index alone, and the follow switches reach the unit.
#include "InputStripUnitFixture.h"

#include "SystemManager/ProcessingPages/DirectOutFormBackend.h"

#include <gtest/gtest.h>

namespace test_direct_out_backend {

namespace
{

using cDirectOutTest = cInputStripUnitFixture;

TEST_F(cDirectOutTest, TapPointAndFollowSettingsFollowAndSetTheUnit)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cDirectOutFormBackend* directOut = SM().directOutFormBackend();
    ASSERT_TRUE(directOut);
    EXPECT_EQ(directOut->sourcePoints(),
              QStringList({"Post Preamp", "Post Gate", "Post Ins A Ret", "Post PEQ", "Post Comp", "Post Ins B Ret",
                           "Post Delay"}));
    cParamHub* unit = Mirror("Global Direct Outputs", 4);
    cParamHubUBYTEDriver* source = unit->UBYTEDriverForParam(0x1000);
    cParamHubBoolDriver* followAll = unit->BoolDriverForParam(0x1003);
    cParamHubBoolDriver* followMute = unit->BoolDriverForParam(0x1002);
    ASSERT_TRUE(WaitForBuilder());

    ASSERT_TRUE(SendToUnit("Global Direct Outputs", 0x1000, Byte(5)));
    EXPECT_TRUE(WaitFor([directOut] { return directOut->sourceIndex() == 4; }, 10000));   // "Post Comp"
    directOut->setSourceIndex(0);
    EXPECT_TRUE(WaitFor([source] { return source->value() == 0; }, 10000));
    directOut->setSourceIndex(1);
    EXPECT_TRUE(WaitFor([source] { return source->value() == 2; }, 10000));

    directOut->setSourceIndex(7);
    directOut->setSourceIndex(-1);
    EXPECT_EQ(directOut->sourceIndex(), 1);
    for (int notOffered : {1, 8, 200}) {
        directOut->SetSourceIndex(notOffered);
        EXPECT_EQ(directOut->sourceIndex(), 1) << notOffered;
    }

    directOut->followAllSwitch()->setValue(true);
    directOut->followChMute()->setValue(true);
    EXPECT_TRUE(WaitFor([followAll] { return followAll->value(); }, 10000));
    EXPECT_TRUE(WaitFor([followMute] { return followMute->value(); }, 10000));
}

} // namespace

}  // namespace test_direct_out_backend
