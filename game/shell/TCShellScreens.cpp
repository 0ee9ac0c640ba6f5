/*
 * Links the level's screen requests to the shell's widgets and to the profile store. The briefing,
 * the two result dialogs and the cut-scene player are made once from the UI document and kept as
 * pointers. Most calls then pass straight to a widget that TCEngine3 hands out. Scores, hints and
 * the newest level are read from and written to the current profile of TheProfileStore().
 */
#include "game/shell/TCShellScreens.h"

#include "game/shell/TCBoard_Briefing.h"
#include "game/shell/TCBoard_Career.h"
#include "game/shell/TCBoard_Debriefing.h"
#include "game/shell/TCBoard_EscapeMenu.h"
#include "game/shell/TCBoard_HiScores.h"
#include "game/shell/TCBoard_Menu.h"
#include "game/shell/TCBoard_Survival.h"
#include "game/shell/TCBoard_Upgrade.h"
#include "game/shell/TCComix.h"
#include "game/shell/TCEngine3.h"
#include "game/shell/TCMessageBox.h"
#include "game/shell/TCMiniGame.h"
#include "game/shell/TCProfileStore.h"
#include "game/sim/TCBoard_Game.h"
#include "game/sim/TCBoard_Game3.h"

namespace {

// The profile's hint bytes by bonus kind; null for a kind without one.
uint8_t* HintByte(int kind)
{
    // Any kind outside the hint array gives null, so GetBonusHint then answers false and
    // SetBonusHint does nothing.
    auto& hints = TheProfileStore().CurrentProfile().hintShown;
    return kind >= 0 && size_t(kind) < hints.size() ? &hints[size_t(kind)] : nullptr;
}

} // namespace

void TCShellScreens::BuildLevelDialogs(pugi::xml_node uiRoot)
{
    // BuildLevelDialogs must run before ShowBriefing, ShowResult, IsLevelDialogVisible or
    // HideLevelDialogs, which use these pointers without a check.
    TCBoard_Game* widget = game_.GetBoardWidget();
    TCBoard_Game3& board = *game_.GetGameBoard();
    briefing_ = new TCBoard_Briefing(&game_, widget, uiRoot, board);
    debriefing_ = new TCBoard_Debriefing(&game_, widget, uiRoot, board, false);
    // The last argument picks the failure variant; GetDebriefing(true) returns this one.
    debriefingFail_ = new TCBoard_Debriefing(&game_, widget, uiRoot, board, true);
}

void TCShellScreens::ShowGameBoard() { game_.GetBoardWidget()->Show(); }

void TCShellScreens::BuildComix(pugi::xml_node uiRoot)
{
    comix_ = new TCComix(game_.GetBoardWidget(), &game_);
    comix_->FindDialogNode(uiRoot, "comix_ui");
    comix_->SetBoard(game_.GetGameBoard());
    game_.GetBoardWidget()->AddChild("comix", comix_);
}

bool TCShellScreens::ShowComix(const std::string& name, std::function<void()> onEnd)
{
    // Fails without showing the board when BuildComix has not run or Play refuses the name.
    if (!comix_ || !comix_->Play(name, std::move(onEnd)))
        return false;
    ShowGameBoard();
    return true;
}

bool TCShellScreens::IsComixVisible() const { return comix_ && comix_->visible; }
void TCShellScreens::ShowBriefing() { briefing_->Show(); }

void TCShellScreens::ShowResult(Result result)
{
    // Survival has no debriefing here; its end goes through EnterSurvivalScore and the survival or
    // hi-score screens.
    if (result == Result::Survival)
        return;
    TCBoard_Debriefing* dialog = GetDebriefing(result == Result::Failure);
    // Raised above the board widget's other children before it is shown.
    game_.GetBoardWidget()->BringToFront(dialog);
    dialog->Show();
}

void TCShellScreens::ShowMessageBox(const std::string& name) { ShowMessageBox1(name); }

void TCShellScreens::ShowUpgradeShop() { game_.GetUpgradeShop()->Show(); }

bool TCShellScreens::IsLevelDialogVisible() const
{
    return IsComixVisible() || game_.GetUpgradeShop()->visible || game_.GetEscapeMenu()->visible ||
           briefing_->visible || debriefing_->visible || debriefingFail_->visible;
}

void TCShellScreens::ShowEscapeMenu() { game_.GetEscapeMenu()->Show(); }

void TCShellScreens::HideLevelDialogs()
{
    // Hidden only when up, so Hide is never called on a closed escape menu.
    if (game_.GetEscapeMenu()->visible)
        game_.GetEscapeMenu()->Hide();
    briefing_->Hide();
    debriefing_->Hide();
    debriefingFail_->Hide();
}

void TCShellScreens::ClearMiniGame() { game_.GetMiniGame()->Clear(); }

void TCShellScreens::LoadMiniGameLevel(const TCMiniGameParams& params) { game_.GetMiniGame()->LoadLevel(params); }

void TCShellScreens::AddMiniGamePiece(int kind)
{
    // A negative kind asks for a random piece; any other value deals that kind.
    if (kind < 0)
        game_.GetMiniGame()->AddRandomPiece();
    else
        game_.GetMiniGame()->AddPieceOfKind(kind, false, false);
}

void TCShellScreens::EnableMiniGamePiece(int piece) { game_.GetMiniGame()->EnablePiece(piece); }

void TCShellScreens::EnableAllMiniGamePieces() { game_.GetMiniGame()->EnableAllPieces(); }

int TCShellScreens::EnterSurvivalScore(int money)
{
    TCProfileStore& store = TheProfileStore();
    // The board goes away and the menu background comes up before the score is entered.
    game_.GetBoardWidget()->Hide();
    game_.GetMenuBackground()->Show();
    // Returns AddHiScore's place for the new row, or pref::kRows when the score does not enter the
    // survival table.
    return store.AddHiScore(true, NameText(store.CurrentProfile().name), money);
}

void TCShellScreens::ShowSurvivalBoard()
{
    game_.ShowMainMenu();
    game_.GetSurvival()->Show();
}

void TCShellScreens::ShowHiScores()
{
    // Hides the board and returns to the main menu before the hi-score screen opens over it.
    BackToMenu();
    game_.GetHiScores()->Show();
}

void TCShellScreens::ReportCareerResult(int code, int money, int level)
{
    game_.GetCareer()->SetLevelResult(money, code, level);
    // Both dialogs are marked, whichever one is showing.
    debriefing_->SetResultRecorded();
    debriefingFail_->SetResultRecorded();
}

bool TCShellScreens::IsNewestLevel(int level) const { return level == TheProfileStore().CurrentProfile().highestLevel; }

bool TCShellScreens::GetBonusHint(int kind) const
{
    // Hints live only in the in-memory profile; they reach the file when SaveProfile is called.
    const uint8_t* hint = HintByte(kind);
    return hint && *hint != 0;
}

void TCShellScreens::SetBonusHint(int kind)
{
    if (uint8_t* hint = HintByte(kind))
        *hint = 1;
}

// The save result is dropped; a failed write leaves the file on disk as it was.
void TCShellScreens::SaveProfile() { TheProfileStore().SaveTables(); }

void TCShellScreens::BackToMenu()
{
    game_.GetBoardWidget()->Hide();
    game_.ShowMainMenu();
}
