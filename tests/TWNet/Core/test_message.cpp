/*
 * Checks the message buffer and the pools that lend messages out. The first two tests use messages
 * made directly, to show how length differs from capacity and how numbers and strings lie in the
 * bytes, most significant byte first. The others borrow from the front pool, which picks the
 * static or dynamic pool by size, and from each of those pools built alone with small limits.
 * Borrowed messages are returned before their pool leaves scope, and refusals are checked by a
 * null result, the logged text, or both.
 */
#include "LogCapture.h"
#include "TWNet/Core/TWNetMessPool.h"
#include "TWNet/Core/TWNetMessage.h"

#include <QString>
#include <gtest/gtest.h>

namespace test_message {

TEST(TWNetMessage, ConstructionAndLength)
{
    cTWNetMessage empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetCapacity(), 0);
    EXPECT_EQ(empty.GetDataBuffer(), nullptr);
    EXPECT_EQ(empty.mConnectionId, 0xFFFF);
    EXPECT_EQ(empty.mDestination, 0xFFFF);
    EXPECT_EQ(empty.mSource, 0);

    cTWNetMessage zero(0);
    EXPECT_EQ(zero.GetDataBuffer(), nullptr);
    EXPECT_EQ(zero.GetCapacity(), 0);

    cTWNetMessage m(8);
    m.SetDataBufferULONG(0x01020304, 0);
    UBYTE const* before = m.GetDataBuffer();
    m.SetLength(4);  // below the capacity: same buffer, bytes kept
    EXPECT_EQ(m.GetDataBuffer(), before);
    EXPECT_EQ(m.GetDataBufferULONG(0), 0x01020304u);
    m.SetLength(16); // above: a new buffer, old bytes lost
    EXPECT_EQ(m.GetCapacity(), 16);
    EXPECT_EQ(m.GetDataBufferULONG(0), 0u);

    m.SetLength(3);
    m.mMethod = 0x1001;
    // The copy is sized by the length, not the capacity: the source still has room for 16 bytes
    // but a length of 3, so the copy gets 3.
    cTWNetMessage copy(m);
    EXPECT_EQ(copy.GetCapacity(), 3);
    EXPECT_EQ(copy.mMethod, 0x1001);
}

TEST(TWNetMessage, BigEndianAccessors)
{
    cTWNetMessage m(16);
    m.GetDataBuffer()[0] = 0xFF;
    m.GetDataBuffer()[1] = 0xFE;
    // The bytes FF FE read as 65534 unsigned, and 65534 - 65536 = -2 signed.
    EXPECT_EQ(m.GetDataBufferSWORD(0), -2);
    EXPECT_EQ(m.GetDataBufferUWORD(0), 65534);
    EXPECT_EQ(m.GetDataBufferSBYTE(0), -1);
    m.SetDataBufferUWORD(0x1234, 0);
    EXPECT_EQ(m.GetDataBuffer()[0], 0x12);
    EXPECT_EQ(m.GetDataBuffer()[1], 0x34);
    // -5 is 0xFFFFFFFB, so byte 4 holds FF and byte 7, the lowest, holds FB.
    m.SetDataBufferSLONG(-5, 4);
    EXPECT_EQ(m.GetDataBufferSLONG(4), -5);
    EXPECT_EQ(m.GetDataBuffer()[4], 0xFF);
    EXPECT_EQ(m.GetDataBuffer()[7], 0xFB);

    m.SetDataBufferString("abc", 8);
    EXPECT_EQ(m.GetDataBuffer()[11], 0);
    EXPECT_STREQ(m.GetDataBufferString(8), "abc");
    // One character, but two UTF-8 bytes plus the terminating NUL: the length counts encoded
    // bytes, not characters.
    EXPECT_EQ(cTWNetMessage::GetQStringLength(QString::fromUtf8("\xC3\xA9")), 3);

    m.SetLength(10);
    // A range may end exactly at the length: 8 + 2 = 10 fits, 9 + 2 = 11 does not, though the
    // buffer still has 16 bytes.
    EXPECT_TRUE(m.HasBytes(8, 2));
    EXPECT_FALSE(m.HasBytes(9, 2));
    EXPECT_FALSE(m.IsStringTerminated(8)); // "ab" within the length, NUL past it
}

TEST(TWNetMessPool, FrontRoutesBySize)
{
    cTWNetMessagePool pool;
    EXPECT_EQ(pool.StaticPool().NumberMade(), 10000u);
    // 256 is the last size served by the static pool; one byte more goes to the dynamic pool,
    // which makes the message at the exact size.
    cTWNetMessage* small = pool.GetTWNetMessage(256);
    EXPECT_EQ(small->GetCapacity(), 256);
    EXPECT_EQ(pool.StaticPool().NumberFree(), 9999u);
    cTWNetMessage* large = pool.GetTWNetMessage(257);
    EXPECT_EQ(large->GetCapacity(), 257);
    EXPECT_EQ(pool.DynamicPool().BytesInUse(), 257u);
    pool.ReturnTWNetMessage(small);
    pool.ReturnTWNetMessage(large);
    EXPECT_EQ(pool.StaticPool().NumberFree(), 10000u);
    EXPECT_EQ(pool.DynamicPool().BytesInUse(), 0u);
}

TEST(TWNetMessPool, StaticPoolGrowsAndLimits)
{
    cLogCapture log;
    // The arguments are message size, initial count, maximum and growth increment; a maximum of 0
    // means no limit.
    cStaticTWNetMessPool unlimited(16, 1, 0, 1000);
    cTWNetMessage* a = unlimited.GetTWNetMessage();
    cTWNetMessage* b = unlimited.GetTWNetMessage(); // empty: grows by 1000
    EXPECT_EQ(unlimited.NumberMade(), 1001u);
    unlimited.ReturnTWNetMessage(b);
    EXPECT_EQ(unlimited.GetTWNetMessage(), b); // last in, first out
    unlimited.ReturnTWNetMessage(a);
    unlimited.ReturnTWNetMessage(b);

    // Grows once, from 10 to the maximum of 20, so the 21st request is refused.
    cStaticTWNetMessPool limited(16, 10, 20, 10);
    std::vector<cTWNetMessage*> lent;
    for (int i = 0; i < 20; ++i)
        lent.push_back(limited.GetTWNetMessage());
    for (cTWNetMessage* m : lent)
        ASSERT_NE(m, nullptr);
    EXPECT_EQ(limited.GetTWNetMessage(), nullptr);
    EXPECT_TRUE(log.HasError("Mess Pools Full"));
    for (cTWNetMessage* m : lent)
        limited.ReturnTWNetMessage(m);

    log.Clear();
    // Growing from 10 in steps of 10 reaches 20 but never 25; the 5 left over is the number in the
    // logged error.
    cStaticTWNetMessPool badIncrement(16, 10, 25, 10);
    EXPECT_TRUE(log.HasError("GrowthIncrement set, but not a modulo of the Max! 5"));
    cStaticTWNetMessPool noIncrement(16, 1, 5, 0);
    EXPECT_TRUE(log.HasError("No GrowthIncrement set, but Initial != Max, so growth expected!"));
    cTWNetMessage* only = noIncrement.GetTWNetMessage();
    EXPECT_EQ(noIncrement.GetTWNetMessage(), nullptr); // no growth possible: refused, not a crash
    noIncrement.ReturnTWNetMessage(only);
}

TEST(TWNetMessPool, DynamicCap)
{
    cLogCapture log;
    cDynamicTWNetMessPool pool(100);
    cTWNetMessage* a = pool.GetTWNetMessage(90);
    cTWNetMessage* b = pool.GetTWNetMessage(90); // tested before adding: may pass the cap once
    EXPECT_NE(b, nullptr);
    // 90 + 90 = 180 bytes are now lent against a cap of 100, so even one more byte is refused.
    EXPECT_EQ(pool.GetTWNetMessage(1), nullptr);
    EXPECT_TRUE(log.HasError("Heap Memory Cap Reached"));
    pool.ReturnTWNetMessage(a);
    pool.ReturnTWNetMessage(b);
}

}  // namespace test_message
