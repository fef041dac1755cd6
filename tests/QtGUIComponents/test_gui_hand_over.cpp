// The hand-over of changes from another thread to the application's: every change queued
// arrives, in the order queued, and a round that runs past its budget leaves the rest for a
// later round, behind the events posted meanwhile, so that a flood of changes does not hold
// the event loop (and the window's frames and timers) until it is all taken.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/GuiHandOver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace test_gui_hand_over {

namespace {

// Notes its turn in the shared order, taking at least a millisecond as a busy receiver does.
class cSlowClient : public cGuiHandOverClient
{
public:
    cSlowClient(int id, std::vector<int>& order) : mId(id), mOrder(order) {}
    std::function<void()> onTake;

protected:
    void TakeHandOver() override
    {
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < 1000000) {
        }
        mOrder.push_back(mId);
        if (onTake)
            onTake();
    }

private:
    int const mId;
    std::vector<int>& mOrder;
};

// Notes, in the same order, when an event posted to it arrives.
class cMarker : public QObject
{
public:
    explicit cMarker(std::vector<int>& order) : mOrder(order) {}
    static constexpr int ID = -1;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        mOrder.push_back(ID);
        return true;
    }

private:
    std::vector<int>& mOrder;
};

TEST(GuiHandOver, AFloodArrivesWholeInOrderAndLetsEventsPostedMeanwhileIn)
{
    constexpr int CLIENTS = 40;
    std::vector<int> order;
    std::vector<std::unique_ptr<cSlowClient>> clients;
    for (int i = 0; i < CLIENTS; ++i)
        clients.push_back(std::make_unique<cSlowClient>(i, order));
    cMarker marker(order);
    // An event another part of the program posts while the first change is taken.
    clients[0]->onTake = [&] { QCoreApplication::postEvent(&marker, new QEvent(QEvent::User)); };

    // The changes come from another thread, as the message-poll thread's do.
    QObject owner;   // lives on this (the application's) thread
    cGuiHandOver* const handOver = cGuiHandOver::Instance();
    std::thread poll([&] {
        for (auto& client : clients)
            EXPECT_TRUE(handOver->Queue(owner, *client, [] {}));
    });
    poll.join();

    // One round of the hand-over: it stops at its budget, well before the flood is taken.
    QCoreApplication::sendPostedEvents(handOver, QEvent::User);
    std::size_t const firstRound = order.size();
    EXPECT_GE(firstRound, 1u);
    EXPECT_LT(firstRound, std::size_t(CLIENTS));

    // The rest follows in later rounds; the marker posted meanwhile comes before them.
    QElapsedTimer wait;
    wait.start();
    while (order.size() < std::size_t(CLIENTS) + 1 && wait.elapsed() < 30000)
        QCoreApplication::processEvents();
    ASSERT_EQ(order.size(), std::size_t(CLIENTS) + 1);
    std::vector<int> taken;
    for (int id : order)
        if (id != cMarker::ID)
            taken.push_back(id);
    for (int i = 0; i < CLIENTS; ++i)
        EXPECT_EQ(taken[std::size_t(i)], i);
    auto const markerAt = std::find(order.begin(), order.end(), cMarker::ID) - order.begin();
    EXPECT_LT(markerAt, CLIENTS) << "the event posted meanwhile waited for the whole flood";
    EXPECT_GE(std::size_t(markerAt), firstRound);

    // A client queued again after it was taken arrives again.
    std::size_t const before = order.size();
    std::thread again([&] { EXPECT_TRUE(handOver->Queue(owner, *clients[5], [] {})); });
    again.join();
    wait.restart();
    while (order.size() == before && wait.elapsed() < 30000)
        QCoreApplication::processEvents();
    ASSERT_EQ(order.size(), before + 1);
    EXPECT_EQ(order.back(), 5);
}

} // namespace

} // namespace test_gui_hand_over
