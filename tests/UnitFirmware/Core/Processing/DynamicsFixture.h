#pragma once
// What the dynamics blocks' tests share: a store in a file of its own (reopened over the same
// file for a restart), an FDSP driver that keeps every DSP command, a page linked to a
// block's parameters and a controller that sends messages through the registry, as the
// application does.
#include "LogCapture.h"
#include "RecordingMixerEngine.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nDynamics {

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray Word(UWORD w)
{
    return Bytes({w >> 8, w & 0xFF});
}

inline QByteArray Long(ULONG v)
{
    return Word(UWORD(v >> 16)) + Word(UWORD(v & 0xFFFF));
}

// One DSP word written: its address and the word.
struct sWrite {
    UWORD mAddress;
    ULONG mWord;
    bool operator==(sWrite const& o) const { return mAddress == o.mAddress && mWord == o.mWord; }
};
inline std::ostream& operator<<(std::ostream& out, sWrite const& w)
{
    return out << "{" << w.mAddress << ", 0x" << std::hex << w.mWord << std::dec << "}";
}

// One parameter announced to the page: its parameter number and its data in hex.
using tAnnounced = std::pair<int, std::string>;

class cDynamicsFixture : public cSyscallFixture
{
protected:
    static constexpr qint64 STORE_SIZE = 0x10000;

    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mPath = mDir.filePath("nv.bin");
        OpenStore(true);
        mPage = std::make_unique<cRecordingNetObject>("Dynamics Page", 8);
        mController = std::make_unique<cRecordingNetObject>("Dynamics Controller", 0);
    }
    void TearDown() override
    {
        mController.reset();
        mPage.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }

    // A manager on the file: cleared for a first start, kept for a restart.
    void OpenStore(bool clear)
    {
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mPath, STORE_SIZE, clear, true);
        ASSERT_TRUE(mStore->IsValid());
    }
    // Subscribes the page to parameters 0..count-1 of an object (the page's parameter n to
    // the object's parameter n).
    void LinkPage(char const* object, UWORD count, bool sync = false)
    {
        for (UWORD n = 0; n < count; ++n)
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(object, UWORD(PARAMETER_BASE + n), "Dynamics Page", UWORD(PARAMETER_BASE + n),
                                         sync),
                false);
        ASSERT_TRUE(PumpUntilLinked());
        mPage->ClearReceived();
    }
    // Sends from the controller and delivers everything that follows.
    void Send(cNetObject const& to, UWORD method, QByteArray const& data = QByteArray())
    {
        mPage->ClearReceived();
        mController->ClearReceived();
        mController->Send(LOCAL_CONNECTION_ID, to.GetHandle(), method, data);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The parameters the page was told since the last Send, in order.
    std::vector<tAnnounced> Announced() const
    {
        std::vector<tAnnounced> out;
        for (auto const& r : mPage->Received())
            if (r.method >= PARAMETER_BASE)
                out.push_back({r.method - PARAMETER_BASE, r.data.toHex().toStdString()});
        return out;
    }
    // The one reply the controller got since the last Send, in hex.
    std::string Reply() const
    {
        auto const r = mController->ReceivedWithMethod(M_REPLY_OK);
        return r.size() == 1 ? r[0].data.toHex().toStdString() : "replies: " + std::to_string(r.size());
    }
    std::string Status(cNetObject const& object)
    {
        Send(object, M_ALL_GET_CURRENT_STORE);
        return Reply();
    }

    // Only what is written after this call counts.
    void Mark() { mMark = mFDSP.mCommands.size(); }
    // The single-word writes to a processor since the mark, in order.
    std::vector<sWrite> Written(eFPGAProcessors processor)
    {
        std::vector<sWrite> out;
        for (size_t n = mMark; n < mFDSP.mCommands.size(); ++n) {
            sRecordedDSPCommand const& c = mFDSP.mCommands[n];
            if (c.mProcessor != processor)
                continue;
            EXPECT_EQ(c.mWords.size(), 1u) << "a block writes one word at a time";
            if (!c.mWords.empty())
                out.push_back({c.mAddress, c.mWords[0]});
        }
        Mark();
        return out;
    }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cRecordingFDSPDriver mFDSP;
    size_t mMark = 0;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cRecordingNetObject> mController;
};

} // namespace nDynamics
