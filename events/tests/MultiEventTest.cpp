/*
 * Checks the order, arguments and lifetime rules of the notice classes. Handlers made by Log turn
 * notices into text lines, and comparing those shows a missing, extra or misordered call. Several
 * tests end an inner scope or reset a pointer midway, so that one side is destroyed while the
 * other goes on being used.
 */
#include "events/MultiEvent.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records who received which notice, as "name:arg".
struct Log {
    std::vector<std::string> lines;
    // The returned handler keeps a pointer to this Log, so the Log must outlive any notice sent to
    // it. With expectedSender null the Sender goes unchecked. A null Arg is logged as nil: the
    // handler named b then adds "b:nil".
    TMultiEventUpdateEvent handler(const std::string& name, TObject* expectedSender = nullptr)
    {
        return [this, name, expectedSender](TObject* Sender, TObject* Arg) {
            if (expectedSender) {
                EXPECT_EQ(Sender, expectedSender);
            }
            lines.push_back(name + ":" + (Arg ? Arg->ClassName() : std::string("nil")));
        };
    }
};

class Thing : public TObject {};

TEST(MultiEventSend, DeliversInAttachOrderOnceEach)
{
    TMultiEventSend sender;
    sender.Send(nullptr);  // no receivers: nothing happens
    Log log;
    TMultiEventReceive a, b;
    a.OnUpdate = log.handler("a", &a);
    b.OnUpdate = log.handler("b", &b);
    sender.AddReceiver(&a);
    sender.AddReceiver(&b);
    sender.AddReceiver(&a);  // already attached
    Thing thing;
    sender.Send(&thing);
    // Two lines from three AddReceiver calls: the repeated one neither adds a second entry nor
    // moves a behind b.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a:Thing", "b:Thing"}));
    EXPECT_EQ(sender.ReceiverCount(), 2);

    log.lines.clear();
    sender.RemoveReceiver(&a);
    sender.RemoveReceiver(&a);  // not attached any more: nothing changes
    sender.Send(nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"b:nil"}));
}

// A receiver may sit in the lists of several senders at once, so one notice from each of the two
// gives two lines.
TEST(MultiEventSend, OneReceiverHearsTwoSenders)
{
    TMultiEventSend s1, s2;
    TMultiEventReceive r;
    Log log;
    r.OnUpdate = log.handler("r");
    s1.AddReceiver(&r);
    s2.AddReceiver(&r);
    s1.Send(nullptr);
    s2.Send(nullptr);
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(r.EventSend(), nullptr);  // AddReceiver alone leaves EventSend unset
}

TEST(MultiEventReceive, SettingEventSendMovesTheReceiver)
{
    TMultiEventSend s1, s2;
    TMultiEventReceive r;
    Log log;
    r.OnUpdate = log.handler("r");
    r.SetEventSend(&s1);
    // Replacing s1 takes r out of its list first, so the s1 notice below leaves the log empty.
    r.SetEventSend(&s2);
    EXPECT_EQ(r.EventSend(), &s2);
    s1.Send(nullptr);
    EXPECT_TRUE(log.lines.empty());
    s2.Send(nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
    r.SetEventSend(nullptr);
    s2.Send(nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(MultiEventReceive, DestroyedReceiverLeavesEverySender)
{
    TMultiEventSend s1, s2;
    TMultiEventReceive keep;
    Log log;
    keep.OnUpdate = log.handler("keep");
    s1.AddReceiver(&keep);
    {
        TMultiEventReceive gone;
        gone.OnUpdate = log.handler("gone");
        // Attached in both ways, through EventSend to s1 and through AddReceiver to s2, so the
        // destructor has to leave both lists.
        gone.SetEventSend(&s1);
        s2.AddReceiver(&gone);
    }
    // An owner frees what it owns; the owned receiver leaves the sender too.
    {
        TComponent owner;
        auto* owned = new TMultiEventReceive(&owner);
        owned->OnUpdate = log.handler("owned");
        s1.AddReceiver(owned);
    }
    s1.Send(nullptr);
    s2.Send(nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"keep:nil"}));
    EXPECT_EQ(s1.ReceiverCount(), 1);
    EXPECT_EQ(s2.ReceiverCount(), 0);
}

TEST(MultiEventReceive, OutlivesItsSender)
{
    // Declared outside the block so that both outlive the sender. Its destructor removes the link
    // from both, and free notification also resets EventSend of the first.
    TMultiEventReceive viaProperty, viaAdd;
    {
        TMultiEventSend sender;
        viaProperty.SetEventSend(&sender);
        sender.AddReceiver(&viaAdd);
        EXPECT_TRUE(viaAdd.IsAttachedTo(&sender));
    }
    EXPECT_EQ(viaProperty.EventSend(), nullptr);
    // Both are still usable with a new sender.
    TMultiEventSend other;
    Log log;
    viaProperty.OnUpdate = log.handler("p");
    viaAdd.OnUpdate = log.handler("a");
    viaProperty.SetEventSend(&other);
    other.AddReceiver(&viaAdd);
    other.Send(nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"p:nil", "a:nil"}));
}

TEST(MultiEventSend, HandlerErrorStopsTheNoticeAndReachesTheSender)
{
    TMultiEventSend sender;
    TMultiEventReceive a, b;
    Log log;
    // The exception leaves Send during the first call, so the loop never gets to b, whose handler
    // would have logged a line.
    a.OnUpdate = [](TObject*, TObject*) { throw Exception("handler failed"); };
    b.OnUpdate = log.handler("b");
    sender.AddReceiver(&a);
    sender.AddReceiver(&b);
    EXPECT_THROW(sender.Send(nullptr), Exception);
    EXPECT_TRUE(log.lines.empty());
}

TEST(MultiEventSend, ReceiverFreedByAnEarlierHandlerIsNotCalled)
{
    TMultiEventSend sender;
    auto first = std::make_unique<TMultiEventReceive>();
    auto second = std::make_unique<TMultiEventReceive>();
    Log log;
    // second is captured by reference, so this handler destroys the very receiver that Send still
    // has in its snapshot. Its destructor takes it out of receivers_, and the membership test
    // before each call then skips it.
    first->OnUpdate = [&](TObject*, TObject*) { second.reset(); };
    second->OnUpdate = log.handler("second");
    sender.AddReceiver(first.get());
    sender.AddReceiver(second.get());
    sender.Send(nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(sender.ReceiverCount(), 1);
}

// Each channel of the four-channel pair: its operation, the Arg it carries,
// and that only the matching event fires.
TEST(MultiEventEx, ChannelsCarryTheirArgToTheirEventOnly)
{
    // notify takes the object for every channel, but the change and clear calls drop it;
    // carriesObj says whether the handler should see the object or nil.
    struct Case {
        const char* channel;
        std::function<void(TMultiEventExSend&, TObject*)> notify;
        bool carriesObj;
    };
    const Case cases[] = {
        {"change", [](TMultiEventExSend& s, TObject*) { s.NotifyChange(); }, false},
        {"add", [](TMultiEventExSend& s, TObject* o) { s.NotifyAdd(o); }, true},
        {"clear", [](TMultiEventExSend& s, TObject*) { s.NotifyClear(); }, false},
        {"delete", [](TMultiEventExSend& s, TObject* o) { s.NotifyDelete(o); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        TMultiEventExSend sender;
        TMultiEventExRec rec;
        Log log;
        rec.OnChange = log.handler("change", &rec);
        rec.OnAdd = log.handler("add", &rec);
        rec.OnClear = log.handler("clear", &rec);
        rec.OnDelete = log.handler("delete", &rec);
        // All four channels are connected, so a notice sent on the wrong one would be logged under
        // another name and fail the comparison.
        sender.ChangeSend()->AddReceiver(rec.ChangeReceive());
        sender.AddSend()->AddReceiver(rec.AddReceive());
        sender.ClearSend()->AddReceiver(rec.ClearReceive());
        sender.DeleteSend()->AddReceiver(rec.DeleteReceive());
        Thing thing;
        c.notify(sender, &thing);
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{std::string(c.channel) + ":" + (c.carriesObj ? "Thing" : "nil")}));
    }
}

TEST(MultiEventEx, UnsetEventsIgnoreNoticesAndReceiversDetachOnDestruction)
{
    TMultiEventExSend sender;
    Log log;
    {
        TMultiEventExRec rec;
        // Only OnAdd is set; the other three notices reach their receivers and stop at the empty
        // event, so four calls leave one line.
        rec.OnAdd = log.handler("add");
        sender.ChangeSend()->AddReceiver(rec.ChangeReceive());
        sender.AddSend()->AddReceiver(rec.AddReceive());
        sender.ClearSend()->AddReceiver(rec.ClearReceive());
        sender.DeleteSend()->AddReceiver(rec.DeleteReceive());
        Thing thing;
        sender.NotifyChange();
        sender.NotifyClear();
        sender.NotifyDelete(&thing);
        sender.NotifyAdd(&thing);
    }
    EXPECT_EQ(log.lines, (std::vector<std::string>{"add:Thing"}));
    EXPECT_EQ(sender.AddSend()->ReceiverCount(), 0);
    EXPECT_EQ(sender.ChangeSend()->ReceiverCount(), 0);
    sender.NotifyAdd(nullptr);  // nobody left; nothing happens
}

TEST(MultiEventEx, RecOutlivesSender)
{
    TMultiEventExRec rec;
    auto sender = std::make_unique<TMultiEventExSend>();
    // Kept as a bare address for the check after reset(); IsAttachedTo compares it with the
    // entries of senders_ and does not dereference it.
    const TMultiEventSend* addSend = sender->AddSend();
    sender->AddSend()->AddReceiver(rec.AddReceive());
    EXPECT_TRUE(rec.AddReceive()->IsAttachedTo(addSend));
    sender.reset();
    // The receiver has forgotten the dead sender and is destroyed cleanly later.
    EXPECT_FALSE(rec.AddReceive()->IsAttachedTo(addSend));
}

}  // namespace
