#pragma once
// Carries changes that arrive on the message-poll thread to the application's (GUI) thread in
// one posted event for whatever changed until that thread takes it. Qt would post an event per
// signal per object, and for an object QML binds to also make and delete a proxy object for
// each; a page of meters changes every one of them on every tick.
//
// A client keeps its own waiting changes, written and taken under the hand-over's lock, and
// emits them in TakeHandOver on its own thread.
#include <QMutex>
#include <QObject>
#include <vector>

class cGuiHandOver;

class cGuiHandOverClient
{
public:
    cGuiHandOverClient() = default;
    cGuiHandOverClient(cGuiHandOverClient const&) = delete;
    cGuiHandOverClient& operator=(cGuiHandOverClient const&) = delete;
    // Leaves the hand-over's list: what was waiting is dropped.
    virtual ~cGuiHandOverClient();

protected:
    // On the client's thread, without the lock: take what waits (under the lock) and emit it.
    virtual void TakeHandOver() = 0;

private:
    friend class cGuiHandOver;
    bool mQueued = false;
};

class cGuiHandOver : public QObject
{
public:
    // Made on first use, on the application's thread.
    static cGuiHandOver* Instance();

    // Guards the clients' waiting changes.
    QMutex& Lock() { return mMutex; }

    // From any thread: runs add() under the lock and has the client's TakeHandOver called on
    // the application's thread. False, without running add(), when the caller is on the
    // owner's thread or the owner lives on another thread than the application's: then the
    // caller emits as it would have.
    template <class tAdd>
    bool Queue(QObject const& owner, cGuiHandOverClient& client, tAdd&& add)
    {
        if (!Takes(owner))
            return false;
        QMutexLocker lock(&mMutex);
        add();
        Enlist(client);
        return true;
    }

    void Forget(cGuiHandOverClient& client);

protected:
    bool event(QEvent* e) override;

private:
    // How long one round hands over before it leaves the rest to the next one.
    static constexpr qint64 ROUND_BUDGET_NS = 8000000;

    bool Takes(QObject const& owner) const;
    void Enlist(cGuiHandOverClient& client);

    QMutex mMutex;
    std::vector<cGuiHandOverClient*> mClients;
    bool mPosted = false;
};
