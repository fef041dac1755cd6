/*
 * Drives net objects through queued messages to check how a subscriber gets onto an informer's
 * inform list and off it again. A request goes to the informer's handle, and Pump delivers it
 * along with what it sets off: the informer keeps an entry, and the subscriber's delete list
 * counts the links it has from that informer. Later changes of the informer's value then reach the
 * subscriber as messages. Results are therefore read after a Pump, except where a test calls the
 * informer or the router directly. The tests also cover refused requests, the first value sent on
 * request, and the clean-up when a subscriber, an informer or a connection goes away.
 */
#include "RecordingObject.h"
#include "SyscallFixture.h"

namespace test_netobject {

using NetObject = cSyscallFixture;

namespace {
// Builds the ten-byte body of an add or remove request. cid and handle say where the subscriber is
// reached, destMethod is the method it will receive, and srcMethod is the informer's own
// parameter. Swapping the two methods would go unnoticed wherever both are 0x1000.
std::vector<UBYTE> AddRequest(UWORD cid, UWORD handle, UWORD destMethod, UWORD srcMethod, bool dgram = false, bool sync = false)
{
    // Words go high byte first, as the message accessors read them: 0x1001 becomes 10 01. The two
    // flags take one byte each.
    return {UBYTE(cid >> 8), UBYTE(cid), UBYTE(handle >> 8), UBYTE(handle), UBYTE(destMethod >> 8), UBYTE(destMethod),
            UBYTE(srcMethod >> 8), UBYTE(srcMethod), UBYTE(dgram), UBYTE(sync)};
}
} // namespace

TEST_F(NetObject, InformListsAndDeleteListCounts)
{
    cRecordingObject informer("Informer", 2);
    cRecordingObject subscriber("Subscriber", 2);
    cRecordingObject builder("Linker", 0);
    // The request is sent by a third object, so the subscriber is known only from the handle in
    // the body, not from the message's source. Each call pumps, so the counts can be checked right
    // after it.
    auto link = [&](UWORD destMethod, UWORD srcMethod, bool remove = false) {
        builder.Send(0, informer.GetHandle(), remove ? M_OBJECT_REMOVE_FROM_INFORM_LIST : M_OBJECT_ADD_TO_INFORM_LIST,
                     AddRequest(0, subscriber.GetHandle(), destMethod, srcMethod));
        Pump();
    };
    link(0x1000, 0x1000);
    link(0x1000, 0x1000); // the same entry twice: kept once, no second delete-list message
    EXPECT_EQ(informer.GetNumberOfInformListItems(0x1000), 1);
    EXPECT_EQ(subscriber.GetDeleteListRefCount(0, informer.GetHandle()), 1);
    link(0x1001, 0x1001); // a second parameter of the same informer
    EXPECT_EQ(subscriber.GetDeleteListRefCount(0, informer.GetHandle()), 2);

    // Parameter 0 is sent as method 0x1000 and parameter 1 as 0x1001; one Pump delivers both in
    // the order they were changed.
    informer.Change(0, 0x1234);
    informer.Change(1, 0x0042);
    Pump();
    ASSERT_EQ(subscriber.mReceived.size(), 2u);
    EXPECT_EQ(subscriber.mReceived[0].method, 0x1000);
    EXPECT_EQ(subscriber.mReceived[0].Word(), 0x1234);
    EXPECT_EQ(subscriber.mReceived[0].source, informer.GetHandle());
    EXPECT_EQ(subscriber.mReceived[1].method, 0x1001);

    // Two links share one delete-list count, so removing the first leaves 1, and only removing the
    // second brings it to 0.
    link(0x1000, 0x1000, true);
    EXPECT_EQ(subscriber.GetDeleteListRefCount(0, informer.GetHandle()), 1);
    link(0x1001, 0x1001, true);
    EXPECT_EQ(subscriber.GetDeleteListRefCount(0, informer.GetHandle()), 0);
    // With no links left this change reaches nobody, so the two messages from before remain the
    // only ones.
    informer.Change(0, 1);
    Pump();
    EXPECT_EQ(subscriber.mReceived.size(), 2u);
}

TEST_F(NetObject, ValueIsNotEchoedToItsSenderAndNewestIsFirst)
{
    std::vector<std::string> order;
    cRecordingObject hub("Hub", 1);
    cRecordingObject a("A", 1, false, false, &order);
    cRecordingObject b("B", 1, false, false, &order);
    cRecordingObject c("C", 1, false, false, &order);
    // Links are made in the order A, B, C, all requested by C; the order of the entries follows
    // the requests, whoever sends them.
    for (cRecordingObject* s : {&a, &b, &c})
        c.Send(0, hub.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST, AddRequest(0, s->GetHandle(), 0x1000, 0x1000));
    Pump();
    order.clear();
    // The hub passes the new value on from the newest entry to the oldest, C, B, A, and skips B
    // because the value came from it.
    b.Send(0, hub.GetHandle(), 0x1000, {0, 9}); // b sets the hub's parameter
    Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"msg C", "msg A"}));
    EXPECT_TRUE(b.mReceived.empty());
}

TEST_F(NetObject, RefusedRequestsAndSyncWithoutOverride)
{
    cRecordingObject informer("Informer", 2);
    cRecordingObject other("Other", 1);
    // With two parameters the valid methods are 0x1000 and 0x1001; 0x1002 is index 2, equal to the
    // count, and is refused.
    other.Send(0, informer.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST, AddRequest(0, other.GetHandle(), 0x1000, 0x1002));
    Pump();
    EXPECT_TRUE(mLog.HasError("Add Parameter out of range Object Name: \"Informer\" Parameter: 2, mNumberOfParameters: 2"));
    EXPECT_TRUE(mLog.HasError("ConnectionId: 0, Handle: "));
    EXPECT_EQ(informer.GetNumberOfInformListItems(0x1001), 0);

    // A short request (a peer's malformed message) is ignored and reported, never read past its end.
    other.Send(0, informer.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST, {0, 0, 0});
    other.Send(0, informer.GetHandle(), M_OBJECT_REMOVE_FROM_INFORM_LIST, {0});
    Pump();
    EXPECT_TRUE(mLog.HasError("short message"));

    // Methods 15 and 19 answer M_REPLY_FAIL.
    other.Send(0, informer.GetHandle(), M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
    other.Send(0, informer.GetHandle(), M_ALL_RELATIVE_UPDATE_CURRENT_STORE);
    // 12345 is 0x3039, and its low byte 0x39 is 57, the number in the logged error. This method is
    // only reported: the count of failure replies below stays at 2 after three requests.
    other.Send(0, informer.GetHandle(), 12345 & 0xFF); // unknown system method
    Pump();
    EXPECT_EQ(other.Count(M_REPLY_FAIL), 2);
    EXPECT_TRUE(mLog.HasError("NYI - M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE for Informer"));
    EXPECT_TRUE(mLog.HasError("Unknown Method: 57"));

    // Leaves UpdateNewObject as the base class has it, so a request with the sync flag ends in the
    // logged error.
    class cPlain : public cNetObject
    {
    public:
        cPlain() : cNetObject("Plain", 1) {}
        ~cPlain() override { Unregister(); }
    } plain;
    other.Send(0, plain.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST, AddRequest(0, other.GetHandle(), 0x1000, 0x1000, false, true));
    Pump();
    EXPECT_TRUE(mLog.HasError("UpdateNewObject needs overloading to enable sync-up"));
    EXPECT_TRUE(mLog.HasError("PARAMETER_BASE Adjusted SourceMethod: 0,"));
    // The link itself is still made: a failed sync does not undo the entry.
    EXPECT_EQ(plain.GetNumberOfInformListItems(0x1000), 1);
}

TEST_F(NetObject, SyncSendsCurrentValue)
{
    cRecordingObject informer("Informer", 1);
    // Written straight into the field, which sends nothing, so the one message received can come
    // only from the sync flag in the request.
    informer.mValues[0] = 777;
    cRecordingObject subscriber("Subscriber", 1);
    subscriber.Send(0, informer.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST,
                    AddRequest(0, subscriber.GetHandle(), 0x1000, 0x1000, false, true));
    Pump();
    ASSERT_EQ(subscriber.Count(0x1000), 1);
    EXPECT_EQ(subscriber.mReceived[0].Word(), 777);
}

TEST_F(NetObject, UnregisterClearsInformersAndConnectionEndDropsItsEntries)
{
    cRecordingObject informer("Informer", 1);
    auto subscriber = std::make_unique<cRecordingObject>("Subscriber", 1);
    subscriber->Send(0, informer.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST,
                     AddRequest(0, subscriber->GetHandle(), 0x1000, 0x1000));
    Pump();
    EXPECT_EQ(informer.GetNumberOfInformListItems(0x1000), 1);
    // Destroys the subscriber while the informer lives on; the informer's entry is checked after
    // the Pump that delivers the news.
    subscriber.reset();
    Pump();
    EXPECT_EQ(informer.GetNumberOfInformListItems(0x1000), 0);

    // Entries reached through connection 3 go when connection 3 ends; 0 and 4 stay.
    cRecordingObject local("Local", 1);
    // The connection in the body tells where the subscriber lives, while the message itself is
    // marked as local. Handle 50 on connections 3 and 4 needs no object here. The three entries
    // share a method and are told apart by connection and handle.
    for (UWORD cid : {UWORD(0), UWORD(3), UWORD(4)}) {
        cTWNetMessage m(10);
        std::vector<UBYTE> d = AddRequest(cid, cid == 0 ? local.GetHandle() : 50, 0x1000, 0x1000);
        for (int i = 0; i < 10; ++i)
            m.GetDataBuffer()[i] = d[i];
        m.mConnectionId = 0;
        m.mDestination = informer.GetHandle();
        m.mMethod = M_OBJECT_ADD_TO_INFORM_LIST;
        // Called directly rather than through the queue, so the entries can be counted without a
        // Pump.
        informer.AddObjectToInformList(m);
    }
    EXPECT_EQ(informer.GetNumberOfInformListItems(0x1000), 3);
    gRegistryRouter->ConnectionTerminated(3, false);
    EXPECT_EQ(informer.GetNumberOfInformListItems(0x1000), 2);
    Pump();
}

// A retired informer takes back every count its links gave its subscribers: one subscriber
// on two of its parameters and another on one, an entry asked for twice counted once, and a
// subscriber that informs it back (told of the deletion as well). None keeps an entry, so
// none tells the informer's old handle anything when it goes itself.
TEST_F(NetObject, ARetiredInformerLeavesNoEntryInItsSubscribersDeleteLists)
{
    cRecordingObject linker("Linker", 0);
    cRecordingObject first("First Subscriber", 2);
    cRecordingObject second("Second Subscriber", 1);
    cRecordingObject third("Third Subscriber", 1);   // the subscriber that informs back
    // Makes the recorder keep system messages too, so that M_OBJECT_DELETED can be counted below.
    third.mRecordSystem = true;
    auto informer = std::make_unique<cRecordingObject>("Informer", 2);
    // Kept by value, since the informer is gone when the lists are checked against its old handle.
    UWORD const retired = informer->GetHandle();
    auto link = [&](UWORD to, UWORD subscriber, UWORD destMethod, UWORD srcMethod) {
        linker.Send(0, to, M_OBJECT_ADD_TO_INFORM_LIST, AddRequest(0, subscriber, destMethod, srcMethod));
    };
    link(retired, first.GetHandle(), 0x1000, 0x1000);
    link(retired, first.GetHandle(), 0x1001, 0x1001);
    link(retired, first.GetHandle(), 0x1001, 0x1001);   // the same entry again: no second count
    // The two methods differ here: the informer's parameter 1 arrives as parameter 0 of the second
    // subscriber, which has only one.
    link(retired, second.GetHandle(), 0x1000, 0x1001);
    link(retired, third.GetHandle(), 0x1000, 0x1000);
    // The reverse link: the retiring object is also a subscriber of the third, so its end must
    // clear an inform list as well as delete lists.
    link(third.GetHandle(), retired, 0x1001, 0x1000);
    Pump();
    EXPECT_EQ(first.GetDeleteListRefCount(0, retired), 2);
    EXPECT_EQ(second.GetDeleteListRefCount(0, retired), 1);
    EXPECT_EQ(third.GetDeleteListRefCount(0, retired), 1);
    EXPECT_EQ(informer->GetDeleteListRefCount(0, third.GetHandle()), 1);

    informer.reset();
    Pump();
    for (cRecordingObject* s : {&first, &second, &third}) {
        EXPECT_EQ(s->GetDeleteListRefCount(0, retired), 0) << s->GetName();
        // A count of 0 could also come from an entry left behind at zero; the length shows that
        // the entry itself is gone.
        EXPECT_EQ(s->GetDeleteListLength(), 0u) << s->GetName();
    }
    EXPECT_EQ(third.Count(M_OBJECT_DELETED), 1);
    EXPECT_EQ(third.GetNumberOfInformListItems(0x1000), 0);
    // Once the handles have come round, a new object takes the informer's old one; the
    // subscribers' own deletions tell it nothing.
    std::unique_ptr<cRecordingObject> successor;
    // Each object that gets another handle is destroyed at the end of its pass, which frees the
    // name for the next one while the handles move on. The bound of one full round and one more
    // stops the loop if the old handle never comes back.
    for (int n = 0; n <= MAX_HANDLES && !successor; ++n) {
        auto next = std::make_unique<cRecordingObject>("Successor", 1);
        if (next->GetHandle() == retired)
            successor = std::move(next);
    }
    ASSERT_NE(successor, nullptr);
    // Set before the subscribers go, so that a stray system message to the reused handle would be
    // recorded and fail the check below.
    successor->mRecordSystem = true;
    first.Unregister();
    second.Unregister();
    third.Unregister();
    Pump();
    EXPECT_TRUE(successor->mReceived.empty());
    EXPECT_FALSE(mLog.HasError("Unknown Method"));
}

}  // namespace test_netobject
