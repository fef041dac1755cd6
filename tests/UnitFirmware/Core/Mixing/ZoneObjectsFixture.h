#pragma once
// The zone's helper objects (noise compensators, source selectors, name and colour managers)
// among the objects they link to, over a store file of their own (kept across builds unless
// fresh) and a 16-channel mixer configuration with 8 zones: recording stand-ins for the
// unit's "Mixer", "Metering Repeater" and "Unit Scene Manager" (each answers a new link with
// the value it holds, as the real ones do), a page that sends (the test's own object) and a
// page that watches. Links are made through the real system builder.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/Mixing/Mixer.h"

#include "Common/MeteringRepeater.h"
#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/ValueConversions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nZoneObjectsTest {

inline QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}
inline QByteArray GainWord(SWORD gain) { return Word(GainToUWORD(gain)); }
inline QByteArray Byte(UBYTE b) { return QByteArray(1, char(b)); }
inline UWORD WordAt(QByteArray const& b, int offset = 0)
{
    return offset + 1 < b.size() ? UWORD((UBYTE(b[offset]) << 8) | UBYTE(b[offset + 1])) : UWORD(0xFFFF);
}
inline std::string Hex(QByteArray const& b) { return b.toHex().toStdString(); }

// A recording object that answers a new link with the last word it holds for the parameter.
class cSyncingRecorder : public cRecordingNetObject
{
public:
    using cRecordingNetObject::cRecordingNetObject;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        cTWNetMessage m(2);
        m.mConnectionId = connectionId;
        m.mDestination = handle;
        m.mSource = GetHandle();
        m.mMethod = destinationMethod;
        m.SetDataBufferUWORD(Value(UWORD(sourceMethod - PARAMETER_BASE)), 0);
        SyscallSendMessage(m);
    }
};

} // namespace nZoneObjectsTest

class cZoneObjectsFixture : public cSyscallFixture
{
protected:
    static constexpr UBYTE CHANNELS = 16;
    static constexpr UWORD PAGE_PARAMETERS = 128;

    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        mConfiguration.SetNumberOfZones(8);
        OpenStore(true);
        SyscallMessagesPollLock();
        mMixer.reset(new nZoneObjectsTest::cSyncingRecorder(cMixer::OBJECT_NAME, cMixer::NUMBER_OF_PARAMETERS));
        mRepeater.reset(new cRecordingNetObject(METERING_REPEATER_UNIT_NAME, cMeteringRepeaterBase::NUMBER_OF_PARAMETERS));
        mScenes.reset(new nZoneObjectsTest::cSyncingRecorder("Unit Scene Manager", 13));
        mPage.reset(new cRecordingNetObject("Zone Objects Page", PAGE_PARAMETERS));
        mWatcher.reset(new cRecordingNetObject("Zone Objects Watcher", PAGE_PARAMETERS));
        SyscallMessagesPollUnLock();
    }

    void TearDown() override
    {
        SyscallMessagesPollLock();
        mWatcher.reset();
        mPage.reset();
        mScenes.reset();
        mRepeater.reset();
        mMixer.reset();
        SyscallMessagesPollUnLock();
        mStore.reset();
        cSyscallFixture::TearDown();
    }

    // The store is opened again for every build, as at a unit's start.
    void OpenStore(bool fresh = false)
    {
        mStore.reset();
        mStore.reset(new cNonVolatileStorageManager(mFolder.filePath("nv.bin"), 0x200000, fresh, true));
    }

    // A message from the sending page to an object, delivered with whatever it causes.
    void Send(cNetObject const& to, UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The record an object answers to 11 (empty when it refuses).
    QByteArray Status(cNetObject const& object)
    {
        mPage->ClearReceived();
        Send(object, M_ALL_GET_CURRENT_STORE);
        auto const replies = mPage->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.last().data;
    }
    // What a new subscriber with sync is answered for a method of an object (empty: nothing).
    QByteArray Synced(cNetObject const& object, UWORD method)
    {
        QByteArray link = nZoneObjectsTest::Word(LOCAL_CONNECTION_ID) + nZoneObjectsTest::Word(mWatcher->GetHandle()) +
                          nZoneObjectsTest::Word(PARAMETER_BASE + PAGE_PARAMETERS - 1) + nZoneObjectsTest::Word(method);
        link.append('\0');
        link.append('\1');
        mWatcher->ClearReceived();
        mWatcher->Send(LOCAL_CONNECTION_ID, object.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST, link);
        Pump();
        auto const values = mWatcher->ReceivedWithMethod(PARAMETER_BASE + PAGE_PARAMETERS - 1);
        mWatcher->Send(LOCAL_CONNECTION_ID, object.GetHandle(), M_OBJECT_REMOVE_FROM_INFORM_LIST, link);
        Pump();
        mWatcher->ClearReceived();
        return values.isEmpty() ? QByteArray() : values.last().data;
    }
    // The watching page subscribes (without sync) to a parameter method of an object, on the
    // same method of its own.
    void Watch(cNetObject const& object, UWORD method)
    {
        QByteArray link = nZoneObjectsTest::Word(LOCAL_CONNECTION_ID) + nZoneObjectsTest::Word(mWatcher->GetHandle()) +
                          nZoneObjectsTest::Word(method) + nZoneObjectsTest::Word(method);
        link.append('\0');
        link.append('\0');
        mWatcher->Send(LOCAL_CONNECTION_ID, object.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST, link);
        Pump();
    }
    // The values a recorder took on a method, oldest first.
    static std::vector<QByteArray> Values(cRecordingNetObject const& recorder, UWORD method)
    {
        std::vector<QByteArray> values;
        for (auto const& r : recorder.ReceivedWithMethod(method))
            values.push_back(r.data);
        return values;
    }
    static std::vector<UWORD> Words(cRecordingNetObject const& recorder, UWORD method)
    {
        std::vector<UWORD> words;
        for (auto const& r : recorder.ReceivedWithMethod(method))
            words.push_back(nZoneObjectsTest::WordAt(r.data));
        return words;
    }
    // Subscribers of a parameter method of an object.
    static int Subscribers(cNetObject& object, UWORD method) { return object.GetNumberOfInformListItems(method); }

    QTemporaryDir mFolder;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cMixerConfiguration mConfiguration{CHANNELS, CHANNELS};
    std::unique_ptr<nZoneObjectsTest::cSyncingRecorder> mMixer;
    std::unique_ptr<cRecordingNetObject> mRepeater;
    std::unique_ptr<nZoneObjectsTest::cSyncingRecorder> mScenes;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mWatcher;
};
