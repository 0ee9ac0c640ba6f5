/*
 * Checks how the sim reads the cafe configuration and applies upgrades. It covers the byte each
 * upgrade owns in a career profile, which cafe a level belongs to, and which event-skin textures a
 * guest needs. It also covers the parameters and upgrade lists parsed from cfg.xml, what the shop
 * offers, how upgrades reskin items, and how per-level overrides revert on the next load. The
 * CafeConfigTest fixture writes XML through ItemWorld, loads it into an UpgradeBoard whose worker
 * table the test sets, and then drives level loads through LoadLevel. Every level file points at
 * cfg/scene.xml, so SetUp writes that file before any level is loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "BoardFixtures.h"
#include "ItemFixtures.h"
#include "game/sim/CafeConfig.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCClientParams.h"
#include "game/sim/TCMoveItem.h"
#include "game/sim/TCWorker.h"

namespace simtest {
namespace {

// Builds a bare upgrade record. The level range defaults to 1..3, so a visual row passes minLevel
// itself when its level decides the byte.
TCUpgrade Record(int kind, const std::string& object, const std::string& name, int minLevel = 1, int maxLevel = 3)
{
    TCUpgrade record;
    record.kind = kind;
    record.object = object;
    record.name = name;
    record.minLevel = minLevel;
    record.maxLevel = maxLevel;
    return record;
}

TEST(UpgradeBytes, EachOwnableRecordHasItsByteAndNoOtherHasOne)
{
    constexpr int F = TCUpgrade::kFunctional, V = TCUpgrade::kVisual;
    // Each row pairs a record with the worker index a caller would pass and the byte expected, -1
    // for a record with no byte. The rows put worker n's tidiness at byte n-1 and speed at n+5
    // (worker6: 5 and 11), and boss speed and bonus money at 12 and 13. Visual bytes start at 14
    // and step by five per level: floor at level 1 is 14, floor at level 2 is 19.
    const struct {
        TCUpgrade record;
        int worker;
        int byte;
    } rows[] = {
        {Record(F, "worker1", "tidiness"), 1, 0},   {Record(F, "worker6", "tidiness"), 6, 5},
        {Record(F, "worker1", "speed"), 1, 6},      {Record(F, "worker6", "speed"), 6, 11},
        {Record(F, "boss", "speed"), 0, 12},        {Record(F, "bonus", "money"), 0, 13},
        {Record(V, "floor", "x", 1), 0, 14},        {Record(V, "client_table", "x", 1), 0, 18},
        {Record(V, "floor", "x", 2), 0, 19},        {Record(V, "bar", "x", 2), 0, 21},
        {Record(V, "client_table", "x", 3), 0, 28},
        // Out of range: none would alias another upgrade's byte or write past the last.
        {Record(F, "worker7", "tidiness"), 7, -1},  {Record(F, "worker7", "speed"), 7, -1},
        {Record(F, "ghost", "speed"), 0, -1},       {Record(F, "boss", "money"), 0, -1},
        {Record(F, "worker1", "colour"), 1, -1},    {Record(V, "floor", "x", 0), 0, -1},
        {Record(V, "decor", "x", 4), 0, -1},        {Record(V, "roof", "x", 1), 0, -1},
        {Record(0, "boss", "speed"), 0, -1},
    };
    // The streamed fields name the failing row, since a row carries no label of its own.
    for (const auto& row : rows)
        EXPECT_EQ(UpgradeByteIndex(row.record, row.worker), row.byte)
            << row.record.kind << " " << row.record.object << " " << row.record.name << " " << row.record.minLevel;
}

TEST(CafeOfLevel, CareerLevelsFallIntoTheirCafes)
{
    // Rows cover each cafe's first and last career level, levels past 60 (150, 250, 300) that
    // still map to a cafe, and one survival level whose number alone picks cafe 2.
    const struct {
        int level;
        bool survival;
        int cafe;
    } rows[] = {{1, false, 1},  {15, false, 1}, {16, false, 2},  {35, false, 2},  {36, false, 3}, {59, false, 3},
                {60, false, 3}, {150, false, 1}, {250, false, 2}, {300, false, 3}, {2, true, 2}};
    for (const auto& row : rows)
        EXPECT_EQ(CafeOfLevel(row.level, row.survival), row.cafe) << row.level << " " << row.survival;
}

TEST(EventSkins, AStandingGuestNeedsTwentyEightTexturesAndAFamilyMemberForty)
{
    // A standing guest ("client") expands one skin id into 28 texture ids and a seated family
    // member ("family") into 40. The checks pin the first, last and inner ids so a change in
    // naming or pose order shows up. Any other type, such as "boss", yields none.
    const std::vector<std::string> client = EventSkinTextureIds("client", "c1");
    const std::vector<std::string> family = EventSkinTextureIds("family", "f2");
    EXPECT_EQ(client.size(), 28u);
    EXPECT_EQ(family.size(), 40u);
    EXPECT_EQ(client.front(), "tex\\client_stand_downc1tldirect_green");
    EXPECT_NE(std::find(client.begin(), client.end(), "tex\\client_stand_headc1tlidle_yellow02"), client.end());
    EXPECT_NE(std::find(family.begin(), family.end(), "tex\\client_sitting_upf2tlscandal"), family.end());
    EXPECT_EQ(family.back(), "tex\\client_sitting_headf2tlscandal02");
    EXPECT_TRUE(EventSkinTextureIds("boss", "b").empty());
}

// An object that notes the skins and events an upgrade gives it.
class UpgradeTarget : public TCItem {
public:
    // The name is set directly because no XML is loaded for this item. Trace entries carry it as a
    // prefix, so several targets in one test stay apart.
    UpgradeTarget(Trace& trace, const std::string& name) : trace_(trace) { name_ = name; }
    void ApplyUpgrade(const std::string& skin) override { trace_.push_back(name_ + " skin '" + skin + "'"); }
    void RunEvent(const char* event) override { trace_.push_back(name_ + " " + event); }

private:
    // Held by reference, so the fixture's trace_ must outlive every target it adds.
    Trace& trace_;
};

// The workers' table as the board finds it: worker<n> has index n and the item of that name.
class UpgradeBoard : public TCBoard_Game3 {
public:
    using TCBoard_Game3::TCBoard_Game3;
    // Reports a worker only if the test listed it in workers, pairing its index with the scene
    // item of the same name.
    std::optional<UpgradeWorker> FindUpgradeWorker(const std::string& name) const override
    {
        const auto found = workers.find(name);
        if (found == workers.end())
            return std::nullopt;
        return UpgradeWorker{found->second, FindItemByName(name)};
    }
    // SetUp fills this with indices 1, 2 and 9; index 9 lies past the six workers the byte table
    // covers.
    std::map<std::string, int> workers;
};

// Holds five functional records, worker9's among them, and three visual ones. floor2 comes before
// floor1, so visual[1] is floor1 with its two items. The level element sets four of the five
// parameters the first test reads; valBonusCoin4 is absent.
constexpr const char* kConfig = R"(<root>
  <perses><pers name="boss" move_speed="40"/></perses>
  <level valBonusCoin3="30" valBonusCoin4Upgrade="80" bonus_iceagetimeout="4.5" client_pause="1.25"/>
  <upgrade>
    <functional name="tidiness" object="worker1" min_level="1" max_level="3"/>
    <functional name="speed" object="worker2" min_level="1" max_level="3"/>
    <functional name="speed" object="boss" min_level="1" max_level="3"/>
    <functional name="money" object="bonus" min_level="1" max_level="1"/>
    <functional name="tidiness" object="worker9" min_level="1" max_level="3"/>
    <visual name="floor2" object="floor" min_level="2" max_level="3"><object name="tiles"/></visual>
    <visual name="floor1" object="floor" min_level="1" max_level="3"><object name="tiles"/><object name="rug"/></visual>
    <visual name="bar1" object="bar" min_level="1" max_level="1"><object name="counter"/></visual>
  </upgrade>
</root>)";

// A board configured from kConfig in a scratch folder, with a career level of cafe 1 loaded.
class CafeConfigTest : public ItemWorld {
protected:
    void SetUp() override
    {
        ItemWorld::SetUp();
        WriteText("cfg/cfg.xml", kConfig);
        WriteText("cfg/scene.xml", "<root/>");
        board_.workers = {{"worker1", 1}, {"worker2", 2}, {"worker9", 9}};
        // LoadBoardConfig reads the files just written. If this assertion fails, gtest skips the
        // test body.
        ASSERT_TRUE(board_.LoadBoardConfig());
    }
    void TearDown() override
    {
        // The board is shut down first, while the items and files ItemWorld set up are still in
        // place.
        board_.Shutdown();
        ItemWorld::TearDown();
    }
    // Writes a level file and loads it: level 1 goes to cfg/l001.xml, level 15 to cfg/l015.xml,
    // and survival level 1 to cfg/e001.xml. The attributes go on the <level> tag, and inside
    // follows the rules within it.
    void LoadLevel(int level, const std::string& inside = "", const std::string& attributes = "",
                   bool survival = false)
    {
        // A day is played for its goals, a survival level by its stages.
        const std::string rules = survival ? (inside.find("<stages") == std::string::npos ? "<stages><stage num='1'/></stages>" : "")
                                           : "<params normal='100' expert='200'/>";
        WriteText(std::string(survival ? "cfg/e" : "cfg/l") + (level < 10 ? "00" : "0") + std::to_string(level) + ".xml",
                  "<level doc='cfg/scene.xml' " + attributes + ">" + rules + inside + "</level>");
        // Tests read the loaded level straight after this call, with no update in between.
        board_.StartLevelLoad(level, survival);
    }
    UpgradeTarget* AddTarget(const std::string& name)
    {
        // Add hands back the stored item as a TCItem pointer; the cast returns it to the
        // UpgradeTarget just made.
        return static_cast<UpgradeTarget*>(GetItemList().Add(std::make_unique<UpgradeTarget>(trace_, name)));
    }
    std::vector<std::string> Offered()
    {
        std::vector<TCUpgrade*> offered;
        // The call both fills the vector and returns a count, and the check ties the two together.
        // Calling it can use up a pending survival kind, so each call counts as one visit to the
        // shop.
        const int count = board_.GetOfferedUpgrades(offered);
        EXPECT_EQ(count, int(offered.size()));
        std::vector<std::string> names;
        for (const TCUpgrade* record : offered)
            names.push_back(record->object + "." + record->name);
        return names;
    }

    Trace trace_;
    TCHeadlessBoardHost host_;
    // host_ is declared before board_ because members are built in declaration order and board_
    // takes host_ in its initializer.
    UpgradeBoard board_{host_};
};

using Names = std::vector<std::string>;

TEST_F(CafeConfigTest, TheConfigurationGivesTheLevelParametersAndBothUpgradeListsInFileOrder)
{
    // These values come straight from SetUp's config load, before any level.
    EXPECT_EQ(gLevelParams.valBonusCoin3, 30);
    EXPECT_EQ(gLevelParams.valBonusCoin4, 0) << "a missing value is 0";
    EXPECT_EQ(gLevelParams.valBonusCoin4Upgrade, 80);
    EXPECT_FLOAT_EQ(gLevelParams.bonusIceAgeTimeout, 4.5f);
    EXPECT_FLOAT_EQ(gLevelParams.clientPause, 1.25f);
    // The five functional records include worker9's, which stays in the list though it can never
    // be owned.
    ASSERT_EQ(board_.GetUpgrades(TCUpgrade::kFunctional).size(), 5u);
    const std::vector<TCUpgrade>& visual = board_.GetUpgrades(TCUpgrade::kVisual);
    ASSERT_EQ(visual.size(), 3u);
    // File order is kept, so visual[1] is floor1, and its items follow the order of its <object>
    // children.
    EXPECT_EQ(visual[1].items, (Names{"tiles", "rug"}));
    EXPECT_EQ(visual[1].kind, TCUpgrade::kVisual);
    EXPECT_NE(log_.Text().find("WARNING: Upgrade 'tidiness' of 'worker9' can never be owned"), std::string::npos);
}

TEST_F(CafeConfigTest, TheShopOffersUnownedUpgradesOfTheCafeForPresentWorkers)
{
    // The upgrade attribute on <level> picks the kind the shop shows on a career day, here
    // functional.
    LoadLevel(1, "", "upgrade='func'");
    AddTarget("worker1")->SetEffectVisible(true);
    AddTarget("worker2"); // in the level, but not shown
    EXPECT_EQ(Offered(), (Names{"worker1.tidiness", "boss.speed", "bonus.money"}))
        << "a hidden worker's and an unownable record are left out";

    // In file order functional[2] is boss.speed; applying it marks it owned.
    board_.ApplyUpgrade(board_.GetUpgrades(TCUpgrade::kFunctional)[2], true);
    EXPECT_EQ(Offered(), (Names{"worker1.tidiness", "bonus.money"})) << "an owned upgrade is not offered again";

    // Visual records need no worker: floor1 and bar1 are offered with no target in the scene.
    board_.SetUpgradeKind(TCUpgrade::kVisual);
    EXPECT_EQ(Offered(), (Names{"floor.floor1", "bar.bar1"})) << "floor2 belongs to cafes 2 and 3";
}

TEST_F(CafeConfigTest, AtMostSixUpgradesAreOfferedInFileOrder)
{
    std::string visuals;
    // Nine visuals named v1 to v9, all on one object at level 1.
    for (int i = 1; i <= 9; ++i)
        visuals += "<visual name='v" + std::to_string(i) + "' object='decor' min_level='1' max_level='1'/>";
    // Rewriting cfg.xml and reloading the board config replaces the upgrade lists SetUp loaded.
    WriteText("cfg/cfg.xml", "<root><upgrade>" + visuals + "</upgrade></root>");
    ASSERT_TRUE(board_.LoadBoardConfig());
    LoadLevel(1, "", "upgrade='vis'");
    // All nine share one byte, so owning one would own them all; none is owned here.
    EXPECT_EQ(Offered(), (Names{"decor.v1", "decor.v2", "decor.v3", "decor.v4", "decor.v5", "decor.v6"}));
}

TEST_F(CafeConfigTest, SurvivalOffersThePendingKindsInTurnAndNothingWhenNoneIsPending)
{
    // Stage 3 names a kind that is neither func nor vis.
    LoadLevel(1, "<stages><stage num='2' upgrade='vis'/><stage num='3' upgrade='other'/><stage num='4' upgrade='func'/></stages>",
              "", true);
    ASSERT_EQ(board_.GetUpgradeStages().size(), 2u) << "a kind other than func or vis is ignored";
    EXPECT_EQ(board_.GetUpgradeStages().back().number, 4);
    // The pending list is set by hand. The first Offered takes the visual kind off it and shows
    // its records; the second finds nothing pending, offers nothing and leaves the kind at 0.
    board_.GetPendingUpgrades() = {TCUpgrade::kVisual};
    EXPECT_EQ(Offered(), (Names{"floor.floor1", "bar.bar1"}));
    EXPECT_EQ(Offered(), Names{});
    EXPECT_EQ(board_.GetUpgradeKind(), 0);
}

TEST_F(CafeConfigTest, ApplyingAVisualUpgradeReskinsItsItemsAndGoesOnPastAMissingOne)
{
    // upgrade_skin and default_skin come from the level's <param> element.
    LoadLevel(1, "<param upgrade_skin='_gold' default_skin='_plain'/>");
    AddTarget("tiles");
    // visual[1] is floor1, which names tiles and rug; only tiles is in the scene.
    TCUpgrade& floor = board_.GetUpgrades(TCUpgrade::kVisual)[1];
    // Buying puts the upgrade skin on and runs on_upgrade; withdrawing restores the default skin
    // and runs on_downgrade. The missing rug is logged and tiles is still handled.
    board_.ApplyUpgrade(floor, true);
    board_.ApplyUpgrade(floor, false);
    EXPECT_EQ(trace_, (Trace{"tiles skin '_gold'", "tiles on_upgrade", "tiles skin '_plain'", "tiles on_downgrade"}));
    EXPECT_NE(log_.Text().find("ERROR: Cannot find upgrade item 'rug'"), std::string::npos);
    EXPECT_FALSE(board_.IsUpgradeActive("floor", "floor1"));
}

TEST_F(CafeConfigTest, OwnedVisualUpgradesDressTheNextLevelAndWorkerUpgradesTellTheirWorker)
{
    // A zeroed profile handed to the board. Later checks read this same array, so the board writes
    // ownership into the caller's storage.
    std::array<uint8_t, kUpgradeBytes> profile{};
    board_.SetCareerUpgradeBytes(profile);
    LoadLevel(1, "<param upgrade_skin='_gold'/>");
    AddTarget("worker1");
    // worker1.tidiness gets the skin '' even though the level sets upgrade_skin, so a worker does
    // not take the level's upgrade skin.
    board_.ApplyUpgrade(board_.GetUpgrades(TCUpgrade::kFunctional)[0], true);
    EXPECT_EQ(trace_, (Trace{"worker1 skin ''", "worker1 on_upgrade"})) << "the worker shows the bought improvement";
    board_.ApplyUpgrade(board_.GetUpgrades(TCUpgrade::kFunctional)[0], false);
    // Withdrawing and buying again add three more trace entries, five in all.
    board_.ApplyUpgrade(board_.GetUpgrades(TCUpgrade::kFunctional)[0], true);
    EXPECT_EQ(trace_.size(), 5u) << "a withdrawn one shows nothing";
    board_.ApplyUpgrade(board_.GetUpgrades(TCUpgrade::kVisual)[1], true);
    // Byte 0 is worker1's tidiness and byte 14 is floor at level 1, as in the byte table test.
    EXPECT_EQ(profile[0], 1) << "the career's bytes are the profile's";
    EXPECT_EQ(profile[14], 1);
    EXPECT_TRUE(board_.IsUpgradeActive("worker1", "tidiness"));

    // The scene now holds tiles and counter, so level 2 creates both.
    WriteText("cfg/scene.xml", "<root><objects><object class='item' name='tiles'/><object class='item' name='counter'/>"
                               "</objects></root>");
    // Level 2 is still cafe 1. The owned floor1 dresses tiles with this level's upgrade_skin,
    // while bar1 was never bought.
    LoadLevel(2, "<param upgrade_skin='_silver'/><objects><object name='tiles'/><object name='counter'/></objects>");
    EXPECT_EQ(FindItemByName("tiles")->GetSkin(), "_silver");
    EXPECT_EQ(FindItemByName("counter")->GetSkin(), "") << "the bar's upgrade is not owned";
}

TEST_F(CafeConfigTest, TheBossSpeedOverrideLastsOneLevel)
{
    // override_boss_speed is read from the <level> tag.
    LoadLevel(1, "", "override_boss_speed='55.5'");
    EXPECT_FLOAT_EQ(FindPerson("boss")->moveSpeed, 55.5f);
    // Level 2 carries no override, so the configured 40 returns.
    LoadLevel(2);
    EXPECT_FLOAT_EQ(FindPerson("boss")->moveSpeed, 40.0f);
}

// Every value a level overrides is the configuration's own again on the next day, the start
// values (a worker's start tidiness, a guest's start patience) among them.
TEST_F(CafeConfigTest, EveryOverrideLastsItsLevelOnly)
{
    std::string config = kConfig;
    // Inserted before the closing root tag, so the rest of kConfig is kept.
    config.insert(config.rfind("</root>"),
                  "<workers><worker name='worker1' work_time='4' tidiness_up='1' tidiness_down='2'/></workers>"
                  "<clients><client name='girl' client_patience_speed='2' client_money01_g='30'/></clients>");
    WriteText("cfg/cfg.xml", config);
    ASSERT_TRUE(board_.LoadBoardConfig());
    // What a day's workers and guests start from; -1 for a start value the configuration leaves open.
    const auto values = [] {
        // Looked up afresh on each call, so it sees whatever the last load left.
        const TCWorkerRecord& worker = *FindWorkerRecord("worker1");
        const TCClientParams& girl = *FindClientSkin("girl");
        return std::vector<float>{worker.workTime,
                                  worker.tidinessUp,
                                  worker.tidinessDown,
                                  worker.hasStartTidiness ? worker.startTidiness : -1.0f,
                                  girl.patienceSpeed,
                                  float(girl.moneyGreen),
                                  girl.overridden ? girl.startPatience : -1.0f,
                                  FindPerson("boss")->moveSpeed};
    };
    const std::vector<float> own = values();
    // The configuration sets no start tidiness or start patience, hence the two -1 entries.
    ASSERT_EQ(own, (std::vector<float>{4, 1, 2, -1, 2, 30, -1, 40}));
    const std::string overrides =
        "<override_workers><worker name='worker1' work_time='9' tidiness_up='3' tidiness_down='5'"
        " worker_start_stamina='20'/></override_workers><override_clients><client name='girl'"
        " client_patience_speed='7' client_money01_g='50' client_start_stamina='60'/></override_clients>";
    // Each pass loads level 1 with overrides, then level 2 as career or survival, so the revert is
    // also checked when the next level is survival.
    for (const bool survival : {false, true}) {
        LoadLevel(1, overrides, "override_boss_speed='55.5'");
        // worker_start_stamina and client_start_stamina set the worker's start tidiness and the
        // guest's start patience.
        EXPECT_EQ(values(), (std::vector<float>{9, 3, 5, 20, 7, 50, 60, 55.5f}));
        LoadLevel(2, "", "", survival);
        EXPECT_EQ(values(), own) << (survival ? "survival" : "career");
    }
}

TEST_F(CafeConfigTest, WalkersAreBoundAfterTheLevelsOverrides)
{
    // An item named boss, loaded before the level. Its speed must show the level's override rather
    // than the configured 40.
    pugi::xml_document node;
    ASSERT_TRUE(node.load_string("<object name='boss'/>"));
    auto* boss = static_cast<TCMoveItem*>(GetItemList().Add(std::make_unique<TCMoveItem>()));
    boss->LoadFromXml(node.first_child());
    LoadLevel(1, "", "override_boss_speed='55.5'");
    EXPECT_FLOAT_EQ(boss->GetMoveSpeed(), 55.5f);
}

TEST_F(CafeConfigTest, EventSkinsAreFetchedOncePerSkinAndAMissingTextureIsTolerated)
{
    std::vector<std::string> fetched;
    // Records each id asked for and returns an empty image for every one, so every texture counts
    // as missing.
    board_.SetImageLoader([&fetched](const std::string& id) {
        fetched.push_back(id);
        return Nubra::SharedImageRef();
    });
    // Skin c1 appears twice but is fetched once, and person2 on a client is not read. The family
    // gives f1 and f3, and vip v needs none: 28 + 2 × 40 = 108 fetches.
    LoadLevel(1, R"(<events_queue>
        <time_point type="client" person1="c1" person2="ignored"/>
        <time_point type="family" person1="f1" person3="f3"/>
        <time_point type="client" person1="c1"/>
        <time_point type="vip" person1="v"/></events_queue>)");
    EXPECT_EQ(fetched.size(), 28u + 2 * 40u);
    // Missing textures do not stop the level from running.
    EXPECT_TRUE(board_.IsRunning());
}

} // namespace
} // namespace simtest
