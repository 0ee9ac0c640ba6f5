/*
 * Tests the candy widget: loading its place, look and effect from an element, showing and hiding
 * through a named effect's timers, fade alpha and image holding, the visibility walk over
 * children, bounds under scale and rotation, and textures drawn through transform and offset. The
 * CandyWidget fixture works in a per-process scratch folder, writes the effect definitions to
 * cfg/effect.xml and loads them, and maps texture lookups to fake images so that loads and holders
 * can be counted. Probe records its hooks in a journal shared by all probes in a test, so the
 * order of hooks across widgets can be compared.
 */
#include "engine/ui/TCCandyWidget.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/EffectFile.h"
#include "engine/core/FakeImages.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCTexture.h"
#include "framework/graphics/Graphics.h"

namespace fs = std::filesystem;

namespace {

// fade shows at time 0 and fades in over half a second, and hides by running the same fade
// backwards. late puts its show and hide points at 0.3 seconds. plain has no onshow or onhide
// message, only a call on create.
const char* const kEffects = R"(<?xml version="1.0" encoding="utf-8"?>
<effects>
  <effect name="fade">
    <timers>
      <timer name="show" type="usual" ftime="0.5" direction="forward">
        <control id="1" type="point" starttime="0" function="DlgShow" active="1"/>
        <control id="2" type="range" starttime="0" endtime="0.5" function="DlgFadeIn" active="1"/>
      </timer>
      <timer name="hide" type="usual" ftime="0.5" direction="backward">
        <control id="3" type="range" starttime="0" endtime="0.5" function="DlgFadeIn" active="1"/>
        <control id="4" type="point" starttime="0" function="DlgHide" active="1"/>
      </timer>
    </timers>
    <messages>
      <message name="onshow" timer_id="hide" command="stop"/>
      <message name="onshow" timer_id="show" command="start"/>
      <message name="onhide" timer_id="show" command="stop"/>
      <message name="onhide" timer_id="hide" command="start"/>
    </messages>
  </effect>
  <effect name="late">
    <timers>
      <timer name="show" type="usual" ftime="0.3" direction="forward">
        <control id="1" type="point" starttime="0.3" function="DlgShow" active="1"/>
      </timer>
      <timer name="hide" type="usual" ftime="0.3" direction="forward">
        <control id="2" type="point" starttime="0.3" function="DlgHide" active="1"/>
      </timer>
    </timers>
    <messages>
      <message name="onshow" timer_id="show" command="start"/>
      <message name="onhide" timer_id="show" command="stop"/>
      <message name="onhide" timer_id="hide" command="start"/>
    </messages>
  </effect>
  <effect name="plain">
    <messages>
      <message name="oncreate" timer_id="DlgReset" command="call"/>
    </messages>
  </effect>
</effects>
)";

// A widget that notes its hooks in a shared journal.
class Probe : public TCCandyWidget {
public:
    // Keeps a reference to the journal, which must outlive the probe.
    Probe(TCCandyWidget* parent, std::vector<std::string>& journal, std::string label)
        : TCCandyWidget(parent), journal_(journal), label_(std::move(label))
    {
    }
    // OnShow only records; OnShown and OnHidden run the base hook before recording.
    void OnShow() override { journal_.push_back(label_ + " show"); }
    void OnShown() override
    {
        TCCandyWidget::OnShown();
        journal_.push_back(label_ + " shown");
    }
    void OnHidden() override
    {
        TCCandyWidget::OnHidden();
        journal_.push_back(label_ + " hidden");
    }

private:
    std::vector<std::string>& journal_;
    std::string label_;
};

// The effect file in a scratch working folder, and the fake images as the texture table.
class CandyWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Effects load from a relative cfg path, so the test moves into its own folder and
        // remembers where to return.
        home_ = fs::current_path();
        folder_ = home_ / ("candy_widget_" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "cfg");
        fs::current_path(folder_);
        std::ofstream("cfg/effect.xml", std::ios::binary) << kEffects;
        ASSERT_TRUE(LoadEffects());
        LoadCallbackParamTable();
        // Registers "pic" so FindTexture resolves it to the fake pic.png.
        fake_.table.Add("pic", "pic.png");
    }
    void TearDown() override
    {
        // Effects are released before leaving the folder, and the folder is then removed whole.
        ReleaseEffects();
        fs::current_path(home_);
        fs::remove_all(folder_);
    }

    // Wraps the attributes in a <w/> element and loads the widget from it.
    void Load(TCCandyWidget& widget, const std::string& attributes)
    {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(("<w " + attributes + "/>").c_str()));
        widget.LoadFromXml(document.first_child());
    }
    // One Update per step. The timings below fit a hundredth of a second per step: 25 steps reach
    // half of the 0.5 s fade, and 31 steps pass the 0.3 s point.
    static void Step(TCCandyWidget& widget, int steps)
    {
        for (int i = 0; i < steps; ++i)
            widget.Update();
    }
    // Returns a new texture over the first 8 by 8 pixels of pic, to be handed to AddTexture.
    TCTexture* Picture()
    {
        auto* texture = new TCTexture();
        texture->SetImage(FindTexture("pic"), Nubra::Rect(0, 0, 8, 8));
        return texture;
    }

    // The fake table is built from images_, so images_ must be declared first.
    fixtures::FakeImages images_;
    fixtures::FakeTextureTable fake_{images_};
    std::vector<std::string> journal_;
    fs::path home_, folder_;
};

TEST_F(CandyWidget, TheElementGivesPlaceLookAndEffect)
{
    TCCandyWidget hidden(nullptr);
    Load(hidden, "x='5' y='6' width='70' height='80' has_alpha='0' scale='1.5' scalepointx='3'");
    // Without a visible attribute the widget starts hidden, mouse-visible and named "undefined";
    // scalepointx without scalepointy leaves y at 0.
    EXPECT_FALSE(hidden.visible) << "no visible attribute";
    EXPECT_EQ(hidden.GetRect(), Nubra::Rect(5, 6, 70, 80));
    EXPECT_EQ(hidden.GetLayoutRect(), Nubra::Rect(5, 6, 70, 80));
    EXPECT_FALSE(hidden.hasAlpha);
    EXPECT_TRUE(hidden.mouseVisible);
    EXPECT_EQ(hidden.GetScale(), 1.5f);
    EXPECT_EQ(hidden.GetScalePoint(), Nubra::Point(3, 0));
    EXPECT_EQ(hidden.GetName(), "undefined");
    EXPECT_EQ(hidden.GetEffect(), nullptr);

    TCCandyWidget shown(nullptr);
    // A known effect targets the widget and is bound to it, to its offset and to its child
    // records.
    Load(shown, "visible='1' mousevisible='0' effect='fade'");
    EXPECT_TRUE(shown.visible);
    EXPECT_FALSE(shown.mouseVisible);
    ASSERT_NE(shown.GetEffect(), nullptr);
    EXPECT_EQ(shown.GetEffect()->GetTarget(), &shown);
    EXPECT_EQ(shown.GetEffect()->GetBinding(kBindWidget), &shown);
    EXPECT_EQ(shown.GetEffect()->GetBinding(kBindWidgetOffset), &shown.GetOffset());
    EXPECT_EQ(shown.GetEffect()->GetBinding(kBindChildRecords), &shown.GetChildRecords());

    TCCandyWidget unknown(nullptr);
    Load(unknown, "effect='no_such_effect'");
    EXPECT_EQ(unknown.GetEffect(), nullptr);
}

TEST_F(CandyWidget, ShowAndHideGoThroughTheEffectWhenItHasTheEvent)
{
    // Without an "onshow" message the widget shows at once.
    Probe plain(nullptr, journal_, "plain");
    // plain has no onshow message, so Show makes the widget visible at once and leaves no show
    // pending.
    Load(plain, "effect='plain'");
    plain.Show();
    EXPECT_TRUE(plain.visible);
    EXPECT_FALSE(plain.IsShowing());

    // A show point later on the timeline: hidden until the effect shows it; Show is ignored meanwhile.
    Probe late(nullptr, journal_, "late");
    Load(late, "effect='late'");
    late.Show();
    // The second Show while one is pending is ignored, so the journal holds a single "late show".
    late.Show();
    EXPECT_FALSE(late.visible);
    EXPECT_TRUE(late.IsShowing());
    // 31 steps pass the 0.3 s show point. The real change clears the pending flag and runs
    // OnShown.
    Step(late, 31);
    EXPECT_TRUE(late.visible);
    EXPECT_FALSE(late.IsShowing()) << "the real change clears the flag";

    // Hiding while the show runs swaps the flags.
    Probe swapped(nullptr, journal_, "swapped");
    Load(swapped, "effect='late'");
    swapped.Show();
    swapped.Hide();
    EXPECT_FALSE(swapped.IsShowing());
    EXPECT_TRUE(swapped.IsHiding());
    // The hide timer passes 0.3 s within 40 steps. Since the widget never became visible, no shown
    // or hidden entry appears for it.
    Step(swapped, 40);
    EXPECT_FALSE(swapped.visible);

    // A show point at 0 shows inside the event, before the flag is set: the flag then stays and
    // holds off further shows until the next real change.
    Probe quick(nullptr, journal_, "quick");
    Load(quick, "effect='fade'");
    quick.Show();
    EXPECT_TRUE(quick.visible);
    EXPECT_TRUE(quick.IsShowing());
    // Ignored because the flag stays set, so the journal holds a single "quick show".
    quick.Show();

    EXPECT_EQ(journal_, (std::vector<std::string>{"plain show", "plain shown", "late show", "late shown", "swapped show",
                                                   "quick show", "quick shown"}));
}

TEST_F(CandyWidget, AFadeInAppearsOverItsTimeAndHidingFreesTheImage)
{
    TCCandyWidget widget(nullptr);
    Load(widget, "width='8' height='8' effect='fade'");
    // Adding a texture to a hidden widget loads nothing.
    widget.AddTexture(0, Picture());
    EXPECT_EQ(images_.loads["pic.png"], 0) << "nothing is loaded while hidden";

    widget.Show();
    // Show starts the fade at 0 at once: the widget is visible with alpha 0 and the image is held
    // once.
    EXPECT_EQ(widget.GetAlpha(), 0.0f);
    EXPECT_EQ(images_.Holders("pic.png"), 1);
    // 25 steps into the 0.5 s fade give alpha near 0.5; 30 more pass the end, and alpha stops at
    // 1.
    Step(widget, 25);
    EXPECT_NEAR(widget.GetAlpha(), 0.5f, 1e-3f);
    Step(widget, 30);
    EXPECT_EQ(widget.GetAlpha(), 1.0f);

    // Hide runs the fade backwards, so the widget stays visible until the hide point. After that,
    // alpha is 0 and the image is no longer held.
    widget.Hide();
    EXPECT_TRUE(widget.visible);
    Step(widget, 60);
    EXPECT_FALSE(widget.visible);
    EXPECT_EQ(widget.GetAlpha(), 0.0f);
    EXPECT_EQ(images_.Holders("pic.png"), 0);
}

TEST_F(CandyWidget, TheShownWalkReachesExactlyTheWidgetsThatBecomeVisible)
{
    Probe* parent = new Probe(nullptr, journal_, "parent");
    Probe* child = new Probe(parent, journal_, "child");
    Probe* grandchild = new Probe(child, journal_, "grandchild");
    Probe* hidden = new Probe(parent, journal_, "hidden");
    Probe* underHidden = new Probe(hidden, journal_, "under hidden");
    Probe* twin = new Probe(parent, journal_, "twin");
    parent->AddChild("a", child);
    child->AddChild("g", grandchild);
    parent->AddChild("b", hidden);
    hidden->AddChild("u", underHidden);
    parent->AddChild("a", twin); // a name already taken: still a child, still walked
    // Children are made visible while the parent is hidden, so no shown hook runs yet.
    child->SetVisible(true);
    grandchild->SetVisible(true);
    underHidden->SetVisible(true);
    twin->SetVisible(true);
    EXPECT_EQ(parent->FindChild("a"), child);
    EXPECT_TRUE(journal_.empty()) << "nothing is on screen while the parent is hidden";

    parent->SetVisible(true);
    // The second call changes nothing and adds no entries. The walk goes depth-first from the
    // parent, skips hidden and the widget under it, and reaches twin although twin shares child's
    // name.
    parent->SetVisible(true);
    EXPECT_EQ(journal_, (std::vector<std::string>{"parent shown", "child shown", "grandchild shown", "twin shown"}));
    journal_.clear();
    parent->SetVisible(false);
    EXPECT_EQ(journal_, (std::vector<std::string>{"parent hidden", "child hidden", "grandchild hidden", "twin hidden"}));
    delete parent;
}

TEST_F(CandyWidget, BoundsFollowScaleAndRotationWithinParentAndScreen)
{
    struct Case {
        const char* name;
        Nubra::Rect parentRect;
        Nubra::Rect rect;
        float scale;
        float rotation;
        Nubra::Rect bounds;
    };
    // Scale and rotation act about the centre, set from half the size. Scale 2 turns 100 by 50
    // around centre (150, 125) into 200 by 100 from (50, 75). Rotation by 90 gives 50 by 100
    // around the same centre. The parent ends at (210, 120), so the child at (110, 70) keeps 100
    // by 50. A 1024 by 768 screen cuts the child at (1000, 700) to 24 by 68.
    const Case cases[] = {
        {"plain", {0, 0, 1024, 768}, {100, 100, 100, 50}, 1.0f, 0.0f, {100, 100, 100, 50}},
        {"scale 2 about the centre", {0, 0, 1024, 768}, {100, 100, 100, 50}, 2.0f, 0.0f, {50, 75, 200, 100}},
        // The rotated left edge lands a hair under 125, and bounds truncate.
        {"rotated 90 about the centre", {0, 0, 1024, 768}, {100, 100, 100, 50}, 1.0f, 90.0f, {124, 75, 50, 100}},
        {"within the parent", {10, 20, 200, 100}, {100, 50, 300, 300}, 1.0f, 0.0f, {110, 70, 100, 50}},
        {"within the screen", {0, 0, 2000, 2000}, {1000, 700, 100, 100}, 1.0f, 0.0f, {1000, 700, 24, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = new TCCandyWidget(nullptr);
        auto* widget = new TCCandyWidget(parent);
        parent->Resize(c.parentRect.x, c.parentRect.y, c.parentRect.width, c.parentRect.height);
        parent->AddChild("w", widget);
        widget->Resize(c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        widget->SetScalePointX(c.rect.width / 2);
        widget->SetScalePointY(c.rect.height / 2);
        widget->SetScale(c.scale);
        widget->SetRotation(c.rotation);
        // Called after all the setters so the bounds come from a rebuilt transform.
        widget->InvalidateTransform();
        EXPECT_EQ(widget->GetScreenClipRect(), c.bounds);
        delete parent;
    }
}

TEST_F(CandyWidget, TexturesDrawThroughTheTransformAndOffset)
{
    auto* root = new TCCandyWidget(nullptr);
    auto* widget = new TCCandyWidget(root);
    root->Resize(0, 0, 32, 32);
    root->AddChild("w", widget);
    widget->Resize(4, 2, 8, 8);
    widget->AddTexture(1, Picture());
    // The offset shifts the picture 6 to the right of its laid-out 4, so it spans columns 10 to 17
    // and rows 2 to 9, less the edges named below.
    widget->SetOffsetX(6); // as an effect would
    root->SetVisible(true);
    widget->SetVisible(true);
    widget->Update();

    Nubra::MemoryImage screen;
    screen.Create(32, 32);
    Nubra::Graphics g(&screen);
    widget->Draw(&g);
    auto covered = [&screen](int px, int py) { return (screen.GetBits()[py * 32 + px] >> 24) != 0; };
    // The transformed blit leaves out the first column and the last column and row.
    EXPECT_TRUE(covered(11, 2));
    EXPECT_TRUE(covered(16, 8));
    EXPECT_FALSE(covered(9, 4));
    EXPECT_FALSE(covered(19, 4));
    EXPECT_FALSE(covered(12, 11));

    // Slot 1 holds one texture, so index 1 is empty, and slot 2 was never filled.
    EXPECT_EQ(widget->GetTexture(1, 1), nullptr);
    EXPECT_EQ(widget->GetTexture(2, 0), nullptr);
    // A second texture for slot 1 goes in as index 1, and adding null to slot 0 leaves slot 0
    // empty.
    widget->AddTexture(1, Picture());
    widget->AddTexture(0, nullptr);
    EXPECT_NE(widget->GetTexture(1, 1), nullptr);
    EXPECT_NE(widget->GetTexture(1, 0), widget->GetTexture(1, 1));
    EXPECT_EQ(widget->GetTexture(0, 0), nullptr);
    delete root;
}

TEST_F(CandyWidget, MovedOrScaledWidgetsDrawWholeWhereTheirTransformPutsThem)
{
    // Drawn as the screen draws, each widget clipped on the way; pixels in screen coordinates.
    images_.width = images_.height = 16;
    struct Case {
        const char* name;
        Nubra::Point offset;
        float scale;
        Nubra::Point scalePoint;
        Nubra::Point inside, outside;
    };
    const Case cases[] = {
        // The dialog at (4, 4) slid 12 to the right: its child at (0, 0) lands at 16-24, past the
        // dialog's laid-out rectangle.
        {"a child of a dialog slid by its effect", {12, 0}, 1.0f, {0, 0}, {22, 8}, {10, 8}},
        // Scaled about its own corner, the dialog keeps its place and grows over 4-20.
        {"a dialog scaled about its corner", {0, 0}, 2.0f, {0, 0}, {18, 18}, {2, 8}},
        // About its own centre (8, 8) it grows over -4 to 28 around the centre (12, 12).
        {"a dialog scaled about its centre", {0, 0}, 2.0f, {8, 8}, {1, 26}, {29, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = new TCCandyWidget(nullptr);
        auto* dialog = new TCCandyWidget(root);
        auto* child = new TCCandyWidget(dialog);
        root->Resize(0, 0, 32, 32);
        root->AddChild("dialog", dialog);
        dialog->Resize(4, 4, 16, 16);
        dialog->AddChild("child", child);
        child->Resize(0, 0, 16, 16);
        auto* picture = new TCTexture();
        picture->SetImage(FindTexture("pic"), Nubra::Rect(0, 0, 16, 16));
        (c.scale == 1.0f ? child : dialog)->AddTexture(1, picture);
        dialog->SetOffsetX(c.offset.x);
        dialog->SetScale(c.scale);
        dialog->SetScalePointX(c.scalePoint.x);
        dialog->SetScalePointY(c.scalePoint.y);
        for (TCCandyWidget* widget : {root, dialog, child}) {
            widget->SetVisible(true);
            widget->Update();
        }

        Nubra::MemoryImage screen;
        screen.Create(32, 32);
        Nubra::Graphics g(&screen);
        Nubra::ModalFlags flags;
        flags.aboveFlags = 61; // update, draw, clip, mouse, focus: as the screen draws
        // Drawing starts at the root so that each widget is clipped by its parent on the way down.
        root->DrawAll(flags, &g);
        auto covered = [&screen](Nubra::Point at) { return (screen.GetBits()[at.y * 32 + at.x] >> 24) != 0; };
        EXPECT_TRUE(covered(c.inside));
        EXPECT_FALSE(covered(c.outside));
        delete root;
    }
}

} // namespace
