/*
 * Status objects stand over a client or worker and show what it reports through TIStatSrc: a
 * bubble naming a product or state, and bars whose clip steps with a value and which blink in the
 * red band. TCStatusItem::LoadSkin finds the owner by name and takes its position; until it
 * succeeds `source_` stays null and every Update returns early. Each Update polls the source and
 * plays a new clip only when the computed step, band, face or product differs from the one stored,
 * so running animations are not restarted every frame. The band helpers keep the last band in the
 * object so events fire only on transitions.
 */
#include "game/sim/TCStatusItems.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "framework/util/StringUtils.h"
#include "game/sim/TCIHands.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCItemPart.h"

namespace {

// A twelfth of 100. For example, 60 / 8.333333 = 7.2, which truncates to step 7; 100 gives step
// 12.
constexpr float kWorkerStepSize = 8.333333f;
constexpr int kWorkerSteps = 12;
// Ten points per step: a value of 95 gives 9.5, which truncates to step 9.
constexpr int kClientSteps = 9;

// Going down into a worse band runs its event on the status object; the bar blinks while it is
// in the red band.
constexpr std::array<const char*, 3> kBandFaces = {"greenidle", "yellowidle", "redidle"};
// Entry 0 is never run, because RunBandEvent only runs an event when the band gets worse, and so
// the new band is at least 1.
constexpr std::array<const char*, 3> kBandEvents = {"", "to_yellow", "to_red"};
constexpr int kRedBand = 2;

// A band needs strictly more than its level. With green 60 and yellow 30, a value of 60 falls in
// band 1 and a value of 30 in band 2.
int BandOf(float value, const TCStatusLevels& levels)
{
    if (value > levels.green)
        return 0;
    return value > levels.yellow ? 1 : 2;
}

// `band` is the caller's stored band, updated here. Going from 0 to 2 runs only "to_red" plus the
// blink start. Going from 2 to 1 runs no band event and only stops the blinking.
void RunBandEvent(TCItem& item, int& band, int newBand)
{
    if (newBand > band)
        item.RunEvent(kBandEvents[size_t(newBand)]);
    if ((newBand == kRedBand) != (band == kRedBand))
        item.RunEvent(newBand == kRedBand ? "on_blink_hp" : "off_blink_hp");
    band = newBand;
}

// A bar changes its clip as its value moves: every step's image is read before play starts.
void LoadClipImages(std::initializer_list<TCItemPart*> parts)
{
    for (TCItemPart* part : parts)
        if (part)
            part->LoadClipImages();
}

// Unlike ShowClip, this leaves the part's visibility as it was.
void Play(TCItemPart* part, const std::string& clip)
{
    if (part)
        part->PlayAnimation(clip, false);
}

// A part without the clip shows nothing rather than what it showed before: an earlier guest's
// order must never stand over a new one.
void ShowClip(TCItemPart* part, const std::string& clip)
{
    // The part stays visible only when PlayAnimation reports that it played the clip.
    if (part)
        part->SetEffectVisible(part->PlayAnimation(clip, false));
}

} // namespace

// No prefix starts another, so the order of the table does not matter. For example,
// "status_hp_worker3" yields "worker3".
std::string StatusOwnerName(const std::string& statusName)
{
    static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
        {"status_bubble_worker", "worker"},
        {"status_bubble_client", "client"},
        {"status_hp_client", "client"},
        {"status_hp_worker", "worker"},
    };
    for (const auto& [prefix, owner] : kPrefixes)
        if (statusName.starts_with(prefix))
            return std::string(owner) + statusName.substr(prefix.size());
    return {};
}

int WorkerBarStep(float value)
{
    // Negative values clamp to step 0 and anything past 100 clamps to step 12.
    return std::clamp(static_cast<int>(std::trunc(value / kWorkerStepSize)), 0, kWorkerSteps);
}

int ClientBarStep(float value) { return std::clamp(static_cast<int>(std::trunc(value / 10.0f)), 0, kClientSteps); }

void TCStatusItem::LoadSkin(pugi::xml_node node)
{
    TCItem::LoadSkin(node);
    owner_ = FindItemByName(StatusOwnerName(name_));
    // The owner must also be a TIStatSrc. Otherwise `owner_` is cleared as well, and the status
    // keeps its own position.
    source_ = dynamic_cast<TIStatSrc*>(owner_);
    if (!source_) {
        WriteLog("WARNING: Status '%s' has no owner", name_.c_str());
        owner_ = nullptr;
        return;
    }
    SetPosition(owner_->GetPosition());
}

void TCStatus_Bubble::LoadSkin(pugi::xml_node node)
{
    TCStatusItem::LoadSkin(node);
    bubble_ = FindPart("status_bubble");
    production_ = FindPart("status_production");
    // Only client bubbles register with their source. A worker bubble also needs an owner to count
    // as one.
    worker_ = owner_ && name_.starts_with("status_bubble_worker");
    if (source_ && !worker_)
        source_->SetStatusBubble(this);
}

void TCStatus_Bubble::SetActive(bool active)
{
    TCItem::SetActive(active);
    // Out of sight until its owner has something to say.
    shown_ = highlighted_ = shaking_ = false;
    // A stage of -1 switches the production progress off.
    ShowStage(-1.0f);
    SetVisible(false);
}

void TCStatus_Bubble::ShowStage(float stage)
{
    productionStage_ = stage;
    if (production_)
        production_->SetProgress(stage);
}

void TCStatus_Bubble::ShowProduct(const std::string& product)
{
    // Keeping `product_` through a scandal lets Update compare the order that follows against the
    // one shown before it.
    if (product != "scandal")
        product_ = product;
    if (source_)
        ShowClip(bubble_, source_->GetBubbleKind() + (highlighted_ ? "_active" : ""));
    ShowClip(production_, product);
}

void TCStatus_Bubble::Update()
{
    TCItem::Update();
    if (!active_ || !source_)
        return;
    std::string text;
    // A bubble is wanted only when the source both has text and reports a status.
    const bool wanted = source_->GetBubbleText(text) && source_->HasStatus();
    // Anything but a scandal that differs from what the bubble shows means the order moved on.
    if (shown_ && (!wanted || (text != "scandal" && text != product_)))
        Hide();
    // If the block above has just hidden the bubble, `shown_` is false here. A still-wanted bubble
    // is then shown at once with its new text, in the same frame.
    if (shown_) {
        FollowWork();
        FollowScandal(text);
        FollowCarrier();
    } else if (wanted) {
        Show(text);
    }
}

void TCStatus_Bubble::Show(const std::string& text)
{
    shown_ = true;
    SetVisible(true);
    ShowProduct(text);
}

void TCStatus_Bubble::Hide()
{
    RunEvent("hide_product_highlight");
    RunEvent("shake_stop");
    shown_ = highlighted_ = shaking_ = false;
    ShowStage(-1.0f);
    SetVisible(false);
}

void TCStatus_Bubble::FollowScandal(const std::string& text)
{
    const bool scandal = text == "scandal";
    // A scandal shakes the bubble once on entry. When it ends, the shaking stops and the current
    // text is shown in place of "scandal".
    if (scandal && !shaking_) {
        RunEvent("shake_start");
        shaking_ = true;
        if (source_->HasStatus())
            ShowProduct(text);
    } else if (!scandal && shaking_) {
        RunEvent("shake_stop");
        shaking_ = false;
        ShowProduct(text);
    }
}

void TCStatus_Bubble::FollowCarrier()
{
    const auto* hands = dynamic_cast<const TCIHands*>(GetItemList().GetBoss());
    // The product lights up while either of the boss's hands holds it. Nothing is replayed unless
    // that state flips.
    const bool carried = hands && !product_.empty() &&
                         (hands->GetHandItem(TCIHands::kPrimary) == product_ ||
                          hands->GetHandItem(TCIHands::kSecondary) == product_);
    if (carried == highlighted_)
        return;
    highlighted_ = carried;
    RunEvent(carried ? "product_highlight" : "hide_product_highlight");
    ShowProduct(product_);
}

void TCStatus_Bubble::FollowWork()
{
    if (!worker_)
        return;
    const float progress = source_->GetWorkProgress();
    if (progress < 0.0f) {
        ShowStage(-1.0f);
        return;
    }
    const bool starting = productionStage_ < 0.0f;
    // Progress is the fraction of work still left, so the stage rises as work goes on. With 3 of 4
    // seconds left, progress is 0.75 and the stage is 0.25.
    ShowStage(std::clamp(1.0f - progress, kMinStage, 1.0f));
    // The stage moves every frame of a work: the log hears of a work's start only.
    if (starting)
        WriteLog("worker '%s', animStage = %f", owner_->GetName().c_str(), double(productionStage_));
}

void TCStatus_HP_Client::LoadSkin(pugi::xml_node node)
{
    TCStatusItem::LoadSkin(node);
    bar_ = FindPart("status_hp_client");
    back_ = FindPart("status_hp_client_back");
    smile_ = FindPart("status_hp_client_smile");
    LoadClipImages({bar_, back_, smile_});
}

void TCStatus_HP_Client::SetActive(bool active)
{
    TCItem::SetActive(active);
    if (!active)
        return;
    // Each activation starts from a full, unstepped, green bar with no face, so the first Update
    // plays every clip.
    value_ = 100.0f;
    step_ = -1;
    RunBandEvent(*this, band_, 0); // the last guest's blinking stops with her
    face_.clear();
    // A place without a guest shows no bar, from the day's first picture on.
    float value = 0.0f;
    shown_ = source_ && source_->GetStatusValue(value);
    if (shown_)
        Play(back_, "idle");
    else
        SetVisible(false);
}

void TCStatus_HP_Client::Update()
{
    TCItem::Update();
    if (!active_ || !source_)
        return;
    float value = 0.0f;
    if (!source_->GetStatusValue(value)) {
        // With no value the bar hides, and dropping to band 0 stops any blinking.
        if (shown_)
            SetVisible(false);
        shown_ = false;
        RunBandEvent(*this, band_, 0);
        return;
    }
    if (!shown_) {
        shown_ = true;
        SetVisible(true);
    }
    value_ = value;
    if (const int step = ClientBarStep(value); step != step_) {
        step_ = step;
        // The step is a single digit 0..9, so step 7 plays "point07idle".
        Play(bar_, Nubra::StrFormat("point0%didle", step));
    }
    const int band = BandOf(value, source_->GetStatusLevels());
    RunBandEvent(*this, band_, band);
    // Frozen takes precedence over the mood band. A VIP then gets a prefix, as in "vip_redidle".
    std::string face = source_->IsStatusFrozen() ? "freezeidle" : kBandFaces[size_t(band)];
    if (source_->IsVip())
        face = "vip_" + face;
    if (face != face_) {
        face_ = face;
        Play(smile_, face);
    }
}

void TCStatus_HP_Worker::LoadSkin(pugi::xml_node node)
{
    TCStatusItem::LoadSkin(node);
    bar_ = FindPart("status_hp_worker");
    back_ = FindPart("status_hp_worker_back");
    LoadClipImages({bar_, back_});
}

void TCStatus_HP_Worker::SetActive(bool active)
{
    TCItem::SetActive(active);
    step_ = -1;
    RunBandEvent(*this, band_, 0);
}

void TCStatus_HP_Worker::Update()
{
    TCItem::Update();
    // Unlike the client bar, this one gates on visibility rather than on being in play.
    if (!visible_ || !source_)
        return;
    // The back clip is put back to idle whenever something else has replaced it.
    if (back_ && back_->GetCurrentClip() != back_->ClipName("idle"))
        Play(back_, "idle");
    float value = 0.0f;
    if (!source_->GetStatusValue(value))
        return;
    value_ = value;
    if (const int step = WorkerBarStep(value); step != step_) {
        step_ = step;
        // "%02d" pads the step to two digits, from "point00idle" to "point12idle".
        Play(bar_, Nubra::StrFormat("point%02didle", step));
    }
    RunBandEvent(*this, band_, BandOf(value, source_->GetStatusLevels()));
}
