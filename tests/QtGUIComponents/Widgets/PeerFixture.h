#pragma once
// A recording peer object for driver tests, with delivery and ticks driven by the test: links
// between the peer's parameters and the tested object, words sent from the peer, and the words
// the peer heard.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QVector>
#include <memory>

class cPeerFixture : public cSyscallFixture
{
protected:
    cPeerFixture(char const* peerName, char const* objectName)
        : mPeerName(peerName)
        , mObjectName(objectName)
    {
    }
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        cSyscallMessagesPollLocker lock;
        mPeer.reset(new cRecordingNetObject(mPeerName, 8));
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
        }
        cSyscallFixture::TearDown();
    }
    // Peer parameter n <-> the object's method, both ways, without sync.
    void LinkPeer(UWORD peerParameter, UWORD method)
    {
        cAudioDriver::QueueLink(mPeerName, PARAMETER_BASE + peerParameter, mObjectName, method, false, false, true);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void SendFromPeer(UWORD peerParameter, UWORD word)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer->SetParameter(peerParameter, word);
        }
        Pump();
    }
    // The words (or single bytes) the peer heard on that method.
    QVector<int> WordsOn(UWORD method) const
    {
        QVector<int> out;
        for (auto const& m : mPeer->ReceivedWithMethod(method))
            out << (m.data.size() >= 2 ? (UBYTE(m.data[0]) << 8 | UBYTE(m.data[1])) : UBYTE(m.data[0]));
        return out;
    }

    char const* const mPeerName;
    char const* const mObjectName;
    std::unique_ptr<cRecordingNetObject> mPeer;
};
