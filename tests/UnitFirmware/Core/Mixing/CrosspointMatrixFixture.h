#pragma once
// What the tests of the unit's crosspoint matrices share: a store file of their own, the
// recall filter with every mix area open, a page that sends (the test's own object) and a
// page that watches, messages from the one delivered to the object under test, its status
// record, and status records built crosspoint by crosspoint.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

inline QByteArray WordBytes(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

inline UWORD WordAt(QByteArray const& data, int offset = 0)
{
    return UWORD((UBYTE(data[offset]) << 8) | UBYTE(data[offset + 1]));
}

// One crosspoint's entry in a status record.
struct sCrosspointEntry {
    GAIN gain = GAIN_OFF;
    UWORD fade = 0;
    UBYTE mute = 0;
    UBYTE on = 0;
};
using tCrosspointEntries = std::map<std::pair<int, int>, sCrosspointEntry>;   // (row, mix)

// A status record of rows of m mixes each, every crosspoint off and closed unless given;
// version 1 has no mix count.
inline QByteArray CrosspointStatusRecord(int rows, int mixes, tCrosspointEntries const& entries, int version = 2)
{
    QByteArray r;
    r.append(char(version));
    if (version == 2)
        r.append(char(mixes));
    for (int row = 0; row < rows; ++row)
        for (int m = 0; m < mixes; ++m) {
            auto const it = entries.find({row, m});
            sCrosspointEntry const e = it == entries.end() ? sCrosspointEntry() : it->second;
            r.append(WordBytes(UWORD(e.gain)));
            r.append(WordBytes(e.fade));
            r.append(char(e.mute));
            r.append(char(e.on));
        }
    return r;
}

class cCrosspointMatrixFixture : public cSyscallFixture
{
protected:
    // The sending and watching pages' names and their parameter count.
    cCrosspointMatrixFixture(char const* sender, char const* watcher, UWORD parameters)
        : mSenderName(sender), mWatcherName(watcher), mParameters(parameters)
    {
    }

    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mFolder.isValid());
        for (sMixSceneSafeRecallFilter& area : mFilter.mMixes)
            std::fill(std::begin(area.mFlags), std::end(area.mFlags), false);
        SyscallMessagesPollLock();
        mSender.reset(new cRecordingNetObject(mSenderName.c_str(), mParameters));
        mWatcher.reset(new cRecordingNetObject(mWatcherName.c_str(), mParameters));
        SyscallMessagesPollUnLock();
    }
    void TearDown() override
    {
        Destroy();
        SyscallMessagesPollLock();
        mWatcher.reset();
        mSender.reset();
        SyscallMessagesPollUnLock();
        mStore.reset();
        cSyscallFixture::TearDown();
    }

    // Drops the objects under test (under the message-poll lock), before the pages go.
    virtual void Destroy() = 0;

    // A message from the sending page to the object under test, delivered.
    virtual void Send(UWORD method, QByteArray const& data = QByteArray()) = 0;
    // The same to a given object, the messages it causes delivered.
    void Deliver(cNetObject const& object, UWORD method, QByteArray const& data)
    {
        SyscallMessagesPollLock();
        mSender->Send(LOCAL_CONNECTION_ID, object.GetHandle(), method, data);
        SyscallMessagesPollUnLock();
        Pump();
    }

    // The status record the object answers to 11.
    QByteArray Status()
    {
        mSender->ClearReceived();
        Send(M_ALL_GET_CURRENT_STORE);
        auto const replies = mSender->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.last().data;
    }

    // The watching page subscribes to parameter n of an object; what it was sent on it.
    void WatchParameter(char const* object, UWORD parameter, bool sync)
    {
        UWORD const method = UWORD(PARAMETER_BASE + parameter);
        cAudioDriver::QueueLink(object, method, mWatcherName.c_str(), method, sync, false, false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    QVector<sRecordedMessage> SeenParameter(UWORD parameter) const
    {
        return mWatcher->ReceivedWithMethod(UWORD(PARAMETER_BASE + parameter));
    }

    std::string mSenderName;
    std::string mWatcherName;
    UWORD mParameters;
    QTemporaryDir mFolder;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cUnitSceneSafesOrRecallFilter mFilter;
    std::unique_ptr<cRecordingNetObject> mSender;
    std::unique_ptr<cRecordingNetObject> mWatcher;
};
