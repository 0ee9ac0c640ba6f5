/*
 * Implements a floor object that loads from a scene element, forwards skins, orientations,
 * animations, visibility and effect events to its owned parts, and runs two frame timers. The
 * object's effect gets pointers into the object's target block and its visible flag, so effects
 * and parts act on the object's live state. LoadFromXml must run before LoadSkin or the animation
 * calls, because those only reach parts that already exist. Timing records, keyed by animation
 * name, arm a scheduler whenever their animation is accepted, and Update later replays that
 * animation looped. Update also counts down a pending delayed notice.
 */
#include "game/sim/TCItem.h"

#include <algorithm>

#include "engine/core/EffectFile.h"
#include "engine/core/EngineHelpers.h"
#include "engine/core/GameClock.h"
#include "engine/core/TCDebugSettings.h"
#include "engine/core/TCEffect.h"
#include "engine/core/XmlHelpers.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCZOrderSolver.h"

// The block keeps a pointer to active_, so anything reading the block sees the current active flag
// for as long as the item lives.
TCItem::TCItem() { block_.active = &active_; }

TCItem::~TCItem() { ClearParts(); }

void TCItem::SetEffectVisible(bool visible)
{
    visible_ = visible;
    // Any visibility change clears the hover state, whichever way it goes.
    mouseOver_ = false;
}

void TCItem::SetActive(bool active)
{
    active_ = active;
    if (!active)
        return;
    SetVisible(true);
    // A place that names another object as its owner tells that owner when it comes into play; the
    // object itself is skipped when it is its own owner.
    if (TCItem* owner = FindItemByName(GetPlaceOwner(name_)); owner && owner != this)
        owner->OnPlaceShown();
}

void TCItem::SetMouseOver(Nubra::Point, bool over) { mouseOver_ = over; }

void TCItem::BindPart(const EffectPartSlot& slot)
{
    // Slots past kMaxDrivenParts are dropped silently, so count never exceeds 15.
    if (block_.count < kMaxDrivenParts)
        block_.slot[block_.count++] = slot;
}

void TCItem::LoadFromXml(pugi::xml_node node)
{
    XmlGetString(node, "name", name_);
    XmlGetString(node, "orient", orient_);
    XmlGetInt(node, "pos_x", position_.x);
    XmlGetInt(node, "pos_y", position_.y);
    XmlGetInt(node, "offs_x", offset_.x);
    XmlGetInt(node, "offs_y", offset_.y);
    std::string effect;
    XmlGetString(node, "effect", effect);
    // The old effect goes first, so an element without "effect" leaves the object with none.
    effect_.reset();
    if (!effect.empty())
        effect_ = CreateEffect(effect.c_str());
    if (effect_) {
        effect_->SetBinding(kBindTargetBlock, &block_);
        effect_->SetBinding(kBindVisibleFlag, &visible_);
        effect_->SetTarget(this);
    }
    // Parts are appended, so loading twice without ClearParts doubles them.
    for (pugi::xml_node element : node.children("part")) {
        parts_.push_back(std::make_unique<TCItemPart>(*this));
        parts_.back()->LoadFromXml(element);
    }
}

void TCItem::ClearParts()
{
    parts_.clear();
    effect_.reset();
    // Zeroing count keeps the block from holding slots of the parts just destroyed.
    block_.count = 0;
}

void TCItem::LoadSkin(pugi::xml_node node)
{
    std::string skin, animation;
    XmlGetString(node, "skin", skin);
    XmlGetString(node, "anim", animation);
    SetSkin(skin, true);
    // With a skin set, every part takes the skin and orientation again through an empty-named
    // reapply.
    if (!skin_.empty())
        ReapplyAnimation("");
    if (!animation.empty())
        SetAnimation(animation, false);
    bool stop = false;
    // Only a present and true "stop" stops the object; a missing attribute leaves it active.
    // active_ is written directly, so nothing is shown and no owner is told.
    const bool stopped = XmlGetBool(node, "stop", stop) && stop;
    if (stopped)
        SetEffectVisible(false);
    active_ = !stopped;
}

void TCItem::SetSkin(const std::string& skin, bool applyToParts)
{
    skin_ = skin;
    if (applyToParts)
        for (const auto& part : parts_)
            part->SetSkin(skin);
}

bool TCItem::HasSkin(const std::string& skin) const
{
    return std::any_of(parts_.begin(), parts_.end(), [&](const auto& part) { return part->HasSkin(skin); });
}

bool TCItem::SetAnimation(const std::string& name, bool reorient)
{
    bool accepted = false;
    for (const auto& part : parts_) {
        if (reorient)
            part->SetOrient(orient_, false);
        // Each accepting part calls AcceptAnimation again, so the scheduler is armed once per
        // accepting part, each time anew.
        if (part->PlayAnimation(name, false)) {
            AcceptAnimation(name);
            accepted = true;
        }
    }
    return accepted;
}

bool TCItem::ReapplyAnimation(const std::string& name, float* longest)
{
    bool accepted = false;
    // Starting at -1 means the caller sees -1 only when no part accepted; clips of 0.5 and 1.2
    // give 1.2.
    float duration = -1.0f;
    for (const auto& part : parts_) {
        part->SetSkin(skin_);
        part->SetOrient(orient_, false);
        if (part->PlayAnimation(name, false)) {
            accepted = true;
            duration = std::max(duration, part->GetClipDuration());
        }
    }
    if (accepted)
        AcceptAnimation(name);
    if (longest)
        *longest = duration;
    return accepted;
}

void TCItem::AcceptAnimation(const std::string& name)
{
    animation_ = name;
    // Disarming first leaves an animation without a timing record silent; ArmAnimation re-arms
    // only when a record exists.
    scheduled_.armed = false;
    ArmAnimation(name);
}

void TCItem::PlayLoopedAnimation(const std::string& name)
{
    for (const auto& part : parts_)
        part->PlayLooped(name);
}

TCItem::Timing* TCItem::FindTiming(const std::string& name)
{
    const auto found = std::find_if(timings_.begin(), timings_.end(), [&](const Timing& t) { return t.name == name; });
    return found != timings_.end() ? &*found : nullptr;
}

void TCItem::AddAnimationTiming(const std::string& name, int cueFrame, float minPause, float maxPause)
{
    Timing* timing = FindTiming(name);
    // A name already present is updated in place, so each name has at most one record.
    if (!timing)
        timing = &timings_.emplace_back(Timing{name});
    timing->cueFrame = cueFrame;
    timing->minPause = minPause;
    timing->maxPause = maxPause;
}

void TCItem::RemoveAnimationTiming(const std::string& name)
{
    std::erase_if(timings_, [&](const Timing& t) { return t.name == name; });
    // Parts still on the removed clip lose their cue marker.
    for (const auto& part : parts_)
        if (part->GetAnimation() && part->GetCurrentClip() == name)
            part->GetAnimation()->ClearFrameMarker();
}

void TCItem::Arm(const Timing& timing)
{
    scheduled_.armed = true;
    // The pause is drawn by RandomFloat between the record's two bounds.
    scheduled_.countdown = RandomFloat(timing.minPause, timing.maxPause);
    scheduled_.name = timing.name;
}

void TCItem::ScheduleAnimation(TCItemPart*, const std::string& name)
{
    if (const Timing* timing = FindTiming(name))
        Arm(*timing);
}

void TCItem::ArmAnimation(const std::string& name)
{
    const Timing* timing = FindTiming(name);
    if (!timing)
        return;
    Arm(*timing);
    for (const auto& part : parts_)
        if (part->GetAnimation())
            part->GetAnimation()->SetFrameMarker(timing->cueFrame);
}

void TCItem::SendEffectEvent(const char* name)
{
    if (effect_)
        effect_->RunEvent(name);
    for (const auto& part : parts_)
        part->RunEvent(name);
}

void TCItem::SetVisible(bool visible)
{
    const char* event = visible ? "onshow" : "onhide";
    // When the effect has a handler for the event, visibility is left to it; otherwise the flag
    // changes at once.
    if (effect_ && effect_->HasEvent(event))
        effect_->RunEvent(event);
    else
        SetEffectVisible(visible);
    for (const auto& part : parts_)
        part->SetVisible(visible);
}

TCItemPart* TCItem::FindPart(const std::string& name, int index) const
{
    for (const auto& part : parts_)
        if (part->GetName() == name && index-- == 0)
            return part.get();
    return nullptr;
}

Nubra::Point TCItem::GetScreenPoint(Nubra::Point point) const
{
    // Position (100,50), offset (4,-2) and point (3,3) give (107,51).
    return {position_.x + offset_.x + point.x, position_.y + offset_.y + point.y};
}

void TCItem::SetDelayedNotify(float delay, int code)
{
    notifyDelay_ = delay;
    notifyCode_ = code;
}

void TCItem::ApplyUpgrade(const std::string& skin)
{
    SetSkin(skin, true);
    ReapplyAnimation(animation_);
}

void TCItem::RegisterZOrder(TCZOrderSolver& solver)
{
    for (const auto& part : parts_) {
        // Held items are skipped here because a walker places them in depth itself.
        if (part->GetName() == "held_items")
            continue;
        if (part->IsZOver())
            solver.RegisterOverPart(*part);
        else
            solver.RegisterPart(*part);
    }
}

void TCItem::ResetAnimation()
{
    for (const auto& part : parts_)
        part->ReleaseClipImages();
}

bool TCItem::OnUse(TCItem* other, bool testOnly)
{
    TCItem* owner = FindItemByName(GetPlaceOwner(name_));
    // Without an owner, or when the object owns itself, the use fails.
    return owner && owner != this && owner->OnUse(other, testOnly);
}

void TCItem::Update()
{
    // Effect timers run even while the object is inactive or hidden, so an effect started by
    // SetVisible keeps running before visible_ turns true.
    if (effect_)
        effect_->UpdateTimers(gFrameTime);
    if (!active_ || !visible_)
        return;
    for (const auto& part : parts_)
        part->Update();
    RunScheduler();
    RunDelayedNotify();
}

void TCItem::RunScheduler()
{
    if (!scheduled_.armed)
        return;
    scheduled_.countdown -= gFrameTime;
    if (scheduled_.countdown > 0.0f)
        return;
    // A record removed meanwhile leaves the scheduler armed and silent.
    const Timing* timing = FindTiming(scheduled_.name);
    if (!timing)
        return;
    // The replay plays looped, puts the cue marker back on every part's clip and resumes it.
    PlayLoopedAnimation(timing->name);
    for (const auto& part : parts_) {
        if (TCAnimController* animation = part->GetAnimation()) {
            animation->SetFrameMarker(timing->cueFrame);
            animation->Resume();
        }
    }
    scheduled_.armed = false;
}

void TCItem::RunDelayedNotify()
{
    if (notifyDelay_ <= 0.0f)
        return;
    // With BossSlowSpeed, a delay of 1 second takes 10 seconds of frame time.
    notifyDelay_ -= DebugSettings().BossSlowSpeed ? gFrameTime / 10.0f : gFrameTime;
    if (notifyDelay_ > 0.0f)
        return;
    // Zeroing before Notify means IsNotifyPending is already false, and a new delay that Notify
    // sets is kept.
    notifyDelay_ = 0.0f;
    Notify(notifyCode_);
}
