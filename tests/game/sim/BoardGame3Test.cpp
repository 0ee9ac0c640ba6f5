/*
 * Drives a headless TCBoard_Game3 through whole level loads from XML files that the fixture writes
 * under cfg/. The files are a configuration with the person and client records, a scene with its
 * objects and graphs, and a numbered level that says which scene objects take part. Each test
 * calls LoadBoardConfig before StartLevelLoad. It then checks the item list, the depth order, the
 * bound walker, the clients, or what was written to stderr or the log. TearDown shuts the board
 * down before the item world's own TearDown runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixtures.h"
#include "ItemFixtures.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCClient.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCMoveItem.h"
#include "game/sim/TCZOrderSolver.h"

namespace simtest {
namespace {

// Only the boss's person record, whose move_speed of 40 the first test reads back as the walker's
// speed.
constexpr const char* kConfig = R"(<root><perses><pers name="boss" move_speed="40"/></perses></root>)";

// A counter and a wall in the scene, the boss's floor graph between them; the level lists both
// and the boss, and leaves the scene's shelf out.
constexpr const char* kScene = R"(<root><objects>
  <object class="pickable" name="counter"><part name="top" order0_x="100" order0_y="300" order1_x="150"
      order1_y="300" order2_x="200" order2_y="300"/></object>
  <object class="item" name="wall"><part name="bricks" order0_x="0" order0_y="100" order1_x="100"
      order1_y="100" order2_x="200" order2_y="100"/></object>
  <object class="item" name="shelf"><part name="board"/></object>
</objects>
<graphs><graph name="boss"><points><point name="door" x="10" y="500"/><point name="till" x="150" y="320"/></points>
  <edges><edge p1="door" p2="till"/></edges></graph></graphs></root>)";

// The level names its scene with a backslash path, while the fixture writes cfg/scene01.xml. The
// first test's load succeeding relies on the board resolving one to the other. The normal and
// expert params are the goals, and a career level without them is refused.
constexpr const char* kLevel = R"(<level doc="cfg\scene01.xml"><params normal="100" expert="200"/><objects>
  <object name="counter"/><object name="wall"/><object name="boss"/></objects><events_queue/></level>)";

class BoardGame3Test : public ItemWorld {
protected:
    // A level's number picks its file: StartLevelLoad(1, false) reads cfg/l001.xml, while a
    // survival load reads cfg/e001.xml instead, as the refusal cases show.
    void SetUp() override
    {
        ItemWorld::SetUp();
        WriteText("cfg/cfg.xml", kConfig);
        WriteText("cfg/scene01.xml", kScene);
        WriteText("cfg/l001.xml", kLevel);
    }
    void TearDown() override
    {
        board_.Shutdown();
        ItemWorld::TearDown();
    }

    // Each item's name in list order, with "+" when active and "-" when not. The scene's shelf,
    // which the level does not list, therefore shows as "shelf-".
    std::vector<std::string> ItemNames() const
    {
        std::vector<std::string> names;
        for (const auto& item : GetItemList().GetItems())
            names.push_back(item->GetName() + (item->IsActive() ? "+" : "-"));
        return names;
    }

    // The board takes host_ at construction, so host_ must be declared first, because members are
    // built in declaration order.
    TCHeadlessBoardHost host_;
    TCBoard_Game3 board_{host_};
};

// The walker is added before the load, so it stays first in the list ahead of the scene's objects.
TEST_F(BoardGame3Test, ALevelLoadsHeadlessWithItsObjectsDepthOrderAndABoundWalker)
{
    // The walker stands in the list before the scene's objects, as the boss will once it has a class.
    auto* boss = static_cast<TCMoveItem*>(GetItemList().Add(std::make_unique<TCMoveItem>()));
    // The start_point given here is what GetCurrentPoint reports after the level binds the walker.
    pugi::xml_document node;
    ASSERT_TRUE(node.load_string("<object name='boss' start_point='door'/>"));
    boss->LoadFromXml(node.first_child());

    // The configuration must be loaded before a level, because the person records it holds give
    // the walker its speed.
    ASSERT_TRUE(board_.LoadBoardConfig());
    board_.StartLevelLoad(1, false);

    EXPECT_TRUE(board_.IsRunning());
    // The scene's objects keep their scene order after the walker, and only those the level lists
    // are active.
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"boss+", "counter+", "wall+", "shelf-"}));

    // GetZOrder returns the base interface; a null result means the board uses some other depth
    // order than the solver.
    auto* solver = dynamic_cast<TCZOrderSolver*>(board_.GetZOrder());
    ASSERT_NE(solver, nullptr);
    // Rebuild runs before the part order is read, so the order reflects the objects just loaded.
    solver->Rebuild();
    std::vector<std::string> order;
    for (const TCItemPart* part : solver->GetPartOrder())
        order.push_back(part->GetOwner().GetName() + ":" + part->GetName());
    // The wall's order points lie at y=100 and the counter's at y=300, so the wall's part must
    // come earlier in the order.
    EXPECT_LT(std::find(order.begin(), order.end(), "wall:bricks"), std::find(order.begin(), order.end(), "counter:top"))
        << "the wall's line lies above the counter's";

    // The walker has a person only once the level binds it to the "boss" record.
    ASSERT_NE(boss->GetPerson(), nullptr);
    // This is the 40 from kConfig's move_speed.
    EXPECT_FLOAT_EQ(boss->GetMoveSpeed(), 40.0f);
    // This is the start_point loaded above.
    EXPECT_EQ(boss->GetCurrentPoint(), "door");
    // This succeeds only because the scene's "boss" graph joins door to till by an edge.
    EXPECT_TRUE(boss->WalkTo("till")) << "the walker has the level's graph and a speed";
}

TEST_F(BoardGame3Test, ClientsComeInByTheConfigurationAndTheLevelsOverrides)
{
    // This configuration replaces SetUp's and adds a client "girl" and a level-wide client_pause
    // of 0.5.
    WriteText("cfg/cfg.xml", R"(<root><perses><pers name="boss"/></perses>
        <clients><client name="girl" client_money01_r="7"/></clients><level client_pause="0.5"/></root>)");
    // The cola machine makes "0100", the product that the level's guest will order.
    WriteText("cfg/scene02.xml", R"(<root><objects><object class="client" name="client01"/>
        <object class="item" name="client_place01"/><object class="period_item" name="cola" thing="0100"/></objects></root>)");
    // The level's override sets girl's start stamina to 70, which the client then shows as her
    // patience. Both events fall at time 0; the family needs a table the scene lacks.
    WriteText("cfg/l002.xml", R"(<level doc="cfg\scene02.xml"><params normal="100" expert="200"/>
        <objects><object name="client01"/><object name="client_place01"/><object name="cola"/></objects>
        <override_clients><client name="girl" client_start_stamina="70"/></override_clients>
        <events_queue><time_point time="0" type="family" person1="girl"/>
          <time_point time="0" type="client" person1="girl"><param name="0100"/></time_point></events_queue>
        </level>)");
    ASSERT_TRUE(board_.LoadBoardConfig());
    // The board is marked shown before the level starts, as in the other board fixture.
    board_.SetShown(true);
    board_.StartLevelLoad(2, false);
    // One update is enough to run both time-0 events.
    board_.Update();

    TCClient* client = FindClientByName("client01");
    ASSERT_NE(client, nullptr);
    // The client arrival put client01 into its waiting state.
    EXPECT_EQ(client->GetState(), TCClient::kWaiting);
    EXPECT_FLOAT_EQ(client->GetPatience(), 70.0f);
    EXPECT_FLOAT_EQ(board_.GetClientPause(), 0.5f);
    // The queue is exhausted because the family arrival was dropped rather than left pending.
    EXPECT_TRUE(board_.GetEventQueue().IsExhausted()) << "the family had no table to sit at";
    EXPECT_NE(log_.Text().find("<time_point type=\"family\" time=\"0\">: the level has no table; the arrival is dropped"),
              std::string::npos);

    // Loading another level must clear the overrides level 2 applied to girl's record.
    board_.StartLevelLoad(1, false);
    EXPECT_FALSE(FindClientSkin("girl")->overridden) << "a level's overrides end with it";
}

// A cafe with a boss, a cola machine and a bar place for one guest.
constexpr const char* kCafeConfig =
    R"(<root><perses><pers name="boss" move_speed="40"/></perses><clients><client name="girl"/></clients></root>)";
// The three objects each cafe level lists before the boss's own entry.
constexpr const char* kCafeObjects = R"(<object name="cola"/><object name="client01"/><object name="client_place01"/>)";

// One arrival of girl at time 0, ordering the given product code; for example, Arrival("0200")
// orders what scene03's cola machine makes.
std::string Arrival(const std::string& order)
{
    return R"(<events_queue><time_point time="0" type="client" person1="girl"><param name=")" + order +
           R"("/></time_point></events_queue>)";
}
// "0200" matches scene03's period_item thing, so this is an order the cafe can fill.
const std::string kCafeArrival = Arrival("0200");

// A career day of that cafe; no objects at all without the first two.
std::string Cafe(const std::string& objects, const std::string& boss, const std::string& arrivals)
{
    // An empty objects string leaves out the whole <objects> element and ignores the boss name.
    // Otherwise the boss's entry goes last, so Cafe(kCafeObjects, "bossx", ...) lists cola,
    // client01, client_place01 and then bossx.
    const std::string listed = objects.empty() ? "" : "<objects>" + objects + "<object name=\"" + boss + "\"/></objects>";
    // Every cafe level has goals and names scene03. An empty arrivals string leaves the level with
    // no <events_queue> at all.
    return R"(<level doc="cfg\scene03.xml"><params normal="100" expert="200"/>)" + listed + arrivals + "</level>";
}

// A level that cannot be played as written is refused and named, never played to a result it
// did not earn; values the rules cannot use are named while the level plays on.
TEST_F(BoardGame3Test, ALevelThatCannotBePlayedAsWrittenIsRefusedAndNamed)
{
    // Reused by the cases that need scene01's objects listed.
    const std::string objects = R"(<objects><object name="counter"/><object name="wall"/><object name="boss"/></objects>)";
    const std::string goals = R"(<params normal="100" expert="200"/>)";
    // Each case gives a label, the configuration and level texts, whether the level is a survival
    // one, whether it is expected to run, and a substring expected in stderr. An empty "said"
    // matches any output, since find("") returns 0.
    const struct {
        const char* what;
        std::string config, level;
        bool survival, plays;
        const char* said;
    } cases[] = {
        {"a career day without goals", kConfig, "<level doc=\"cfg\\scene01.xml\">" + objects + "</level>", false, false,
         "l001.xml: cannot be played as written: its goals"},
        {"a survival level without stages", kConfig, "<level doc=\"cfg\\scene01.xml\">" + objects + "</level>", true, false,
         "e001.xml: cannot be played as written: a survival level without <stages>"},
        {"no person record for the boss", "<root/>", "<level doc=\"cfg\\scene01.xml\">" + goals + objects + "</level>",
         false, false, "no person record (<pers name=\"boss\">) for the boss"},
        {"a level that is not XML", kConfig, "<level doc=", false, false, "l001.xml: cannot be played: it cannot be read"},
        {"goals that are no numbers", kConfig,
         "<level doc=\"cfg\\scene01.xml\"><params normal=\"forty\" expert=\"200\"/>" + objects + "</level>", false,
         false, "<params normal=\"forty\">: not a number"},
        {"the boss renamed", kCafeConfig, Cafe(kCafeObjects, "bossx", kCafeArrival), false, false,
         "l001.xml: <object name=\"bossx\">: no object of the scene has this name"},
        {"no <objects>", kCafeConfig, Cafe("", "", kCafeArrival), false, false,
         "l001.xml: cannot be played as written: the scene's boss takes no part"},
        {"no <events_queue>", kCafeConfig, Cafe(kCafeObjects, "boss", ""), false, false,
         "no guest arrives (it has no <events_queue>)"},
        {"an order of no product", kCafeConfig, Cafe(kCafeObjects, "boss", Arrival("nan")), false, false,
         "a guest orders 'nan', which nothing taking part in it makes"},
        {"an order the cafe makes", kCafeConfig, Cafe(kCafeObjects, "boss", kCafeArrival), false, true, ""},
        {"an arrival that never comes", kConfig,
         "<level doc=\"cfg\\scene01.xml\">" + goals + objects +
             R"(<events_queue><time_point time="99999999999" type="client"/><time_point time="5" type="guest"/>)"
             "</events_queue></level>",
         false, true, "<time_point time=\"99999999999\">: beyond any number the game can use; the default 0 stays"},
    };
    // Scene03 backs every Cafe(...) case, with a boss object of its own class.
    WriteText("cfg/scene03.xml", R"(<root><objects><object class="boss" name="boss"/>
        <object class="period_item" name="cola" thing="0200"/><object class="client" name="client01"/>
        <object class="item" name="client_place01"/></objects></root>)");
    // Each case rewrites both files and reloads the configuration, since some cases change the
    // configuration itself.
    for (const auto& c : cases) {
        WriteText("cfg/cfg.xml", c.config);
        // A survival case writes e001.xml, the file StartLevelLoad(1, true) reads.
        WriteText(c.survival ? "cfg/e001.xml" : "cfg/l001.xml", c.level);
        ASSERT_TRUE(board_.LoadBoardConfig());
        // Only the level load is captured, so configuration messages do not mix into "said".
        testing::internal::CaptureStderr();
        board_.StartLevelLoad(1, c.survival);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(board_.IsRunning(), c.plays) << c.what;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << "\n" << said;
        // Ends whatever the load left running before the next case loads over it.
        board_.AbortLevel();
    }
}

// An object of a class the game does not know is named; the rest of the scene still loads.
TEST_F(BoardGame3Test, AnObjectOfAnUnknownClassIsNamed)
{
    // The scene holds an object of unknown class beside a wall that should still load.
    WriteText("cfg/scene01.xml", R"(<root><objects><object class="robot" name="r2"/>
        <object class="item" name="wall"><part name="bricks"/></object></objects></root>)");
    WriteText("cfg/l001.xml", R"(<level doc="cfg\scene01.xml"><params normal="100" expert="200"/>
        <objects><object name="wall"/><object name="boss"/></objects><events_queue/></level>)");
    ASSERT_TRUE(board_.LoadBoardConfig());
    testing::internal::CaptureStderr();
    board_.StartLevelLoad(1, false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(board_.IsRunning());
    // The message names the scene file and the offending class.
    EXPECT_NE(said.find("scene01.xml: <object class=\"robot\">: no such object class"), std::string::npos) << said;
    // The robot object never enters the list, so the wall is the only item.
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"wall+"}));
}

TEST_F(BoardGame3Test, WithoutAConfigurationFileTheBoardSaysSo)
{
    // With the file gone, LoadBoardConfig fails and logs the path in its backslash form.
    std::filesystem::remove("cfg/cfg.xml");
    EXPECT_FALSE(board_.LoadBoardConfig());
    EXPECT_NE(log_.Text().find("ERROR: Cannot open cfg\\cfg.xml"), std::string::npos);
}

} // namespace
} // namespace simtest
