#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/GuiHandOver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <algorithm>

cGuiHandOverClient::~cGuiHandOverClient() { cGuiHandOver::Instance()->Forget(*this); }

cGuiHandOver* cGuiHandOver::Instance()
{
    // Never deleted: clients may go after the application object.
    static cGuiHandOver* const instance = [] {
        auto* made = new cGuiHandOver;
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return instance;
}

bool cGuiHandOver::Takes(QObject const& owner) const
{
    QThread* const own = owner.thread();
    return own != QThread::currentThread() && own == thread();
}

void cGuiHandOver::Enlist(cGuiHandOverClient& client)
{
    if (!client.mQueued) {
        client.mQueued = true;
        mClients.push_back(&client);
    }
    if (!mPosted) {
        mPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
}

void cGuiHandOver::Forget(cGuiHandOverClient& client)
{
    QMutexLocker lock(&mMutex);
    if (!client.mQueued)
        return;
    std::replace(mClients.begin(), mClients.end(), &client, static_cast<cGuiHandOverClient*>(nullptr));
    client.mQueued = false;
}

bool cGuiHandOver::event(QEvent* e)
{
    if (e->type() != QEvent::User)
        return QObject::event(e);
    {
        QMutexLocker lock(&mMutex);
        mPosted = false;
    }
    // One client at a time leaves the list, so that a receiver may delete another client (it
    // forgets itself under the lock), and what comes meanwhile is taken in this round. A round
    // ends once it has run for its budget: the rest waits in the list for a round posted
    // behind the events that came meanwhile (a frame, a timer), so that a flood of changes,
    // as a connection brings, never holds the window still.
    QElapsedTimer elapsed;
    elapsed.start();
    for (std::size_t next = 0;; ++next) {
        cGuiHandOverClient* client = nullptr;
        {
            QMutexLocker lock(&mMutex);
            if (next >= mClients.size()) {
                mClients.clear();
                return true;
            }
            if (next > 0 && elapsed.nsecsElapsed() >= ROUND_BUDGET_NS) {
                mClients.erase(mClients.begin(), mClients.begin() + std::ptrdiff_t(next));
                if (!mPosted) {
                    mPosted = true;
                    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
                }
                return true;
            }
            client = mClients[next];
            if (!client)
                continue;
            client->mQueued = false;
        }
        client->TakeHandOver();
    }
}
