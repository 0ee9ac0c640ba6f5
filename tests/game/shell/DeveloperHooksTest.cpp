/*
 * Checks that picking a display entry from the HUD's scene list in developer mode makes the game
 * board's debug highlight land at the entry's absolute screen position, not at its offset inside
 * its parent panel. The DeveloperMode guard turns on developer mode and outline drawing, and sends
 * the log to a temporary file. It is declared after the Game, so its destructor undoes those
 * settings before the Game is destroyed.
 */
#include "game/shell/TCDeveloperHooks.h"

#include "ShippedGame.h"
#include "engine/core/Log.h"
#include "engine/core/TCDebugSettings.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/sim/TBoard_Hud.h"
#include "game/sim/TCBoard_Game.h"

namespace {

using fixtures::Game;
using DeveloperHooks = fixtures::ShippedContent;

// Developer mode, with its log kept out of the working folder, for one test.
class DeveloperMode {
public:
    DeveloperMode()
    {
        SetLogFile((std::filesystem::temp_directory_path() / "developer_hooks.log").string());
        SetDeveloperMode(true);
        DebugSettings().DrawOutlines = true;
    }
    ~DeveloperMode()
    {
        // Undoes the constructor's steps in reverse order and points the log back at tarrow.log.
        DebugSettings().DrawOutlines = false;
        SetDeveloperMode(false);
        SetLogFile("tarrow.log");
    }
};

TEST_F(DeveloperHooks, ThePickedDisplayEntryIsMarkedWhereItIsOnTheScreen)
{
    Game game;
    DeveloperMode developer;
    auto* hud = static_cast<TBoard_Hud*>(game.GetBoardWidget()->FindChild("hud"));
    ASSERT_NE(hud, nullptr);
    // An entry inside one of the display's panels, so its place differs from its offset.
    int pick = 0;
    // Scene list indices start at 1, and a pick of 0 means nothing was found. The first entry
    // chosen is one that is nested in a panel, has a size, and has a non-zero offset.
    for (int i = 1; i <= hud->GetSceneListSize() && !pick; ++i) {
        const TCCandyWidget* entry = hud->GetSceneListItem(i);
        if (entry->parent != hud && entry->width > 0 && entry->height > 0 && (entry->x != 0 || entry->y != 0))
            pick = i;
    }
    ASSERT_NE(pick, 0);
    DebugSettings().hooks.selectScene(pick);

    Nubra::MemoryImage screen;
    screen.Create(1024, 768);
    Nubra::Graphics graphics(&screen);
    game.GetGameBoard()->DrawDebugHighlight(graphics);
    const TCCandyWidget* entry = hud->GetSceneListItem(pick);
    const Nubra::Point at = entry->GetAbsPos();
    // The highlight's colour must appear at the absolute position. The failure message names the
    // entry.
    EXPECT_EQ(screen.GetBits()[at.y * 1024 + at.x], 0xFFFF3232u) << entry->GetName();
    // The pixel at the raw panel offset must stay untouched, which tells the two positions apart.
    EXPECT_EQ(screen.GetBits()[entry->y * 1024 + entry->x], 0u) << "not at its offset in the panel";
}

} // namespace
