/*
 * Tests how a dialog is built from an XML element, and how it handles clicks, the modal layer and
 * effects. Each test builds a 400 by 300 screen through the Dialogs fixture and adds it to the
 * widget manager. It then drives the manager with mouse events or frame steps and checks the
 * dialog's visible and modal state afterwards. The Screen subclass records every button id that
 * reaches OnButtonClick, so the tests can see which clicks are routed up to the screen.
 */
#include "engine/ui/TCDialog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/TCButton.h"
#include "engine/ui/TCText.h"

namespace {

// A screen that notes the clicks that reach it.
class Screen : public TCDialog {
public:
    using TCDialog::TCDialog;
    // Ids are appended in arrival order, so a test can compare the whole click history at once.
    void OnButtonClick(intptr_t id) override { clicks.push_back(id); }
    std::vector<intptr_t> clicks;
};

class Dialogs : public fixtures::UiTest {
protected:
    // The screen from its element, shown on the screen.
    Screen* BuildScreen(const std::string& children, const std::string& attributes = "")
    {
        // The screen is added to the manager before it is built, so children created by
        // BuildFromXml already belong to a widget on screen.
        auto* screen = OnScreen(new Screen(nullptr, &engine_));
        screen->BuildFromXml(Xml("<element name='screen' type='tcdialog' width='400' height='300' " + attributes +
                                 ">" + children + "</element>"));
        return screen;
    }
    // Moves the mouse first so the press lands on whatever is under the point, then presses and
    // releases there, which makes a complete click.
    void Click(int x, int y)
    {
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
    }
};

TEST_F(Dialogs, OnlyNamedElementsOfKnownTypesBecomeChildren)
{
    Screen* screen = BuildScreen(R"(
        <texture id="normal" texture="pic"/>
        <element name="b" type="tcbutton" width="50" height="20"/>
        <element name="odd" type="tcwhatever"/>
        <element type="tctext"/>
        <element name="caps" type="TCText"/>
        <group><element name="deep" type="tcbutton"/></group>)",
                                 "modal='1'");
    // Of the six elements, only "b" is named, has a known type and sits directly under the screen.
    // "odd" has an unknown type, the tctext has no name, "TCText" differs only in case, and "deep"
    // is inside a group.
    ASSERT_EQ(screen->children.size(), 1u);
    auto* button = dynamic_cast<TCButton*>(screen->FindChild("b"));
    ASSERT_NE(button, nullptr);
    // A button's id is its own address, which is the value later clicks report to the screen.
    EXPECT_EQ(button->GetId(), reinterpret_cast<intptr_t>(button));
    EXPECT_EQ(button->GetName(), "b");
    for (const char* name : {"odd", "caps", "deep"})
        EXPECT_EQ(screen->FindChild(name), nullptr) << name;
    // The background comes from the texture element with id "normal", not from a child.
    EXPECT_NE(screen->GetBackground(), nullptr);
    EXPECT_TRUE(screen->IsModal());
    // The screen itself is not visible yet, so the modal flag has no effect on the layer.
    EXPECT_FALSE(screen->IsInModalLayer()) << "the flag alone does not enter the layer";
}

TEST_F(Dialogs, ANestedButtonsClickReachesTheScreenWithItsId)
{
    Screen* screen = BuildScreen(R"(
        <element name="panel" type="tcdialog" x="100" y="100" width="200" height="100" visible="1">
          <element name="ok" type="tcbutton" x="10" y="10" width="50" height="20" visible="1"/>
        </element>)");
    screen->SetVisible(true);
    auto* panel = screen->FindChild("panel")->AsDialog();
    ASSERT_NE(panel, nullptr);
    TCCandyWidget* ok = panel->FindChild("ok");
    ASSERT_NE(ok, nullptr);

    // The panel starts at (100, 100) and the button sits at (10, 10) inside it, so the button
    // covers x 110 to 160 and y 110 to 130, and (120, 115) falls within it.
    Manager().MouseMove(120, 115);
    Manager().MouseDown(120, 115, 1);
    EXPECT_TRUE(screen->clicks.empty()) << "presses are not routed";
    Manager().MouseUp(120, 115, 1);
    EXPECT_EQ(screen->clicks, std::vector<intptr_t>{reinterpret_cast<intptr_t>(ok)});

    // The press lands on the button but the release happens at (250, 250), outside it, so no click
    // is recorded.
    Manager().MouseDown(120, 115, 1);
    Manager().MouseMove(250, 250);
    Manager().MouseUp(250, 250, 1);
    EXPECT_EQ(screen->clicks.size(), 1u) << "released away from the button";
}

TEST_F(Dialogs, AModalDialogHoldsTheLayerExactlyWhileItIsOnScreen)
{
    Screen* screen = BuildScreen(R"(
        <element name="box" type="tcdialog" width="100" height="100" modal="1" visible="1" effect="slowhide"/>)");
    auto* box = screen->FindChild("box")->AsDialog();
    EXPECT_TRUE(box->visible);
    EXPECT_FALSE(box->IsInModalLayer()) << "its parent is still hidden";

    screen->SetVisible(true);
    EXPECT_TRUE(box->IsInModalLayer());
    EXPECT_EQ(Manager().baseModalWidget, box);

    box->Hide();
    // After 10 steps the effect is still running, so the dialog stays visible and keeps the layer.
    // It has finished 30 steps later.
    Step(10);
    EXPECT_TRUE(box->IsHiding());
    EXPECT_TRUE(box->IsInModalLayer()) << "the hiding effect still runs";
    Step(30);
    EXPECT_FALSE(box->visible);
    EXPECT_FALSE(box->IsInModalLayer());
    EXPECT_EQ(Manager().baseModalWidget, nullptr);

    // With the flag off, showing the box does not enter the layer. Turning the flag back on while
    // the box is shown enters it immediately, and hiding its parent leaves it again.
    box->SetModal(false);
    box->Show();
    EXPECT_FALSE(box->IsInModalLayer());
    box->SetModal(true);
    EXPECT_TRUE(box->IsInModalLayer()) << "acts at once";
    screen->SetVisible(false);
    EXPECT_FALSE(box->IsInModalLayer());
}

// A screen shown while the loading thread builds it enters the layer on the main thread's next step.
TEST_F(Dialogs, AModalDialogShownOffTheMainThreadWaitsForItsNextStep)
{
    // Marks the test thread as the main thread, so the thread started below counts as a different
    // one.
    engine_.ClaimMainThread();
    Screen* screen = BuildScreen(R"(<element name="box" type="tcdialog" width="100" height="100" modal="1"/>)");
    auto* box = screen->FindChild("box")->AsDialog();
    std::thread([&] {
        screen->SetVisible(true);
        box->Show();
    }).join();
    EXPECT_FALSE(box->IsInModalLayer());
    EXPECT_EQ(Manager().baseModalWidget, nullptr) << "the manager is the main thread's";

    Step();
    EXPECT_TRUE(box->IsInModalLayer());
    EXPECT_EQ(Manager().baseModalWidget, box);
}

TEST_F(Dialogs, OnCreateRunsOnTheNewControl)
{
    Screen* screen = BuildScreen(R"(
        <element name="gone" type="tctext" width="10" height="10" visible="1" effect="vanish"/>
        <element name="kept" type="tctext" width="10" height="10" visible="1" effect="blank"/>)");
    EXPECT_FALSE(screen->FindChild("gone")->visible);
    EXPECT_TRUE(screen->FindChild("kept")->visible);
}

TEST_F(Dialogs, ATutorialDialogHidesOnAClickAndReportsItsButtonAsClosed)
{
    Screen* screen = BuildScreen(R"(
        <element name="tip" type="tctutorial" x="100" y="100" width="200" height="100" visible="1" clickhide="1">
          <element name="next" type="tcbutton" x="10" y="10" width="50" height="20" visible="1"/>
        </element>)");
    screen->SetVisible(true);
    auto* tip = dynamic_cast<TCTutorialDialog*>(screen->FindChild("tip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->HidesOnClick());
    int closed = 0;
    TCTutorialDialog::onClosed = [&closed] { ++closed; };

    // The click lands on the "next" button. That counts as closing, but the click is not routed to
    // the screen, and the tip stays visible.
    Click(120, 115);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(screen->clicks.empty());
    EXPECT_TRUE(tip->visible);

    // The tip spans (100, 100) to (300, 200), so this point is inside the tip but away from its
    // button, and with clickhide the tip hides.
    Click(250, 180);
    EXPECT_FALSE(tip->visible);
    // onClosed is static and captures a local by reference, so it is cleared before `closed` goes
    // out of scope.
    TCTutorialDialog::onClosed = nullptr;
}

TEST_F(Dialogs, FindDialogNodeTakesAnyNameLiterally)
{
    const pugi::xml_node root = Xml(R"(<root>
        <element name="a&quot;b'c" type="tcdialog" width="7" height="8"/>
        <element name="plain" type="tctext" width="9" height="9"/>
        </root>)");
    TCDialog quoted(nullptr, &engine_);
    // The name holds both quote characters and is still matched exactly, and the matching node's
    // width of 7 is loaded.
    EXPECT_TRUE(quoted.FindDialogNode(root, "a\"b'c"));
    EXPECT_EQ(quoted.width, 7);
    TCDialog wrongType(nullptr, &engine_);
    // A name that matches a node of a type other than tcdialog is rejected, and nothing is loaded,
    // so the width stays 0.
    EXPECT_FALSE(wrongType.FindDialogNode(root, "plain"));
    EXPECT_EQ(wrongType.width, 0);
}

} // namespace
