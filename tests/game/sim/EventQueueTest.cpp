/*
 * Checks TCEventQueue's two ways of filling its two queues. In career mode a level lists fixed
 * time points, with clients going to queue 0 and families to queue 1. In survival mode each
 * arrival is generated from stage templates using draws from an injected uniform source. Tests
 * move the clock by setting gFrameTime and calling AdvanceTime, read heads with GetDueEvent and
 * remove them with PopEvent. In survival mode a pop draws that queue's next arrival, so
 * ScriptedUniform hands out exactly the draws a step needs and the tests check that none are left.
 */
#include "game/sim/TCEventQueue.h"

#include <gtest/gtest.h>

#include "SimFixtures.h"

namespace {

using simtest::ParseLevel;

// Copies the orders into a vector so EXPECT_EQ can compare them, in their order, against a listed
// expectation.
std::vector<std::string> Orders(const TCEvent& event) { return {event.orders.begin(), event.orders.end()}; }

class CareerQueueTest : public ::testing::Test {
protected:
    // Sets career mode before each Load, so the level is read as a career one.
    void Load(const std::string& text)
    {
        queue_.SetMode(TCEventQueue::kCareer);
        queue_.Load(ParseLevel(document_, text));
    }
    void Advance(float seconds)
    {
        // AdvanceTime adds gFrameTime to the queue's clock: the tutorial test shows a 1 s frame
        // taking GetTime from 0 to 1.
        gFrameTime = seconds;
        queue_.AdvanceTime();
    }

    simtest::ClockGuard clock_;
    pugi::xml_document document_;
    TCEventQueue queue_;
};

// The time points are out of time order. Anna (0) and bert (0.5) are clients for queue 0, the VIP
// family at 1 s goes to queue 1, and the robot is not queued. Each param's name becomes one of the
// family's orders.
constexpr const char* kCareerLevel = R"(<level><events_queue>
  <time_point time="0" type="client" person1="anna"/>
  <time_point time="1" type="family" person1="fa" person2="fb" isVip="1"><param name="0100"/><param name="0102"/></time_point>
  <time_point time="0.5" type="client" person1="bert"/>
  <time_point time="0" type="robot" person1="r2"/>
</events_queue></level>)";

TEST_F(CareerQueueTest, EventsSplitByExactTypeAndKeepTheirRecords)
{
    Load(kCareerLevel);
    const TCEvent* first = queue_.GetDueEvent(0);
    ASSERT_NE(first, nullptr) << "a time-0 event is due before the clock moves";
    EXPECT_EQ(first->persons[0], "anna");
    // Queue 1's only event is due at 1 s, so at time 0 that queue has no due head.
    EXPECT_EQ(queue_.GetDueEvent(1), nullptr);

    Advance(1.0f);
    const TCEvent* family = queue_.GetDueEvent(1);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->persons[1], "fb");
    EXPECT_TRUE(family->vip);
    EXPECT_EQ(Orders(*family), (std::vector<std::string>{"0100", "0102"}));

    // Three queued events: the robot is in neither queue.
    queue_.PopEvent(0);
    queue_.PopEvent(0);
    queue_.PopEvent(1);
    EXPECT_TRUE(queue_.IsExhausted());
    // Progress is popped events over the three queued: 3 of 3 gives 1.
    EXPECT_FLOAT_EQ(queue_.GetProgress(), 1.0f);
}

TEST_F(CareerQueueTest, ARefusedHeadBlocksOnlyItsOwnQueue)
{
    Load(kCareerLevel);
    Advance(2.0f);
    // Queue 0's head is not taken: the due event behind it must wait.
    EXPECT_EQ(queue_.GetDueEvent(0)->persons[0], "anna");
    // Asking again still returns anna: GetDueEvent leaves the head in place, and only PopEvent
    // moves past it.
    EXPECT_EQ(queue_.GetDueEvent(0)->persons[0], "anna");
    queue_.PopEvent(1);
    EXPECT_TRUE(queue_.IsQueueExhausted(1));
    EXPECT_FALSE(queue_.IsExhausted());
    // One of the three queued events has been popped, so progress is 1/3, even though queue 1 is
    // now empty.
    EXPECT_FLOAT_EQ(queue_.GetProgress(), 1.0f / 3.0f);
    queue_.PopEvent(0);
    EXPECT_EQ(queue_.GetDueEvent(0)->persons[0], "bert");
}

TEST_F(CareerQueueTest, ALevelWithoutEventsIsExhaustedAtOnce)
{
    Load("<level/>");
    EXPECT_TRUE(queue_.IsExhausted());
    EXPECT_EQ(queue_.GetDueEvent(0), nullptr);
    // With nothing queued, progress is 0 rather than 1, although the queue counts as exhausted.
    EXPECT_FLOAT_EQ(queue_.GetProgress(), 0.0f);
}

TEST_F(CareerQueueTest, TheClockStandsWhileTheTutorialHoldsTheGame)
{
    Load(kCareerLevel);
    // A gate that answers true for 7 and false for 5 stops the clock: AdvanceTime returns false
    // and the time stays at 0.
    SetTutorialGate([](int action) { return action == 7; });
    gFrameTime = 1.0f;
    EXPECT_FALSE(queue_.AdvanceTime());
    EXPECT_FLOAT_EQ(queue_.GetTime(), 0.0f);
    // The reverse gate lets the 1 s frame through.
    SetTutorialGate([](int action) { return action == 5; });
    EXPECT_TRUE(queue_.AdvanceTime());
    EXPECT_FLOAT_EQ(queue_.GetTime(), 1.0f);
}

TEST_F(CareerQueueTest, ResetStartsOverAndClearLeavesNothing)
{
    Load(kCareerLevel);
    Advance(2.0f);
    queue_.PopEvent(0);
    // Reset rewinds the clock to 0 and puts popped events back, so anna heads queue 0 again and
    // progress returns to 0.
    queue_.Reset();
    EXPECT_FLOAT_EQ(queue_.GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(queue_.GetProgress(), 0.0f);
    EXPECT_EQ(queue_.GetDueEvent(0)->persons[0], "anna");

    // Unlike Reset, Clear drops the loaded events themselves.
    queue_.Clear();
    EXPECT_TRUE(queue_.IsExhausted());
    EXPECT_EQ(queue_.GetDueEvent(0), nullptr);
    queue_.PopEvent(0); // harmless on an empty queue
    EXPECT_FLOAT_EQ(queue_.GetProgress(), 0.0f);
}

// Survival: one template whose stand side has two lists and whose sit side has one.
std::string SurvivalLevel(const std::string& stages)
{
    return R"(<level><templates><order_template name="t">
      <stand prob="1">
        <order_list prob="1"><order name="0100" prob="1"/><order name="0200" prob="1"/></order_list>
        <order_list prob="1"><order name="0300" prob="1"/></order_list>
      </stand>
      <sit prob="1"><order_list prob="1"><order name="0400" prob="1"/></order_list></sit>
    </order_template></templates><stages>)" +
           stages + "</stages></level>";
}

// Builds one time_point_template tied to template t. By default its delay lies between 2 and 4 s,
// which the cases trace as 2 + draw × 2, so a draw of 0.5 gives 3 s.
std::string Type(const char* type, const char* person, const char* prob, const char* times = R"(time_min="2" time_max="4")")
{
    return std::string("<time_point_template type=\"") + type + "\" person1=\"" + person + "\" prob=\"" + prob +
           "\" " + times + " order_template=\"t\"/>";
}

// Clients c1 (1) and c2 (3) stand; family f1 (2) arrives exactly 1 s after its draw.
const std::string kStage1 = "<stage num=\"1\" points=\"100\">" + Type("client", "c1", "1") + Type("client", "c2", "3") +
                            Type("family", "f1", "2", R"(time_min="1" time_max="1")") + "</stage>";

class SurvivalQueueTest : public ::testing::Test {
protected:
    void Load(const std::string& stages, std::initializer_list<float> loadDraws)
    {
        queue_.SetMode(TCEventQueue::kSurvival);
        queue_.SetUniform([this] { return draws_(); });
        // The draws are given before Load because loading already draws each queue's first
        // arrival. The check after Load keeps their count exact.
        draws_.Give(loadDraws);
        queue_.Load(ParseLevel(document_, SurvivalLevel(stages)));
        EXPECT_EQ(draws_.Left(), 0u);
    }
    // Stage 1's load: queue 0 chosen, both first arrivals drawn as low as possible.
    void LoadStage1() { Load(kStage1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}); }

    simtest::ClockGuard clock_;
    pugi::xml_document document_;
    simtest::ScriptedUniform draws_;
    TCEventQueue queue_;
};

TEST_F(SurvivalQueueTest, GenerationFollowsTheDraws)
{
    struct Case {
        const char* name;
        std::initializer_list<float> draws; // type, delay, r1, stand r2, items..., [sit r2, items...]
        const char* person;
        float delay;
        std::vector<std::string> orders;
    };
    // The client weights are c1 1 and c2 3, a total of 4. A type draw of 0.1 gives 0.4, inside
    // c1's share, while 0.5 gives 2, inside c2's. A draw of exactly 1.0 still picks c2.
    const Case cases[] = {
        {"type by cumulative prob, one stand list", {0.1f, 0.5f, 0.25f, 0.25f, 0.0f}, "c1", 3.0f, {"0100"}},
        {"later type, two stand lists", {0.5f, 0.0f, 0.25f, 1.0f, 0.75f, 0.0f}, "c2", 2.0f, {"0200", "0300"}},
        {"stand and sit", {0.1f, 1.0f, 1.0f, 0.25f, 0.0f, 0.5f, 0.0f}, "c1", 4.0f, {"0100", "0400"}},
        // The top of every range still gives a client with an order.
        {"draws at the edges", {1.0f, 1.0f, 0.0f, 0.0f, 1.0f}, "c2", 4.0f, {"0200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadStage1();
        // A 10 s frame takes the clock past the first arrival's latest time of 4 s, so that
        // arrival is due and can be popped.
        gFrameTime = 10.0f;
        queue_.AdvanceTime();
        draws_.Give(c.draws);
        // Popping the head makes queue 0 draw its next arrival from the current 10 s, using
        // exactly the case's draws.
        queue_.PopEvent(0);
        EXPECT_EQ(draws_.Left(), 0u);
        ASSERT_FALSE(queue_.IsQueueExhausted(0));
        // A second 10 s frame makes that arrival, at most 14 s, due.
        queue_.AdvanceTime();
        const TCEvent* event = queue_.GetDueEvent(0);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->persons[0], c.person);
        EXPECT_EQ(event->type, "client");
        EXPECT_FLOAT_EQ(event->time, 10.0f + c.delay);
        EXPECT_EQ(Orders(*event), c.orders);
        queue_.Clear();
    }
}

TEST_F(SurvivalQueueTest, AtLoadTheChosenQueueDrawsFirst)
{
    // 0.9 of the total 6 falls in the families' share.
    Load(kStage1, {0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f});
    gFrameTime = 4.0f;
    queue_.AdvanceTime();
    // Load used 0.9 to choose queue 1, then the next five draws for the family and the last five
    // for a client. The family's fixed delay puts it at 1 s. For the client, a type draw of 0.5
    // picks c2 and a delay draw of 1.0 gives 2 + 2 = 4 s.
    EXPECT_FLOAT_EQ(queue_.GetDueEvent(1)->time, 1.0f);
    EXPECT_EQ(queue_.GetDueEvent(0)->persons[0], "c2");
    EXPECT_FLOAT_EQ(queue_.GetDueEvent(0)->time, 4.0f);
}

TEST_F(SurvivalQueueTest, TheDispatcherChoosesByTheStageWeights)
{
    struct Case {
        std::string stage;
        float draw;
        int queue;
    };
    const std::string onlyClients = "<stage points=\"1\">" + Type("client", "c1", "2") + "</stage>";
    const std::string onlyFamilies = "<stage points=\"1\">" + Type("family", "f1", "2") + "</stage>";
    const std::string nobody = "<stage points=\"1\">" + Type("client", "c0", "0") + "</stage>";
    // kStage1 weighs clients at 4 and families at 2, out of 6. A draw of 0.6 gives 3.6, inside the
    // clients' share, and 0.7 gives 4.2, inside the families'. A draw of exactly 1.0 chooses no
    // queue (-1), and so does a stage whose only weight is 0.
    const Case cases[] = {
        {kStage1, 0.0f, 0},       {kStage1, 0.6f, 0},       {kStage1, 0.7f, 1},
        {kStage1, 1.0f, -1},      {onlyClients, 1.0f, -1},  {onlyClients, 0.5f, 0},
        {onlyFamilies, 0.0f, 1},  {nobody, 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage + " @ " + std::to_string(c.draw));
        queue_.SetMode(TCEventQueue::kSurvival);
        // Load draws with a constant 0, and only afterwards is the case's value installed, so only
        // ChooseQueue sees it.
        queue_.SetUniform([] { return 0.0f; });
        queue_.Load(ParseLevel(document_, SurvivalLevel(c.stage)));
        queue_.SetUniform([&c] { return c.draw; });
        EXPECT_EQ(queue_.ChooseQueue(), c.queue);
        queue_.Clear();
    }
}

TEST_F(SurvivalQueueTest, AStageWithoutAQueuesTypesNeverQueuesAnEmptyRecord)
{
    simtest::LogCapture log;
    const std::string stage = "<stage points=\"1\">" + Type("client", "c1", "2") + Type("family", "f0", "0") + "</stage>";
    queue_.SetMode(TCEventQueue::kSurvival);
    queue_.SetUniform([] { return 1.0f; });
    queue_.Load(ParseLevel(document_, SurvivalLevel(stage)));
    // With a family weight of 0, queue 1 gets no arrival at load, and popping it does not draw one
    // either; queue 0 still gets its client.
    EXPECT_TRUE(queue_.IsQueueExhausted(1));
    queue_.PopEvent(1);
    EXPECT_TRUE(queue_.IsQueueExhausted(1));
    EXPECT_FALSE(queue_.IsQueueExhausted(0));
    EXPECT_NE(log.Text().find("WARNING: Client type 'family' has no probability"), std::string::npos);
}

TEST_F(SurvivalQueueTest, ThresholdsKeepGrowingByTheLastStep)
{
    struct Case {
        std::string stages;
        std::vector<int> thresholds;
    };
    // Past the last stage, thresholds grow by the last step: 250 - 100 = 150 gives 400, 550 and
    // 700. A single stage of 100 steps by 100.
    const Case cases[] = {
        {"<stage points=\"100\"/><stage points=\"250\"/>", {100, 250, 400, 550, 700}},
        {"<stage points=\"100\"/>", {100, 200, 300}},
        // A falling list grows by the last stage's own points.
        {"<stage points=\"100\"/><stage points=\"50\"/>", {100, 50, 100, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stages);
        queue_.SetMode(TCEventQueue::kSurvival);
        queue_.Load(ParseLevel(document_, SurvivalLevel(c.stages)));
        ASSERT_TRUE(queue_.HasThreshold());
        std::vector<int> seen{queue_.GetThreshold()};
        while (seen.size() < c.thresholds.size()) {
            queue_.NextThreshold();
            seen.push_back(queue_.GetThreshold());
        }
        EXPECT_EQ(seen, c.thresholds);
        // Reset goes back to the first stage's threshold.
        queue_.Reset();
        EXPECT_EQ(queue_.GetThreshold(), c.thresholds.front());
        queue_.Clear();
    }
}

// Past the last stage its guests keep coming, each day sooner and in more of a hurry; a new run
// starts from the stages again.
TEST_F(SurvivalQueueTest, DaysPastTheLastStageBringItsGuestsSoonerAndInMoreOfAHurry)
{
    const std::string stages = "<stage points=\"100\">" + Type("client", "c1", "1") + "</stage>";
    queue_.SetMode(TCEventQueue::kSurvival);
    queue_.SetUniform([] { return 1.0f; });
    queue_.Load(ParseLevel(document_, SurvivalLevel(stages)));
    const struct {
        int extraDays;
        float delay, hurry;
    } days[] = {{0, 4.0f, 1.0f}, {1, 3.6f, 1.15f}, {2, 3.24f, 1.3f}, {0, 4.0f, 1.0f}};
    for (const auto& day : days) {
        SCOPED_TRACE(day.extraDays);
        if (day.extraDays == 0)
            queue_.Reset();
        else
            queue_.NextThreshold();
        EXPECT_EQ(queue_.GetExtraDays(), day.extraDays);
        // The next arrival is drawn when the head is popped, so its delay is measured from the
        // clock at the pop.
        const double drawnAt = queue_.GetTime();
        queue_.PopEvent(0);
        // A 100 s frame makes the new arrival due whatever its delay.
        gFrameTime = 100.0f;
        queue_.AdvanceTime();
        const TCEvent* event = queue_.GetDueEvent(0);
        ASSERT_NE(event, nullptr);
        EXPECT_NEAR(event->time - drawnAt, day.delay, 1e-4);
        EXPECT_FLOAT_EQ(event->hurry, day.hurry);
    }
}

TEST_F(SurvivalQueueTest, ALevelWithoutStagesHasNoThresholdAndSaysSo)
{
    simtest::LogCapture log;
    queue_.SetMode(TCEventQueue::kSurvival);
    queue_.Load(ParseLevel(document_, SurvivalLevel("")));
    EXPECT_FALSE(queue_.HasThreshold());
    // With no stages, NextThreshold is harmless and the threshold stays at 0.
    queue_.NextThreshold();
    EXPECT_EQ(queue_.GetThreshold(), 0);
    EXPECT_TRUE(queue_.IsExhausted());
    EXPECT_NE(log.Text().find("ERROR: "), std::string::npos);
}

} // namespace
