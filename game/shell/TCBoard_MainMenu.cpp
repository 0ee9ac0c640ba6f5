/*
 * The main menu as a book whose pages are widgets: the main page, the profile page and screens
 * such as the career and survival. TurnToPage hides the page shown, starts a TCPageTurn leaf and
 * shows the new page in the leaf's callback; page_ null means the main page. The profile page
 * lists, creates, selects and deletes players through TheProfileStore, and each change of player
 * refreshes the greeting text and the career's chosen level. Career, survival and back first
 * require a current player and otherwise turn to the profile page.
 */
#include "game/shell/TCBoard_MainMenu.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TCLocalization.h"
#include "engine/ui/TCEditWidget.h"
#include "engine/ui/TCList.h"
#include "framework/widgets/WidgetManager.h"
#include "game/shell/ShellControls.h"
#include "game/shell/TCBoard_Career.h"
#include "game/shell/TCBoard_EscapeMenu.h"
#include "game/shell/TCBoard_Help.h"
#include "game/shell/TCBoard_HiScores.h"
#include "game/shell/TCBoard_Options.h"
#include "game/shell/TCBoard_Survival.h"
#include "game/shell/TCEngine3.h"
#include "game/shell/TCPageTurn.h"
#include "game/shell/TCMessageBox.h"
#include "game/shell/TCProfileStore.h"

namespace {

// Only the space character is trimmed, not tabs. Example: L"  Ann " gives first 2, last 4, so
// substr(2, 3) is L"Ann"; an all-space text gives an empty name.
std::wstring Trimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

} // namespace

// turn_ is made here with new; the header says the widget tree owns it once laid out.
TCBoard_MainMenu::TCBoard_MainMenu(TCEngine3* app, pugi::xml_node uiRoot) : TCDialog(nullptr, app), game_(app), turn_(new TCPageTurn)
{
    SetVisible(false);
    if (!FindDialogNode(uiRoot, "main_menu"))
        WriteLog("WARNING: The UI document has no main menu");
    mainPage_ = FindChild("main_page");
    profilePage_ = FindChild("profile_page");
    // Each control is found by name on its page and stays null when the page or the name is
    // missing; the handlers check for null before using them.
    career_ = PageChild(mainPage_, "career");
    survival_ = PageChild(mainPage_, "survival");
    help_ = PageChild(mainPage_, "help");
    hiScores_ = PageChild(mainPage_, "hiscores");
    options_ = PageChild(mainPage_, "options");
    website_ = PageChild(mainPage_, "website");
    quit_ = PageChild(mainPage_, "quit");
    players_ = PageChild(mainPage_, "players");
    // dynamic_cast leaves the list or edit box null when the widget found is of another type.
    profiles_ = dynamic_cast<TCList*>(PageChild(profilePage_, "profiles"));
    newName_ = dynamic_cast<TCEditWidget*>(PageChild(profilePage_, "new_name"));
    nameHint_ = PageChild(profilePage_, "name_hint");
    if (newName_) {
        newName_->onEvent = [this](TCEditEvent event) { OnNameEvent(event); };
        // The edit box's maximum length is published as "name_max" for texts that name it.
        game_->SetTextVar("name_max", int(newName_->GetMaxLength()));
    }
    create_ = PageChild(profilePage_, "create");
    select_ = PageChild(profilePage_, "select");
    delete_ = PageChild(profilePage_, "delete");
    back_ = PageChild(profilePage_, "back");
    // The profile page starts hidden, since page_ null means the main page is the one shown.
    if (profilePage_)
        profilePage_->SetVisible(false);
}

void TCBoard_MainMenu::ShowProfileName()
{
    TCProfileStore& store = TheProfileStore();
    const bool known = store.IsCurrentProfileValid();
    game_->SetTextVar("profile_name", known ? NameText(store.CurrentProfile().name) : L"");
    // Without a player the greeting would greet no one.
    if (TCCandyWidget* text = FindChild("profile_name"))
        text->SetVisible(known);
}

TCCandyWidget* TCBoard_MainMenu::PageChild(TCCandyWidget* page, const char* name) const
{
    return page ? page->FindChild(name) : nullptr;
}

void TCBoard_MainMenu::TurnToPage(TCCandyWidget* page, bool backward, int kind)
{
    // Every request is recorded, even one that ends up changing nothing.
    lastTurn_ = {page, backward, kind};
    TCCandyWidget* next = page ? page : mainPage_;
    if (turn_->IsTurning()) {
        // The leaf in the air now lands on the newer page.
        page_ = page;
        // The page shown when this turn began was already hidden then, so only the target and the
        // callback change.
        turn_->Start(BookFor(next), backward, [this, next] { ShowPage(next); });
        return;
    }
    TCCandyWidget* shown = page_ ? page_ : mainPage_;
    page_ = page;
    // Turning to the page already shown only records it; e.g. back with page_ null turns from
    // mainPage_ to mainPage_.
    if (shown == next)
        return;
    if (shown)
        shown->Hide();
    // With the menu off screen no leaf is drawn and the page appears at once.
    if (!IsVisibleInTree()) {
        ShowPage(next);
        return;
    }
    // A page the screen showed with itself waits under the leaf.
    if (next)
        next->SetVisible(false);
    // The career's own book is used both when turning to the career and when turning away from it;
    // every other turn uses the menu book.
    turn_->Start(BookFor(shown == game_->GetCareer() ? shown : next), backward, [this, next] { ShowPage(next); });
}

TCPageTurn::Book TCBoard_MainMenu::BookFor(const TCCandyWidget* page) const
{
    // The career map lies in a book of its own.
    TCBoard_Career* career = game_->GetCareer();
    return career && page == career ? career->GetBook() : TCPageTurn::MenuBook();
}

bool TCBoard_MainMenu::IsTurning() const { return turn_->IsTurning(); }

void TCBoard_MainMenu::ShowPage(TCCandyWidget* page)
{
    if (!page)
        return;
    page->Show();
    if (page == profilePage_) {
        ShowNameHint(nullptr);
        ShowProfiles();
        game_->widgetManager->SetFocus(newName_);
    }
}

void TCBoard_MainMenu::OnShow()
{
    // The help opened in a level turned back to the escape menu, which is no page of this book.
    const TCBoard_EscapeMenu* escapeMenu = game_->GetEscapeMenu();
    // page_ can point at the escape menu's inner box after help was opened in a level; it is reset
    // to the main page.
    if (page_ && escapeMenu && page_ == escapeMenu->GetInnerDialog()) {
        page_ = nullptr;
        if (mainPage_)
            mainPage_->SetVisible(true);
    }
    ShowProfileName();
    // A new player names themselves before anything else.
    if (!TheProfileStore().IsCurrentProfileValid())
        TurnToPage(profilePage_, false, kTurnToMain);
}

void TCBoard_MainMenu::OnHide()
{
    // Leaving the menu lays the book on the page it was turning to.
    turn_->Finish();
}

void TCBoard_MainMenu::OnButtonClick(intptr_t id)
{
    // Career, survival and back go on only with a current player; RequireProfile has otherwise
    // turned to the profile page already.
    if (Is(id, career_)) {
        if (RequireProfile())
            TurnToPage(game_->GetCareer(), false, kTurnToCareer);
    } else if (Is(id, survival_)) {
        if (RequireProfile())
            TurnToPage(game_->GetSurvival(), false, kTurnToMain);
    } else if (Is(id, help_)) {
        game_->GetHelp()->Show();
    } else if (Is(id, hiScores_)) {
        game_->GetHiScores()->Show();
    } else if (Is(id, options_)) {
        game_->GetOptions()->Show();
    } else if (Is(id, players_)) {
        TurnToPage(profilePage_, false, kTurnToMain);
    } else if (Is(id, website_)) {
        game_->OpenURL(kWebsite, false);
    } else if (Is(id, quit_)) {
        game_->Shutdown();
    } else if (Is(id, create_)) {
        CreateProfile();
    } else if (Is(id, select_)) {
        SelectProfile();
    } else if (Is(id, delete_)) {
        DeleteProfile();
    } else if (Is(id, back_)) {
        if (RequireProfile())
            TurnToPage(nullptr, true, kTurnToMain);
    }
}

bool TCBoard_MainMenu::RequireProfile()
{
    if (TheProfileStore().IsCurrentProfileValid())
        return true;
    TurnToPage(profilePage_, false, kTurnToMain);
    return false;
}

void TCBoard_MainMenu::CreateProfile()
{
    if (!newName_)
        return;
    const std::wstring name = Trimmed(newName_->GetText());
    std::vector<TCPlayerProfile> known;
    TheProfileStore().ReadAllProfiles(known);
    // The new name is compared in the stored form that NameText(MakeName(...)) gives, so two names
    // that are stored alike count as taken.
    const std::wstring stored = NameText(MakeName(name));
    const bool taken = std::any_of(known.begin(), known.end(),
                                   [&stored](const TCPlayerProfile& profile) { return NameText(profile.name) == stored; });
    // Two players of one name could not tell their careers apart.
    if (name.empty() || taken) {
        ShowNameHint(name.empty() ? "mm_name_empty" : "mm_name_taken");
        game_->widgetManager->SetFocus(newName_);
        return;
    }
    // After creating, the box is emptied, the greeting and career are refreshed and the book turns
    // back to the main page.
    TheProfileStore().CreateProfile(name);
    newName_->SetText(L"");
    OnPlayerChanged();
    TurnToPage(nullptr, true, kTurnToMain);
}

void TCBoard_MainMenu::ShowNameHint(const char* textId)
{
    // The label is set only for a given id; null just hides the hint.
    if (textId)
        SetControlLabel(nameHint_, game_->GetLocalization().GetText(textId));
    SetControlShown(nameHint_, textId != nullptr);
}

void TCBoard_MainMenu::OnNameEvent(TCEditEvent event)
{
    // Typing clears any hint; Enter creates the profile; a refused key shows why.
    switch (event) {
    case TCEditEvent::Changed:
        ShowNameHint(nullptr);
        break;
    case TCEditEvent::Entered:
        CreateProfile();
        break;
    case TCEditEvent::TooLong:
        ShowNameHint("mm_name_too_long");
        break;
    case TCEditEvent::NoGlyph:
        ShowNameHint("mm_name_no_glyph");
        break;
    }
}

void TCBoard_MainMenu::OnPlayerChanged()
{
    ShowProfileName();
    // The career, when present, picks the newest level of the new player.
    if (TCBoard_Career* career = game_->GetCareer())
        career->SelectNewestLevel();
}

void TCBoard_MainMenu::SelectProfile()
{
    // A failed read of the selected row leaves the page and the player as they were.
    if (!profiles_ || !TheProfileStore().ReadProfile(profiles_->GetSelected()))
        return;
    OnPlayerChanged();
    TurnToPage(nullptr, true, kTurnToMain);
}

void TCBoard_MainMenu::DeleteProfile()
{
    if (!profiles_ || profiles_->GetItems().empty())
        return;
    // The index is taken before the question is asked.
    const int index = profiles_->GetSelected();
    if (ShowMessageBox2("delprof") != kMessageBoxYes)
        return;
    TheProfileStore().DeleteProfile(index);
    // The greeting is refreshed because the deleted player may have been the current one.
    ShowProfileName();
    ShowProfiles();
}

void TCBoard_MainMenu::ShowProfiles()
{
    if (!profiles_)
        return;
    std::vector<TCPlayerProfile> known;
    TheProfileStore().ReadAllProfiles(known);
    profiles_->Clear();
    for (const TCPlayerProfile& profile : known)
        profiles_->AddItem(NameText(profile.name));
    // With no current player no row is checked (-1) and the selection falls to row 0 through max;
    // e.g. current 2 checks and selects row 2.
    const int current = TheProfileStore().IsCurrentProfileValid() ? TheProfileStore().Header().currentProfile : -1;
    profiles_->SetCheckRow(current);
    profiles_->SetSelected(std::max(current, 0));
}
