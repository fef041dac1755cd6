/*
 * Exercises a byte store that lives in a file and hands out blocks of its memory in sequence.
 * Persistence across restarts is checked by running a helper program in separate processes on one
 * file; the other tests build the store directly and read the file back once the store has been
 * destroyed. Together they pin how a file of another size is treated, where blocks land, when an
 * allocation is refused and what a wrong sentinel erases. Blocks are found by order of allocation
 * alone, so a program must allocate them in the same order at each start.
 */
#include "Common/Qt/NonVolatileStorageManager.h"
#include "LogCapture.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace non_volatile_storage_manager_test {

namespace {

// 2097152 bytes, a multiple of 8, which the allocation tests rely on to reach the end exactly.
constexpr qint64 kStoreSize = 0x200000;

// What one run of the helper printed. The strings stay empty when the run fails or prints no such
// line.
struct sProbeResult
{
    bool ok = false;
    QString gate; // "<found> <enabled> <threshold> <ratio>"
    QString name; // "<found> <text> <offset>"
};

// Runs the helper program in a process of its own on the given store file.
sProbeResult RunProbe(const QString& file, const QStringList& extra = {})
{
    sProbeResult result;
    QProcess probe;
    probe.start(QStringLiteral(ZRX_FIXTURES_BIN_DIR "/nvstore_probe"), QStringList{file} + extra);
    // A false return covers a program that did not start as well as one that ran past 20 seconds.
    // Either way the result goes back with ok still false.
    if (!probe.waitForFinished(20000)) {
        probe.kill();
        probe.waitForFinished(1000);
        return result;
    }
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    result.ok = probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    // Both prefixes are five characters long, which is what mid(5) takes off. Other lines are
    // ignored, and a repeated line replaces the earlier one.
    for (const QByteArray& raw : probe.readAllStandardOutput().split('\n')) {
        const QString line = QString::fromLocal8Bit(raw);
        if (line.startsWith("gate "))
            result.gate = line.mid(5);
        else if (line.startsWith("name "))
            result.name = line.mid(5);
    }
    return result;
}

// A file of size bytes that follow step * i + first, written whole.
QByteArray WritePattern(const QString& path, qint64 size, int step, int first)
{
    // Bytes wrap modulo 256. With step 31 and first 7 the image starts 7, 38, 69, so shifted or
    // zeroed contents would show up in a comparison.
    QByteArray image(int(size), '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * step + first);
    QFile f(path);
    // An empty array stands for failure, so callers must ask for a size above 0 and check the
    // result before using it.
    if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size())
        return QByteArray();
    return image;
}

// A file that cannot be opened and an empty file both give an empty array, so callers compare
// sizes or contents.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(NonVolatileStorage, ValuesSurviveARestartInANewProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("Unit/Support/NonVolatile.bin"); // folders do not exist yet

    // First start: a new file of zeros; every block falls back to its defaults.
    sProbeResult first = RunProbe(file, {"--set", "7"});
    // Without this check a helper that failed to run would show up only as empty strings below.
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.gate, "0 1 100 2");
    EXPECT_EQ(first.name, "0 Gate 0");
    EXPECT_EQ(QFileInfo(file).size(), kStoreSize);

    // A second process finds what the first one wrote.
    sProbeResult second = RunProbe(file, {"--set", "12"});
    ASSERT_TRUE(second.ok);
    // Each run prints what it found before it applies its own --set. This run was given 12 but
    // shows the 7 of the run before: threshold 7003, ratio 7.5, name Zone7, offset -7.
    EXPECT_EQ(second.gate, "1 1 7003 7.5");
    EXPECT_EQ(second.name, "1 Zone7 -7");

    // Values are in the file as soon as they are written: a process that ends without
    // closing the store loses nothing.
    sProbeResult hard = RunProbe(file, {"--set", "5", "--exit-hard"});
    ASSERT_TRUE(hard.ok);
    // These are the values of 12 written by the second run; the 5 given to this run is visible
    // only to the next one.
    EXPECT_EQ(hard.gate, "1 0 12003 12.5");
    sProbeResult afterHard = RunProbe(file);
    ASSERT_TRUE(afterHard.ok);
    // The run before ended hard after writing 5, and 5003 here shows that the write did not depend
    // on an orderly close.
    EXPECT_EQ(afterHard.gate, "1 1 5003 5.5");
    EXPECT_EQ(afterHard.name, "1 Zone5 -5");

    // Clearing at start-up brings back every default.
    sProbeResult cleared = RunProbe(file, {"--clear"});
    ASSERT_TRUE(cleared.ok);
    // A leading 0 means the block was not found, so clearing takes effect before the helper looks
    // at its blocks.
    EXPECT_EQ(cleared.gate, "0 1 100 2");
    EXPECT_EQ(cleared.name, "0 Gate 0");
}

TEST(NonVolatileStorage, ShortFileIsExtendedAndClearedLongFileKeepsItsTail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Half the size, full of non-zero bytes that happen to look like valid sentinels.
    const QString shortFile = dir.filePath("short.bin");
    {
        QByteArray half(kStoreSize / 2, '\x5A');
        // The inner scope closes the file, and so flushes it, before the store opens it.
        QFile f(shortFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(half), half.size());
    }
    {
        // The third argument asks for clearing and the last one for aligned allocations. Clearing
        // is off here, so the zeros found below come from the handling of the short file.
        cNonVolatileStorageManager store(shortFile, kStoreSize, false, true);
        ASSERT_TRUE(store.IsValid());
        const UBYTE* p = store.StartAddress();
        // The first half held 0x5A, so a short file loses its old contents entirely instead of
        // only having zeros added behind them.
        EXPECT_TRUE(std::all_of(p, p + kStoreSize, [](UBYTE b) { return b == 0; }));
    }
    EXPECT_EQ(QFileInfo(shortFile).size(), kStoreSize);

    // Longer than asked: used unchanged, the extra bytes stay as they were.
    const QString longFile = dir.filePath("long.bin");
    const QByteArray image = WritePattern(longFile, kStoreSize + 4096, 31, 7);
    ASSERT_FALSE(image.isEmpty());
    {
        cNonVolatileStorageManager store(longFile, kStoreSize, false, true);
        ASSERT_TRUE(store.IsValid());
        EXPECT_EQ(std::memcmp(store.StartAddress(), image.constData(), kStoreSize), 0);
        // The first allocation starts at offset 0, which is why the change is expected in the
        // first four bytes of the file.
        UBYTE* first = store.AllocateBBSRAM(4);
        ASSERT_NE(first, nullptr);
        std::memset(first, 0xEE, 4);
    }
    // The store has left its scope by now, so the file is read only after the store has let go of
    // it.
    const QByteArray after = ReadAll(longFile);
    ASSERT_EQ(after.size(), image.size());
    EXPECT_EQ(after.left(4), QByteArray(4, '\xEE'));
    // Everything from byte 4 on must match, which covers the rest of the store and the 4096 bytes
    // behind it.
    EXPECT_EQ(after.mid(4), image.mid(4));
}

TEST(NonVolatileStorage, ClearingZeroesTheStoreAndKeepsALongFilesTail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An extra of 0 is a file of exactly the asked size; 4096 adds a tail that clearing must not
    // touch.
    for (qint64 const extra : {qint64(0), qint64(4096)}) {
        const QString file = dir.filePath(QStringLiteral("store%1.bin").arg(extra));
        const QByteArray image = WritePattern(file, kStoreSize + extra, 13, 1);
        ASSERT_FALSE(image.isEmpty());
        {
            cNonVolatileStorageManager store(file, kStoreSize, true, true);
            ASSERT_TRUE(store.IsValid());
            // Clearing an existing file does not count as creating it, although its contents are
            // as empty as those of a new one.
            EXPECT_FALSE(store.WasCreated());
            const UBYTE* p = store.StartAddress();
            EXPECT_TRUE(std::all_of(p, p + kStoreSize, [](UBYTE b) { return b == 0; })) << extra;
            UBYTE* first = store.AllocateBBSRAM(4);
            ASSERT_NE(first, nullptr);
            std::memset(first, 0xEE, 4);
        }
        const QByteArray after = ReadAll(file);
        ASSERT_EQ(after.size(), image.size()) << extra;
        EXPECT_EQ(after.left(4), QByteArray(4, '\xEE'));
        EXPECT_EQ(after.mid(4, int(kStoreSize) - 4), QByteArray(int(kStoreSize) - 4, '\0')) << extra;
        // With an extra of 0 both sides are empty; the check has weight in the 4096 round.
        EXPECT_EQ(after.mid(int(kStoreSize)), image.mid(int(kStoreSize))) << extra;

        // Opened again without the flag, what was written after the clearing is kept.
        cNonVolatileStorageManager reopened(file, kStoreSize, false, true);
        ASSERT_TRUE(reopened.IsValid());
        EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(reopened.StartAddress()), 4), QByteArray(4, '\xEE'));
    }
}

TEST(NonVolatileStorage, AllocationsFollowTheAlignFlag)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct sCase { bool align; size_t sizes[4]; ptrdiff_t offsets[4]; };
    // Aligned, each block starts at the next multiple of 8: 2 bytes at 0 end at 2, so the next
    // starts at 8, ends at 12, and the third starts at 16. Unaligned, the offsets are plain
    // running sums: 0, 2, 6, 7.
    const sCase cases[] = {
        {true, {2, 4, 1, 8}, {0, 8, 16, 24}},
        {false, {2, 4, 1, 8}, {0, 2, 6, 7}},
    };
    int n = 0;
    for (const sCase& c : cases) {
        // Each case gets a file of its own through n, so no case opens what another one left.
        cNonVolatileStorageManager store(dir.filePath(QString("align%1.bin").arg(n++)), 4096, false, c.align);
        ASSERT_TRUE(store.IsValid());
        for (int i = 0; i < 4; ++i) {
            UBYTE* p = store.AllocateBBSRAM(c.sizes[i]);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p - store.StartAddress(), c.offsets[i]) << "align " << c.align << " #" << i;
        }
    }
}

TEST(NonVolatileStorage, AllocationPastTheEndIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cLogCapture trace;
    cNonVolatileStorageManager store(dir.filePath("full.bin"), kStoreSize, false, true);
    ASSERT_TRUE(store.IsValid());

    // The size less 8 is itself a multiple of 8, so alignment adds no gap and exactly 8 bytes
    // remain.
    UBYTE* most = store.AllocateBBSRAM(kStoreSize - 8);
    ASSERT_EQ(most, store.StartAddress());
    UBYTE* last = store.AllocateBBSRAM(8); // exactly reaches the end
    ASSERT_EQ(last, store.StartAddress() + kStoreSize - 8);
    // Writing the block shows that the memory is usable up to the very last byte, not merely that
    // a pointer was returned.
    std::memset(last, 0xAB, 8);
    EXPECT_TRUE(trace.Errors().isEmpty());

    EXPECT_EQ(store.AllocateBBSRAM(1), nullptr);
    // The text must match the store's message letter for letter.
    EXPECT_TRUE(trace.HasError("Alloccation out of range. Size = 1"));
    EXPECT_TRUE(trace.HasError("mNextFreeAddress = "));
    // Once past the end, everything later is refused too, however small or huge.
    EXPECT_EQ(store.AllocateBBSRAM(0), nullptr);
    // Adding SIZE_MAX to an address wraps round to one byte less. A limit check on the sum alone
    // could be fooled by that, and asking twice shows that a refusal does not move the store back
    // into range.
    EXPECT_EQ(store.AllocateBBSRAM(SIZE_MAX), nullptr);
    EXPECT_EQ(store.AllocateBBSRAM(SIZE_MAX), nullptr);
}

TEST(NonVolatileStorage, HugeFirstAllocationIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cLogCapture trace;
    // The first size is too large without any wrapping. The other two wrap: with the next block at
    // offset 8, adding SIZE_MAX gives 7 and adding SIZE_MAX - 6 gives 1, both of which look like
    // offsets inside the store.
    for (size_t size : {size_t(kStoreSize) + 1, size_t(SIZE_MAX), size_t(SIZE_MAX - 6)}) {
        cNonVolatileStorageManager store(dir.filePath("huge.bin"), kStoreSize, false, true);
        ASSERT_TRUE(store.IsValid());
        // This small block moves the next free offset away from 0, which the wrapping sizes need.
        // It lands at the start in every round, so the allocation position is not kept in the
        // file.
        EXPECT_EQ(store.AllocateBBSRAM(3), store.StartAddress());
        EXPECT_EQ(store.AllocateBBSRAM(size), nullptr) << size;
    }
    EXPECT_TRUE(trace.HasError("Alloccation out of range"));
}

TEST(NonVolatileStorage, NoStoreWhenTheFileCannotBeOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cLogCapture trace;
    // The path is a folder: it cannot be opened as the store.
    cNonVolatileStorageManager store(dir.path(), kStoreSize, false, true);
    EXPECT_FALSE(store.IsValid());
    EXPECT_TRUE(trace.HasError("Could not create SRAM File: "));
    // Without a file there is no memory to hand out, so callers must be ready for a null pointer
    // even for a tiny block.
    EXPECT_EQ(store.AllocateBBSRAM(2), nullptr);
    // Null sentinels count as wrong and are not read, so a caller that got null from its
    // allocations can still pass them on and fall back to its defaults.
    EXPECT_FALSE(store.AreSentinelsCorrect(nullptr, 1, nullptr, 2, "none"));
    store.Reset(); // harmless
}

TEST(NonVolatileStorage, WrongSentinelZeroesTheBlockButNotTheEndSentinel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cNonVolatileStorageManager store(dir.filePath("sentinel.bin"), 4096, false, true);
    ASSERT_TRUE(store.IsValid());
    // With alignment the blocks lie at offsets 0, 8, 16, 32 and 40. The sentinels enclose the
    // values, and the outer blocks are there to show a clearing that reaches too far.
    UBYTE* before = store.AllocateBBSRAM(8);
    auto* start = reinterpret_cast<UWORD*>(store.AllocateBBSRAM(2));
    UBYTE* values = store.AllocateBBSRAM(12);
    auto* end = reinterpret_cast<UWORD*>(store.AllocateBBSRAM(2));
    UBYTE* after = store.AllocateBBSRAM(8);

    struct sCase { UWORD start, end; bool correct; };
    // One case has both sentinels right, then only the start, only the end, and neither. A single
    // wrong one is enough to reject the block.
    const sCase cases[] = {{17188, 16758, true}, {17188, 1, false}, {1, 16758, false}, {0, 0, false}};
    for (const sCase& c : cases) {
        // Each round refills the surroundings, because a rejected case leaves the values zeroed.
        std::memset(before, 0x11, 8);
        std::memset(values, 0x22, 12);
        std::memset(after, 0x33, 8);
        *start = c.start;
        *end = c.end;
        EXPECT_EQ(store.AreSentinelsCorrect(start, 17188, end, 16758, "gate"), c.correct);
        if (c.correct) {
            EXPECT_EQ(*start, 17188);
            EXPECT_EQ(values[0], 0x22);
        } else {
            // Zeroed from the start sentinel (included) up to the end sentinel (excluded).
            EXPECT_EQ(*start, 0);
            UBYTE* zeroFrom = reinterpret_cast<UBYTE*>(start);
            // The range runs from offset 8 up to 32, so the padding between the blocks is zeroed
            // along with the 12 value bytes.
            EXPECT_TRUE(std::all_of(zeroFrom, reinterpret_cast<UBYTE*>(end), [](UBYTE b) { return b == 0; }));
        }
        // In the case {17188, 1} the end sentinel still reads 1 afterwards. It is up to the caller
        // to write both sentinels again together with its defaults.
        EXPECT_EQ(*end, c.end);
        EXPECT_EQ(before[7], 0x11);
        EXPECT_EQ(after[0], 0x33);
    }

    // Sentinels in the wrong order never clear memory backwards.
    *start = 5;
    *end = 6;
    // The end sentinel is passed as the start, and it lies 24 bytes above the other one. Neither
    // value matches, so the block would be cleared, but the length would be -24, which as an
    // unsigned size covers almost the whole address space.
    EXPECT_FALSE(store.AreSentinelsCorrect(end, 1, start, 2, "reversed"));
    EXPECT_EQ(*start, 5);
    EXPECT_EQ(*end, 6);
}

TEST(NonVolatileStorage, ResetZeroesTheWholeStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("reset.bin");
    {
        cNonVolatileStorageManager store(file, 8192, false, true);
        ASSERT_TRUE(store.IsValid());
        // The store's memory is written directly here, without allocating, since only the raw
        // contents matter to this test.
        std::memset(store.StartAddress(), 0x7F, 8192);
    }
    EXPECT_EQ(ReadAll(file), QByteArray(8192, '\x7F'));
    {
        cNonVolatileStorageManager store(file, 8192, false, true);
        ASSERT_TRUE(store.IsValid());
        // Finding 0x7F after reopening shows that the zeros checked at the end come from Reset and
        // not from opening the file.
        EXPECT_EQ(store.StartAddress()[100], 0x7F);
        store.Reset();
    }
    EXPECT_EQ(ReadAll(file), QByteArray(8192, '\0'));
}

}  // namespace non_volatile_storage_manager_test
