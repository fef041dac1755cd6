// User GPI and GPO network objects without the unit's GPIO driver: their names, an input
// that reads inactive and only keeps what is written, and an output that takes values
// from the network.
#include "UnitFirmware/Core/GPIOSwitchDriver.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

namespace test_gpio_switch {

namespace {

class GPIOSwitchTest : public cSyscallFixture
{
};

TEST_F(GPIOSwitchTest, InputAndOutputWithoutGPIODriver)
{
    cGPIOSwitchDriver gpi("GPI 01", nullptr, 0);
    cGPODriver gpo("GPO 02", nullptr, 1);
    ASSERT_NE(gpi.GetSwitchObject(), nullptr);
    ASSERT_NE(gpo.GetLEDObject(), nullptr);
    EXPECT_STREQ(gpi.GetSwitchObject()->GetName(), "GPI 01");
    EXPECT_STREQ(gpo.GetLEDObject()->GetName(), "GPO 02");
    EXPECT_EQ(gpi.ReadSwitch(), 0);
    gpi.WriteSwitch(7);
    EXPECT_EQ(gpi.GetStoredValue(), 7);
    EXPECT_EQ(gpi.ReadSwitch(), 0);
    EXPECT_EQ(gpo.GetOutput(), 1);

    cRecordingNetObject page("GPIO Page", 0);
    page.Send(LOCAL_CONNECTION_ID, gpo.GetLEDObject()->GetHandle(), PARAMETER_BASE, QByteArray(1, '\1'));
    Pump();
    Tick();
    EXPECT_EQ(gpi.ReadSwitch(), 0);
}

} // namespace

}  // namespace test_gpio_switch
