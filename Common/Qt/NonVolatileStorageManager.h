#pragma once
// The unit's battery-backed memory: a file of fixed size mapped into the process. Every unit
// object takes its regions once, at construction, and then reads and writes its values
// through plain pointers; whatever is written is in the file without further calls.
#include "TWNet/Core/TWNetTypes.h"

#include <QFile>
#include <QString>
#include <cstddef>
#include <functional>

class cNonVolatileStorageManager
{
public:
    // Opens (creating when absent, with its folder) and maps the file. A file that is empty or
    // shorter than size is resized and cleared; clear zeroes an existing store too. When the
    // file cannot be opened or mapped there is no store and every allocation is refused.
    cNonVolatileStorageManager(QString filePath, qint64 size, bool clear, bool align);
    virtual ~cNonVolatileStorageManager();

    cNonVolatileStorageManager(const cNonVolatileStorageManager&) = delete;
    cNonVolatileStorageManager& operator=(const cNonVolatileStorageManager&) = delete;

    // The start of the next region of size bytes, or null (with an error trace) when there is
    // no store or the region would pass the end of the mapped block. Regions are never freed.
    UBYTE* AllocateBBSRAM(size_t size);

    // True when both sentinels hold their expected values. Otherwise zeroes every byte from
    // the start sentinel up to, not including, the end sentinel and returns false.
    bool AreSentinelsCorrect(UWORD* startSentinel, UWORD expectedStart, UWORD* endSentinel,
                             UWORD expectedEnd, const char* blockName);

    // Zeroes the whole store.
    void Reset();

    bool IsValid() const { return mStartAddress != nullptr; }
    // True when the file did not exist before this store was opened: the unit's stored state
    // is new (a first start), not lost.
    bool WasCreated() const { return mCreated; }
    UBYTE* StartAddress() const { return mStartAddress; }
    qint64 SizeOfSRAM() const { return mSizeOfSRAM; }
    // Offset of the next free byte from the start of the store (may pass the size once an
    // allocation has been refused).
    quint64 NextFreeOffset() const { return mNextFreeOffset; }
    // Moves the allocation cursor, so that objects rebuilt later take the cells of the ones
    // they replace (the audio core's mix channels); allocations stay checked against the size.
    void SetNextFreeOffset(quint64 offset) { mNextFreeOffset = offset; }

    // Told of every region handed out by any store of the process (offset and size), so that
    // tests can take the stored layout of a whole unit. None by default.
    using AllocationObserver = std::function<void(cNonVolatileStorageManager const&, quint64 offset, size_t size)>;
    static void SetAllocationObserver(AllocationObserver observer);

private:
    bool Contains(const void* pointer) const;

    qint64 mSizeOfSRAM;
    UBYTE* mStartAddress = nullptr;
    // Kept as an offset so that a refused allocation never forms a pointer past the block.
    quint64 mNextFreeOffset = 0;
    QFile* mFile = nullptr;
    bool mAlign;
    bool mCreated = false;
};
