/*
 * Drives the career map. It binds its named controls once, keeps the shown cafe, the selected day
 * and the newest reachable day, and redraws the book from the store's current profile. Every entry
 * point that changes the selection or the profile calls RefreshCafe before FillPage, because
 * FillPage and FillDay read newestDay_, which RefreshCafe computes. Whether a level has content is
 * asked through levelExists_. By default that test looks for the level's file in the pak, and
 * tests may replace it.
 */
#include "game/shell/TCBoard_Career.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TCLocalization.h"
#include "framework/data/PakFile.h"
#include "framework/util/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/shell/CareerProgress.h"
#include "game/shell/ShellControls.h"
#include "game/shell/TCBoard_MainMenu.h"
#include "game/shell/TCEngine3.h"
#include "game/shell/TCMessageBox.h"
#include "game/shell/TCProfileStore.h"
#include "game/sim/TCBoard_Game.h"
#include "game/sim/TCLevelGoals.h"

namespace {

// The order matches the achievement index k used for the profile's achievements and LevelGoals.
constexpr const char* kAwardIcons[TCBoard_Career::kAwards] = {"achiev_flash_active", "achiev_clean_active",
                                                              "achiev_expert_active", "achiev_match_active",
                                                              "achiev_mega_active"};

bool LevelFileExists(int level)
{
    // For example, level 7 opens "cfg\l007.xml". The file is closed at once, since only its
    // presence counts.
    Nubra::PFILE* file = Nubra::PakFileOpen(Nubra::StrFormat("cfg\\l%03d.xml", level).c_str(), "rb");
    if (file)
        Nubra::PakFileClose(file);
    return file != nullptr;
}

// Each call reads the store's current profile afresh, so a profile switch or reset shows on the
// next redraw.
TCPlayerProfile& Profile() { return TheProfileStore().CurrentProfile(); }

} // namespace

TCBoard_Career::TCBoard_Career(TCEngine3* app, pugi::xml_node uiRoot)
    : TCDialog(nullptr, app), game_(app), levelExists_(LevelFileExists)
{
    SetVisible(false);
    if (!FindDialogNode(uiRoot, "career_menu"))
        WriteLog("WARNING: The UI document has no career map");
    // Bind logs each missing control and leaves its field null. The ShellControls setters skip
    // null controls, so a layout without one still works.
    book_ = Bind("career_dlg");
    leftPage_ = Bind("left_page");
    rightPage_ = Bind("right_page");
    back_ = Bind("back_button");
    photoCafe_ = Bind("photo_cafe");
    dayMark_ = Bind("day_mark");
    play_ = Bind("play_button");
    restart_ = Bind("restart_button");
    scorePoints_ = Bind("score_points");
    photoBriefing_ = Bind("photo_briefing");
    reset_ = Bind("reset_button");
    currentDay_ = Bind("current_day");
    BindDays();
    // Cafes are numbered 1 to 3 and kept in slots 0 to 2.
    for (int cafe = 1; cafe <= 3; ++cafe) {
        cafeButtons_[size_t(cafe - 1)] = Bind(Nubra::StrFormat("cafe%d_button", cafe));
        cafeTexts_[size_t(cafe - 1)] = Bind(Nubra::StrFormat("cafe%d_text_big", cafe));
    }
    for (int k = 0; k < kAwards; ++k)
        awards_[size_t(k)] = Bind(kAwardIcons[k]);
}

void TCBoard_Career::BindDays()
{
    for (int i = 0; i < kMaxDays; ++i) {
        DayControls& day = days_[size_t(i)];
        day.button = Bind(Nubra::StrFormat("day_button_%02d", i + 1));
        day.goal = Bind(Nubra::StrFormat("goal_%02d", i + 1));
        day.expert = Bind(Nubra::StrFormat("expert_%02d", i + 1));
        day.text = Bind(Nubra::StrFormat("day_text_%02d", i + 1));
        // The day numbers are fixed labels 1 to 24; later redraws only show, hide or enable them.
        SetControlLabel(day.text, std::to_wstring(i + 1));
    }
}

TCCandyWidget* TCBoard_Career::Bind(const std::string& name) const
{
    TCCandyWidget* control = FindBelow(this, name);
    if (!control)
        WriteLog("WARNING: Can not find element '%s' in career map", name.c_str());
    return control;
}

Nubra::Point TCBoard_Career::DayMarkPosition(const Nubra::Rect& button, int markWidth, int markHeight)
{
    // Centres the mark on the button, then moves it 2 left and 4 up. For example, a 40x40 button
    // at (100,200) with a 20x20 mark gives (108,206).
    return {button.x - markWidth / 2 + button.width / 2 - 2, button.y - markHeight / 2 + button.height / 2 - 4};
}

// A day's level is the cafe's level offset plus the day number, so days are counted from 1 within
// each cafe.
int TCBoard_Career::GetSelectedLevel() const { return selectedDay_ < 1 ? 0 : CafeLevelOffset(cafe_) + selectedDay_; }

int TCBoard_Career::NextPlayableLevel(int level) const
{
    // Walks the career order through NextCareerLevel, skipping levels without content, until
    // NextCareerLevel returns 0.
    for (int next = NextCareerLevel(level); next != 0; next = NextCareerLevel(next))
        if (LevelExists(next))
            return next;
    return 0;
}

void TCBoard_Career::SelectLevel(int level)
{
    const TCCafeDay at = CafeDayOfLevel(level);
    cafe_ = at.cafe;
    selectedDay_ = at.day;
}

void TCBoard_Career::StartCareerLevel(int level)
{
    // The level is clamped only from above, so level 80 starts level 59.
    level = std::min(level, pref::kLevels);
    SelectLevel(level);
    // The book is back on its main page whenever the player returns to it.
    if (TCBoard_MainMenu* menu = game_->GetMainMenu())
        menu->TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    Hide();
    // The board widget is raised before the level starts, since the map is hidden but the menu
    // stays.
    game_->widgetManager->BringToFront(game_->GetBoardWidget());
    game_->StartLevel(level, false);
}

void TCBoard_Career::SetLevelResult(int money, int result, int level)
{
    // A level out of range is logged and dropped before the profile is touched.
    if (level < 1 || level > pref::kLevels) {
        WriteLog("WARNING: Career result for level %d ignored", level);
        return;
    }
    // The shown cafe follows the played level so the redraw below shows its days.
    cafe_ = CafeDayOfLevel(level).cafe;
    std::array<bool, pref::kAchievements> held{};
    // Records which goals LevelGoals reports met, in achievement order, for ApplyCareerResult to
    // store.
    for (int k = 0; k < pref::kAchievements; ++k)
        held[size_t(k)] = LevelGoals().IsGoalMet(k);
    const auto code = TCLevelResult(result);
    ApplyCareerResult(TheProfileStore(), money, code, level, held);
    // Only the two winning results pass the profile and the content test on to PassMissingLevels.
    if (code == TCLevelResult::Expert || code == TCLevelResult::Goal)
        PassMissingLevels(Profile(), levelExists_);
    // The selection is kept, and levelDone makes FillDay play "onleveldone" on the newest day's
    // badge.
    RefreshCafe(false);
    FillPage(false, true);
    // The money is stored as a text variable for the debriefing's texts.
    game_->SetTextVar("debrief_money", money);
}

void TCBoard_Career::SelectNewestLevel()
{
    SelectLevel(CurrentCareerLevel(Profile()));
    RefreshCafe(false);
    FillPage(false, false);
}

void TCBoard_Career::SelectNextDay()
{
    const int level = GetSelectedLevel();
    // At the last level, or with no selection, the selection is cleared, so GetSelectedLevel
    // returns 0 and play and restart are disabled.
    if (level >= pref::kLevels || level < 1)
        selectedDay_ = -1;
    else
        SelectLevel(level + 1);
    RefreshCafe(false);
    FillPage(false, false);
}

void TCBoard_Career::RefreshCafe(bool reset)
{
    const TCPlayerProfile& profile = Profile();
    for (int cafe = 1; cafe <= 3; ++cafe) {
        SetControlEnabled(cafeButtons_[size_t(cafe - 1)], IsCafeOpen(profile, cafe));
        SetControlHeld(cafeButtons_[size_t(cafe - 1)], cafe == cafe_);
        SetControlShown(cafeTexts_[size_t(cafe - 1)], cafe == cafe_);
    }
    const int days = CafeDayCount(cafe_);
    // For example, with a cafe offset of 24 and highestLevel 30, reached is 6. The clamp gives 0
    // for a cafe not reached yet and the day count for a finished one.
    const int reached = profile.highestLevel - CafeLevelOffset(cafe_);
    newestDay_ = std::clamp(reached, 0, days);
    if (reset)
        selectedDay_ = reached >= 1 && reached <= days ? reached : days;
    // The picture is replaced only when the cafe's texture is declared.
    if (const std::string picture = FirstKnownTexture({Nubra::StrFormat("cafe_%d", cafe_)}); !picture.empty())
        SetPicture(photoCafe_, picture);
}

void TCBoard_Career::FillPage(bool animate, bool levelDone)
{
    // The mark is placed first, from selectedDay_ alone.
    MoveDayMark();
    for (int day = 1; day <= kMaxDays; ++day)
        FillDay(day, animate, levelDone);
    const int level = GetSelectedLevel();
    // A day won before is played again by its own button.
    const bool won = level != 0 && Profile().bestScore[size_t(level)] > 0;
    SetControlShown(play_, !won);
    SetControlShown(restart_, won);
    for (TCCandyWidget* start : {play_, restart_})
        SetControlEnabled(start, level != 0 && LevelExists(level));
    FillBriefingPage(level);
}

void TCBoard_Career::MoveDayMark()
{
    // No selection, or a missing mark, hides the mark.
    TCCandyWidget* button = selectedDay_ >= 1 ? days_[size_t(selectedDay_ - 1)].button : nullptr;
    if (!dayMark_ || !button) {
        SetControlShown(dayMark_, false);
        return;
    }
    const Nubra::Point at = DayMarkPosition({button->x, button->y, button->width, button->height}, dayMark_->width,
                                            dayMark_->height);
    dayMark_->Move(at.x, at.y);
    dayMark_->SetVisible(true);
}

void TCBoard_Career::FillDay(int day, bool animate, bool levelDone)
{
    const DayControls& controls = days_[size_t(day - 1)];
    // The 24 slots are shared by every cafe; slots past the cafe's day count are hidden.
    const bool inCafe = day <= CafeDayCount(cafe_);
    const int level = CafeLevelOffset(cafe_) + day;
    SetControlShown(controls.button, inCafe);
    SetControlShown(controls.text, inCafe);
    // A day is playable only if it has been reached and its level file exists.
    const bool playable = inCafe && day <= newestDay_ && LevelExists(level);
    SetControlEnabled(controls.button, playable);
    const TCPlayerProfile& profile = Profile();
    const bool won = playable && profile.bestScore[size_t(level)] > 0;
    // The expert badge replaces the goal badge rather than showing beside it.
    const bool expert = won && profile.expert[size_t(level)] != 0;
    SetControlShown(controls.expert, expert);
    SetControlShown(controls.goal, won && !expert);
    TCCandyWidget* badge = expert ? controls.expert : controls.goal;
    if (won && animate && badge)
        badge->RunEffect("onshow");
    // This runs on the newest day's badge whether or not that badge is shown.
    if (levelDone && day == newestDay_ && badge)
        badge->RunEffect("onleveldone");
}

void TCBoard_Career::FillBriefingPage(int level)
{
    const TCPlayerProfile& profile = Profile();
    // The level the player has yet to win shows the "qq" text and picture in place of its own.
    const bool newest = level == profile.highestLevel;
    game_->SetTextVar("day", selectedDay_);
    const TCLocalization& texts = game_->GetLocalization();
    game_->SetTextVar("brief_debrief", newest ? texts.GetText("breif_qq")
                                              : TextOr(texts, Nubra::StrFormat("breif_l%d", level), "breif_l0"));
    // With no selection the score shows as 0 and the awards below are all hidden.
    game_->SetTextVar("level_score", level >= 1 ? profile.bestScore[size_t(level)] : 0);
    // A day not won yet has no takings to show.
    SetControlShown(scorePoints_, level >= 1 && profile.bestScore[size_t(level)] > 0);
    SetPicture(photoBriefing_, FirstKnownTexture({newest ? "briefing_qq" : Nubra::StrFormat("briefing_%02d", level),
                                                  "briefing_00"}));
    if (photoBriefing_)
        photoBriefing_->RunEffect("onshow");
    for (int k = 0; k < kAwards; ++k)
        SetControlShown(awards_[size_t(k)], level >= 1 && profile.achievements[size_t(level)][size_t(k)] != 0);
}

void TCBoard_Career::SwitchCafe(int cafe)
{
    // A click on a closed cafe changes nothing.
    if (!IsCafeOpen(Profile(), cafe))
        return;
    // The old cafe is kept so the leaf turns from it after the redraw.
    const int shown = cafe_;
    cafe_ = cafe;
    RefreshCafe(true);
    FillPage(true, false);
    TurnLeafFrom(shown);
}

void TCBoard_Career::TurnLeafFrom(int cafe)
{
    // No leaf turns for the same cafe or a hidden map. The flag passed is true when the new cafe
    // comes before the old one.
    if (cafe != cafe_ && IsVisibleInTree())
        game_->GetMainMenu()->GetPageTurn()->Start(GetBook(), cafe_ < cafe, nullptr);
}

TCPageTurn::Book TCBoard_Career::GetBook() const
{
    // Without its own book control, the map falls back to the menu's book.
    if (!book_)
        return TCPageTurn::MenuBook();
    const Nubra::Point at = book_->GetAbsPos();
    return {{at.x, at.y, book_->width, book_->height}, "shell_book"};
}

void TCBoard_Career::ResetCareer()
{
    // Nothing is reset unless the player confirms.
    if (ShowMessageBox2("delcareer") != kMessageBoxYes)
        return;
    TheProfileStore().ResetCareer();
    SelectNewestLevel();
    // SelectNewestLevel redraws without reset; this second pass moves the selection to the cafe's
    // newest day and animates the badges.
    RefreshCafe(true);
    FillPage(true, false);
}

void TCBoard_Career::OnShow()
{
    // An earlier selection survives between shows; only a cleared one is replaced by the current
    // career level.
    if (selectedDay_ < 1)
        SelectLevel(CurrentCareerLevel(Profile()));
    RefreshCafe(false);
    FillPage(true, false);
    SetControlShown(leftPage_, true);
    SetControlShown(rightPage_, true);
}

void TCBoard_Career::OnButtonClick(intptr_t id)
{
    if (Is(id, back_)) {
        game_->GetMainMenu()->TurnToPage(nullptr, true, TCBoard_MainMenu::kTurnToMain);
    } else if (Is(id, play_) || Is(id, restart_)) {
        // The level is checked again here, so a click on a disabled or stale button starts
        // nothing.
        if (const int level = GetSelectedLevel(); level != 0 && LevelExists(level))
            StartCareerLevel(level);
    } else if (Is(id, reset_)) {
        ResetCareer();
    } else if (Is(id, currentDay_)) {
        const int shown = cafe_;
        SelectNewestLevel();
        TurnLeafFrom(shown);
    } else {
        // The loops do not stop at a match, so every control with this id is handled.
        for (int cafe = 1; cafe <= 3; ++cafe)
            if (Is(id, cafeButtons_[size_t(cafe - 1)]))
                SwitchCafe(cafe);
        for (int day = 1; day <= kMaxDays; ++day)
            if (Is(id, days_[size_t(day - 1)].button)) {
                selectedDay_ = day;
                // Only the selection changes; the cafe and newestDay_ stay as they were.
                FillPage(false, false);
            }
    }
}
