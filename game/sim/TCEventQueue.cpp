/*
 * Holds a level's arrivals in two queues, index 0 for single clients and 1 for families, each a
 * list with a cursor at the next arrival. Career levels read every arrival up front, and PopEvent
 * moves the cursor and counts it in taken_ for GetProgress. Survival levels read order templates
 * and stages and keep one pending arrival per queue. There PopEvent drops that arrival and
 * generates the next from the current stage, with random times and orders. NextThreshold steps
 * through the stages, and past the last it adds extra days that scale arrival gaps and hurry.
 * mode_ must be set before Load, because it picks the loader and how PopEvent behaves.
 */
#include "game/sim/TCEventQueue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ContentFaults.h"
#include "engine/core/GameClock.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "game/sim/TutorialPort.h"
#include "platform/CRand.h"

namespace {

constexpr const char* kPersonAttributes[4] = {"person1", "person2", "person3", "person4"};

// No day lasts this long: a time beyond it never comes, and one before 0 has passed already.
constexpr float kLongestDay = 24.0f * 60.0f * 60.0f;

// A time in seconds of the day; one the day can never reach is named, and the day's start taken.
float ReadTime(pugi::xml_node node, const char* name)
{
    float time = 0.0f;
    XmlGetFloatIn(node, name, 0.0f, kLongestDay, time);
    return time;
}

// Any other type gives -1, and LoadCareer then leaves the arrival out; LoadStages instead sends
// every non-family type to queue 0.
int QueueOfType(const std::string& type)
{
    if (type == "client")
        return 0;
    if (type == "family")
        return 1;
    return -1;
}

void ReadPersons(pugi::xml_node node, std::array<std::string, 4>& persons)
{
    for (size_t i = 0; i < persons.size(); ++i)
        XmlGetString(node, kPersonAttributes[i], persons[i]);
}

float ReadProb(pugi::xml_node node)
{
    float prob = 0.0f;
    XmlGetFloat(node, "prob", prob);
    return prob;
}

// The first entry whose weight exceeds what is left of r. A draw at the very top of the range
// passes every entry; it then falls to the last entry that can be drawn at all.
template <typename Entry>
const Entry* PickByWeight(const std::vector<Entry>& entries, float r)
{
    // Example with weights 0.2, 0.5, 0 and r = 0.7: the first fails and r becomes 0.5, and the
    // second fails since 0.5 is not above 0.5, so r becomes 0. The third fails too and, having no
    // weight, is not a fallback, so the second is returned. The result is null only when no entry
    // has positive weight.
    const Entry* fallback = nullptr;
    for (const Entry& entry : entries) {
        if (entry.prob > r)
            return &entry;
        r -= entry.prob;
        if (entry.prob > 0.0f)
            fallback = &entry;
    }
    return fallback;
}

} // namespace

TCEventQueue::TCEventQueue()
{
    // Draws from 0 to 1 with both ends reachable, so a weighted draw can land on a range's very
    // top.
    uniform_ = [] { return static_cast<float>(plat::CRand()) / static_cast<float>(plat::kCRandMax); };
    // Cursors start at end, so before any Load both queues read as exhausted.
    for (int q = 0; q < kQueueCount; ++q)
        cursor_[q] = events_[q].end();
}

TCEventQueue::~TCEventQueue() = default;

void TCEventQueue::SetUniform(Uniform uniform) { uniform_ = std::move(uniform); }

void TCEventQueue::Load(pugi::xml_node level)
{
    if (mode_ == kSurvival)
        LoadSurvival(level);
    else
        LoadCareer(level);
}

void TCEventQueue::LoadCareer(pugi::xml_node level)
{
    ForEachNode(level, "events_queue/time_point", [this](pugi::xml_node node) {
        auto event = std::make_unique<TCEvent>();
        event->time = ReadTime(node, "time");
        XmlGetString(node, "type", event->type);
        ReadPersons(node, event->persons);
        int vip = 0;
        XmlGetInt(node, "isVip", vip);
        event->vip = vip != 0;
        // Each param child adds one order, in document order.
        for (pugi::xml_node param : node.children("param")) {
            std::string name;
            XmlGetString(param, "name", name);
            event->orders.push_back(name);
        }
        const int queue = QueueOfType(event->type);
        if (queue >= 0)
            events_[queue].push_back(std::move(event));
        else
            WarnContentValue(node, "type", event->type, "no such arrival type; the arrival is left out");
        return true;
    });
    // Cursors are set only after loading, because begin() of a still-empty list is its end and
    // would stay there.
    for (int q = 0; q < kQueueCount; ++q)
        cursor_[q] = events_[q].begin();
}

// Template orders are included even when their weight is zero and they can never be drawn.
std::set<std::string> TCEventQueue::OrderedCodes() const
{
    std::set<std::string> codes;
    for (const EventList& events : events_)
        for (const auto& event : events)
            codes.insert(event->orders.begin(), event->orders.end());
    for (const auto& [name, orders] : templates_)
        for (const OrderSide* side : {&orders.stand, &orders.sit})
            for (const OrderList& list : side->lists)
                for (const Order& order : list.orders)
                    codes.insert(order.name);
    return codes;
}

void TCEventQueue::DropEvents(const std::function<bool(const TCEvent&)>& drop)
{
    for (int q = 0; q < kQueueCount; ++q) {
        events_[q].remove_if([&drop](const std::unique_ptr<TCEvent>& event) { return drop(*event); });
        // Progress starts over and the cursors go back to the front, so arrivals already taken
        // become due again.
        cursor_[q] = events_[q].begin();
        taken_[q] = 0;
    }
}

void TCEventQueue::LoadSurvival(pugi::xml_node level)
{
    // The level thread's generator is already seeded from the run's seed.
    LoadTemplates(level);
    LoadStages(level);
    if (stages_.empty())
        WriteLog("ERROR: Survival level has no stages");
    RestartStages();
    // The first arrival of each queue, the dispatcher's choice first.
    const int first = ChooseQueue() == 1 ? 1 : 0;
    // A queue with no drawable types at the first stage gets no arrival and starts out exhausted.
    for (int queue : {first, 1 - first})
        if (std::unique_ptr<TCEvent> event = Generate(queue))
            events_[queue].push_back(std::move(event));
    for (int q = 0; q < kQueueCount; ++q)
        cursor_[q] = events_[q].begin();
}

void TCEventQueue::LoadTemplates(pugi::xml_node level)
{
    ForEachNode(level, "templates/order_template", [this](pugi::xml_node node) {
        std::string name;
        XmlGetString(node, "name", name);
        // A repeated template name adds its lists to the same entry, while each side's own weight
        // takes the later value.
        OrderTemplate& entry = templates_[name];
        for (auto [sideName, side] : {std::pair{"stand", &entry.stand}, std::pair{"sit", &entry.sit}}) {
            const pugi::xml_node sideNode = node.child(sideName);
            side->prob = ReadProb(sideNode);
            for (pugi::xml_node listNode : sideNode.children("order_list")) {
                OrderList list;
                list.prob = ReadProb(listNode);
                for (pugi::xml_node orderNode : listNode.children("order")) {
                    Order order;
                    XmlGetString(orderNode, "name", order.name);
                    order.prob = ReadProb(orderNode);
                    list.total += order.prob;
                    list.orders.push_back(order);
                }
                side->total += list.prob;
                side->lists.push_back(std::move(list));
            }
        }
        return true;
    });
}

void TCEventQueue::LoadStages(pugi::xml_node level)
{
    ForEachNode(level, "stages/stage", [this](pugi::xml_node node) {
        Stage stage;
        XmlGetInt(node, "points", stage.points);
        for (pugi::xml_node typeNode : node.children("time_point_template")) {
            ClientType type;
            XmlGetString(typeNode, "type", type.type);
            ReadPersons(typeNode, type.persons);
            // The type is still kept after the warning.
            if (type.persons[0].empty())
                WriteLog("WARNING: Client skin not defined!");
            type.prob = ReadProb(typeNode);
            type.timeMin = ReadTime(typeNode, "time_min");
            type.timeMax = ReadTime(typeNode, "time_max");
            XmlGetString(typeNode, "order_template", type.orderTemplate);
            // A type that can never be drawn would only make empty arrivals.
            if (type.prob <= 0.0f) {
                WriteLog("WARNING: Client type '%s' has no probability and never comes", type.type.c_str());
                continue;
            }
            // The type is kept, and DrawOrders then gives its arrivals no orders.
            if (!templates_.count(type.orderTemplate))
                WriteLog("WARNING: Order template '%s' not found", type.orderTemplate.c_str());
            const int queue = type.type == "family" ? 1 : 0;
            stage.weight[queue] += type.prob;
            stage.types[queue].push_back(std::move(type));
        }
        stages_.push_back(std::move(stage));
        return true;
    });
}

bool TCEventQueue::AdvanceTime()
{
    // While the tutorial forbids running, the clock stands still and no further arrival becomes
    // due.
    if (TutorialForbids(kTutorialActionRun))
        return false;
    time_.Add(gFrameTime);
    return true;
}

bool TCEventQueue::IsQueueExhausted(int queue) const { return cursor_[queue] == events_[queue].end(); }

bool TCEventQueue::IsExhausted() const { return IsQueueExhausted(0) && IsQueueExhausted(1); }

const TCEvent* TCEventQueue::GetDueEvent(int queue) const
{
    // An arrival is due once its time is at or before the clock.
    if (IsQueueExhausted(queue) || (*cursor_[queue])->time > time_.Seconds())
        return nullptr;
    return cursor_[queue]->get();
}

void TCEventQueue::PopEvent(int queue)
{
    EventList& events = events_[queue];
    // In career mode, popping an exhausted queue does nothing.
    if (mode_ != kSurvival) {
        if (!IsQueueExhausted(queue)) {
            ++cursor_[queue];
            ++taken_[queue];
        }
        return;
    }
    // The list holds at most the pending arrival, so the cursor goes back to its front. When
    // Generate yields nothing the list is empty and the queue reads as exhausted. taken_ is never
    // counted here, so GetProgress stays 0 in survival.
    if (!events.empty())
        events.pop_front();
    if (std::unique_ptr<TCEvent> event = Generate(queue))
        events.push_back(std::move(event));
    cursor_[queue] = events.begin();
}

float TCEventQueue::GetProgress() const
{
    const size_t size = events_[0].size() + events_[1].size();
    if (size == 0)
        return 0.0f;
    // Example: 3 single clients and 2 families with 2 taken give 2 / 5 = 0.4.
    return static_cast<float>(taken_[0] + taken_[1]) / static_cast<float>(size);
}

float TCEventQueue::Draw(float low, float high) { return low + (high - low) * uniform_(); }

int TCEventQueue::ChooseQueue()
{
    if (stage_ >= stages_.size())
        return -1;
    const Stage& stage = stages_[stage_];
    const float total = stage.weight[0] + stage.weight[1];
    if (total <= 0.0f)
        return -1;
    // Example: with weights 3 and 1, r = 3.5 gives 3 > 3.5 false, r becomes 0.5, and 1 > 0.5 picks
    // families. At the top, r = 4 leaves 1, which is not above 1, so the result is -1.
    float r = Draw(0.0f, total);
    WriteLog("Event_rand = %f", r);
    if (stage.weight[0] > r)
        return 0;
    r -= stage.weight[0];
    return stage.weight[1] > r ? 1 : -1;
}

std::unique_ptr<TCEvent> TCEventQueue::Generate(int queue)
{
    if (stage_ >= stages_.size())
        return nullptr;
    const Stage& stage = stages_[stage_];
    // The draw spans only this queue's total weight, so the other queue's types have no bearing on
    // it.
    const ClientType* type = PickByWeight(stage.types[queue], Draw(0.0f, stage.weight[queue]));
    // Only types that can be drawn are kept, so none here means the stage has no such clients.
    if (!type)
        return nullptr;
    auto event = std::make_unique<TCEvent>();
    event->type = type->type;
    event->persons = type->persons;
    // The gap counts from now rather than from the previous arrival. Example: time_min 10,
    // time_max 20 and a draw of 15 at clock 100 give 100 + 15 on day 0. Each extra day multiplies
    // the gap by kExtraDayPace once more.
    event->time = time_.Seconds() + Draw(type->timeMin, type->timeMax) * std::pow(kExtraDayPace, float(extraDays_));
    // Day 0 gives hurry 1, and each extra day adds kExtraDayHurry.
    event->hurry = 1.0f + kExtraDayHurry * float(extraDays_);
    DrawOrders(*type, *event);
    return event;
}

void TCEventQueue::DrawOrders(const ClientType& type, TCEvent& event)
{
    const auto found = templates_.find(type.orderTemplate);
    if (found == templates_.end())
        return;
    const OrderTemplate& orders = found->second;
    // Example: with stand weight 0.6 and sit weight 0.4, r1 = 0.5 orders from stand only, while r1
    // = 0.7 orders from both.
    const float r1 = Draw(0.0f, orders.stand.prob + orders.sit.prob);
    // Every client orders something, however low the draw.
    DrawSide(orders.stand, true, event);
    if (r1 > orders.stand.prob)
        DrawSide(orders.sit, false, event);
}

void TCEventQueue::DrawSide(const OrderSide& side, bool atLeastOne, TCEvent& event)
{
    // r2 decides how many lists, taken from the front, give one order each. Example: lists
    // weighted 0.5, 0.3, 0.2 with r2 = 0.6 take the first (r2 becomes 0.1) and the second (r2
    // becomes -0.2), then stop. r2 = 0 takes only the first list, and only when atLeastOne is set.
    // A list with no drawable order still uses up its weight.
    float r2 = Draw(0.0f, side.total);
    bool first = true;
    for (const OrderList& list : side.lists) {
        if (!(r2 > 0.0f || (first && atLeastOne)))
            break;
        first = false;
        if (const Order* order = PickByWeight(list.orders, Draw(0.0f, list.total)))
            event.orders.push_back(order->name);
        r2 -= list.prob;
    }
}

bool TCEventQueue::HasThreshold() const { return mode_ == kSurvival && !stages_.empty(); }

void TCEventQueue::NextThreshold()
{
    if (stages_.empty())
        return;
    // The step of the last day is taken before the previous threshold is overwritten; after the
    // last stage the days keep growing by it.
    const int step = current_ - previous_;
    previous_ = current_;
    if (stage_ + 1 < stages_.size()) {
        ++stage_;
        current_ = stages_[stage_].points;
        return;
    }
    // Example with stage points 100 and 250: the first call moves to 250. The next call finds no
    // further stage and adds the step of 150, giving 400 and one extra day. A step of 0 or less
    // falls back to the last stage's points, and at least 1 is always added.
    const int grow = step > 0 ? step : stages_.back().points;
    current_ += std::max(grow, 1);
    ++extraDays_;
}

void TCEventQueue::RestartStages()
{
    // Only the stage state starts over; arrivals already queued are kept.
    stage_ = 0;
    extraDays_ = 0;
    previous_ = 0;
    current_ = stages_.empty() ? 0 : stages_.front().points;
}

void TCEventQueue::Reset()
{
    // The same arrivals play again from the start on a clock back at 0, with templates and stages
    // kept.
    time_.Reset();
    for (int q = 0; q < kQueueCount; ++q) {
        cursor_[q] = events_[q].begin();
        taken_[q] = 0;
    }
    RestartStages();
}

// Everything a Load filled is emptied, while mode_ and uniform_ are kept for the next Load.
void TCEventQueue::Clear()
{
    for (int q = 0; q < kQueueCount; ++q) {
        events_[q].clear();
        cursor_[q] = events_[q].end();
        taken_[q] = 0;
    }
    templates_.clear();
    stages_.clear();
    time_.Reset();
    RestartStages();
}
