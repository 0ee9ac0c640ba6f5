/*
 * Tests the button widget in two ways: first the pure choice of which textures show in each state,
 * then, through a UI fixture with recorded audio and a cursor set, how mouse events reach the
 * listener, play sounds, switch the cursor mode and change the shown textures and label. Buttons
 * loads hover and click sounds and two cursor modes, and places one 60 by 20 button with normal
 * and down textures whose listener is a Recorder. Tests drive the button through the manager's
 * mouse calls and Step, then compare the recorder's calls.
 */
#include "engine/ui/TCButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/RecordingAudio.h"
#include "engine/core/TCCursorSet.h"
#include "engine/core/TCSound.h"
#include "engine/core/TCTexture.h"
#include "engine/ui/TCButtonListener.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/text/SysFont.h"

namespace {

TEST(ButtonLook, TheShownTexturesFollowTheStateAndTheOverTexture)
{
    using S = TCButtonState;
    // An over texture may be absent, drawn plain (replacing normal) or drawn additive (on top of
    // normal).
    const TCOverTexture none{false, false}, plain{true, false}, additive{true, true};
    struct Case {
        S state;
        TCOverTexture over;
        bool downUsable;
        TCButtonLook look; // normal, over, down, disabled
    };
    // Each look lists whether normal, over, down and disabled are shown. A pressed button without
    // a usable down texture falls back to the over texture, or to normal alone when the over
    // texture is additive or absent.
    for (const Case& c : {
             Case{S::Idle, none, true, {true, false, false, false}},
             Case{S::Idle, plain, true, {true, false, false, false}},
             Case{S::Idle, additive, true, {true, false, false, false}},
             Case{S::Hovered, none, true, {true, false, false, false}},
             Case{S::Hovered, plain, true, {false, true, false, false}},
             Case{S::Hovered, additive, true, {true, true, false, false}},
             Case{S::Pressed, plain, true, {false, false, true, false}},
             Case{S::Pressed, plain, false, {false, true, false, false}},
             Case{S::Pressed, additive, false, {true, false, false, false}},
             Case{S::Pressed, none, false, {true, false, false, false}},
             Case{S::Disabled, plain, true, {false, false, false, true}},
         }) {
        EXPECT_EQ(ChooseButtonLook(c.state, c.downUsable, c.over), c.look)
            << int(c.state) << " over " << c.over.usable << c.over.additive << " down " << c.downUsable;
    }
}

// Records each listener call as a line. Depress writes the id only when it is 42, the test
// button's id, so a wrong id shows as "depress ?".
struct Recorder : TCButtonListener {
    void ButtonPress(intptr_t, int clicks) override { calls.push_back("press x" + std::to_string(clicks)); }
    void ButtonDepress(intptr_t id) override { calls.push_back(id == 42 ? "depress 42" : "depress ?"); }
    void ButtonDownTick(intptr_t) override { calls.push_back("tick"); }
    void ButtonMouseEnter(intptr_t) override { calls.push_back("enter"); }
    void ButtonMouseLeave(intptr_t) override { calls.push_back("leave"); }
    std::vector<std::string> calls;
};

class Buttons : public fixtures::UiTest, protected fixtures::AudioFixture {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SoundFile("hover.wav");
        SoundFile("click.wav");
        // Registers the two sound files under the names that the button element uses in snd_hover
        // and snd_click.
        LoadSounds(Config("<root><sounds><sound name='hover' path='%Dhover.wav'/>"
                          "<sound name='click' path='%Dclick.wav'/></sounds></root>"));
        engine_.GetCursorSet().Load(Xml("<root><cursors mode='normal' image='pic'/>"
                                        "<cursors mode='active' image='pic'/></root>"));
        // A 60 x 20 button at (100, 100), shown.
        button_ = OnScreen(new TCButton(nullptr, 42, &recorder_));
        button_->LoadFromXml(Xml("<element x='100' y='100' width='60' height='20' visible='1' "
                                 "snd_hover='hover' snd_click='click'><texture id='normal' texture='pic'/>"
                                 "<texture id='down' texture='pic'/></element>"),
                             &engine_);
        // Clears audio logged during setup, so Plays counts only what the test triggers.
        Audio().log.clear();
    }
    void TearDown() override
    {
        FreeSounds();
        engine_.GetCursorSet().Clear();
        UiTest::TearDown();
    }
    // Counts logged lines that start with PlaySample; rfind from position 0 can only match at the
    // start.
    size_t Plays()
    {
        size_t plays = 0;
        for (const std::string& line : Audio().log)
            plays += line.rfind("PlaySample", 0) == 0;
        return plays;
    }

    Recorder recorder_;
    TCButton* button_ = nullptr;
};

TEST_F(Buttons, HoverAndAClickReachTheListenerWithSoundAndCursor)
{
    // Moving onto the button enters it: the cursor goes active and the hover sound plays.
    Manager().MouseMove(110, 110);
    EXPECT_EQ(engine_.GetCursorSet().GetMode(), "active");
    EXPECT_EQ(Plays(), 1u) << "hover";
    Manager().MouseDown(110, 110, 1);
    EXPECT_EQ(Plays(), 2u) << "click";
    // Two steps with the button held give two ticks, and the down texture replaces the normal one.
    Step(2);
    EXPECT_TRUE(button_->GetTexture(TCButton::kDownTexture)->IsVisible());
    EXPECT_FALSE(button_->GetTexture(TCButton::kNormalTexture)->IsVisible());
    // Releasing over the button gives depress with its id; moving away then gives leave and
    // restores the normal cursor.
    Manager().MouseUp(110, 110, 1);
    Manager().MouseMove(300, 300);
    EXPECT_EQ(engine_.GetCursorSet().GetMode(), "normal");
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"enter", "press x1", "tick", "tick", "depress 42", "leave"}));
}

TEST_F(Buttons, NoClickWithoutReleaseOverItAndNoTicksAfterLeaving)
{
    Manager().MouseMove(110, 110);
    Manager().MouseDown(110, 110, 1);
    Step();
    // Leaving while held keeps the down texture but stops the ticks, so three steps add none.
    Manager().MouseMove(300, 300);
    Step(3);
    EXPECT_TRUE(button_->GetTexture(TCButton::kDownTexture)->IsVisible()) << "held down off the button";
    // Releasing away from the button calls no depress, and the next step shows normal again.
    Manager().MouseUp(300, 300, 1);
    Step();
    EXPECT_TRUE(button_->GetTexture(TCButton::kNormalTexture)->IsVisible());
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"enter", "press x1", "tick", "leave"}));
}

TEST_F(Buttons, AHeldButtonLooksPressedUntilLetGo)
{
    // Held from code, the button looks pressed after the next step, but the listener hears
    // nothing.
    button_->SetHeld(true);
    Step();
    EXPECT_TRUE(button_->GetTexture(TCButton::kDownTexture)->IsVisible());
    EXPECT_FALSE(button_->GetTexture(TCButton::kNormalTexture)->IsVisible());
    EXPECT_EQ(recorder_.calls, std::vector<std::string>{}) << "holding is no press";
    button_->SetHeld(false);
    Step();
    EXPECT_TRUE(button_->GetTexture(TCButton::kNormalTexture)->IsVisible());
}

TEST_F(Buttons, ADisabledButtonNeitherReportsNorPlaysAPress)
{
    button_->SetDisabled(true);
    // Called directly on the disabled button: no listener call and no sound, and after a step the
    // normal texture is hidden.
    button_->MouseDown(5, 5, 0, 1);
    EXPECT_EQ(recorder_.calls, std::vector<std::string>{});
    EXPECT_EQ(Plays(), 0u);
    Step();
    EXPECT_FALSE(button_->GetTexture(TCButton::kNormalTexture)->IsVisible());
}

TEST_F(Buttons, TheLabelSitsOnTheBottomAndFollowsAResize)
{
    Nubra::SysFont font("Arial", 12);
    auto* label = OnScreen(new TCButton(nullptr, 0, nullptr));
    // valign 1 with hoffset -3 puts the label against the bottom, three pixels up, so its lowest
    // covered row lies between 36 and 36 minus the font descent.
    label->LoadFromXml(Xml("<element width='80' height='40' visible='1' valign='1' hoffset='-3'/>"), &engine_);
    label->SetTextStyle(kStyleNormal, &font, Nubra::Color::White, Nubra::Color::White, Nubra::Color::White);
    label->SetLabel(L"Go");
    Nubra::MemoryImage screen;
    screen.Create(1024, 768);
    Nubra::Graphics g(&screen);
    label->Draw(&g);
    Nubra::MemoryImage* image = label->GetLabelImage().GetImage();
    ASSERT_NE(image, nullptr);
    int bottom = -1;
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            if (image->GetBits()[y * image->GetWidth() + x] >> 24)
                bottom = y;
    EXPECT_LE(bottom, 40 - 3 - 1);
    EXPECT_GE(bottom, 40 - 3 - 1 - font.GetDescent());

    // The next draw after a resize rebuilds the label image at the new 120 by 50 size.
    label->Resize(0, 0, 120, 50);
    label->Draw(&g);
    EXPECT_EQ(label->GetLabelImage().GetImage()->GetWidth(), 120);
    EXPECT_EQ(label->GetLabelImage().GetImage()->GetHeight(), 50);
}

TEST_F(Buttons, TheLabelTakesTheColourOfEveryNewStateAndHover)
{
    Nubra::SysFont font("Arial", 16);
    auto* button = OnScreen(new TCButton(nullptr, 0, nullptr));
    button->LoadFromXml(Xml("<element x='300' y='300' width='80' height='30' visible='1'/>"), &engine_);
    const Nubra::Color enabledColor(0, 0, 255), hoverColor(0, 255, 0), disabledColor(255, 0, 0);
    button->SetTextStyle(kStyleNormal, &font, enabledColor, hoverColor, disabledColor);
    button->SetLabel(L"Next");
    Nubra::MemoryImage screen;
    screen.Create(1024, 768);
    Nubra::Graphics g(&screen);
    // Away from the mouse, which the manager may find over a button at the corner.
    // The strongest channel of the most opaque pixel of the label.
    const auto labelColor = [&]() -> std::string {
        button->Draw(&g);
        Nubra::MemoryImage* image = button->GetLabelImage().GetImage();
        uint32_t best = 0;
        for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i)
            if ((image->GetBits()[i] >> 24) > (best >> 24))
                best = image->GetBits()[i];
        const uint32_t red = (best >> 16) & 0xFF, green = (best >> 8) & 0xFF, blue = best & 0xFF;
        return red > green && red > blue ? "red" : green > blue ? "green" : "blue";
    };
    EXPECT_EQ(labelColor(), "blue");
    // Switching disabled on, off and on again must recolour the label at each change.
    for (bool disabled : {true, false, true}) {
        button->SetDisabled(disabled);
        EXPECT_EQ(labelColor(), disabled ? "red" : "blue") << "disabled " << disabled;
    }
    // isOver is set by hand before MouseEnter, so the button counts as under the mouse without a
    // real move.
    button->isOver = true;
    button->MouseEnter();
    EXPECT_EQ(labelColor(), "red") << "a disabled button keeps its disabled colour under the mouse";
    // Enabled again while over, the label takes the hover colour; after leaving it returns to the
    // enabled colour.
    button->SetDisabled(false);
    EXPECT_EQ(labelColor(), "green");
    button->isOver = false;
    button->MouseLeave();
    EXPECT_EQ(labelColor(), "blue");
}

} // namespace
