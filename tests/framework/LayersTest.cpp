// Visual items in layers and the routing of their events through the
// directors.

#include "FrameworkFixture.h"

#include "framework/EMouseOver.h"
#include "framework/EVisualLayer.h"

using namespace fwtest;

namespace {

// Places rectangular items in numbered layers on a running framework module and checks which one a
// point hits, then follows clicks, commands, notifications and keys from a child director to its
// parent. The mouse-over tests move an injected pointer one clock step at a time and watch items,
// their director and a help handler react. Directors, items and handler write to one shared Log(),
// and most tests compare its lines in order. Setup lines must therefore be cleared before the step
// under test.
class LayersTest : public FrameworkTest
{
protected:
    LogDirector* EnterWithOne()
    {
        Start();
        // The factory lambda captures nothing, so the new director gets out through a static. It
        // is assigned afresh on each call, since the static outlives the test.
        static LogDirector* a;
        EnterFramework([] { return a = new LogDirector("A"); });
        Log().clear();
        return a;
    }
};

TEST_F(LayersTest, LaterItemsAndHigherLayersAreInFront)
{
    LogDirector* a = EnterWithOne();
    // Created out of layer order on purpose: low and middle join after items that must stay in
    // front of them.
    RectItem first("first", a, CRect16(0, 0, 20, 20), 20);
    RectItem second("second", a, CRect16(10, 10, 30, 30), 20);
    RectItem low("low", a, CRect16(0, 0, 40, 40), 10);
    RectItem top("top", a, CRect16(100, 100, 110, 110), 30);
    RectItem middle("middle", a, CRect16(100, 100, 110, 110), 25);

    // Null means nothing was in front at the moment of joining. second shares layer 20 with first
    // and goes in front of it, so it sees null too.
    EXPECT_EQ(first.frontAtJoin, nullptr);
    EXPECT_EQ(second.frontAtJoin, nullptr);
    // Behind the oldest item of the next higher layer.
    EXPECT_EQ(low.frontAtJoin, &first);
    // Layer 25 falls between 20 and 30, so the nearest item in front is top, although top was
    // created earlier.
    EXPECT_EQ(middle.frontAtJoin, &top);

    // The point lies in first, second and low. Layer 20 beats layer 10, and within layer 20 the
    // later item wins.
    EXPECT_EQ(HitTestVisualItems(CPoint16(15, 15)), &second);
    EXPECT_EQ(HitTestVisualItems(CPoint16(5, 5)), &first);
    EXPECT_EQ(HitTestVisualItems(CPoint16(35, 35)), &low);
    EXPECT_EQ(HitTestVisualItems(CPoint16(105, 105)), &top);
    EXPECT_EQ(HitTestVisualItems(CPoint16(300, 300)), nullptr);
}

TEST_F(LayersTest, AnExactHitAnywhereWinsOverATolerantOne)
{
    LogDirector* a = EnterWithOne();
    RectItem back("back", a, CRect16(0, 0, 55, 50), 1);
    RectItem front("front", a, CRect16(52, 0, 70, 50), 9);
    // 51 lies within 3 pixels of the front item, and exactly on the back one.
    EXPECT_EQ(HitTestVisualItems(CPoint16(49, 10)), &back);
    // One pixel left of the front item, whose layer 9 is higher than 1. The exact hit still wins,
    // so layer order cannot be applied before exactness.
    EXPECT_EQ(HitTestVisualItems(CPoint16(51, 10)), &back);
    // With the back item hidden no exact hit is left at 51, and the front item is found through
    // the tolerance.
    back.Hide(0);
    EXPECT_EQ(HitTestVisualItems(CPoint16(51, 10)), &front) << "the tolerant pass";
    // Disabling has to take an item out of the tolerant search as well as the exact one.
    front.Disable();
    EXPECT_EQ(HitTestVisualItems(CPoint16(51, 10)), nullptr);
    back.Show(0);
    front.Enable();
    // The back item is visible again but disabled. At x 20 the front item, starting at 52, is far
    // outside the tolerance, so nothing can answer.
    back.Disable();
    EXPECT_EQ(HitTestVisualItems(CPoint16(20, 20)), nullptr) << "disabled items are skipped";
}

TEST_F(LayersTest, ALayerLivesWhileItHoldsItems)
{
    LogDirector* a = EnterWithOne();
    EVisualLayerList& layers = Module()->GetVisualLayers();
    // On the heap, so that the test can delete the item while the layer list is still there to be
    // inspected.
    auto* one = new RectItem("one", a, CRect16(0, 0, 5, 5), 7);
    EXPECT_EQ(layers.LayerCount(), 1u);
    // Moving the only item of layer 7 must drop that layer and create layer 8, which keeps the
    // count at one.
    one->SetLayer(8);
    EXPECT_EQ(layers.Find(7), nullptr);
    ASSERT_NE(layers.Find(8), nullptr);
    // -3 is a layer like any other, and leaving it leaves nothing behind.
    one->SetLayer(EVisualItem::kNoLayer);
    one->SetLayer(4);
    EXPECT_EQ(layers.Find(EVisualItem::kNoLayer), nullptr);
    EXPECT_EQ(layers.LayerCount(), 1u);
    // Deleting the last item removes its layer too, and a hit test on the empty list must answer
    // null.
    delete one;
    EXPECT_TRUE(layers.IsEmpty());
    EXPECT_EQ(HitTestVisualItems(CPoint16(1, 1)), nullptr);
}

TEST_F(LayersTest, AnItemLeavesTheLayersOfTheModuleObjectItJoined)
{
    LogDirector* a = EnterWithOne();
    EObjectCORE* lower = Module();
    auto* item = new RectItem("item", a, CRect16(0, 0, 5, 5), 3);
    ModuleJumpTable panelTable{};
    // Constructing the panel makes it the current module while the item still belongs to the lower
    // one. An item that looked up the current module when destroyed would search the wrong layers
    // and leave a dangling pointer in the lower list.
    auto* panel = new TestModule(&panelTable, new LogDirector("P"));
    ASSERT_EQ(GetCurrentModule(), panel);
    delete item;
    EXPECT_TRUE(lower->GetVisualLayers().IsEmpty());
    delete panel;
    EXPECT_EQ(GetCurrentModule(), lower);
}

TEST_F(LayersTest, ClicksTravelUpTheChainWithTheChildAsSource)
{
    LogDirector* root = EnterWithOne();
    auto* child = new LogDirector("child", root);
    // Pushing only queues the director. It joins the stack when the deferred transitions run, and
    // the lines logged by that are cleared below.
    PushDirector(child);
    Module()->RunDeferredTransitions();
    RectItem item("item", child, CRect16(10, 10, 20, 20), 1);
    Log().clear();

    // A root without a handler answers 0; the click is not "handled".
    EXPECT_EQ(child->MouseDown(CPoint16(15, 15)), 0);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"item down 0", "child clicked item", "A clicked child"}));
    Log().clear();
    // Now the root answers 1. The answer travels back down, and the child reports a change on the
    // way, after the root's own line.
    root->onClick = [](CPoint16, EEventSource*, int16_t) -> int16_t { return 1; };
    EXPECT_EQ(child->MouseDown(CPoint16(15, 15)), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"item down 0", "child clicked item",
                                               "A clicked child", "child changed"}));
    Log().clear();
    EXPECT_EQ(child->MouseDown(CPoint16(100, 100)), 0) << "nothing hit";
    // ClickItem names its item directly and so bypasses the hit test. A disabled item must refuse
    // the click here as well.
    item.Disable();
    EXPECT_EQ(child->ClickItem(CPoint16(15, 15), &item, 0), 0);
    EXPECT_TRUE(Log().empty());

    // An address as parameter shows any narrowing on the way up, since a cut-off pointer would no
    // longer compare equal.
    item.Command(4, reinterpret_cast<intptr_t>(&item));
    // The source changes at each step: the child hears of item, the root hears of child.
    item.Notify(9);
    EXPECT_EQ(root->lastParameter, reinterpret_cast<intptr_t>(&item))
        << "the parameter holds a pointer whole";
    EXPECT_EQ(Log(), (std::vector<std::string>{"child command 4", "A command 4",
                                               "child notify item 9", "A notify child 9"}));
    // A director with a parent belongs to the parent.
    Module()->RequestTransition(ETransition::PopDirector);
    Module()->RunDeferredTransitions();
    // Popping left the child alive because it has a parent, so the test has to delete it.
    delete child;
}

TEST_F(LayersTest, KeysPassUpAndTheDefaultsOnTheWayBackReportAChange)
{
    LogDirector* root = EnterWithOne();
    auto* child = new LogDirector("child", root);
    // The child has no key handler of its own, so the root decides. For 'x' it answers 1 and the
    // child logs a change; for 'y' it answers 0 and nothing is logged.
    root->onKey = [](int16_t key, int16_t) -> int16_t { return key == 'x'; };
    EXPECT_EQ(child->KeyDown('x', 0), 1);
    EXPECT_EQ(child->KeyDown('y', 0), 0);
    EXPECT_EQ(Log(), std::vector<std::string>{"child changed"});
    delete child;
}

// --- mouse-over ----------------------------------------------------------------

class LoggingHelp : public EMouseOverHelpHandler
{
public:
    LoggingHelp() : EMouseOverHelpHandler(50, 10) {}
    void MouseEnter(EVisualItem* item, CPoint16 p) override
    {
        // Logged before the base class runs, so that a show or hide it causes comes later in the
        // log.
        Log().push_back("handler enter");
        EMouseOverHelpHandler::MouseEnter(item, p);
    }
    void MouseLeave(EVisualItem* item) override
    {
        Log().push_back("handler leave");
        EMouseOverHelpHandler::MouseLeave(item);
    }

protected:
    // These three replace the display of the help with a log line and leave the base class to
    // decide when they are called.
    void ShowHelp(CPoint16) override { Log().push_back("show"); }
    void UpdateHelp() override { Log().push_back("update"); }
    void HideHelp() override { Log().push_back("hide"); }
};

class MouseOverTest : public LayersTest
{
protected:
    // One tracking step at the pointer, on the next tick.
    void TrackAt(int x, int y)
    {
        // The pointer is moved before the clock, and both before tracking. Without the clock step
        // a second call would fall in the same tick and be ignored.
        queue.InjectMouseMove(x, y);
        clock.Advance(17);
        TrackMouseOver();
    }
    // Reduces Log() in place to the lines containing one of the fragments, in their old order. The
    // dropped lines are lost, so other checks on the log must come first.
    void Filter(std::initializer_list<const char*> keep)
    {
        std::vector<std::string> kept;
        for (const std::string& line : Log())
            for (const char* k : keep)
                if (line.find(k) != std::string::npos) {
                    kept.push_back(line);
                    // A line matching two fragments is kept once.
                    break;
                }
        Log() = kept;
    }
};

TEST_F(MouseOverTest, LeaveComesBeforeEnterAndOutsideTheScreenIsOverNothing)
{
    LogDirector* a = EnterWithOne();
    RectItem one("one", a, CRect16(0, 0, 20, 20), 1);
    RectItem two("two", a, CRect16(20, 0, 40, 20), 1);
    LoggingHelp help;
    TrackAt(5, 5);
    TrackAt(25, 5);
    // Left of the screen: two gets its leave although no other item is entered.
    TrackAt(-5, 5);
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "one enter", "A enter one", "handler enter", "one within", "A within one",
                         "one leave", "A leave one", "handler leave", "two enter", "A enter two",
                         "handler enter", "two within", "A within two", "two leave", "A leave two",
                         "handler leave"}));
    EXPECT_EQ(Module()->GetHoverItem(), nullptr);
}

TEST_F(MouseOverTest, NoTrackingWhileTheButtonIsHeldOrBeforeTheNextTick)
{
    LogDirector* a = EnterWithOne();
    RectItem one("one", a, CRect16(0, 0, 20, 20), 1);
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 5, 5);
    // On a new tick, only the held button can be what stops the tracking.
    clock.Advance(17);
    TrackMouseOver();
    EXPECT_TRUE(Log().empty());
    queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 5, 5);
    // The clock has not moved since the blocked call, so that call did not use up the tick.
    TrackMouseOver();
    TrackMouseOver(); // the same tick
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"one enter", "A enter one", "one within", "A within one"}));
}

TEST_F(MouseOverTest, HelpShowsAfterTheRestAndAClickStartsTheWaitAgain)
{
    LogDirector* a = EnterWithOne();
    RectItem item("item", a, CRect16(0, 0, 20, 20), 1);
    item.SetHelpId(3);
    LoggingHelp help;
    TrackAt(5, 5);
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kWaiting);
    const uint32_t deadline = help.GetDeadline();
    // Stops one tick short. With a deadline of 150 the loop ends at tick 149, and the TrackAt
    // after the check reaches 150 and shows the help.
    while (TickCount() + 1 < deadline)
        TrackAt(5, 5);
    Filter({"show", "hide"});
    EXPECT_TRUE(Log().empty()) << "not before the deadline";
    TrackAt(5, 5);
    Filter({"show", "hide"});
    EXPECT_EQ(Log(), std::vector<std::string>{"show"});
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kShowing);

    Log().clear();
    // The click goes straight to the director, yet the handler must hear of it, hide the help and
    // begin a new wait.
    a->MouseDown(CPoint16(5, 5));
    Filter({"show", "hide"});
    EXPECT_EQ(Log(), std::vector<std::string>{"hide"});
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kWaiting);

    Log().clear();
    item.SetHelpId(4);
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kWaiting) << "a running wait keeps going";
    // Taking the help away ends the wait without the pointer moving, and giving it back starts
    // one, because the item is still under the pointer.
    item.SetHelpId(EVisualItem::kNoHelp);
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kIdle);
    item.SetHelpId(5);
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kWaiting) << "help given while resting";
    help.SetEnabled(0);
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kIdle);
    help.SetEnabled(1);
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kWaiting);
}

TEST_F(MouseOverTest, HidingTheHoverItemEndsTheHoverAtOnce)
{
    LogDirector* a = EnterWithOne();
    RectItem item("item", a, CRect16(0, 0, 20, 20), 1);
    item.SetHelpId(1);
    LoggingHelp help;
    TrackAt(5, 5);
    Log().clear();
    // No tracking step follows, so the leave events must come from Hide itself. Otherwise the
    // module would go on holding a hover item that is no longer visible.
    item.Hide(0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"item leave", "A leave item", "handler leave"}));
    EXPECT_EQ(Module()->GetHoverItem(), nullptr);
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kIdle);
}

TEST_F(MouseOverTest, AnOlderHandlerGoingLeavesTheNewerInPlace)
{
    EnterWithOne();
    auto* older = new LoggingHelp;
    LoggingHelp newer;
    EXPECT_EQ(Module()->GetMouseOverHandler(), &newer);
    // A handler that goes may unregister only itself. Clearing the module's pointer regardless
    // would cut off the newer one.
    delete older;
    EXPECT_EQ(Module()->GetMouseOverHandler(), &newer);
}

TEST_F(MouseOverTest, AnItemWithoutHelpNeverStartsTheWait)
{
    LogDirector* a = EnterWithOne();
    RectItem item("item", a, CRect16(0, 0, 20, 20), 1);
    LoggingHelp help;
    // The item was given no help id, so resting on it for thirty steps must not start a wait.
    for (int i = 0; i < 30; ++i)
        TrackAt(5, 5);
    EXPECT_EQ(help.GetState(), EMouseOverHelpHandler::kIdle);
}

} // namespace
