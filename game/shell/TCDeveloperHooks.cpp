/*
 * Wires the developer settings' callbacks to the game's display, board and profile store for the
 * object's lifetime. The constructor installs lambdas that capture this, and the destructor clears
 * them again. Selecting a scene stores the display's list entry and highlights it on the board;
 * arrow keys then move that entry and redraw the highlight.
 */
#include "game/shell/TCDeveloperHooks.h"

#include "engine/core/TCDebugSettings.h"
#include "framework/widgets/WidgetManager.h"
#include "game/shell/TCProfileStore.h"
#include "game/sim/TBoard_Hud.h"
#include "game/sim/TCBoard_Game3.h"
#include "platform/VirtualKeys.h"

TCDeveloperHooks::TCDeveloperHooks(TBoard_Hud& hud, TCBoard_Game3& board, TCProfileStore& profiles,
                                   const Nubra::WidgetManager& keys)
    : hud_(hud), board_(board), keys_(keys)
{
    TCDebugSettings& settings = DebugSettings();
    // The lambda captures profiles by reference, so the store must outlive these hooks.
    settings.hooks.openAllLevels = [&profiles] { profiles.DebugOpenAllLevels(); };
    settings.hooks.sceneDisplayOn = [this] { return hud_.IsVisibleInTree(); };
    settings.hooks.selectScene = [this](int scene) { SelectScene(scene); };
    settings.hooks.sceneMover = [this](int key) { MoveSelected(key); };
    settings.lookups.scene = [this](int scene) -> std::optional<TCDebugSettings::SceneInfo> {
        const TCCandyWidget* entry = hud_.GetSceneListItem(scene);
        // An unknown scene index yields nullopt instead of scene info.
        if (!entry)
            return std::nullopt;
        return TCDebugSettings::SceneInfo{entry->GetName(), entry->x, entry->y};
    };
    settings.lookups.currentObject = [this] {
        const TCBoardItem* hovered = board_.GetHoveredItem();
        return hovered ? hovered->GetName() : std::string();
    };
}

TCDeveloperHooks::~TCDeveloperHooks()
{
    TCDebugSettings& settings = DebugSettings();
    // These lambdas capture this, so leaving them set would let a later call reach a destroyed
    // object.
    settings.hooks.openAllLevels = nullptr;
    settings.hooks.sceneDisplayOn = nullptr;
    settings.hooks.selectScene = nullptr;
    settings.hooks.sceneMover = nullptr;
    settings.lookups = {};
}

void TCDeveloperHooks::SelectScene(int scene)
{
    // A scene with no list entry leaves selected_ null, which clears the highlight.
    selected_ = hud_.GetSceneListItem(scene);
    HighlightSelected();
}

void TCDeveloperHooks::HighlightSelected()
{
    if (!selected_) {
        board_.SetDebugHighlight({});
        return;
    }
    // Display entries sit in panels of the display, which lies on the board; the board draws in
    // its own pixels.
    const Nubra::Point at = selected_->GetAbsPos(), hud = hud_.GetAbsPos();
    // Example: an entry at absolute (300,220) with the display at absolute (100,20) and at (0,40)
    // on the board is highlighted at (200,240).
    board_.SetDebugHighlight({at.x - hud.x + hud_.x, at.y - hud.y + hud_.y, selected_->width, selected_->height});
}

int TCDeveloperHooks::Step() const
{
    // Control wins when Shift is also held.
    if (keys_.IsKeyDown(plat::kVkControl))
        return 100;
    return keys_.IsKeyDown(plat::kVkShift) ? 10 : 1;
}

void TCDeveloperHooks::MoveSelected(int key)
{
    if (!selected_)
        return;
    int dx = 0, dy = 0;
    switch (key) {
    case plat::kVkLeft: dx = -Step(); break;
    case plat::kVkRight: dx = Step(); break;
    case plat::kVkUp: dy = -Step(); break;
    case plat::kVkDown: dy = Step(); break;
    // Any other key returns without moving or re-highlighting.
    default: return;
    }
    selected_->Move(selected_->x + dx, selected_->y + dy);
    HighlightSelected();
}
