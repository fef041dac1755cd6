/*
 * Maps one file into memory and hands out consecutive regions of it, so that plain writes through
 * the returned pointers reach the file. The constructor sizes and maps the file; a failure on the
 * way leaves the start address null, which allocation, range checks and clearing all test.
 * AllocateBBSRAM only moves one offset forward, so a region's place follows from the requests
 * before it: callers must ask in the same order, with the same sizes, on each run to find their
 * old values. No region may be used after the destructor.
 */
#include "NonVolatileStorageManager.h"

#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <limits>
#include <sys/mman.h>

cNonVolatileStorageManager::cNonVolatileStorageManager(QString filePath, qint64 size, bool clear,
                                                       bool align)
    : mSizeOfSRAM(size), mAlign(align)
{
    // Asked before the open below, because opening for reading and writing creates a missing file.
    mCreated = !QFileInfo::exists(filePath);
    QDir().mkpath(QFileInfo(filePath).absolutePath());

    mFile = new QFile(filePath);
    if (size <= 0) {
        TRACE_ERR("Invalid SRAM size %lld for %s", static_cast<long long>(size),
                  filePath.toLocal8Bit().constData());
        mSizeOfSRAM = 0;
        return;
    }
    if (!mFile->open(QIODevice::ReadWrite)) {
        TRACE_ERR("Could not create SRAM File: %s\n%s", mFile->errorString().toLocal8Bit().constData(),
                  filePath.toLocal8Bit().constData());
        return;
    }
    mFile->flush();

    // A store to be cleared is cut to nothing and grown again before it is mapped: the system
    // then hands out zeroed pages as they are first touched, instead of every page of the
    // store being faulted in and written with zeros here. A longer file keeps what lies past
    // the store, so only the store's part of it is cleared, once mapped.
    bool const toBeCleared = clear || mFile->size() < size;
    // With a size of 1000, a 400-byte file, or a 1000-byte one with clear set, is cut and grown
    // again; a 1500-byte one with clear set keeps its length and is zeroed through the mapping.
    bool const clearMapped = toBeCleared && mFile->size() > size;
    if (toBeCleared && !clearMapped) {
        if (!mFile->resize(0) || !mFile->resize(size)) {
            TRACE_ERR("Could not resize SRAM File %s to %lld bytes: %s",
                      filePath.toLocal8Bit().constData(), static_cast<long long>(size),
                      mFile->errorString().toLocal8Bit().constData());
            mFile->close();
            return;
        }
        mFile->close();
        if (!mFile->open(QIODevice::ReadWrite)) {
            TRACE_ERR("Could not re-open file %s", mFile->fileName().toLocal8Bit().constData());
            return;
        }
    }

    mStartAddress = mFile->map(0, size);
    if (!mStartAddress) {
        TRACE_ERR("SRAM Mapping Failed");
        return;
    }
    mNextFreeOffset = 0;
    if (clearMapped)
        Reset();
}

cNonVolatileStorageManager::~cNonVolatileStorageManager()
{
    // MS_SYNC returns once the changed pages are written. It has to come before the QFile is
    // deleted, which ends the mapping.
    if (mStartAddress)
        ::msync(mStartAddress, static_cast<size_t>(mSizeOfSRAM), MS_SYNC);
    if (mFile->isOpen() && !mFile->flush()) {
        TRACE_ERR("Failed to flush NonVolatileStorage! Err: %d, - %s - %s", static_cast<int>(mFile->error()),
                  mFile->errorString().toLocal8Bit().constData(),
                  mFile->fileName().toLocal8Bit().constData());
    }
    mFile->close();
    delete mFile;
    mFile = nullptr;
    mStartAddress = nullptr;
}

namespace {
cNonVolatileStorageManager::AllocationObserver& Observer()
{
    // One observer serves all stores; as a local static it is built on first use, whenever that
    // is.
    static cNonVolatileStorageManager::AllocationObserver observer;
    return observer;
}
} // namespace

void cNonVolatileStorageManager::SetAllocationObserver(AllocationObserver observer)
{
    Observer() = std::move(observer);
}

UBYTE* cNonVolatileStorageManager::AllocateBBSRAM(size_t size)
{
    quint64 next = mNextFreeOffset;
    // Rounds up to a multiple of 8: at offset 13 the remainder is 5, so 3 is added and the region
    // starts at 16.
    if (mAlign && (next % 8) != 0)
        next += 8 - (next % 8);

    const quint64 limit = static_cast<quint64>(mSizeOfSRAM);
    // Comparing with the room left avoids the sum next + size, which could wrap. With limit 100
    // and next 96, a size of 4 fits and 5 is refused.
    const bool fits = mStartAddress && next <= limit && size <= limit - next;
    // Saturate rather than wrap: once past the end, every later allocation is refused too.
    const quint64 maxOffset = std::numeric_limits<quint64>::max();
    mNextFreeOffset = (size > maxOffset - next) ? maxOffset : next + size;

    if (fits) {
        if (Observer())
            Observer()(*this, next, size);
        return mStartAddress + next;
    }

    if (!mStartAddress) {
        TRACE_ERR("No SRAM store: allocation of %d bytes refused", static_cast<int>(size));
        return nullptr;
    }
    const quintptr start = reinterpret_cast<quintptr>(mStartAddress);
    TRACE_ERR("Alloccation out of range. Size = %d", static_cast<int>(size));
    TRACE_ERR("mNextFreeAddress = %X, mStartAddress = %X, mSizeOfSRAM = %X",
              static_cast<unsigned>((start + mNextFreeOffset) & 0xFFFFFFFFu),
              static_cast<unsigned>(start & 0xFFFFFFFFu),
              static_cast<unsigned>(static_cast<quint64>(mSizeOfSRAM) & 0xFFFFFFFFu));
    return nullptr;
}

bool cNonVolatileStorageManager::Contains(const void* pointer) const
{
    if (!mStartAddress || !pointer)
        return false;
    const quintptr p = reinterpret_cast<quintptr>(pointer);
    const quintptr start = reinterpret_cast<quintptr>(mStartAddress);
    // The lower bound is tested first, so the unsigned subtraction cannot wrap; the byte at start
    // plus size is already outside.
    return p >= start && p - start < static_cast<quint64>(mSizeOfSRAM);
}

bool cNonVolatileStorageManager::AreSentinelsCorrect(UWORD* startSentinel, UWORD expectedStart,
                                                     UWORD* endSentinel, UWORD expectedEnd,
                                                     const char*)
{
    if (!startSentinel || !endSentinel)
        return false;
    if (*startSentinel == expectedStart && *endSentinel == expectedEnd)
        return true;

    // Clearing wipes the start sentinel but leaves the end one as it was, so the caller must write
    // both again, or the next check may fail and clear the block once more.
    UBYTE* from = reinterpret_cast<UBYTE*>(startSentinel);
    UBYTE* to = reinterpret_cast<UBYTE*>(endSentinel);
    // Only ever clear a forward range that lies inside the store.
    if (to > from && Contains(from) && Contains(to - 1))
        std::memset(from, 0, static_cast<size_t>(to - from));
    else if (to != from)
        TRACE_ERR("Sentinels not in order inside the store: block not cleared");
    return false;
}

void cNonVolatileStorageManager::Reset()
{
    // The allocation offset stays, so regions already handed out keep their place and read as
    // zero.
    if (mStartAddress)
        std::memset(mStartAddress, 0, static_cast<size_t>(mSizeOfSRAM));
}
