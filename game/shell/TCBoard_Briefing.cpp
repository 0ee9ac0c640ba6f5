/*
 * Runs the dialog shown over the board before a level. The constructor binds its controls. OnShow
 * fills the texts from the board's level and pauses the board, OnHide resumes it, and the start
 * button hides the dialog. pausing_ pairs each Pause with exactly one Resume, so a repeated show
 * or hide neither stacks pauses nor resumes twice. FillLevelIntro is shared with the debriefing,
 * which passes its own text control.
 */
#include "game/shell/TCBoard_Briefing.h"

#include "engine/core/Log.h"
#include "engine/core/TCEngine.h"
#include "engine/core/TCLocalization.h"
#include "framework/util/StringUtils.h"
#include "game/shell/ShellControls.h"
#include "game/sim/TCBoard_Game3.h"

void FillLevelIntro(const TCCandyWidget& dialog, TCEngine& app, int level, bool survival, const char* textControl)
{
    // For example, career level 7 looks up "briefing_07" and "breif_text_l07". The fallback text
    // is the same format with 0.
    const char* picture = survival ? "ebriefing_%02d" : "briefing_%02d";
    const char* intro = survival ? "ebreif_text_l%02d" : "breif_text_l%02d";
    // The picture stays as it was when neither texture is declared.
    SetPicture(FindBelow(&dialog, "picture"), FirstKnownTexture({Nubra::StrFormat(picture, level), "briefing_00"}));
    SetControlLabel(FindBelow(&dialog, textControl),
                    TextOr(app.GetLocalization(), Nubra::StrFormat(intro, level), Nubra::StrFormat(intro, 0)));
}

TCBoard_Briefing::TCBoard_Briefing(TCEngine* app, TCCandyWidget* boardWidget, pugi::xml_node uiRoot,
                                   TCBoard_Game3& board)
    : TCDialog(boardWidget, app), board_(board)
{
    // A missing dialog element is only logged; the controls found below are null, and the
    // ShellControls setters skip them.
    if (!FindDialogNode(uiRoot, "briefing_dialog"))
        WriteLog("WARNING: The UI document has no briefing");
    if (boardWidget)
        boardWidget->AddChild("briefingdlg", this);
    start_ = FindBelow(this, "start");
    goalText_ = FindBelow(this, "goal_text");
    expertText_ = FindBelow(this, "expert_text");
    readyText_ = FindBelow(this, "settings_text");
}

void TCBoard_Briefing::FillTexts()
{
    TCEngine& app = *GetApp();
    const bool survival = board_.IsSurvival();
    const int level = board_.GetLevel();
    // Each value goes under two names, and all of them are set before any text is fetched below.
    app.SetTextVar("currentcafe", board_.GetCafe());
    app.SetTextVar("cafe", board_.GetCafe());
    app.SetTextVar("currentday", board_.GetDay());
    app.SetTextVar("day", board_.GetDay());
    FillLevelIntro(*this, app, level, survival, "level_intro_text");
    const TCLocalization& texts = app.GetLocalization();
    SetControlLabel(goalText_, texts.GetText(survival ? "mn04_endless_goal" : "mn04_goal"));
    SetControlLabel(expertText_, texts.GetText(survival ? "mn04_endless_expert" : "mn04_expert"));
    SetControlLabel(readyText_, texts.GetText(survival ? "mn04_endless_ready" : "mn04_ready"));
}

void TCBoard_Briefing::OnShow()
{
    FillTexts();
    // A second show while already paused only refills the texts, so the board is not paused twice.
    if (pausing_)
        return;
    pausing_ = true;
    board_.Pause();
}

void TCBoard_Briefing::OnHide()
{
    // A hide without a matching show leaves the board's pause state alone.
    if (!pausing_)
        return;
    pausing_ = false;
    board_.Resume();
}

void TCBoard_Briefing::OnButtonClick(intptr_t id)
{
    if (Is(id, start_))
        Hide();
}
