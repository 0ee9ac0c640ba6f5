/*
 * A pause menu over a running level, built from the "escape_menu" element of the UI document.
 * Showing it pauses the game board and takes keyboard focus; hiding it gives focus back to the
 * board widget and resumes the board only if this menu paused it. Its buttons resume, open the
 * options or help, or restart or quit the level, and those two first ask a yes/no question that
 * abandons the level and hides the menu when answered yes.
 */
#include "game/shell/TCBoard_EscapeMenu.h"

#include "engine/core/TCSound.h"
#include "framework/widgets/WidgetManager.h"
#include "game/shell/TCBoard_Help.h"
#include "game/shell/TCBoard_Options.h"
#include "game/shell/TCEngine3.h"
#include "game/shell/TCMessageBox.h"
#include "game/sim/TCBoard_Game.h"
#include "game/sim/TCBoard_Game3.h"

namespace {

constexpr int kKeyEscape = 27;

} // namespace

TCBoard_EscapeMenu::TCBoard_EscapeMenu(TCEngine3* app, pugi::xml_node uiRoot) : TCDialog(nullptr, app), game_(app)
{
    SetVisible(false);
    FindDialogNode(uiRoot, "escape_menu");
}

// Only the child named "escape_dlg" becomes the inner box; its buttons are looked up on its
// "right_page" and all stay null when that page is missing.
void TCBoard_EscapeMenu::AddChild(const std::string& name, TCCandyWidget* child)
{
    TCDialog::AddChild(name, child);
    if (name != "escape_dlg")
        return;
    inner_ = child;
    TCCandyWidget* page = child->FindChild("right_page");
    auto button = [page](const char* buttonName) { return page ? page->FindChild(buttonName) : nullptr; };
    restart_ = button("restart");
    resume_ = button("resume");
    settings_ = button("settings");
    help_ = button("help");
    quit_ = button("quit");
}

void TCBoard_EscapeMenu::OnShow()
{
    // holdsPause_ keeps pause and resume paired: a second OnShow does not pause twice, and OnHide
    // resumes only a pause this menu took.
    if (!holdsPause_) {
        holdsPause_ = true;
        game_->GetGameBoard()->Pause();
    }
    PlaySound("window_open");
    game_->widgetManager->SetFocus(this);
}

void TCBoard_EscapeMenu::OnShown()
{
    TCDialog::OnShown();
    game_->widgetManager->BringToFront(this);
}

void TCBoard_EscapeMenu::OnHide()
{
    game_->widgetManager->SetFocus(game_->GetBoardWidget());
    if (holdsPause_) {
        holdsPause_ = false;
        game_->GetGameBoard()->Resume();
    }
}

// Escape acts on release and closes the menu just as resume does.
void TCBoard_EscapeMenu::KeyUp(int key)
{
    if (key == kKeyEscape)
        Hide();
}

void TCBoard_EscapeMenu::OnButtonClick(intptr_t id)
{
    if (Is(id, restart_)) {
        Restart();
    } else if (Is(id, resume_)) {
        Hide();
    } else if (Is(id, settings_)) {
        game_->GetOptions()->Show();
    } else if (Is(id, help_)) {
        game_->GetHelp()->Show();
        game_->GetHelp()->RunEffect("onshiftright");
    } else if (Is(id, quit_)) {
        Quit();
    }
}

bool TCBoard_EscapeMenu::ConfirmLeaving(const char* question)
{
    // The question stands alone over the shaded cafe: the pause box is larger than it and would
    // show its buttons around it.
    if (inner_)
        inner_->SetVisible(false);
    // The inner box is hidden only while the question is asked and comes back whatever the answer.
    const bool yes = ShowMessageBox2(question) == kMessageBoxYes;
    if (inner_)
        inner_->SetVisible(true);
    if (!yes)
        return false;
    // The level is abandoned and the menu hidden, which resumes the board, before the caller
    // restarts or leaves.
    game_->GetGameBoard()->AbandonLevel();
    Hide();
    return true;
}

void TCBoard_EscapeMenu::HideShop()
{
    if (hideShop)
        hideShop();
}

void TCBoard_EscapeMenu::Restart()
{
    // Restart restarts the level before hiding the shop; Quit hides the shop before leaving the
    // level.
    if (!ConfirmLeaving("restlvl"))
        return;
    game_->GetGameBoard()->RestartLevel();
    HideShop();
}

void TCBoard_EscapeMenu::Quit()
{
    if (!ConfirmLeaving("exitmenu"))
        return;
    HideShop();
    game_->LeaveLevel();
}
