/*
 * Tests the options dialog over the shipped game. It opens showing the stored settings and
 * previews volume and mute changes at once, both in the heard volumes and in the preference
 * header. Cancel then restores the values it opened with. Apply switches the screen mode only if
 * the full-screen choice changed, and it writes the preferences. A Game subclass records each mode
 * switch instead of changing the display. OpenOptions sets the heard volumes from the stored
 * header before showing the dialog, so every test starts from the stored 60 sound and 30 music.
 */
#include "game/shell/TCBoard_Options.h"

#include <algorithm>

#include "ShippedGame.h"
#include "engine/core/TCMusicChannel.h"
#include "engine/core/TCSound.h"
#include "engine/ui/TCCheckBox.h"
#include "engine/ui/TCSlider.h"

namespace {

using Options = fixtures::ShippedContent;

// The game, whose screen-mode switches are counted instead of opening a display.
class Game : public fixtures::Game {
public:
    // Records the requested mode and updates both game.windowed and the header's windowed flag (1
    // or 0), so later reads see the switch as done.
    void SwitchScreenMode(bool toWindowed, bool, bool) override
    {
        switches.push_back(toWindowed);
        windowed = toWindowed;
        TheProfileStore().Header().windowed = toWindowed ? 1 : 0;
    }
    std::vector<bool> switches;
};

// The options shown over the main menu with the stored settings heard.
TCBoard_Options& OpenOptions(Game& game)
{
    // Sets the heard volumes from the header so that previews and cancels are compared against
    // known levels.
    const TCPrefHeader& settings = TheProfileStore().Header();
    SetSoundVolume(settings.soundVolume);
    SetMusicVolume(settings.musicVolume);
    TCBoard_Options& options = *game.GetOptions();
    options.Show();
    // Settle lets the dialog finish appearing before any check.
    game.Settle();
    return options;
}

TEST_F(Options, OpensWithTheStoredSettingsAndPreviewsChangesAtOnce)
{
    Game game;
    game.windowed = true;
    TCBoard_Options& options = OpenOptions(game);
    const auto& screens = game.widgetManager->children;
    // Scans from the back of the child list for the last visible screen, which is the one in
    // front.
    const auto top = std::find_if(screens.rbegin(), screens.rend(), [](const Nubra::Widget* w) { return w->visible; });
    EXPECT_EQ(*top, &options) << "in front of every screen shown";
    // The game is windowed, so the full-screen box opens unchecked.
    EXPECT_FALSE(options.GetFullScreenBox()->IsChecked());
    EXPECT_FALSE(options.GetMuteBox()->IsChecked());
    EXPECT_EQ(options.GetSoundSlider()->GetValue(), 60);
    EXPECT_EQ(options.GetMusicSlider()->GetValue(), 30);
    EXPECT_EQ(options.GetSoundSlider()->GetMax(), 100);

    // Muted, a new sound volume is kept but not heard until the silence ends.
    options.GetMuteBox()->SetChecked(true);
    game.widgetManager->UpdateFrame();
    EXPECT_EQ(GetSoundVolume(), 0);
    EXPECT_EQ(GetMusicVolume(), 0);
    options.GetSoundSlider()->SetValue(20);
    game.widgetManager->UpdateFrame();
    // The header takes the new volume at once even while muted.
    EXPECT_EQ(TheProfileStore().Header().soundVolume, 20);
    EXPECT_EQ(GetSoundVolume(), 0);
    options.GetMuteBox()->SetChecked(false);
    game.widgetManager->UpdateFrame();
    EXPECT_EQ(GetSoundVolume(), 20);
    EXPECT_EQ(GetMusicVolume(), 30);
    options.GetMusicSlider()->SetValue(75);
    game.widgetManager->UpdateFrame();
    EXPECT_EQ(GetMusicVolume(), 75);
    EXPECT_FALSE(PrefWritten()) << "nothing is written before apply";
}

TEST_F(Options, CancelBringsBackWhatTheDialogOpenedWith)
{
    Game game;
    game.windowed = true;
    TCBoard_Options& options = OpenOptions(game);
    options.GetSoundSlider()->SetValue(90);
    options.GetMusicSlider()->SetValue(10);
    options.GetMuteBox()->SetChecked(true);
    options.GetFullScreenBox()->SetChecked(true);
    game.widgetManager->UpdateFrame();
    // Cancel puts back the header, the heard volumes and the full-screen box. No mode switch
    // happens and nothing is written.
    game.ClickOn(options.FindChild("cancel"));

    const TCPrefHeader& settings = TheProfileStore().Header();
    EXPECT_EQ(settings.soundVolume, 60);
    EXPECT_EQ(settings.musicVolume, 30);
    EXPECT_EQ(settings.muted, 0);
    EXPECT_EQ(GetSoundVolume(), 60);
    EXPECT_EQ(GetMusicVolume(), 30);
    EXPECT_FALSE(options.GetFullScreenBox()->IsChecked());
    EXPECT_TRUE(game.switches.empty());
    EXPECT_FALSE(options.visible);
    EXPECT_FALSE(PrefWritten());
}

TEST_F(Options, ApplyKeepsTheSettingsSwitchesTheModeOnlyWhenItChangedAndWritesThem)
{
    Game game;
    game.windowed = true;
    TCBoard_Options& options = OpenOptions(game);
    options.GetFullScreenBox()->SetChecked(true);
    game.ClickOn(options.FindChild("apply"));
    // Switching to full screen is recorded as false, because the override takes toWindowed.
    EXPECT_EQ(game.switches, std::vector<bool>{false}) << "one switch, to full screen";
    EXPECT_EQ(TheProfileStore().Header().windowed, 0);
    EXPECT_EQ(GetSoundVolume(), 60);
    EXPECT_EQ(GetMusicVolume(), 30);
    EXPECT_FALSE(options.visible);
    ASSERT_TRUE(PrefWritten());

    // Reopening reads the header, whose windowed flag is now 0, so the box comes up checked.
    OpenOptions(game);
    EXPECT_TRUE(options.GetFullScreenBox()->IsChecked());
    options.GetSoundSlider()->SetValue(40);
    options.GetMuteBox()->SetChecked(true);
    game.ClickOn(options.FindChild("apply"));
    EXPECT_EQ(game.switches.size(), 1u) << "the mode did not change";
    // Reloading from the file shows that apply wrote the settings.
    TheProfileStore().Load();
    EXPECT_EQ(TheProfileStore().Header().soundVolume, 40) << "read back from the file";
    EXPECT_EQ(TheProfileStore().Header().muted, 1);
    EXPECT_EQ(TheProfileStore().Header().windowed, 0);
}

TEST_F(Options, AnotherButtonClosesWithThePreviewAsItStands)
{
    Game game;
    TCBoard_Options& options = OpenOptions(game);
    options.GetSoundSlider()->SetValue(35);
    game.widgetManager->UpdateFrame();
    // An id that matches neither apply nor cancel closes the dialog. The previewed 35 stays in the
    // header and in the heard volume, and nothing is written.
    options.OnButtonClick(reinterpret_cast<intptr_t>(&game));
    game.Settle();
    EXPECT_FALSE(options.visible);
    EXPECT_EQ(TheProfileStore().Header().soundVolume, 35);
    EXPECT_EQ(GetSoundVolume(), 35);
    EXPECT_FALSE(PrefWritten());
}

TEST_F(Options, ADesktopTooSmallForTheWindowLeavesNoChoiceOfMode)
{
    Game game;
    // When full screen is forced, the box opens checked and disabled.
    game.fullScreenForced = true;
    TCBoard_Options& options = OpenOptions(game);
    EXPECT_TRUE(options.GetFullScreenBox()->IsChecked());
    EXPECT_TRUE(options.GetFullScreenBox()->disabled);
}

} // namespace
