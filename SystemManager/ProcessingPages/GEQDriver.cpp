/*
 * Receives a graphic EQ's bypass, band coefficients and redraw requests from the network and holds
 * the values for the response graph. A message enters at cGEQNetObject::EntrypointMessage(), which
 * checks its length and band before calling the driver; the driver stores a changed value under
 * the message-poll lock and then signals. Readers take the same lock, so they get a whole band and
 * not a half-written one. The network object refers back to the driver and must go first.
 */
#include "SystemManager/ProcessingPages/GEQDriver.h"

#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QMetaType>

namespace
{
// Signals raised on the message-poll thread reach GUI-thread slots through queued connections,
// which need these argument types registered. The static local runs the registration once, when
// the first driver is made.
void RegisterSignalTypes()
{
    static bool const done = [] {
        qRegisterMetaType<UBYTE>("UBYTE");
        qRegisterMetaType<SLONG>("SLONG");
        return true;
    }();
    (void)done;
}
} // namespace

// ---- network object

cGEQNetObject::cGEQNetObject(char const* name, cGEQDriver& driver, UBYTE bands)
    : cNetObject(name, NUMBER_OF_PARAMETERS), mDriver(driver), mBands(bands)
{
}

// Unregisters here, while the derived part still exists for EntrypointMessage() to use.
cGEQNetObject::~cGEQNetObject() { Unregister(); }

void cGEQNetObject::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case BYPASS:
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("\"%s\": bypass without its byte; ignored", GetName());
            return;
        }
        mDriver.WriteBypassed(message.GetDataBufferUBYTE(0) != 0);
        return;
    case BAND_DATA: {
        if (!message.HasBytes(0, BAND_RECORD_LENGTH)) {
            TRACE_ERR("\"%s\": band record of %d bytes, %d expected; ignored", GetName(), message.GetLength(),
                      BAND_RECORD_LENGTH);
            return;
        }
        UBYTE const band = message.GetDataBufferUBYTE(0);
        if (band >= mBands) {
            TRACE_ERR("\"%s\": band %d of %d; ignored", GetName(), band, mBands);
            return;
        }
        // Byte 0 is the band; the five words follow without padding at offsets 1, 5, 9, 13 and 17,
        // which makes 21 bytes.
        mDriver.WriteBandData(band, message.GetDataBufferSLONG(1), message.GetDataBufferSLONG(5),
                              message.GetDataBufferSLONG(9), message.GetDataBufferSLONG(13),
                              message.GetDataBufferSLONG(17));
        return;
    }
    case REDRAW:
        mDriver.RequestRedraw();
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

// ---- driver

cGEQDriver::cGEQDriver(char const* name, UBYTE bands, QObject* parent)
    : cGEQDriverInterface(parent), mBands(bands), mBandTable(bands)
{
    RegisterSignalTypes();
    cSyscallMessagesPollLocker lock;
    mAudioObject = new cGEQNetObject(name, *this, bands);
}

// The network object must go while mBandTable still exists, as its handler writes into it.
cGEQDriver::~cGEQDriver() { DestroyDriver(); }

void cGEQDriver::DestroyDriver()
{
    cSyscallMessagesPollLocker lock;
    DestroyAudioObject();
}

char const* cGEQDriver::NetObjectName() const { return mAudioObject ? mAudioObject->GetName() : nullptr; }

void cGEQDriver::Link(char const* path, UWORD bypassParameter, UWORD bandDataParameter, UWORD redrawParameter,
                      UBYTE sync, UBYTE remove)
{
    char const* own = AudioObjectNameForLink("Link");
    if (!own || !path || !*path)
        return;
    QueueLink(path, bypassParameter, own, cGEQNetObject::BYPASS, sync != 0, remove != 0, false);
    QueueLink(path, bandDataParameter, own, cGEQNetObject::BAND_DATA, sync != 0, remove != 0, false);
    QueueLink(path, redrawParameter, own, cGEQNetObject::REDRAW, sync != 0, remove != 0, false);
}

bool cGEQDriver::IsBypassed()
{
    cSyscallMessagesPollLocker lock;
    return mBypassed;
}

sGEQBandData cGEQDriver::GetBandData(UBYTE band)
{
    cSyscallMessagesPollLocker lock;
    return band < mBands ? mBandTable[band] : sGEQBandData();
}

void cGEQDriver::WriteBandData(UBYTE band, SLONG a0, SLONG a1, SLONG a2, SLONG b1, SLONG b2)
{
    if (band >= mBands)
        return;
    sGEQBandData const data{a0, a1, a2, b1, b2};
    {
        cSyscallMessagesPollLocker lock;
        if (mBandTable[band] == data)
            return;
        mBandTable[band] = data;
    }
    // Emitted after this function's own lock is released, and from the arguments, so the table
    // need not be read again.
    emit BandDataChanged(band, a0, a1, a2, b1, b2);
}

void cGEQDriver::WriteBypassed(bool bypassed)
{
    {
        cSyscallMessagesPollLocker lock;
        if (mBypassed == bypassed)
            return;
        mBypassed = bypassed;
    }
    emit BypassedChanged(bypassed);
}

void cGEQDriver::RequestRedraw() { emit RedrawRequested(); }
