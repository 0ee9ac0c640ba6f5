/*
 * Implements the guests: single guests at bar places and seated groups at tables. Both share one
 * state machine: waiting, thinking, eating and gone. Patience drains while a guest waits, scandals
 * drain everyone else, and each visit ends with a payment or a loss. Registries kept in a
 * never-freed ClientLists hold the present guests in order of arrival, the free bar places and
 * tables in order of release, and guests by name. The spawn functions take the first free place of
 * the right kind, apply the skin or the members, and call BeginVisit. The boss serves through
 * OnUse, and Update drives patience, scandals and state timers each frame.
 */
#include "game/sim/TCClient.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/TCDebugSettings.h"
#include "game/sim/TCBoardCore.h"
#include "game/sim/TCClientBoard.h"
#include "game/sim/TCEventQueue.h"
#include "game/sim/TCIHands.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TutorialPort.h"

namespace {

// Indexed by mood: green, yellow, then red. BeginVisit passes this list to AddIdleTiming.
constexpr const char* kMoodClips[] = {"idle_green", "idle_yellow", "discontent"};
// The hover clips, plus "scandal". A repeat of any of them is sent back to the state's own clip by
// ScheduleAnimation.
constexpr const char* kDirectClips[] = {"direct_green", "direct_yellow", "scandal"};
// The parts that each group member's skin is applied to, per member index.
constexpr const char* kMemberParts[] = {"client_sitting_up", "client_sitting_down", "client_sitting_head"};

struct ClientLists {
    // In order of arrival. EnterQueue appends a client only while present_ is false, so no client
    // is listed twice.
    std::list<TCClient*> present;
    // Places without a visit, in the order they became free.
    std::list<TCClientStand*> freeStands;
    std::list<TCClientSit*> freeTables;
    // Holds the first client loaded under each name. The destructor removes the entry only if it
    // still points to that client.
    std::map<std::string, TCClient*> named;
};

// Never destroyed: clients of the run's item list leave it during static destruction.
ClientLists& Lists()
{
    static auto* lists = new ClientLists;
    return *lists;
}

template <class Client>
void PutLast(std::list<Client*>& list, Client* client)
{
    // Removing first keeps each place in the list at most once and moves it to the back.
    list.remove(client);
    list.push_back(client);
}

bool IsOneOf(const std::string& name, const auto& names)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Hides or shows a place's part only when it changes, so its effect runs once. The part's own flag
// decides: a part of a place not in play yet is not shown, but would be once the place is.
void ShowPart(TCItemPart* part, bool show)
{
    // Null parts are skipped. Comparing with IsDrawable stops the same visibility being set twice.
    if (part && part->IsDrawable() != show)
        part->SetVisible(show);
}

// The first free place of a kind, unless its pause still runs.
template <class Client>
Client* TakeFreePlace(std::list<Client*>& free)
{
    // Only the front place is checked. A paused front place blocks its whole kind until the pause
    // ends, even when a later place is free.
    if (free.empty() || free.front()->IsPlacePaused())
        return nullptr;
    Client* client = free.front();
    free.pop_front();
    return client;
}

template <class Client>
bool AnyActive()
{
    // Scans the whole item list on every call.
    for (const auto& item : GetItemList().GetItems())
        if (dynamic_cast<Client*>(item.get()) && item->IsActive())
            return true;
    return false;
}

// Why an arrival can never come in; empty when it can.
std::string Unplaceable(const TCEvent& event, bool stands, bool tables)
{
    // Only the "client" and "family" types are checked, and any other type is reported as
    // placeable.
    if (event.type == "client") {
        if (!stands)
            return "the level has no bar place";
        if (!IsClientSkin(event.persons[0]))
            return "person1=\"" + event.persons[0] + "\" names no client skin";
    } else if (event.type == "family") {
        if (!tables)
            return "the level has no table";
        // A group needs only one of its persons to name a known skin.
        if (std::none_of(event.persons.begin(), event.persons.end(), IsClientSkin))
            return "none of person1 to person4 names a client skin";
    }
    return {};
}

} // namespace

// Null when there is no board or the board is of another kind. Every caller checks for that.
TCClientBoard* GetClientBoard() { return dynamic_cast<TCClientBoard*>(gGameBoard); }

// ---- TCClient ----

TCClient::~TCClient()
{
    Lists().present.remove(this);
    const auto named = Lists().named.find(name_);
    if (named != Lists().named.end() && named->second == this)
        Lists().named.erase(named);
}

void TCClient::LoadFromXml(pugi::xml_node node)
{
    TCItem::LoadFromXml(node);
    // try_emplace keeps a client that was already registered under this name.
    Lists().named.try_emplace(name_, this);
}

void TCClient::SetActive(bool active)
{
    active_ = active;
    // Vanish drops any visit in progress. Clearing the pause lets a freshly activated place be
    // taken at once.
    Vanish();
    placePause_.Set(0.0f);
    if (!active)
        return;
    // An active place shows nothing until BeginVisit makes it visible.
    SetVisible(false);
    moneyPart_ = FindPart("client_money");
    if (moneyPart_)
        moneyPart_->SetVisible(false);
}

void TCClient::Vanish()
{
    // Leaves the free-place lists alone. Callers such as SetActive manage those.
    Lists().present.remove(this);
    present_ = false;
    state_ = kGone;
    visit_.reset();
    wanted_.clear();
    scandalBubble_.Set(0.0f);
    readyTimer_.Set(0.0f);
    ShowParts(false);
}

void TCClient::EnterQueue()
{
    if (!present_)
        Lists().present.push_back(this);
    present_ = true;
}

void TCClient::LeaveQueue()
{
    Lists().present.remove(this);
    present_ = false;
    const TCClientBoard* board = GetClientBoard();
    // LeaveQueue in each subclass then appends the place to its free list. While this pause runs,
    // TakeFreePlace will not hand out that place from the front.
    placePause_.Set(board ? board->GetClientPause() : 0.0f);
}

std::string TCClient::GetPlaceName() const { return GetClientPlace(name_); }

void TCClient::BeginVisit(const TCEvent& event, float patience, const TCClientParams& type)
{
    type_ = type;
    // The copy is scaled, not the shared type. A patienceSpeed of 2 with hurry 1.5 drains 3 points
    // a second.
    type_->patienceSpeed *= event.hurry;
    // An overridden type starts at its own patience. Either value is clamped to 0..100, so 130
    // becomes 100.
    patience_ = std::clamp(type.overridden ? type.startPatience : patience, 0.0f, 100.0f);
    vip_ = event.vip;
    // The orders are copied, and next starts at the first one.
    visit_ = std::make_shared<Visit>(Visit{{event.orders.begin(), event.orders.end()}, 0});
    wanted_.clear();
    AddIdleTiming(*this, kMoodClips, type.idle);
    EnterQueue();
    // Set once per visit. Only ChangePatience clears it, when patience falls below zero.
    satisfied_ = true;
    scandalTimer_.Set(type.scandalInterval);
    scandalBubble_.Set(0.0f);
    readyTimer_.Set(0.0f);
    SetVisible(true);
    ShowParts(true);
    if (moneyPart_) {
        // The money lies on the counter only once it is paid.
        moneyPart_->PlayAnimation("pack", false);
        moneyPart_->SetEffectVisible(false);
    }
    // Waiting with no order means the boss's first visit hears the order.
    SetState(kWaiting);
    // Overrides the mood clip that SetState just chose.
    SetAnimation("direct_green", false);
    PlayGameSound("client_spawn");
}

void TCClient::RestartVisit()
{
    // Does nothing for a guest who is gone or has no visit.
    if (state_ == kGone || !visit_)
        return;
    visit_->next = 0;
    wanted_.clear();
    stateTimer_.Set(0.0f);
    SetState(kWaiting);
}

void TCClient::SetState(int state)
{
    // A SetState call made while one is already running is ignored. The state then stays as the
    // outer call set it.
    if (inSetState_)
        return;
    inSetState_ = true;
    const int old = state_;
    state_ = state;
    switch (state) {
    case kGone:
        // The leaving steps run once per visit. If the leaving clip cannot be set, the guest is
        // hidden at once.
        if (old != kGone) {
            if (!SetAnimation(satisfied_ ? "go_happy" : "go_unhappy", false))
                SetVisible(false);
            ShowParts(false);
            LeaveQueue();
            visit_.reset();
            wanted_.clear();
            scandalBubble_.Set(0.0f);
        }
        break;
    case kWaiting:
        // SetState(state_) with kWaiting refreshes the mood clip after patience crosses a level.
        SetAnimation(MoodClip(), false);
        break;
    case kThinking:
        // The timer starts only on entering the state, so repeating SetState(kThinking) does not
        // restart it.
        if (old != kThinking)
            stateTimer_.Set(type_->decisionTime);
        SetAnimation("idle_thinking", false);
        break;
    case kEating:
        if (old != kEating)
            stateTimer_.Set(type_->eatingTime);
        SetAnimation("eating_process", false);
        break;
    default:
        break;
    }
    inSetState_ = false;
}

std::string TCClient::MoodClip() const
{
    const TCClientConfig& config = GetClientConfig();
    // The tests are strict, so patience exactly at greenLevel shows yellow.
    if (patience_ > config.greenLevel)
        return "idle_green";
    if (patience_ > config.yellowLevel)
        return "idle_yellow";
    return "discontent";
}

bool TCClient::PlaysDirectClip() const { return IsOneOf(GetCurrentAnimation(), kDirectClips); }

void TCClient::ScheduleAnimation(TCItemPart* part, const std::string& name)
{
    // The leaving clip plays only once. When it is scheduled again, the guest is hidden instead.
    if (state_ == kGone && (name == "go_happy" || name == "go_unhappy")) {
        SetVisible(false);
        return;
    }
    // A direct clip that would repeat hands back to the state's own clip, which for a waiting
    // guest is the mood clip.
    if (state_ != kGone && IsOneOf(name, kDirectClips) && name == GetCurrentAnimation()) {
        SetState(state_);
        return;
    }
    TCItem::ScheduleAnimation(part, name);
}

void TCClient::SetMouseOver(Nubra::Point point, bool over)
{
    TCItem::SetMouseOver(point, over);
    if (over && state_ == kWaiting && !PlaysDirectClip())
        SetAnimation(patience_ > GetClientConfig().yellowLevel ? "direct_green" : "direct_yellow", false);
}

float TCClient::ChangePatience(float delta)
{
    // The tutorial can block losses but never gains.
    if (delta < 0.0f && TutorialForbids(kTutorialActionPatience))
        delta = 0.0f;
    const bool frozen = IsStatusFrozen();
    const float old = patience_;
    // A freeze blocks only losses, and gains still apply.
    if (!(frozen && delta < 0.0f))
        patience_ += delta;
    // Only falling below zero marks the guest unsatisfied. Landing on exactly 0 does not.
    if (patience_ < 0.0f) {
        patience_ = 0.0f;
        satisfied_ = false;
    } else if (patience_ >= 100.0f) {
        patience_ = 100.0f;
    }
    const TCClientConfig& config = GetClientConfig();
    for (float level : {config.redLevel, config.yellowLevel, config.greenLevel}) {
        // Crossing any level refreshes the clip. Patience going from 35 to 28 with yellowLevel 30
        // crosses yellow, so SetState runs.
        if ((old > level) != (patience_ > level)) {
            if (state_ != kGone)
                SetState(state_);
            break;
        }
    }
    return patience_;
}

bool TCClient::WantsItem(const std::string& item) const
{
    // An empty item never matches. "super" or the FoodAll debug setting matches any order.
    return !item.empty() && (item == wanted_ || item == "super" || DebugSettings().FoodAll);
}

// next never passes the size, since ShowOrder reads an order only when one is left.
size_t TCClient::GetOrdersLeft() const { return visit_ ? visit_->orders.size() - visit_->next : 0; }

// Uses the same strict thresholds as MoodClip, but with the given type. This lets a group price
// each member separately.
int TCClient::MoneyOf(const TCClientParams& type) const
{
    const TCClientConfig& config = GetClientConfig();
    if (patience_ > config.greenLevel)
        return type.moneyGreen;
    if (patience_ > config.yellowLevel)
        return type.moneyYellow;
    return type.moneyRed;
}

void TCClient::Update()
{
    TCItem::Update();
    if (!active_)
        return;
    if (!HasStatus())
        return;
    // The ice bonus holds scenes back as long as it holds patience.
    if (IsStatusFrozen())
        scandalTimer_.Extend(gFrameTime);
    // An unsatisfied waiting guest leaves in the next frame, before any more drain.
    if (state_ == kWaiting && !satisfied_) {
        GiveUp();
        return;
    }
    if (state_ == kWaiting)
        ChangePatience(-type_->patienceSpeed * gFrameTime);
    RunScandal();
    RunTimers();
}

void TCClient::RunScandal()
{
    // A scandal needs patience at or below scandalLevel and an expired interval.
    if (patience_ > type_->scandalLevel || scandalTimer_.IsPending())
        return;
    const TCClientConfig& config = GetClientConfig();
    scandalTimer_.Set(type_->scandalInterval);
    // Mode 2 lowers every other present guest by scandalEffect. That can send some of them away.
    ChangeAllPatience(2, config.scandalEffect, this);
    scandalBubble_.Set(config.scandalBubbleTime);
    // The bubble shows in any state. The clip and the sound play only for a waiting guest who is
    // not already making a scene.
    if (state_ == kWaiting && GetCurrentAnimation() != "scandal") {
        SetAnimation("scandal", false);
        PlayGameSound("client_scandal");
    }
}

void TCClient::RunTimers()
{
    // When the state timer ends, a thinking guest shows the next order, and a satisfied eating
    // guest pays and moves on.
    if (stateTimer_.IsPending())
        return;
    if (state_ == kThinking) {
        ShowOrder();
    } else if (state_ == kEating) {
        // Others' scenes may have worn the group's patience out while it ate: it leaves then,
        // charged once, rather than paying a loss at the table and ordering again.
        if (!satisfied_) {
            GiveUp();
            return;
        }
        Pay();
        NextOrder();
    }
}

void TCClient::GiveUp()
{
    if (TCClientBoard* board = GetClientBoard())
        board->ClearClientFlag();
    // satisfied_ is false on every path into GiveUp, so Pay charges the loss.
    Pay();
    SetState(kGone);
}

void TCClient::ShowOrder()
{
    // A guest with no orders left leaves instead of showing one.
    if (GetOrdersLeft() == 0) {
        SetState(kGone);
        return;
    }
    wanted_ = visit_->orders[visit_->next++];
    // Serving before this timer ends triggers OnBonusCall in Serve.
    readyTimer_.Set(type_->readyTime);
    PlayGameSound("client_ready");
    SetState(kWaiting);
    ApplyTutorialRule(kTutorialOrderShown);
}

void TCClient::NextOrder()
{
    // A decisionTime of zero or less shows the next order at once and skips thinking.
    if (GetOrdersLeft() == 0)
        SetState(kGone);
    else if (type_->decisionTime <= 0.0f)
        ShowOrder();
    else
        SetState(kThinking);
}

void TCClient::Pay()
{
    TCClientBoard* board = GetClientBoard();
    int amount = 0;
    // A satisfied guest pays GetMoney and triggers the money part. Otherwise GetLoss is charged,
    // which for a group is zero or negative.
    if (satisfied_) {
        amount = GetMoney();
        if (moneyPart_)
            moneyPart_->RunEvent("activation");
        PlayGameSound("client_positiv");
    } else {
        amount = GetLoss();
        PlayGameSound("client_negativ");
        // In survival mode an unsatisfied guest costs a life. Losing a VIP is flagged as well.
        if (board && gGameBoard->IsSurvival())
            board->LoseLife();
        if (board && vip_)
            board->SetVipLost();
    }
    if (board)
        board->ShowMoneyPopup(*this, amount);
    // The money counts even when the board is not a client board.
    if (gGameBoard)
        gGameBoard->AddMoney(amount);
    ApplyTutorialRule(kTutorialClientLeft);
}

bool TCClient::OnUse(TCItem* other, bool testOnly)
{
    // Only the boss, and only while the guest is waiting.
    if (!other || other->GetName() != "boss" || state_ != kWaiting)
        return false;
    if (wanted_.empty()) {
        // The boss only came to hear the order; it keeps what it holds.
        if (!testOnly)
            SetState(kThinking);
        // The test call accepts. The real call starts thinking and returns false.
        return testOnly;
    }
    auto* hands = dynamic_cast<TCIHands*>(other);
    if (!hands)
        return false;
    // The primary hand is checked first, and only the first hand that matches is served.
    for (int hand : {TCIHands::kPrimary, TCIHands::kSecondary}) {
        if (WantsItem(hands->GetHandItem(hand))) {
            if (!testOnly)
                Serve(*hands, hand);
            return true;
        }
    }
    return false;
}

void TCClient::Serve(TCIHands& hands, int hand)
{
    WriteLog("Client wants '%s'", wanted_.c_str());
    hands.EmptyHand(hand);
    wanted_.clear();
    // The bonus call runs only when the order is served before readyTime has passed.
    if (readyTimer_.IsPending())
        OnBonusCall();
    readyTimer_.Set(0.0f);
    // An eating guest gains eatingPatience now and pays when the eating timer ends. Any other
    // guest pays at once and then thinks again or leaves.
    if (EatsBeforePaying()) {
        SetState(kEating);
        ChangePatience(type_->eatingPatience);
        return;
    }
    Pay();
    SetState(GetOrdersLeft() > 0 ? kThinking : kGone);
}

bool TCClient::GetStatusValue(float& value) const
{
    // A guest who is gone reports no status value.
    if (state_ == kGone)
        return false;
    value = patience_;
    return true;
}

bool TCClient::GetBubbleText(std::string& text) const
{
    // A scandal bubble comes first. After it, a waiting guest shows "ready" or the order itself,
    // and a thinking guest shows "think".
    if (scandalBubble_.IsPending())
        text = "scandal";
    else if (state_ == kWaiting)
        text = wanted_.empty() ? "ready" : wanted_;
    else if (state_ == kThinking)
        text = "think";
    else
        return false;
    return true;
}

TCStatusLevels TCClient::GetStatusLevels() const
{
    const TCClientConfig& config = GetClientConfig();
    // Given as green, yellow, then red.
    return {config.greenLevel, config.yellowLevel, config.redLevel};
}

bool TCClient::IsStatusFrozen() const { return gGameBoard && gGameBoard->IsFrozen(); }

std::string TCClient::GetBubbleKind() const
{
    if (scandalBubble_.IsPending())
        return "aggro";
    // Beyond the order shown, or the one about to be.
    return GetOrdersLeft() > (wanted_.empty() ? 1u : 0u) ? "multi_client" : "client";
}

// ---- TCClientStand ----

TCClientStand::~TCClientStand() { Lists().freeStands.remove(this); }

void TCClientStand::SetActive(bool active)
{
    TCClient::SetActive(active);
    // A place that becomes active joins the back of the free bar places.
    if (active)
        PutLast(Lists().freeStands, this);
    else
        Lists().freeStands.remove(this);
}

void TCClientStand::LoadSkin(pugi::xml_node node)
{
    TCClient::LoadSkin(node);
    const std::string place = GetPlaceName();
    TCItem* placeItem = FindItemByName(place);
    // The shadow is found on the place item by the last two characters of the place name, so
    // "client_place03" looks for "bar01_shadow03". A name shorter than two characters gets no
    // shadow.
    shadow_ = placeItem && place.size() >= 2 ? placeItem->FindPart("bar01_shadow" + place.substr(place.size() - 2))
                                             : nullptr;
    ShowPart(shadow_, false);
}

void TCClientStand::ShowParts(bool show) { ShowPart(shadow_, show); }

// Serving within readyTime raises a bar guest's patience by eatingPatience.
void TCClientStand::OnBonusCall() { ChangePatience(type_->eatingPatience); }

void TCClientStand::LeaveQueue()
{
    TCClient::LeaveQueue();
    // Runs after the base class sets the pause, so the place rejoins the back of the free list
    // still paused.
    PutLast(Lists().freeStands, this);
}

TCClient::Spawned SpawnStanding(const TCEvent& event, float patience)
{
    if (event.persons[0].empty())
        WriteLog("WARNING: Client skin not defined!");
    const TCClientParams* type = FindClientSkin(event.persons[0]);
    // An unknown skin is refused before any place is taken, so no place is used up.
    if (!type)
        return TCClient::Spawned::kInvalid;
    TCClientStand* client = TakeFreePlace(Lists().freeStands);
    if (!client)
        return TCClient::Spawned::kNoPlace;
    // The skin is applied before BeginVisit shows the guest.
    client->SetSkin(event.persons[0], true);
    client->BeginVisit(event, patience, *type);
    return TCClient::Spawned::kPlaced;
}

// ---- TCClientSit ----

TCClientSit::~TCClientSit() { Lists().freeTables.remove(this); }

void TCClientSit::SetActive(bool active)
{
    TCClient::SetActive(active);
    if (active)
        PutLast(Lists().freeTables, this);
    else
        Lists().freeTables.remove(this);
}

void TCClientSit::LoadSkin(pugi::xml_node node)
{
    TCClient::LoadSkin(node);
    TCItem* place = FindItemByName(GetPlaceName());
    for (int i = 0; i < kMembers; ++i) {
        char name[32];
        // Member i gets "client_table01_shadow01" up to the shadow numbered kMembers.
        std::snprintf(name, sizeof name, "client_table01_shadow%02d", i + 1);
        shadows_[i] = place ? place->FindPart(name) : nullptr;
        ShowPart(shadows_[i], false);
    }
}

void TCClientSit::ShowParts(bool show)
{
    for (int i = 0; i < kMembers; ++i)
        ShowPart(shadows_[i], show && members_[i]);
}

int TCClientSit::GetMoney() const
{
    int most = 0;
    bool any = false;
    for (const auto& member : members_) {
        if (member) {
            // The highest member's money. The any flag lets the first member set the value even if
            // it is negative. A table with no members pays 0.
            most = any ? std::max(most, MoneyOf(*member)) : MoneyOf(*member);
            any = true;
        }
    }
    return most;
}

int TCClientSit::GetLoss() const
{
    int most = 0;
    // The largest member loss, negated. Losses of 5 and 8 give -8, and because the value starts at
    // 0, negative losses count as 0.
    for (const auto& member : members_)
        if (member)
            most = std::max(most, member->loss);
    return -most;
}

void TCClientSit::LeaveQueue()
{
    TCClient::LeaveQueue();
    PutLast(Lists().freeTables, this);
}

void TCClientSit::SetMembers(const std::array<std::optional<TCClientParams>, kMembers>& members)
{
    members_ = members;
    for (int i = 0; i < kMembers; ++i) {
        // A seat with no member gets the skin "empty" on each of its member parts.
        const std::string skin = members_[i] ? members_[i]->name : "empty";
        for (const char* partName : kMemberParts)
            if (TCItemPart* part = FindPart(partName, i))
                part->SetSkin(skin);
    }
}

TCClient::Spawned SpawnFamily(const TCEvent& event, float patience)
{
    if (event.persons[0].empty())
        WriteLog("WARNING: Client skin not defined!");
    std::array<std::optional<TCClientParams>, TCClientSit::kMembers> members;
    const TCClientParams* first = nullptr;
    // Persons that are empty or name no known skin leave their seat empty. The first known
    // person's type drives the visit's patience and timings. The others affect only money, loss
    // and skin.
    for (int i = 0; i < TCClientSit::kMembers; ++i) {
        if (event.persons[i].empty())
            continue;
        if (const TCClientParams* type = FindClientSkin(event.persons[i])) {
            members[i] = *type;
            first = first ? first : type;
        }
    }
    // With no known member the arrival is invalid, and no table is taken.
    if (!first)
        return TCClient::Spawned::kInvalid;
    TCClientSit* client = TakeFreePlace(Lists().freeTables);
    if (!client)
        return TCClient::Spawned::kNoPlace;
    client->SetMembers(members);
    client->BeginVisit(event, patience, *first);
    return TCClient::Spawned::kPlaced;
}

// ---- the clients together ----

const std::list<TCClient*>& GetPresentClients() { return Lists().present; }

TCClient* FindClientByName(const std::string& name)
{
    const auto found = Lists().named.find(name);
    return found != Lists().named.end() ? found->second : nullptr;
}

void ChangeAllPatience(int mode, float amount, const TCClient* except)
{
    // A copy: a change of mood may send a client away.
    const std::list<TCClient*> present = Lists().present;
    for (TCClient* client : present) {
        if (!client->HasStatus())
            continue;
        // Mode 1 raises every guest with a status, the excepted one included. Mode 2 lowers every
        // guest but the excepted one, and other modes change nothing.
        if (mode == 1)
            client->ChangePatience(amount);
        else if (mode == 2 && client != except)
            client->ChangePatience(-amount);
    }
}

bool SpawnClientEvent(const TCEvent& event, float patience)
{
    // A tutorial block refuses the arrival without consuming it.
    if (TutorialForbids(kTutorialActionArrivals))
        return false;
    // Arrival types other than "client" and "family" keep kNoPlace and are refused every time.
    TCClient::Spawned spawned = TCClient::Spawned::kNoPlace;
    if (event.type == "client")
        spawned = SpawnStanding(event, patience);
    else if (event.type == "family")
        spawned = SpawnFamily(event, patience);
    if (spawned == TCClient::Spawned::kInvalid) {
        // Refusing it would hold up every later arrival of its queue.
        WarnContent("Arrival of type '%s' at %.2f s dropped: it names no client type", event.type.c_str(), event.time);
        // Returning true consumes the arrival, even though it was dropped.
        return true;
    }
    // No free place yet, so the arrival is not consumed.
    if (spawned != TCClient::Spawned::kPlaced)
        return false;
    ApplyTutorialRule(kTutorialClientSpawned);
    return true;
}

void DropUnplaceableEvents(TCEventQueue& queue, const std::string& file)
{
    // Counted once, before any dropping. Places that become active later are not taken into
    // account.
    const bool stands = AnyActive<TCClientStand>();
    const bool tables = AnyActive<TCClientSit>();
    queue.DropEvents([&](const TCEvent& event) {
        const std::string why = Unplaceable(event, stands, tables);
        if (!why.empty())
            WarnContent("%s: <time_point type=\"%s\" time=\"%g\">: %s; the arrival is dropped", file.c_str(),
                        event.type.c_str(), event.time, why.c_str());
        // True drops the event, and every dropped event is reported with its reason.
        return !why.empty();
    });
}
