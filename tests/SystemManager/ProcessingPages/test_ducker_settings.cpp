// The ducker settings record as the processing pages and the unit exchange it: the defaults,
// packed at a running offset, are the bytes D0 00, E2 00, 01 00, and read back field for field.
#include "Common/DuckerSettings.h"
#include "TWNet/Core/TWNetMessage.h"

#include <gtest/gtest.h>

namespace test_ducker_settings {

namespace
{

TEST(DuckerSettingsRecord, DefaultsPackAtTheOffsetAsTheirWordsAndReadBack)
{
    sDuckerSettings settings{1, 2, 3};
    settings.Reset();
    cTWNetMessage message(16);
    message.SetLength(16);
    for (int i = 0; i < 16; ++i)
        message.SetDataBufferUBYTE(0x55, i);
    int offset = 10;
    ASSERT_TRUE(settings.PackMessage(message, offset));
    EXPECT_EQ(offset, 16);
    UBYTE const expected[16] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                0x55, 0x55, 0xD0, 0x00, 0xE2, 0x00, 0x01, 0x00};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(message.GetDataBufferUBYTE(i), expected[i]) << "byte " << i;

    sDuckerSettings read{0, 0, 0};
    offset = 10;
    ASSERT_TRUE(read.FromMessage(message, offset));
    EXPECT_EQ(offset, 16);
    EXPECT_EQ(read.mThreshold, -12288);
    EXPECT_EQ(read.mDepth, -7680);
    EXPECT_EQ(read.mRelease, 256);
}

} // namespace

}  // namespace test_ducker_settings
