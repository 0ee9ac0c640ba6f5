/*
 * Plays the shipped comic strips inside a running game: the intro strip that opens career day 1,
 * and the finish strip of each cafe's last day. While a strip runs, the board must stay paused and
 * covered; once the strip is closed with its continue button, the board must run and take input
 * again. The ShippedComix helpers create a profile, then start and load a level and hide its
 * briefing so the day begins. PlayThrough steps frames until the current episode index passes the
 * last episode, stopping after 100000 frames so a strip that never ends cannot hang the loop.
 */
#include "ShippedGame.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/shell/TCBoard_Briefing.h"
#include "game/shell/TCComix.h"
#include "game/shell/TCShellScreens.h"
#include "game/sim/TCBoard_Game.h"
#include "game/sim/TCBoard_Game3.h"

namespace {

using fixtures::Game;

class ShippedComix : public fixtures::ShippedContent {
protected:
    // The board widget's child named "comix" is cast to TCComix, and the result is used without a
    // null check.
    static TCComix& ComixOf(Game& game) { return *dynamic_cast<TCComix*>(game.GetBoardWidget()->FindChild("comix")); }
    // A player's career day, with the window active so that the strip's clock runs.
    static void StartDay(Game& game, int level)
    {
        game.hasFocus = true;
        ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
        StartLevel(game, level);
    }
    static void StartLevel(Game& game, int level)
    {
        game.StartLevel(level, false);
        game.WaitForLevelLoading();
        game.GetGameBoard()->OnLevelLoaded();
        game.GetLevelScreens()->GetBriefing()->Hide(); // the day begins
    }
    // Update steps until the last episode is over.
    static void PlayThrough(Game& game, TCComix& comix)
    {
        for (int step = 0; step < 100000 && size_t(comix.GetCurrentEpisode()) < comix.GetEpisodes().size(); ++step)
            game.widgetManager->UpdateFrame();
    }
};

TEST_F(ShippedComix, TheCareersFirstDayOpensWithItsStripAndPlaysOnceItIsClosed)
{
    Game game;
    StartDay(game, 1);
    TCBoard_Game3& board = *game.GetGameBoard();
    TCComix& comix = ComixOf(game);
    ASSERT_TRUE(comix.visible);
    EXPECT_EQ(comix.GetComixName(), "intro");
    EXPECT_TRUE(board.IsOverlayVisible()) << "the board draws none of its objects under the strip";
    // The strip holds exactly one pause on the board, and it is only released once the strip and
    // the level dialogs are gone.
    EXPECT_EQ(board.GetPauseCount(), 1);
    ASSERT_EQ(comix.GetEpisodes().size(), 4u);
    EXPECT_EQ(comix.GetObjects().size(), 11u) << "every object of the shipped strip loads";

    game.widgetManager->UpdateFrame();
    EXPECT_GT(comix.GetTime(), 0.0f);
    // 500,300 misses the continue button, so the click skips from episode 0 to episode 1.
    game.Click(500, 300);
    EXPECT_EQ(comix.GetCurrentEpisode(), 1) << "a click beside the button skips the episode";
    PlayThrough(game, comix);

    // The last frame: the third caption is written in its light colour under the third panel, on
    // the black the strip clears to (the pack's pictures are made at build time, not found here).
    Nubra::MemoryImage screen;
    screen.Create(1024, 768);
    Nubra::Graphics g(&screen);
    comix.Draw(&g);
    int captionPixels = 0;
    // Rows of the 1024-wide screen are indexed as y*1024+x. The loop counts pixels in a 300 by 95
    // box whose colour, with alpha masked off and read as one number, is above 0xC0C0C0. More than
    // 50 such light pixels means the caption was drawn.
    for (int y = 545; y < 640; ++y)
        for (int x = 672; x < 972; ++x)
            captionPixels += (screen.GetBits()[y * 1024 + x] & 0xFFFFFF) > 0xC0C0C0u;
    EXPECT_GT(captionPixels, 50);

    EXPECT_TRUE(comix.visible) << "the last picture stays until the button";
    game.ClickOn(comix.FindChild("continue"));
    EXPECT_FALSE(comix.visible);
    EXPECT_FALSE(board.IsOverlayVisible());
    // The pause count only returns to 0 once the remaining level dialogs are hidden too.
    game.GetLevelScreens()->HideLevelDialogs();
    EXPECT_EQ(board.GetPauseCount(), 0);
    EXPECT_TRUE(board.IsRunning());
    EXPECT_TRUE(board.CanHandleInput());
}

// Each cafe's last day closes its story with a strip of its own, whose pictures and captions all load.
TEST_F(ShippedComix, EachCafesLastDayEndsWithItsOwnStrip)
{
    // Cafes 1, 2 and 3 end on levels 15, 35 and 59, each with its own strip.
    const std::pair<int, const char*> lastDays[] = {{15, "cafe1_done"}, {35, "cafe2_done"}, {59, "cafe3_done"}};
    for (const auto& [level, strip] : lastDays) {
        SCOPED_TRACE(strip);
        Game game;
        StartDay(game, level);
        TCBoard_Game3& board = *game.GetGameBoard();
        ASSERT_EQ(board.GetFinishComix(), strip);
        int ended = 0;
        // ShowComix reports whether it found the strip, and the callback counts how often the
        // ending runs, which must be exactly once.
        ASSERT_TRUE(game.GetLevelScreens()->ShowComix(board.GetFinishComix(), [&] { ++ended; }));
        TCComix& comix = ComixOf(game);
        for (const char* name : {"page", "panel1", "panel2", "title", "caption1", "caption2"})
            EXPECT_NE(comix.FindObject(name), nullptr) << name;
        PlayThrough(game, comix);
        game.ClickOn(comix.FindChild("continue"));
        EXPECT_EQ(ended, 1);
        // Deleting the profile at index 0 means the next round's StartDay starts without it.
        TheProfileStore().DeleteProfile(0);
    }
}

TEST_F(ShippedComix, AfterAFinishStripTheNextLevelRunsUnpaused)
{
    Game game;
    StartDay(game, 15);
    TCBoard_Game3& board = *game.GetGameBoard();
    ASSERT_EQ(board.GetFinishComix(), "cafe1_done");
    int ended = 0;
    ASSERT_TRUE(game.GetLevelScreens()->ShowComix(board.GetFinishComix(), [&] {
        ++ended;
        // The ending callback starts level 2 itself, so the board has already moved on when the
        // strip closes.
        StartLevel(game, 2);
    }));
    EXPECT_EQ(board.GetPauseCount(), 1);
    // An unknown strip name is refused, and the strip already shown still plays to its end below.
    EXPECT_FALSE(game.GetLevelScreens()->ShowComix("no such strip", nullptr));
    PlayThrough(game, ComixOf(game));
    game.ClickOn(ComixOf(game).FindChild("continue"));
    EXPECT_EQ(ended, 1);
    game.GetLevelScreens()->HideLevelDialogs();
    EXPECT_EQ(board.GetLevel(), 2);
    EXPECT_EQ(board.GetPauseCount(), 0);
    EXPECT_TRUE(board.CanHandleInput());
}

} // namespace
