/*
 * Implements the boss that the player steers. It keeps per-person parameters read from XML,
 * decides what each use of a target does, and picks clips that match what its two hands hold. A
 * use arrives twice through OnUse. The test call plans an Exchange with Plan and its per-kind
 * helpers, touches no hands, and keeps the plan in exchange_. The real call commits that kept
 * plan, changing hands, the worker's slot, the wash timer, the rush bonus, the sound and the clip.
 * Update tracks the start and end of walks and counts down the wash and the speed bonus.
 * BindPerson must run before held items can show, since it collects the held parts and copies the
 * parameters.
 */
#include "game/sim/TCBoss.h"

#include <algorithm>
#include <map>

#include "engine/core/EngineHelpers.h"
#include "engine/core/GameClock.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "game/sim/Products.h"
#include "game/sim/ServeCounterparts.h"
#include "game/sim/TCBoardCore.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCPeriodItem.h"
#include "game/sim/TCZOrderSolver.h"
#include "game/sim/TutorialPort.h"

namespace {

// Built on first use. Pointers handed out by FindPersParams point into this map and stop being
// valid when LoadPersParams or ClearPersParams clears it.
std::map<std::string, TCPersParams>& AllParams()
{
    static std::map<std::string, TCPersParams> params;
    return params;
}

// IsIdleClip, ResetAnimation and SetActive's idle timing all read this one list, so a new idle
// clip must be added here.
constexpr const char* kIdleClips[] = {"boss_idle_empty1", "boss_idle_empty2", "boss_idle_second", "boss_idle_full",
                                      "boss_idle_full_second"};
// Further "held_items" parts are ignored. ShowHeldItems gives part i the item of hand i, so any
// third and fourth parts stay hidden.
constexpr size_t kMaxHeldParts = 4;
// A ghost every step while the bonus runs, each fading within 0.14 s.
constexpr float kTrailRate = 500.0f;
// Every SetTrail call passes the same rate and period, so turning the trail on and off always uses
// matching settings.
constexpr float kTrailPeriod = 0.01f;

// The boss's own idea of what it can take from: the machines by name, and every periodic source.
bool IsMaterial(const TCItem* target)
{
    // Any TCPeriodItem counts whatever its name. Other items count only if they carry one of these
    // names.
    static const char* const kNames[] = {"candymachine", "colamachine", "coffeemachine", "super_material"};
    return dynamic_cast<const TCPeriodItem*>(target) ||
           std::any_of(std::begin(kNames), std::end(kNames), [&](const char* name) { return target->HasName(name); });
}

// Tested in order. A material that matches none of the three machines, such as "super_material" or
// a periodic source, gets the generic take sound.
const char* MaterialSound(const TCItem* target)
{
    if (target->HasName("colamachine"))
        return "soda_mashine";
    if (target->HasName("coffeemachine"))
        return "coffe_mashine";
    if (target->HasName("candymachine"))
        return "candy";
    return "boss_take_item";
}

bool IsClientPlace(const std::string& name)
{
    // Matches names such as "client_place03" and "client_sit_place1". Plan tries this only after
    // the material, wash stand, trash and tray checks fail.
    return name.starts_with("client_place") || name.starts_with("client_sit_place");
}

// Used only for log lines. Any value other than kPrimary is labelled SECONDARY.
const char* HandName(int hand) { return hand == TCBoss::kPrimary ? "PRIMARY" : "SECONDARY"; }

} // namespace

void LoadPersParams(pugi::xml_node config)
{
    // Clearing first means a person missing from the new configuration is no longer found. It also
    // invalidates every pointer from earlier FindPersParams calls.
    ClearPersParams();
    ForEachNode(config, "perses/pers", [](pugi::xml_node node) {
        std::string name;
        XmlGetString(node, "name", name);
        TCPersParams& params = AllParams()[name];
        // The reset means a second record with the same name replaces the first completely and
        // inherits none of its values.
        params = {};
        XmlGetFloat(node, "wash_time", params.washTime);
        XmlGetFloat(node, "speed_add_upgrade", params.speedAddUpgrade);
        XmlGetFloat(node, "speed_add_bonus", params.speedAddBonus);
        XmlGetFloat(node, "bonus_speed_time3", params.bonusSpeedTime3);
        XmlGetFloat(node, "bonus_speed_time4", params.bonusSpeedTime4);
        ReadIdleTiming(node, "idle_rastart_time_min", "idle_rastart_time_max", params.idle);
        return true;
    });
}

void ClearPersParams() { AllParams().clear(); }

const TCPersParams* FindPersParams(const std::string& name)
{
    const auto found = AllParams().find(name);
    // Null means no record exists for that name. BindPerson then warns and runs without extras.
    return found != AllParams().end() ? &found->second : nullptr;
}

void TCBoss::BindPerson()
{
    TCMoveItem::BindPerson();
    // May be null. RegisterZOrder then registers no held parts under the body.
    body_ = FindPart("boss");
    heldParts_.clear();
    for (const auto& part : parts_)
        if (part->GetName() == "held_items" && heldParts_.size() < kMaxHeldParts) {
            part->SetEffectVisible(false);
            heldParts_.push_back(part.get());
        }
    // Reset first, so that rebinding to a name with no record drops the old values. Without
    // parameters there is no speed upgrade, no speed bonus and no wash time.
    params_.reset();
    if (const TCPersParams* params = FindPersParams(name_))
        params_ = *params;
    else
        WriteLog("WARNING: No parameters for '%s'", name_.c_str());
}

void TCBoss::RegisterZOrder(TCZOrderSolver& solver)
{
    TCMoveItem::RegisterZOrder(solver);
    if (body_)
        for (TCItemPart* held : heldParts_)
            solver.RegisterChild(*body_, *held);
}

void TCBoss::SetActive(bool active)
{
    TCMoveItem::SetActive(active);
    // Cleared even when the boss is deactivated, so a later Update starts a new walk clip cleanly.
    walking_ = false;
    if (!active)
        return;
    // Without parameters the idle clips get default timing.
    AddIdleTiming(*this, kIdleClips, params_ ? params_->idle : TCIdleTiming{});
    hands_ = {};
    exchange_ = {};
    bonusOn_ = false;
    bonusLeft_ = 0.0f;
    washLeft_ = 0.0f;
    SetTrail(false, kTrailRate, kTrailPeriod);
    // Hides every held part, since both hands were just emptied, then starts an empty-handed idle
    // clip.
    ShowHeldItems();
    PlayIdleClip();
}

void TCBoss::Notify(int code)
{
    // Any other notification code is ignored.
    if (code == kNotifyArrived)
        PlayIdleClip();
    else if (code == kNotifyWalkEnded)
        walking_ = false;
}

bool TCBoss::IsIdleClip(const std::string& name)
{
    return std::find(std::begin(kIdleClips), std::end(kIdleClips), name) != std::end(kIdleClips);
}

bool TCBoss::FitsHands(const std::string& idleClip) const
{
    // Empty hands may use either empty clip. Otherwise IdleClip takes the ClipByHands path, which
    // spends no random draw.
    if (hands_[kPrimary].empty() && hands_[kSecondary].empty())
        return idleClip == "boss_idle_empty1" || idleClip == "boss_idle_empty2";
    return idleClip == IdleClip();
}

void TCBoss::ScheduleAnimation(TCItemPart* part, const std::string& name)
{
    // The hands may have changed since the clip began; the replay shows them as they are, chosen
    // without a draw of chance, so that the game's own draws come out as before.
    const bool stale = IsIdleClip(name) && !FitsHands(name);
    // Non-idle clips pass through unchanged. A stale idle clip is replaced by the one the hands
    // call for, and empty hands always get "boss_idle_empty1". For example, a replay of
    // "boss_idle_full" after the primary hand was emptied while the secondary hand still holds
    // something becomes "boss_idle_second".
    TCMoveItem::ScheduleAnimation(
        part, stale ? ClipByHands("boss_idle_full_second", "boss_idle_full", "boss_idle_second", "boss_idle_empty1")
                    : name);
}

void TCBoss::PlayLoopedAnimation(const std::string& name)
{
    // walking_ is set by Update when a move begins, so the walk clip is not cut off mid-walk.
    if (walking_ && IsIdleClip(name))
        return;
    TCMoveItem::PlayLoopedAnimation(name);
}

void TCBoss::ResetAnimation()
{
    TCMoveItem::ResetAnimation();
    // Removes the idle timings that SetActive added through AddIdleTiming.
    for (const char* clip : kIdleClips)
        RemoveAnimationTiming(clip);
    walking_ = false;
    bonusOn_ = false;
    bonusLeft_ = 0.0f;
    SetTrail(false, kTrailRate, kTrailPeriod);
}

float TCBoss::GetMoveSpeed() const
{
    float speed = TCMoveItem::GetMoveSpeed();
    // Without parameters only the base speed applies, even while a bonus runs.
    if (!params_)
        return speed;
    if (gGameBoard && gGameBoard->IsUpgradeActive("boss", "speed"))
        speed += params_->speedAddUpgrade;
    if (bonusOn_)
        speed += params_->speedAddBonus;
    return speed;
}

void TCBoss::StartSpeedBonus(float seconds)
{
    // With 3 s left, StartSpeedBonus(2) keeps 3 s and StartSpeedBonus(5) sets 5 s. When no bonus
    // runs, the new length is taken as it is.
    bonusLeft_ = bonusOn_ ? std::max(bonusLeft_, seconds) : seconds;
    bonusOn_ = true;
    SetTrail(true, kTrailRate, kTrailPeriod);
}

void TCBoss::Update()
{
    // The base update runs first, so IsMoving reflects this frame's movement.
    TCMoveItem::Update();
    // The walk clip and the step sound start once, at the first moving frame. The sound is chosen
    // by whether a bonus runs at that moment and does not change if a bonus starts mid-walk.
    if (IsMoving() && !walking_) {
        walking_ = true;
        PlayLoopedAnimation(MoveClip());
        PlayGameSound(bonusOn_ ? "boss_steps_fast" : "boss_steps");
    } else if (!IsMoving()) {
        walking_ = false;
    }
    // Clamped at zero, so IsBusy and IsWashing turn false exactly when the time runs out.
    washLeft_ = std::max(0.0f, washLeft_ - gFrameTime);
    if (bonusOn_) {
        bonusLeft_ -= gFrameTime;
        // The bonus ends in the frame that reaches zero, and any overshoot is discarded.
        if (bonusLeft_ <= 0.0f) {
            bonusOn_ = false;
            bonusLeft_ = 0.0f;
            SetTrail(false, kTrailRate, kTrailPeriod);
        }
    }
}

std::string TCBoss::ClipByHands(const char* both, const char* primary, const char* secondary, const char* none) const
{
    // Maps the four combinations of filled hands to the four clip names. The primary hand decides
    // first.
    const bool inPrimary = !hands_[kPrimary].empty(), inSecondary = !hands_[kSecondary].empty();
    if (inPrimary)
        return inSecondary ? both : primary;
    return inSecondary ? secondary : none;
}

std::string TCBoss::IdleClip() const
{
    // Empty hands idle one of two ways; only then is a draw spent.
    if (hands_[kPrimary].empty() && hands_[kSecondary].empty())
        return RandomInt(0, 2) == 0 ? "boss_idle_empty1" : "boss_idle_empty2";
    // The "" choice for no items is never reached, because the empty case returns above.
    return ClipByHands("boss_idle_full_second", "boss_idle_full", "boss_idle_second", "");
}

std::string TCBoss::MoveClip() const
{
    return ClipByHands("boss_move_full_second", "boss_move_full", "boss_move_second", "boss_move_empty");
}

void TCBoss::PlayIdleClip() { SetAnimation(IdleClip(), false); }

void TCBoss::SetHand(int hand, const std::string& item)
{
    // hand must be kPrimary or kSecondary, since it indexes the two-element hands_.
    hands_[hand] = item;
    ShowHeldItems();
}

void TCBoss::ShowHeldItems()
{
    for (size_t i = 0; i < heldParts_.size(); ++i) {
        const std::string& item = i < hands_.size() ? hands_[i] : std::string();
        // A part is shown only when its hand holds something and the part can play a clip of that
        // name. An item with no matching clip leaves its part hidden.
        const bool shown = !item.empty() && heldParts_[i]->PlayAnimation(item, false);
        heldParts_[i]->SetEffectVisible(shown);
    }
}

int TCBoss::FreeHand() const
{
    // The primary hand is preferred. The result is -1 when both hands are full.
    if (hands_[kPrimary].empty())
        return kPrimary;
    return hands_[kSecondary].empty() ? kSecondary : -1;
}

bool TCBoss::CanTakeProduct(const std::string& product) const
{
    // True when a hand is free, or when some held item joins with product into a nonempty code.
    return FreeHand() >= 0 || std::any_of(hands_.begin(), hands_.end(), [&](const std::string& held) {
               return !JoinForClient(held, product).empty();
           });
}

bool TCBoss::OnUse(TCItem* target, bool testOnly)
{
    // Only a refused plan's rush is applied at test time. For example, full hands at a machine
    // reset the rush bonus at once. An accepted plan's rush waits for Commit.
    if (testOnly) {
        exchange_ = Plan(target);
        if (!exchange_.accepted)
            ApplyRush(exchange_.rush);
        return exchange_.accepted;
    }
    // The target has already carried out its side: what the test saw is what counts.
    if (exchange_.target != target)
        exchange_ = Plan(target);
    const bool accepted = exchange_.accepted;
    if (accepted)
        Commit(exchange_);
    // Cleared, so a later real call that had no test of its own plans afresh.
    exchange_ = {};
    return accepted;
}

TCBoss::Exchange TCBoss::Plan(TCItem* target) const
{
    // A target that matches no kind is refused with no rush, so nothing at all happens.
    Exchange exchange;
    if (IsMaterial(target))
        exchange = PlanMaterial(target);
    else if (target->HasName("wash_stand"))
        exchange = PlanWashStand();
    else if (target->HasName("trash_bin"))
        exchange = PlanTrash();
    else if (target->HasName("tray"))
        exchange.accepted = true;
    else if (IsClientPlace(target->GetName()))
        exchange = PlanClient(target);
    else if (target->GetName().starts_with("table"))
        exchange = PlanWorker(target);
    // Recorded so that OnUse can tell whether a kept plan belongs to this target.
    exchange.target = target;
    return exchange;
}

bool TCBoss::WaitsFor(const TCPickItem& target) const
{
    if (!IsClientPlace(target.GetName()))
        return false;
    const auto* client = dynamic_cast<const TCIBossClient*>(FindItemByName(GetPlaceOwner(target.GetName())));
    // Only a guest's place counts, and only while the guest who owns it is a boss client that is
    // still deciding.
    return client && client->IsDeciding();
}

void TCBoss::PlaceProduct(Exchange& exchange, const std::string& product) const
{
    exchange.product = product;
    // The primary hand is tried before the secondary, and a join wins over a free hand. If the
    // primary hand holds "cola" and JoinForClient("cola", product) returns a nonempty code, the
    // primary hand gets that code and joinedWith records "cola".
    for (int hand : {kPrimary, kSecondary}) {
        std::string joined = JoinForClient(hands_[hand], product);
        if (!joined.empty()) {
            exchange.hand = hand;
            exchange.joinedWith = hands_[hand];
            exchange.handItem = std::move(joined);
            return;
        }
    }
    // With no join the product goes to a free hand. This leaves hand at -1 when both hands are
    // full, and callers refuse in that case.
    exchange.hand = FreeHand();
    exchange.handItem = product;
}

TCBoss::Exchange TCBoss::PlanMaterial(const TCItem* target) const
{
    Exchange exchange;
    // A machine's product joins what a hand holds as a worker's does: a guest who wants both
    // cannot know in which order they were fetched.
    PlaceProduct(exchange, target->GetThing().empty() ? target->GetName() : target->GetThing());
    if (exchange.hand < 0) {
        exchange.rush = Rush::kReset;
        return exchange;
    }
    exchange.accepted = true;
    exchange.rush = Rush::kServe;
    exchange.sound = MaterialSound(target);
    return exchange;
}

TCBoss::Exchange TCBoss::PlanWashStand() const
{
    Exchange exchange;
    // The reset applies either way. A refusal applies it at test time, and taking the brush
    // applies it at commit.
    exchange.rush = Rush::kReset;
    exchange.hand = FreeHand();
    if (exchange.hand < 0)
        return exchange;
    exchange.accepted = true;
    // The brush is the item "wash". PlanWorker later looks for it in either hand.
    exchange.handItem = "wash";
    exchange.sound = "take_brush";
    return exchange;
}

TCBoss::Exchange TCBoss::PlanTrash() const
{
    Exchange exchange;
    // The secondary hand is emptied first, and only one hand per use. Commit writes the empty
    // handItem into that hand. With both hands empty the trash is refused without any rush change.
    exchange.hand = !hands_[kSecondary].empty() ? kSecondary : !hands_[kPrimary].empty() ? kPrimary : -1;
    if (exchange.hand < 0)
        return exchange;
    exchange.accepted = true;
    exchange.rush = Rush::kReset;
    exchange.sound = "make_trash";
    return exchange;
}

TCBoss::Exchange TCBoss::PlanClient(const TCItem* place) const
{
    Exchange exchange;
    const TCItem* owner = FindItemByName(GetPlaceOwner(place->GetName()));
    const auto* client = dynamic_cast<const TCIBossClient*>(owner);
    // A missing or hidden owner refuses the visit and resets the rush bonus.
    if (!client || !owner->IsVisible()) {
        exchange.rush = Rush::kReset;
        return exchange;
    }
    // A client showing no order takes the visit; the client takes its item out of the hand itself.
    exchange.accepted =
        client->GetWantedItem().empty() || client->WantsItem(hands_[kPrimary], hands_[kSecondary]);
    if (exchange.accepted)
        exchange.rush = Rush::kServe;
    return exchange;
}

TCBoss::Exchange TCBoss::PlanWorker(const TCItem* table) const
{
    Exchange exchange;
    TCItem* owner = FindItemByName(GetPlaceOwner(table->GetName()));
    auto* worker = dynamic_cast<TCIBossWorker*>(owner);
    // A place without an active worker is refused without any rush change.
    if (!worker || !owner->IsActive())
        return exchange;
    exchange.worker = worker;
    for (int hand : {kPrimary, kSecondary})
        if (hands_[hand] == "wash") {
            // The worker cleans its table with it.
            exchange.accepted = true;
            // handItem stays empty, so Commit empties the hand holding the brush and starts
            // washLeft_. There is no rush change and no sound.
            exchange.hand = hand;
            exchange.washes = true;
            return exchange;
        }
    // The boss's hands stay unchanged. At commit the worker's slot is set to "0000" and a serve is
    // counted.
    if (!worker->IsProductReady()) {
        exchange.accepted = true;
        exchange.workerSlot = "0000";
        exchange.rush = Rush::kServe;
        return exchange;
    }
    PlaceProduct(exchange, worker->GetProductSlot());
    if (exchange.hand < 0) {
        exchange.rush = Rush::kReset;
        return exchange;
    }
    exchange.accepted = true;
    // An empty string that is present clears the slot at commit. A workerSlot with no value leaves
    // the slot untouched.
    exchange.workerSlot = "";
    exchange.rush = Rush::kServe;
    exchange.sound = "boss_take_item";
    return exchange;
}

void TCBoss::Commit(const Exchange& exchange)
{
    // Applied before anything changes, so the tutorial sees the exchange itself.
    ApplyTutorialRule(kTutorialExchange);
    if (!exchange.joinedWith.empty()) {
        const char* hand = HandName(exchange.hand);
        WriteLog("\n%s HAND Joining parts:'%s', '%s'", hand, exchange.joinedWith.c_str(), exchange.product.c_str());
        WriteLog("%s HAND Result:'%s'\n", hand, exchange.handItem.c_str());
    }
    // hand -1 means the plan leaves both hands alone, as for a tray, a client or an unready
    // worker.
    if (exchange.hand >= 0)
        hands_[exchange.hand] = exchange.handItem;
    // Tests whether a slot value is present, not whether it is empty, so "" is still written.
    if (exchange.worker && exchange.workerSlot)
        exchange.worker->SetProductSlot(*exchange.workerSlot);
    // Without parameters the wash starts no timer, so the boss is not held at the table.
    if (exchange.washes && params_)
        washLeft_ = params_->washTime;
    ApplyRush(exchange.rush);
    if (exchange.sound)
        PlayGameSound(exchange.sound);
    // Refreshes the held parts and the idle clip to match the hands just changed.
    ShowHeldItems();
    PlayIdleClip();
}

void TCBoss::ApplyRush(Rush rush) const
{
    // Without a board no rush is counted or reset.
    if (!gGameBoard)
        return;
    if (rush == Rush::kServe)
        gGameBoard->CountRushServe();
    else if (rush == Rush::kReset)
        gGameBoard->ResetRushBonus();
}
