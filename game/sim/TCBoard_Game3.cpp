/*
 * Builds the cafe board, reads its configuration and level data, and manages its upgrades. The
 * constructor points the rush, level-goal, tutorial and debug hooks at this board, and the
 * destructor clears the goal, tutorial and debug ones. LoadConfig reads persons, workers, client
 * types, period items and upgrade records. LoadLevel then reads the level's skins, goals and
 * upgrade stages, rebinds upgrades, applies overrides and binds walkers. An upgrade record is
 * bound when it is read: GetUpgradeValue points it at its byte in the profile or the survival
 * array and, for a functional record, at its worker item.
 */
#include "game/sim/TCBoard_Game3.h"

#include <memory>
#include <set>
#include <utility>

#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/TCDebugSettings.h"
#include "engine/core/XmlHelpers.h"
#include "game/sim/Products.h"
#include "game/sim/TCClient.h"
#include "game/sim/TCBoss.h"
#include "game/sim/TCItemBonus.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCLevelScreens.h"
#include "game/sim/TCMiniGameModel.h"
#include "game/sim/TCMoveItem.h"
#include "game/sim/TCPeriodItem.h"
#include "game/sim/TCWorker.h"
#include "game/sim/TCZOrderSolver.h"

namespace {

// The kind of upgrade the node's "upgrade" offers; 0 for none.
int ReadUpgradeKind(pugi::xml_node node)
{
    // A missing attribute quietly means no upgrade, and an unknown word warns and also gives 0.
    std::string text;
    if (!XmlGetString(node, "upgrade", text))
        return 0;
    if (text == "func")
        return TCUpgrade::kFunctional;
    if (text == "vis")
        return TCUpgrade::kVisual;
    WarnContentValue(node, "upgrade", text, "no such kind of upgrade (\"func\" or \"vis\"); none is offered");
    return 0;
}

} // namespace

TCBoard_Game3::TCBoard_Game3(TCBoardHost& host) : TCBoardCore(host)
{
    SetScene(&GetItemList());
    SetZOrder(std::make_unique<TCZOrderSolver>(GetItemList()));
    rush_.SetOnRush([this] { StartRushBonusPiece(); });
    // The check reads expertGoal_ on each call, so it follows whichever level is loaded.
    LevelGoals().SetExpertCheck([this] { return GetMoney() >= expertGoal_; });
    LevelGoals().SetOnChanged([this] { RefreshAchievements(); });
    GetTutorial().SetLevel(this);
    DebugSettings().hooks.resetGoals = [] { LevelGoals().Reset(); };
}

// These hooks capture this, so they are cleared before the board is destroyed.
TCBoard_Game3::~TCBoard_Game3()
{
    LevelGoals().SetExpertCheck(nullptr);
    LevelGoals().SetOnChanged(nullptr);
    DebugSettings().hooks.resetGoals = nullptr;
    GetTutorial().Reset();
    GetTutorial().SetLevel(nullptr);
    GetTutorial().SetHud(nullptr);
}

void TCBoard_Game3::SetHud(TCHudView* hud)
{
    hud_ = hud;
    GetTutorial().SetHud(hud);
}

// Sends a target and remaining pair for every task index from 0 to kTaskCount - 1, and does
// nothing without a display.
void TCBoard_Game3::RefreshAchievements()
{
    if (!hud_)
        return;
    TCTaskCounts counts;
    for (int task = 0; task < TCLevelGoals::kTaskCount; ++task)
        counts[size_t(task)] = {LevelGoals().GetTarget(task), LevelGoals().GetRemaining(task)};
    hud_->RefreshAchievements(counts);
}

// Upgrades are read last so that ReportUnownable can find the worker records loaded earlier in
// this call.
void TCBoard_Game3::LoadConfig(pugi::xml_node root)
{
    LoadPersons(root);
    LoadWorkers(root);
    LoadClientTypes(root);
    LoadPeriodItems(root);
    LoadPersParams(root);
    gLevelParams = ReadLevelParams(root);
    rush_.Load(root);
    LoadUpgrades(root);
    vipLost_ = false;
    abandoned_ = false;
}

void TCBoard_Game3::UnloadConfig()
{
    LoadPersons({});
    ClearWorkers();
    ClearClientTypes();
    ClearPeriodItems();
    ClearPersParams();
    functional_.clear();
    visual_.clear();
}

void TCBoard_Game3::LoadUpgrades(pugi::xml_node root)
{
    functional_ = ReadUpgrades(root, TCUpgrade::kFunctional);
    visual_ = ReadUpgrades(root, TCUpgrade::kVisual);
    ReportUnownable();
}

// A record with a negative byte index has no byte in either array, so a purchase of it could never
// be stored.
void TCBoard_Game3::ReportUnownable() const
{
    for (const std::vector<TCUpgrade>* list : {&functional_, &visual_})
        for (const TCUpgrade& record : *list)
            if (FindOwnedByte(record).index < 0)
                WarnUnownable(record);
}

void TCBoard_Game3::WarnUnownable(const TCUpgrade& record)
{
    WriteLog("WARNING: Upgrade '%s' of '%s' can never be owned", record.name.c_str(), record.object.c_str());
}

std::optional<TCBoard_Game3::UpgradeWorker> TCBoard_Game3::FindUpgradeWorker(const std::string& name) const
{
    const TCWorkerRecord* record = FindWorkerRecord(name);
    if (!record)
        return std::nullopt;
    return UpgradeWorker{record->index, record->worker};
}

// A visual record passes worker index 0 and gets a null worker, so its byte depends on the record
// alone.
TCBoard_Game3::OwnedByte TCBoard_Game3::FindOwnedByte(const TCUpgrade& record) const
{
    // Only a functional record names a worker; a visual one's byte follows from its cafe.
    const std::optional<UpgradeWorker> worker =
        record.kind == TCUpgrade::kFunctional ? FindUpgradeWorker(record.object) : std::nullopt;
    return {UpgradeByteIndex(record, worker ? worker->index : 0), worker ? worker->item : nullptr};
}

// Rebinding on every call makes owned follow OwnedBytes. That gives the survival array in survival
// or when no career bytes are set, and the profile's bytes otherwise, so the pointer stays current
// after SetCareerUpgradeBytes.
uint8_t TCBoard_Game3::GetUpgradeValue(TCUpgrade& record)
{
    const OwnedByte byte = FindOwnedByte(record);
    record.owned = byte.index >= 0 ? OwnedBytes() + byte.index : nullptr;
    record.target = byte.worker;
    return record.owned ? *record.owned : 0;
}

// The first record in either list matching both object and name decides, and no match gives false.
bool TCBoard_Game3::IsUpgradeActive(const std::string& object, const std::string& name) const
{
    // Binding a record only fills its pointers, the same every time.
    auto* self = const_cast<TCBoard_Game3*>(this);
    for (std::vector<TCUpgrade>* list : {&self->functional_, &self->visual_})
        for (TCUpgrade& record : *list)
            if (record.object == object && record.name == name)
                return self->GetUpgradeValue(record) != 0;
    return false;
}

// Rebinds first so that owned and target are current, then stores 1 or 0. A visual record reskins
// its items with the upgrade or default skin and runs the matching event. A functional record
// changes its worker only when the level has one.
void TCBoard_Game3::ApplyUpgrade(TCUpgrade& record, bool owned)
{
    GetUpgradeValue(record);
    if (!record.owned) {
        WarnUnownable(record);
        return;
    }
    *record.owned = owned ? 1 : 0;
    if (record.kind == TCUpgrade::kVisual)
        SkinUpgradeItems(record, owned ? upgradeSkin_ : defaultSkin_, owned ? "on_upgrade" : "on_downgrade");
    else if (record.target)
        ApplyFunctionalUpgrade(*record.target, owned);
}

// Both buying and removing call ApplyUpgrade with an empty skin, but only a bought upgrade runs
// on_upgrade, and only on a target that is an item.
void TCBoard_Game3::ApplyFunctionalUpgrade(TCIUpgrade& target, bool owned)
{
    target.ApplyUpgrade("");
    // The one who gets a bought improvement shows it; the floor and other decor do not move.
    if (auto* item = dynamic_cast<TCItem*>(&target); item && owned)
        item->RunEvent("on_upgrade");
}

// A missing item is logged and skipped so the others still change, and a null event skips the
// events.
void TCBoard_Game3::SkinUpgradeItems(const TCUpgrade& record, const std::string& skin, const char* event)
{
    for (const std::string& name : record.items) {
        TCItem* item = FindItemByName(name);
        if (!item) {
            WriteLog("ERROR: Cannot find upgrade item '%s'", name.c_str());
            continue;
        }
        item->ApplyUpgrade(skin);
        if (event)
            item->RunEvent(event);
    }
}

// Only records whose minLevel to maxLevel range holds the current cafe count. With cafe 2, a
// record for 1..3 is searched and one for 3..4 is skipped.
bool TCBoard_Game3::HasUpgradeSkin(const std::string& skin) const
{
    const int cafe = GetCafe();
    for (const TCUpgrade& record : visual_) {
        if (record.minLevel > cafe || cafe > record.maxLevel)
            continue;
        for (const std::string& name : record.items)
            if (const TCItem* item = FindItemByName(name); item && item->HasSkin(skin))
                return true;
    }
    return false;
}

void TCBoard_Game3::CheckUpgradeSkins(pugi::xml_node level) const
{
    const pugi::xml_node skins = level.child("param");
    for (const char* attribute : {"upgrade_skin", "default_skin"}) {
        const std::string skin = skins.attribute(attribute).value();
        // No skin is the pictures' own look.
        if (!skin.empty() && !HasUpgradeSkin(skin))
            WarnContentValue(skins, attribute, skin, "no object the cafe's upgrades change has pictures of this skin");
    }
}

// Functional records are only rebound here, not applied. Owned visual records in the cafe's range
// get the upgrade skin without events, so a loaded level shows what was bought without playing it.
void TCBoard_Game3::RefreshUpgrades()
{
    for (TCUpgrade& record : functional_)
        GetUpgradeValue(record);
    const int cafe = GetCafe();
    for (TCUpgrade& record : visual_)
        if (GetUpgradeValue(record) && record.minLevel <= cafe && cafe <= record.maxLevel)
            SkinUpgradeItems(record, upgradeSkin_, nullptr);
}

// In survival each call takes the front pending kind. With pending kinds 1 and 2, kind 1 is on
// offer now, 2 waits, and the button hides once none remain. Records are offered in list order, at
// most kMaxOffered of them.
int TCBoard_Game3::GetOfferedUpgrades(std::vector<TCUpgrade*>& out)
{
    out.clear();
    if (IsSurvival()) {
        // Nothing pending: nothing on offer, rather than a kind from nowhere.
        upgradeKind_ = pendingUpgrades_.empty() ? 0 : pendingUpgrades_.front();
        if (!pendingUpgrades_.empty())
            pendingUpgrades_.pop_front();
        if (pendingUpgrades_.empty() && hud_)
            hud_->ShowUpgradeButton(false);
    }
    if (upgradeKind_ != TCUpgrade::kFunctional && upgradeKind_ != TCUpgrade::kVisual)
        return 0;
    for (TCUpgrade& record : GetUpgrades(upgradeKind_)) {
        if (out.size() >= kMaxOffered)
            break;
        if (IsOffered(record))
            out.push_back(&record);
    }
    return int(out.size());
}

// A record is refused if it is already owned, has no byte, or lies outside the cafe range. Bonus,
// boss and visual records then pass. A worker record passes when no worker of that name exists, or
// when its item is present and visible.
bool TCBoard_Game3::IsOffered(TCUpgrade& record)
{
    const int cafe = GetCafe();
    if (GetUpgradeValue(record) != 0 || !record.owned || cafe < record.minLevel || cafe > record.maxLevel)
        return false;
    if (record.kind != TCUpgrade::kFunctional || record.object == "bonus" || record.object == "boss")
        return true;
    const std::optional<UpgradeWorker> worker = FindUpgradeWorker(record.object);
    return !worker || (worker->item && worker->item->IsVisible());
}

// Level params come before CheckUpgradeSkins and RefreshUpgrades because those read the new skins.
// Overrides come before BindMovers so walkers take the overridden person values.
void TCBoard_Game3::LoadLevel(pugi::xml_node level, const XmlDocument& document)
{
    (void)document;
    levelHasArrivals_ = bool(level.child("events_queue"));
    LoadLevelParams(level);
    LoadUpgradeStages(level);
    CheckUpgradeSkins(level);
    RefreshUpgrades();
    LoadLevelOverrides(level);
    if (!IsSurvival())
        LevelGoals().Load(level);
    // Read without the screens too, so that a headless run names what the level gets wrong.
    const TCMiniGameParams miniGame = TCMiniGameParams::Read(level);
    if (screens_)
        screens_->LoadMiniGameLevel(miniGame);
    BindMovers();
    if (!IsSurvival()) {
        LoadEventSkins(level);
        DropUnplaceableEvents(GetEventQueue(), XmlSourceOf(level));
    }
}

// The first reason found wins: the core's own, then the goals, then the boss's person record, then
// the scene. An empty result means the level can be played.
std::string TCBoard_Game3::WhyUnplayable() const
{
    if (std::string why = TCBoardCore::WhyUnplayable(); !why.empty())
        return why;
    if (!IsSurvival() && (goal_ <= 0 || expertGoal_ <= 0))
        return "its goals (<params normal=... expert=...>) are missing or not positive";
    if (!FindPerson("boss"))
        return "cfg/cfg.xml has no person record (<pers name=\"boss\">) for the boss";
    return WhyUnplayableScene();
}

// A walk-in queue counts as guests only in the career: survival skips the arrivals test. Each
// ordered code must be made by an item that takes part.
std::string TCBoard_Game3::WhyUnplayableScene() const
{
    if (const TCItem* boss = GetItemList().GetBoss(); boss && !boss->IsActive())
        return "the scene's boss takes no part (its <objects> does not name it)";
    if (!IsSurvival() && !levelHasArrivals_)
        return "no guest arrives (it has no <events_queue>)";
    const auto takesPart = [this](const TCItem& item) { return TakesPart(item); };
    if (const std::string order = FirstUnmadeOrder(GetEventQueue().OrderedCodes(), takesPart); !order.empty())
        return "a guest orders '" + order + "', which nothing taking part in it makes";
    return {};
}

// Skins and goals are cleared first so a level without them does not keep the previous level's
// values.
void TCBoard_Game3::LoadLevelParams(pugi::xml_node level)
{
    upgradeSkin_.clear();
    defaultSkin_.clear();
    const pugi::xml_node skins = level.child("param");
    XmlGetString(skins, "upgrade_skin", upgradeSkin_);
    XmlGetString(skins, "default_skin", defaultSkin_);
    goal_ = 0;
    expertGoal_ = 0;
    const pugi::xml_node goals = level.child("params");
    XmlGetInt(goals, "normal", goal_);
    XmlGetInt(goals, "expert", expertGoal_);
}

// The career reads one kind for the whole level. Survival keeps, in document order, only stages
// with a known kind. NextSurvivalDay only advances when the next stage's number equals the day, so
// stages must be listed by rising day.
void TCBoard_Game3::LoadUpgradeStages(pugi::xml_node level)
{
    upgradeStages_.clear();
    if (!IsSurvival()) {
        upgradeKind_ = ReadUpgradeKind(level);
        return;
    }
    for (pugi::xml_node node : level.child("stages").children("stage")) {
        UpgradeStage stage;
        XmlGetInt(node, "num", stage.number);
        stage.kind = ReadUpgradeKind(node);
        if (stage.kind)
            upgradeStages_.push_back(stage);
    }
}

// The boss's speed is saved only the first time. With a configured 100, then overrides of 150 and
// 200, the restore still gives back 100.
void TCBoard_Game3::LoadLevelOverrides(pugi::xml_node level)
{
    OverrideWorkers(level);
    float speed = 0.0f;
    TCPersonRecord* boss = FindPerson("boss");
    if (boss && XmlGetFloat(level, "override_boss_speed", speed)) {
        if (!keptBossSpeed_)
            keptBossSpeed_ = boss->moveSpeed;
        boss->moveSpeed = speed;
    }
    OverrideClientTypes(level);
}

// Clearing the saved speed lets the next level's override save the configured value again.
void TCBoard_Game3::RestoreLevelOverrides()
{
    RestoreWorkerOverrides();
    if (TCPersonRecord* boss = FindPerson("boss"); boss && keptBossSpeed_)
        boss->moveSpeed = *keptBossSpeed_;
    keptBossSpeed_.reset();
    RestoreClientTypes();
}

// A family point names person1 to person4, a client point names person1, and other types name
// none. Each type and skin pair loads only once per level, and only textures that actually load
// are kept.
void TCBoard_Game3::LoadEventSkins(pugi::xml_node level)
{
    std::set<std::pair<std::string, std::string>> loaded;
    for (pugi::xml_node point : level.child("events_queue").children("time_point")) {
        std::string type;
        XmlGetString(point, "type", type);
        const int persons = type == "family" ? 4 : type == "client" ? 1 : 0;
        for (int i = 1; i <= persons; ++i) {
            std::string skin;
            const std::string attribute = "person" + std::to_string(i);
            if (!XmlGetString(point, attribute.c_str(), skin) || !loaded.emplace(type, skin).second)
                continue;
            for (const std::string& id : EventSkinTextureIds(type, skin)) {
                // A texture the pack lacks is not needed to play: the guest shows without it.
                Nubra::SharedImageRef image = imageLoader_(id);
                if (image.GetImage())
                    KeepSharedImage(std::make_unique<Nubra::SharedImageRef>(image));
            }
        }
    }
}

// Only items that are movers take a person record, and the rest are skipped.
void TCBoard_Game3::BindMovers()
{
    for (const auto& item : GetItemList().GetItems())
        if (auto* mover = dynamic_cast<TCMoveItem*>(item.get()))
            mover->BindPerson();
}

// Overrides are undone first, then worker pointers, stages and pending kinds are dropped, so
// nothing carries into the next level.
void TCBoard_Game3::ResetLevelObjects()
{
    RestoreLevelOverrides();
    // The level's workers are gone: no upgrade may still point at one.
    for (TCUpgrade& record : functional_)
        record.target = nullptr;
    upgradeStages_.clear();
    pendingUpgrades_.clear();
}

void TCBoard_Game3::OnPause() {}

void TCBoard_Game3::OnResume() {}

// Over the client's own money part.
void TCBoard_Game3::ShowMoneyPopup(TCItem& target, int amount)
{
    // Money earned while a chain of serves runs is shown in the chain's colours.
    const bool chained = rush_.GetStartCount() > 0 && rush_.GetCount() >= rush_.GetStartCount();
    ::ShowMoneyPopup(&target, "client_money", amount, chained);
}
