/*
 * Controls an object that offers one product (its "thing") and cycles between waiting and ready.
 * Its pause range comes from a period record of its name, read from the configuration into a
 * shared map. Once the random pause has run out and the object is visible, Update makes it ready.
 * The boss can then take the product if it accepts it, which sends the object back to waiting with
 * a fresh pause.
 */
#include "game/sim/TCPeriodItem.h"

#include <map>

#include "engine/core/EngineHelpers.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "game/sim/Products.h"
#include "game/sim/TCBoss.h"

namespace {

std::map<std::string, TCPeriodRecord>& PeriodRecords()
{
    static std::map<std::string, TCPeriodRecord> records;
    return records;
}

} // namespace

void LoadPeriodItems(pugi::xml_node config)
{
    ClearPeriodItems();
    // Nodes without a name are skipped. try_emplace keeps the first record of each name.
    ForEachNode(config, "period_items/period_item", [](pugi::xml_node node) {
        std::string name;
        if (XmlGetString(node, "name", name)) {
            TCPeriodRecord record;
            XmlGetFloat(node, "timeout_min", record.minPause);
            XmlGetFloat(node, "timeout_max", record.maxPause);
            PeriodRecords().try_emplace(name, record);
        }
        return true;
    });
}

void ClearPeriodItems() { PeriodRecords().clear(); }

const TCPeriodRecord* FindPeriodRecord(const std::string& name)
{
    const auto found = PeriodRecords().find(name);
    return found != PeriodRecords().end() ? &found->second : nullptr;
}

void TCPeriodItem::LoadFromXml(pugi::xml_node node)
{
    TCPickItem::LoadFromXml(node);
    XmlGetString(node, "thing", thing_);
    if (!thing_.empty() && thing_ != "super" && !IsProductCode(thing_))
        WriteLog("WARNING: Object '%s' offers '%s', which is not a product code", name_.c_str(), thing_.c_str());
    record_.reset();
    if (const TCPeriodRecord* record = FindPeriodRecord(name_))
        record_ = *record;
    else
        WriteLog("WARNING: No period record '%s': the object is ready at once", name_.c_str());
}

void TCPeriodItem::StartPause()
{
    // Without a record the pause is 0, so the object becomes ready on its first visible update.
    countdown_.Set(record_ ? RandomFloat(record_->minPause, record_->maxPause) : 0.0f);
}

void TCPeriodItem::SetActive(bool active)
{
    TCPickItem::SetActive(active);
    if (!active)
        return;
    state_ = kWaiting;
    SetAnimation("idle", false);
    StartPause();
}

void TCPeriodItem::SetState(int state)
{
    // changing_ blocks re-entry while SetState is running, including the call made by
    // ScheduleAnimation.
    if (changing_)
        return;
    changing_ = true;
    // Waiting to waiting only plays idle. Leaving ready plays deactivation and starts a new pause.
    // Going to ready plays activation from waiting, and ready otherwise.
    if (state == kWaiting) {
        if (state_ == kWaiting) {
            SetAnimation("idle", false);
        } else {
            SetAnimation("deactivation", false);
            StartPause();
        }
    } else {
        SetAnimation(state_ == kWaiting ? "activation" : "ready", false);
    }
    state_ = state;
    changing_ = false;
}

void TCPeriodItem::Update()
{
    TCPickItem::Update();
    if (visible_ && state_ == kWaiting && !countdown_.IsPending())
        SetState(kReady);
}

void TCPeriodItem::ScheduleAnimation(TCItemPart* part, const std::string& name)
{
    TCPickItem::ScheduleAnimation(part, name);
    // This re-applies the current state, so a ready object follows with "ready" and a waiting one
    // with "idle". While SetState itself is running, the call does nothing.
    if (name == "activation" || name == "deactivation")
        SetState(state_);
}

bool TCPeriodItem::OnUse(TCItem* other, bool testOnly)
{
    if (!other->HasName("boss") || state_ != kReady)
        return false;
    // Only a TCBoss is asked whether it can take the product; another object named "boss" passes
    // this check.
    if (const auto* boss = dynamic_cast<const TCBoss*>(other); boss && !boss->CanTakeProduct(GetThing()))
        return false;
    if (testOnly)
        return true;
    // The real use only puts the object back to waiting and starts its next pause.
    SetState(kWaiting);
    return false;
}
