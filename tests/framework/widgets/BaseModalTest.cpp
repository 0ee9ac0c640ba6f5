/*
 * Exercises the widget manager's stack of base-modal layers. While a widget is pushed as a layer,
 * widgets beneath it in the tree get no mouse input or focus but still update and draw. Ending the
 * layers gives back input, hover and the saved focus. The fixture builds three top-level Probes,
 * back holding a focusable field, dialog holding ok, and alert, each writing its events to f.log
 * as text. Take is used to drain that log, so each check sees only what happened since the last
 * drain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"

namespace {

using Nubra::Rect;
using widgettest::Probe;
using widgettest::Take;
using Names = std::vector<std::string>;

// A screen with a focusable field, and two dialogs above it that can go modal.
struct BaseModal : ::testing::Test {
    BaseModal()
    {
        field.wantsFocus = true;
        back.AddWidget(&field);
        dialog.AddWidget(&ok);
        for (Probe* probe : {&back, &dialog, &alert})
            f.manager.AddWidget(probe);
        // Clears whatever the setup logged so each test starts from an empty log.
        f.log.clear();
    }
    Nubra::WidgetManager& manager() { return f.manager; }
    // Hovers, presses and releases the field; true when it heard the press.
    bool FieldTakesAClick()
    {
        Take(f.log);
        // 110,110 lies inside the field's rect at 100,100, so the field sees the point 10,10 of
        // its own.
        manager().MouseDown(110, 110, 1);
        manager().MouseUp(110, 110, 1);
        const auto seen = Take(f.log);
        return std::find(seen.begin(), seen.end(), "field:down 10,10 b0 c1") != seen.end();
    }

    widgettest::ManagerFixture f;
    Probe back{"back", &f.log, Rect(0, 0, 800, 600)};
    Probe field{"field", &f.log, Rect(100, 100, 50, 50)};
    Probe dialog{"dialog", &f.log, Rect(200, 200, 200, 200)};
    Probe ok{"ok", &f.log, Rect(10, 10, 50, 20)};
    Probe alert{"alert", &f.log, Rect(500, 400, 100, 100)};
};

TEST_F(BaseModal, BeneathALayerNothingTakesInputButEverythingUpdatesAndDraws)
{
    manager().MouseDown(110, 110, 1);
    Take(f.log);
    manager().PushBaseModal(&dialog);
    // Pushing the layer while the field is held down ends its hover, its press and its focus in
    // this order, so the MouseUp that follows reaches nobody.
    EXPECT_EQ(Take(f.log), (Names{"field:leave", "field:release 10,10", "field:up 10,10 b0 c1", "field:blur"}));
    EXPECT_EQ(manager().focusWidget, nullptr);
    manager().MouseUp(110, 110, 1);
    EXPECT_EQ(Take(f.log), Names{});

    EXPECT_FALSE(FieldTakesAClick());
    manager().MouseDown(215, 215, 1);
    // The dialog is the layer, so its child ok still takes input: ok sits at 200+10, 200+10 on
    // screen, and 215,215 is its local 5,5.
    EXPECT_EQ(Take(f.log), (Names{"ok:enter", "ok:move 5,5", "ok:down 5,5 b0 c1"}));
    manager().MouseUp(215, 215, 1);

    f.log.clear();
    manager().UpdateFrame();
    // All five probes still update in tree order, the field included.
    EXPECT_EQ(Take(f.log), (Names{"back:update", "field:update", "dialog:update", "ok:update", "alert:update"}));
    manager().MarkAllDirty();
    manager().DrawScreen();
    EXPECT_EQ(Take(f.log).size(), 5u);
}

TEST_F(BaseModal, ALayersBitsReachOnlyWhatLiesBeneathIt)
{
    // The second member of FlagsMod takes update and draw from the widgets beneath the layer only.
    // back and field go quiet, while dialog, ok and alert, which was added after dialog, still
    // update and draw.
    manager().PushBaseModal(&dialog, Nubra::FlagsMod{0, Nubra::kWidgetUpdate | Nubra::kWidgetDraw});
    manager().UpdateFrame();
    EXPECT_EQ(Take(f.log), (Names{"dialog:update", "ok:update", "alert:update"}));
    manager().MarkAllDirty();
    manager().DrawScreen();
    EXPECT_EQ(Take(f.log), (Names{"dialog:draw @200,200", "ok:draw @210,210", "alert:draw @500,400"}));
}

TEST_F(BaseModal, EndingTheLayerGivesBackInputAndTheSavedFocus)
{
    manager().SetFocus(&field);
    manager().PushBaseModal(&dialog);
    Take(f.log);
    // alert was never pushed, so removing it must leave the dialog's layer in place.
    manager().RemoveBaseModal(&alert); // no layer of its own
    manager().RemoveBaseModal(&dialog);
    EXPECT_EQ(Take(f.log), Names{"field:focus"});
    EXPECT_EQ(manager().baseModalWidget, nullptr);
    EXPECT_TRUE(FieldTakesAClick());
}

TEST_F(BaseModal, AWidgetUnderAStillMouseIsHoveredAsTheLayerEnds)
{
    manager().PushBaseModal(&dialog);
    manager().MouseMove(110, 110);
    EXPECT_EQ(manager().hoveredWidget, nullptr);
    Take(f.log);
    manager().RemoveBaseModal(&dialog);
    // Hover is worked out again from the last mouse position as soon as the layer ends.
    EXPECT_EQ(manager().hoveredWidget, &field) << "without waiting for the mouse to move";
    EXPECT_EQ(Take(f.log), (Names{"field:enter", "field:move 10,10"}));
}

TEST_F(BaseModal, LayersOfWidgetsThatLeftTheTreeUnwind)
{
    manager().PushBaseModal(&dialog);
    manager().PushBaseModal(&alert);
    // A top layer whose widget leaves the tree is dropped, and the dialog's layer is in charge
    // again.
    manager().RemoveWidget(&alert);
    EXPECT_EQ(manager().baseModalWidget, &dialog);
    manager().RemoveBaseModal(&dialog);
    EXPECT_TRUE(manager().baseModalStack.empty());
    EXPECT_TRUE(FieldTakesAClick());

    // The older one gone first: ending the newer layer ends the dead one beneath it too.
    manager().AddWidget(&alert);
    manager().PushBaseModal(&dialog);
    manager().PushBaseModal(&alert);
    manager().RemoveWidget(&dialog);
    EXPECT_EQ(manager().baseModalWidget, &alert);
    manager().RemoveBaseModal(&alert);
    EXPECT_TRUE(manager().baseModalStack.empty());
    EXPECT_EQ(manager().baseModalWidget, nullptr);
    EXPECT_TRUE(FieldTakesAClick());
}

TEST_F(BaseModal, HidingAnOlderModalFirstDoesNotLeaveInputBlocked)
{
    manager().SetFocus(&field);
    manager().PushBaseModal(&dialog);
    manager().PushBaseModal(&alert);
    // Ending a layer that is not on top leaves the top one blocking input. The focus saved at the
    // first push comes back only once both layers have ended.
    manager().RemoveBaseModal(&dialog); // the older dialog hides first
    EXPECT_EQ(manager().baseModalWidget, &alert);
    EXPECT_FALSE(FieldTakesAClick());
    manager().RemoveBaseModal(&alert);
    EXPECT_EQ(manager().baseModalWidget, nullptr);
    EXPECT_TRUE(manager().baseModalStack.empty());
    EXPECT_EQ(manager().focusWidget, &field);
    EXPECT_TRUE(FieldTakesAClick());
}

} // namespace
