/*
 * Tests the status items: status bubbles and health bars that find their owner by the end of their
 * own name and follow the owner's TIStatSrc state every Update. FakeOwner and FakeBoss let each
 * test set the owner's value, text, progress and mood flags, and the product the boss carries.
 * Traced wraps a status type so that every event it runs lands in trace_. The fixture adds
 * client01 at (120, 340) and a boss, and AddStatus adds a status item, gives it an empty skin and
 * makes it active, so it is ready for Step to update it.
 */
#include <gtest/gtest.h>

#include "BoardFixtures.h"
#include "ItemFixtures.h"
#include "game/sim/TCIHands.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCStatusItems.h"

namespace simtest {
namespace {

TEST(StatusOwner, TheStatusNameNamesItsOwner)
{
    // The owner is whatever follows a "status_bubble_" or "status_hp_" prefix. The boss gives no
    // owner name, and a name without the prefix gives "".
    const std::pair<const char*, const char*> rows[] = {
        {"status_bubble_worker01", "worker01"}, {"status_bubble_client03", "client03"},
        {"status_hp_client_sit02", "client_sit02"}, {"status_hp_worker6", "worker6"},
        {"status_bubble_boss", ""}, {"bubble_worker01", ""}};
    for (const auto& [status, owner] : rows)
        EXPECT_EQ(StatusOwnerName(status), owner) << status;
}

TEST(StatusBars, ValuesBecomeClipSteps)
{
    // A worker's bar has 12 steps and a client's has 9, clamped at both ends. For a worker, 100 /
    // 12 is about 8.333, so 8.34 reaches step 1, 8.3 stays at 0, and 99.9 gives 11.
    const std::tuple<float, int, int> rows[] = {// value, worker step, client step
                                                {100.0f, 12, 9}, {0.0f, 0, 0},     {50.0f, 6, 5},  {8.34f, 1, 0},
                                                {8.3f, 0, 0},    {-3.0f, 0, 0},    {130.0f, 12, 9}, {99.9f, 11, 9}};
    for (const auto& [value, worker, client] : rows) {
        EXPECT_EQ(WorkerBarStep(value), worker) << value;
        EXPECT_EQ(ClientBarStep(value), client) << value;
    }
}

// An owner whose state the test sets.
class FakeOwner : public TCItem, public TIStatSrc {
public:
    explicit FakeOwner(const std::string& name) { name_ = name; }
    bool HasStatus() const override { return status; }
    bool IsBusy() const override { return false; }
    // Reports no value while status is off, so the bars hide.
    bool GetStatusValue(float& out) const override
    {
        out = value;
        return status;
    }
    // An empty text means there is nothing to say, and the bubble stays hidden.
    bool GetBubbleText(std::string& out) const override
    {
        out = text;
        return !text.empty();
    }
    std::string GetBubbleKind() const override { return "client"; }
    bool GetProductType(std::string&) const override { return false; }
    // -1 means no work is under way; the bubble then shows stage -1.
    float GetWorkProgress() const override { return progress; }
    // These levels put 45 in yellow and 30 in red in the bar tests below.
    TCStatusLevels GetStatusLevels() const override { return {60.0f, 30.0f, 10.0f}; }
    bool IsStatusFrozen() const override { return frozen; }
    bool IsVip() const override { return vip; }
    // A client's bubble hands itself over here; the worker test checks that workers get none.
    void SetStatusBubble(TCStatus_Bubble* shown) override { bubble = shown; }

    bool status = true;
    float value = 100.0f;
    std::string text;
    float progress = -1.0f;
    bool frozen = false;
    bool vip = false;
    TCStatus_Bubble* bubble = nullptr;
};

// Holds `carrying` in its second hand.
class FakeBoss : public TCItem, public TCIHands {
public:
    FakeBoss() { name_ = "boss"; }
    // Only the second hand holds anything, which is enough for the highlight checks.
    const std::string& GetHandItem(int hand) const override { return hand == kSecondary ? carrying : empty_; }
    void EmptyHand(int) override {}
    std::string carrying;

private:
    std::string empty_;
};

template <class Status>
class Traced : public Status {
public:
    explicit Traced(Trace& trace) : trace_(trace) {}
    // Events go to the shared trace in the order the status item runs them.
    void RunEvent(const char* event) override { trace_.push_back(event); }

private:
    Trace& trace_;
};

class StatusTest : public ItemWorld {
protected:
    // The position is set before the item joins the list, so a status item added later finds its
    // owner already in place.
    template <class Item>
    Item* Add(std::unique_ptr<Item> item, const std::string& name, Nubra::Point position = {0, 0},
              const std::string& parts = "")
    {
        pugi::xml_document node;
        EXPECT_TRUE(node.load_string(("<object name='" + name + "'>" + parts + "</object>").c_str()));
        item->LoadFromXml(node.first_child());
        item->SetPosition(position);
        return static_cast<Item*>(GetItemList().Add(std::move(item)));
    }
    template <class Status>
    Traced<Status>* AddStatus(const std::string& name, const std::string& parts = "")
    {
        auto* status = Add(std::make_unique<Traced<Status>>(trace_), name, {0, 0}, parts);
        pugi::xml_document look;
        EXPECT_TRUE(look.load_string("<object/>"));
        // An empty skin node is enough; activation then finds the owner, as the first bubble test
        // checks.
        status->LoadSkin(look.first_child());
        status->SetActive(true);
        return status;
    }
    void Step(TCItem& item, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            item.Update();
    }

    Trace trace_;
    // Built in the fixture's constructor, so every test starts with these two in the list.
    FakeOwner* client_ = Add(std::make_unique<FakeOwner>("client01"), "client01", {120, 340});
    FakeBoss* boss_ = Add(std::make_unique<FakeBoss>(), "boss");
};

TEST_F(StatusTest, ABubbleStandsOverItsOwnerAndOneWithoutAnOwnerStaysPut)
{
    auto* bubble = AddStatus<TCStatus_Bubble>("status_bubble_client01");
    EXPECT_EQ(bubble->GetOwner(), client_);
    EXPECT_EQ(bubble->GetPosition(), (Nubra::Point{120, 340}));
    EXPECT_EQ(client_->bubble, bubble);

    // No client77 exists, so the bubble keeps (0, 0) and never shows, even though client01 has
    // text.
    auto* stray = AddStatus<TCStatus_Bubble>("status_bubble_client77");
    EXPECT_EQ(stray->GetOwner(), nullptr);
    EXPECT_EQ(stray->GetPosition(), (Nubra::Point{0, 0}));
    client_->text = "cake";
    Step(*stray);
    EXPECT_FALSE(stray->IsShown());
}

TEST_F(StatusTest, ABubbleLightsForTheCarriedProductShakesThroughAScandalAndGoesWithTheStatus)
{
    auto* bubble = AddStatus<TCStatus_Bubble>("status_bubble_client01");
    Step(*bubble);
    EXPECT_FALSE(bubble->IsShown()) << "nothing to say";

    client_->text = "cake";
    Step(*bubble);
    EXPECT_TRUE(bubble->IsShown());
    EXPECT_EQ(bubble->GetProduct(), "cake");
    EXPECT_TRUE(bubble->IsVisible());
    EXPECT_TRUE(trace_.empty());

    boss_->carrying = "cake";
    // Two updates for each change show that each event runs only once, not on every frame.
    Step(*bubble, 2);
    boss_->carrying = "tea";
    Step(*bubble, 2);
    EXPECT_EQ(trace_, (Trace{"product_highlight", "hide_product_highlight"})) << "each once";

    trace_.clear();
    // "scandal" shakes the bubble but is not taken as the order, so the product stays "cake".
    client_->text = "scandal";
    Step(*bubble, 2);
    EXPECT_TRUE(bubble->IsShaking());
    EXPECT_EQ(bubble->GetProduct(), "cake") << "a scandal is not remembered as the order";
    client_->text = "cake";
    Step(*bubble);
    EXPECT_FALSE(bubble->IsShaking());
    EXPECT_TRUE(bubble->IsShown()) << "the order still stands";
    EXPECT_EQ(trace_, (Trace{"shake_start", "shake_stop"}));

    boss_->carrying = "cake";
    Step(*bubble);
    ASSERT_TRUE(bubble->IsHighlighted());
    trace_.clear();
    // When the status goes, the bubble hides and undoes its highlight and shake, in that order.
    client_->status = false;
    Step(*bubble);
    EXPECT_FALSE(bubble->IsShown());
    EXPECT_FALSE(bubble->IsHighlighted());
    EXPECT_FALSE(bubble->IsVisible());
    EXPECT_EQ(trace_, (Trace{"hide_product_highlight", "shake_stop"}));
}

TEST_F(StatusTest, AServedOrderGivesWayToTheNextAtOnce)
{
    auto* bubble = AddStatus<TCStatus_Bubble>("status_bubble_client01");
    client_->text = "cake";
    Step(*bubble);
    client_->text = "tea";
    Step(*bubble);
    EXPECT_TRUE(bubble->IsShown());
    EXPECT_EQ(bubble->GetProduct(), "tea");
}

// The stage is 1 minus the progress (0.25 gives 0.75), except that full progress gives kMinStage
// and no work gives -1.
TEST_F(StatusTest, AWorkersBubbleShowsHowMuchOfTheProductIsDone)
{
    auto* worker = Add(std::make_unique<FakeOwner>("worker02"), "worker02");
    auto* bubble = AddStatus<TCStatus_Bubble>("status_bubble_worker02", "<part name='status_production'/>");
    EXPECT_EQ(worker->bubble, nullptr) << "only a client keeps its bubble";
    worker->text = "working";
    const TCItemPart* production = bubble->FindPart("status_production");
    const std::pair<float, float> rows[] = {{-1.0f, -1.0f}, {0.25f, 0.75f}, {1.0f, TCStatus_Bubble::kMinStage}, {0.0f, 1.0f}};
    for (const auto& [progress, stage] : rows) {
        worker->progress = progress;
        Step(*bubble);
        EXPECT_FLOAT_EQ(bubble->GetProductionStage(), stage) << progress;
        EXPECT_FLOAT_EQ(production->GetProgress(), stage) << "the production part draws it";
    }
    worker->status = false;
    Step(*bubble);
    EXPECT_LT(production->GetProgress(), 0.0f) << "a hidden bubble shows no progress";
}

TEST_F(StatusTest, TheLogHearsOfEachWorkOnceNotOfEveryFrame)
{
    auto* worker = Add(std::make_unique<FakeOwner>("worker02"), "worker02");
    auto* bubble = AddStatus<TCStatus_Bubble>("status_bubble_worker02");
    worker->text = "working";
    // Work starts at 0 and again at 0.5 after a break of -1, so only two starts are logged: stage
    // 1.0 and stage 0.5.
    for (float progress : {-1.0f, 0.0f, 0.2f, 0.4f, 0.6f, -1.0f, -1.0f, 0.5f, 0.75f}) {
        worker->progress = progress;
        Step(*bubble);
    }
    const std::string log = log_.Text();
    // Counts every place the text occurs in the log, overlapping ones included.
    const auto lines = [&log](const std::string& text) {
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(lines("worker 'worker02', animStage"), 2u) << log;
    EXPECT_EQ(lines("animStage = 1.0"), 1u) << log;
    EXPECT_EQ(lines("animStage = 0.5"), 1u) << log;
}

TEST_F(StatusTest, AClientsBarFollowsPatienceWithAFaceForItsMood)
{
    client_->SetActive(true);
    client_->status = false;
    auto* bar = AddStatus<TCStatus_HP_Client>("status_hp_client01");
    // The bar hides as soon as it becomes active with no status, before any Update.
    EXPECT_FALSE(bar->IsVisible()) << "a place without a guest shows no bar, even before the bar's first step";
    client_->status = true;
    // Making the bar active again reads the status at once, so it shows with value 100 before any
    // Update.
    bar->SetActive(true);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_FLOAT_EQ(bar->GetValue(), 100.0f);
    const struct {
        float value;
        bool frozen, vip;
        int step;
        const char* face;
    } rows[] = {{100.0f, false, false, 9, "greenidle"}, {45.0f, false, false, 4, "yellowidle"},
                {30.0f, false, false, 3, "redidle"},    {30.0f, true, false, 3, "freezeidle"},
                {70.0f, false, true, 7, "vip_greenidle"}};
    for (const auto& row : rows) {
        client_->value = row.value;
        client_->frozen = row.frozen;
        client_->vip = row.vip;
        Step(*bar);
        EXPECT_EQ(bar->GetStep(), row.step) << row.value;
        EXPECT_EQ(bar->GetFace(), row.face) << row.value;
    }
    // 100 to 45 drops to yellow and 45 to 30 drops to red, where blinking starts; blinking has
    // stopped by the end of the rows, and moving back up runs no mood event.
    EXPECT_EQ(trace_, (Trace{"to_yellow", "to_red", "on_blink_hp", "off_blink_hp"}))
        << "only a fall into a worse mood runs an event; the bar blinks while red";

    // The last row left the bar green, so 20 is a fresh drop to red.
    trace_.clear();
    client_->value = 20.0f;
    Step(*bar);
    client_->status = false;
    Step(*bar);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(trace_, (Trace{"to_red", "on_blink_hp", "off_blink_hp"})) << "a guest who goes stops blinking";
}

TEST_F(StatusTest, AWorkersBarStepsWithTidiness)
{
    auto* worker = Add(std::make_unique<FakeOwner>("worker03"), "worker03");
    auto* bar = AddStatus<TCStatus_HP_Worker>("status_hp_worker03");
    EXPECT_TRUE(bar->IsVisible());
    worker->value = 50.0f;
    Step(*bar);
    EXPECT_EQ(bar->GetStep(), 6);
    // 20 gives step 2, since 20 × 12 / 100 = 2.4 and the fraction is dropped.
    worker->value = 20.0f;
    Step(*bar);
    EXPECT_EQ(bar->GetStep(), 2);
    // Rising back to green stops the blinking that red started.
    worker->value = 90.0f; // cleaned
    Step(*bar);
    EXPECT_EQ(trace_, (Trace{"to_yellow", "to_red", "on_blink_hp", "off_blink_hp"}));
}

} // namespace
} // namespace simtest
