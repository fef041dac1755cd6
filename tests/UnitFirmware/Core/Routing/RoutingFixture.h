/*
 * Drives a channel mapper with real messages and turns its tables into plain values that can be
 * compared. A test starts with Build, which makes the store, the configuration and then the
 * mapper; Link and Send wait until the message queue and the link list have settled, so a check
 * may follow at once. The helpers share these three objects, and the mapper is built on references
 * to the other two, so it is destroyed before either is replaced. Sources are written as three
 * wire bytes, and map entries are reduced to sRoute, which holds the five fields that decide the
 * routing.
 */
#pragma once
// A channel mapper (with its output polarity) over a store in a file of its own, built as
// the router driver of each unit type builds it; a page that links to its parameters and a
// controller that sends it messages through the registry. Rebuild() destroys the mapper and
// builds it again over the same file, as a restart of the unit does.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/Routing/ChannelMapper.h"
#include "UnitFirmware/Core/Routing/OutputPolarity.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <ostream>

namespace nRouting {

enum eUnit { UNIT_64, UNIT_32, UNIT_16 };

inline char const* UnitName(eUnit unit)
{
    return unit == UNIT_64 ? "ZRX-64" : unit == UNIT_32 ? "ZRX-32" : "ZRX-16";
}

inline UBYTE Channels(eUnit unit)
{
    return unit == UNIT_64 ? 64 : unit == UNIT_32 ? 32 : 16;
}

inline QByteArray Bytes(std::initializer_list<int> values)
{
    // Each value is cut to its low byte, so numbers up to 255 can be given as ints even where char
    // is signed.
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// One source as the patch messages carry it.
inline QByteArray Record(sAudioSource const& source)
{
    // The type comes first, then the number with its high byte first: Source(10, 0x0103) becomes
    // 10, 1, 3.
    return Bytes({int(source.mSourceType), source.mSourceNumber >> 8, source.mSourceNumber & 0xFF});
}

inline QByteArray Table(sAudioSource const* table, int entries)
{
    QByteArray out;
    for (int n = 0; n < entries; ++n)
        out.append(Record(table[n]));
    return out;
}

inline sAudioSource Source(int type, int number)
{
    // The casts let through values that have no enumerator, such as type 200, so that tests can
    // offer the mapper sources it does not know.
    return sAudioSource(static_cast<eAudioSourceType>(type), UWORD(number));
}

class cRoutingFixture : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        mPage = std::make_unique<cRecordingNetObject>("Routing Page", 300);
        mController = std::make_unique<cRecordingNetObject>("Routing Controller", 0);
    }
    void TearDown() override
    {
        Destroy();
        mController.reset();
        mPage.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }

    // A fresh store unless keep is set; the configuration has the unit's maxima and, unless
    // given, every zone in use.
    void Build(eUnit unit, bool keepStore = false, int zones = -1)
    {
        Destroy();
        mUnit = unit;
        // The old manager has to go before the new one is made: make_unique constructs first and
        // the assignment destroys afterwards, so both would have the same file open.
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mFolder.filePath("nv.bin"), 0x200000, !keepStore, true);
        ASSERT_TRUE(mStore->IsValid());
        // Taken before the mapper claims its cells and rounded up to a multiple of 8: a free
        // offset of 13 gives 20 / 8 * 8 = 16, and 16 stays 16.
        mFirstCell = (mStore->NextFreeOffset() + 7) / 8 * 8;
        // A rebuild over the kept store also keeps the configuration, with the zones and pairs a
        // test has set on it. The zones argument then has no effect.
        if (!mConfiguration || !keepStore) {
            mConfiguration = std::make_unique<cMixerConfiguration>(Channels(unit), Channels(unit));
            mConfiguration->SetNumberOfZones(UBYTE(zones < 0 ? Channels(unit) : zones));
        }
        SyscallMessagesPollLock();
        mMapper = std::make_unique<cChannelMapper>(*mStore, *mConfiguration, nullptr, Channels(unit), Channels(unit),
                                                   unit == UNIT_64, EXPANSION_MODULE_AEC, unit == UNIT_16);
        SyscallMessagesPollUnLock();
    }
    void Rebuild() { Build(mUnit, true); }
    // Writes into the mapper's cells while no mapper is built (offset from its first cell).
    void WriteStoredWord(quint64 offset, UWORD word)
    {
        // Closes the fixture's manager first; the local one closes on return, so the next Build
        // opens a file that already holds the word.
        mStore.reset();
        cNonVolatileStorageManager store(mFolder.filePath("nv.bin"), 0x200000, false, true);
        WriteCellWord(store.StartAddress() + mFirstCell + offset, word);
    }
    void WriteStoredLong(quint64 offset, ULONG value)
    {
        mStore.reset();
        cNonVolatileStorageManager store(mFolder.filePath("nv.bin"), 0x200000, false, true);
        WriteCellLong(store.StartAddress() + mFirstCell + offset, value);
    }
    void Destroy()
    {
        SyscallMessagesPollLock();
        mMapper.reset();
        SyscallMessagesPollUnLock();
        Pump();
    }

    void Link(char const* source, UWORD sourceMethod, UWORD pageMethod, bool sync = false)
    {
        // With sync set, the page is sent the current table as soon as the link is made. Without
        // it, the page hears of later messages only.
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(source, sourceMethod, "Routing Page", pageMethod, sync), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Send(cNetObject const& to, UWORD method, QByteArray const& data)
    {
        mController->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(PumpUntilLinked());
    }
    QByteArray Last(cRecordingNetObject& object, UWORD method)
    {
        auto const r = object.ReceivedWithMethod(method);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }
    QByteArray Status(cNetObject const& object)
    {
        // Older replies are dropped, so an empty result means that this request was not answered.
        mController->ClearReceived();
        Send(object, M_ALL_GET_CURRENT_STORE, QByteArray());
        return Last(*mController, M_REPLY_OK);
    }
    // A whole patch table with some entries changed.
    QByteArray Patch(int type, std::initializer_list<std::pair<int, sAudioSource>> changes)
    {
        int const entries = mMapper->GetNumberOfEntries(type);
        // Starts from the table the mapper holds now, so entries that are not named keep their
        // source. An empty list gives the unchanged table.
        QByteArray table = Table(mMapper->GetPatchTable(type), entries);
        for (auto const& c : changes)
            table.replace(3 * c.first, 3, Record(c.second));
        return table;
    }
    void SendPatch(int type, std::initializer_list<std::pair<int, sAudioSource>> changes)
    {
        Send(*mMapper, cChannelMapperBase::MethodForPatchType(type), Patch(type, changes));
    }
    RouterStructures::sChannelMap const& Entry(int index) const { return mMapper->GetChannelMap()[index]; }
    void ClearMarks()
    {
        // Both levels are cleared, the mark of each entry and the flag for the whole table, so
        // that later checks see just what the next step marks.
        for (int n = 0; n < cChannelMapper::CHANNEL_MAP_SIZE; ++n)
            mMapper->GetChannelMap()[n].mChanged = 0;
        mMapper->ChannelMapChanged() = false;
        for (int n = 0; n < cChannelMapper::COEFFICIENT_RAM_SIZE; ++n)
            mMapper->GetCoefficientRAM()[n].mChanged = 0;
        mMapper->CoefficientsChanged() = false;
    }
    int MarkedEntries() const
    {
        int marked = 0;
        for (int n = 0; n < cChannelMapper::CHANNEL_MAP_SIZE; ++n)
            marked += mMapper->GetChannelMap()[n].mChanged ? 1 : 0;
        return marked;
    }

    // Members are destroyed in reverse order: the mapper before the configuration and the store,
    // and the folder with the file last.
    QTemporaryDir mFolder;
    eUnit mUnit = UNIT_64;
    quint64 mFirstCell = 0;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cMixerConfiguration> mConfiguration;
    std::unique_ptr<cChannelMapper> mMapper;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mController;
};

// The routing fields of a map entry.
struct sRoute {
    int port;
    int address;
    int coefficient;
    int mute;
    int invert;
};

inline sRoute RouteOf(RouterStructures::sChannelMap const& e)
{
    return {e.mSourcePort, e.mSourceAddress, e.mCoefficientIndex, e.mMute, e.mInvert};
}

inline bool operator==(sRoute const& a, sRoute const& b)
{
    return a.port == b.port && a.address == b.address && a.coefficient == b.coefficient && a.mute == b.mute &&
           a.invert == b.invert;
}

inline std::ostream& operator<<(std::ostream& out, sRoute const& r)
{
    return out << "{port " << r.port << ", address " << r.address << ", coefficient " << r.coefficient << ", mute "
               << r.mute << ", invert " << r.invert << "}";
}

inline sRoute Routed(int port, int address, int coefficient = 0, int invert = 0)
{
    // An inverted entry uses the next index, where the negated gain lies: Routed(5, 13, 24, 1)
    // expects 25.
    return {port, address, coefficient + invert, 0, invert};
}

inline sRoute Silence(int invert = 0)
{
    // Port 16 and muted is what routing to silence leaves; an untouched entry is muted too, but
    // has port 0.
    return {16, 0, invert, 1, invert};
}

// An entry nothing has written: muted, from port 0 address 0.
inline sRoute Untouched()
{
    return {0, 0, 0, 1, 0};
}

} // namespace nRouting
