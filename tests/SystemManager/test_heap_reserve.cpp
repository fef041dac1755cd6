// The heap reserve made before a connection's backends are built: what is allocated and
// written while its pages are faulted in on another thread keeps its contents, and the heap
// works on as before once the reserve is let go (also when it is asked for twice).
#include "SystemManager/HeapReserve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace test_heap_reserve {

namespace {

TEST(HeapReserve, BlocksWrittenWhileTheReserveIsFaultedInKeepTheirContents)
{
    nHeapReserve::Reserve(std::size_t(32) << 20);
    nHeapReserve::Reserve(std::size_t(32) << 20);   // the second is a no-op while the first stands
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    constexpr int BLOCKS = 20000;
    constexpr std::size_t SIZE = 1000;
    for (int i = 0; i < BLOCKS; ++i) {
        blocks.emplace_back(new std::uint8_t[SIZE]);
        std::memset(blocks.back().get(), i & 0xFF, SIZE);
    }
    for (int i = 0; i < BLOCKS; ++i) {
        std::uint8_t const* b = blocks[std::size_t(i)].get();
        bool intact = true;
        for (std::size_t k = 0; k < SIZE && intact; ++k)
            intact = b[k] == std::uint8_t(i & 0xFF);
        ASSERT_TRUE(intact) << "block " << i;
    }
    nHeapReserve::Release();
    nHeapReserve::Release();
    blocks.clear();
    // The heap shrinks and grows again as usual.
    std::vector<std::unique_ptr<char[]>> more;
    for (int i = 0; i < 1000; ++i) {
        more.emplace_back(new char[4096]);
        more.back()[4095] = char(i);
    }
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(more[std::size_t(i)][4095], char(i));
}

// A connection that ends at once lets the reserve go while its pages are still being looked at:
// the heap then shrinks below them, so the look must have ended first. Whatever was written in
// the meantime keeps its contents.
TEST(HeapReserve, ReleasedAtOnceTheHeapShrinksSafelyAndKeepsWhatWasWritten)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        nHeapReserve::Reserve(std::size_t(64) << 20);
        std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
        constexpr int BLOCKS = 2000;
        constexpr std::size_t SIZE = 4000;
        for (int i = 0; i < BLOCKS; ++i) {
            blocks.emplace_back(new std::uint8_t[SIZE]);
            std::memset(blocks.back().get(), (i + round) & 0xFF, SIZE);
        }
        nHeapReserve::Release();
        for (int i = 0; i < BLOCKS; ++i) {
            std::uint8_t const* b = blocks[std::size_t(i)].get();
            ASSERT_EQ(b[0], std::uint8_t((i + round) & 0xFF)) << "block " << i;
            ASSERT_EQ(b[SIZE - 1], std::uint8_t((i + round) & 0xFF)) << "block " << i;
        }
        // Every block back: the heap gives its top back to the system.
        blocks.clear();
    }
}

} // namespace

}  // namespace test_heap_reserve
