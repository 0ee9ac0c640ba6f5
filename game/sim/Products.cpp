/*
 * Works with four-digit product codes, where the first two digits name one product and the last
 * two name a second or are "00". It joins two single products into one code, but only keeps the
 * result when a waiting client wants it. It also finds the first order that no taking-part worker
 * or machine can make. The item list is scanned for waiting clients, workers and machines each
 * time, so every answer reflects the board at the moment of the call.
 */
#include "game/sim/Products.h"

#include <algorithm>

#include "engine/core/EngineHelpers.h"
#include "engine/core/Log.h"
#include "game/sim/ServeCounterparts.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCPeriodItem.h"
#include "game/sim/TCWorker.h"

bool IsProductCode(const std::string& code)
{
    // Exactly four ASCII digits; signs, spaces and other lengths are rejected.
    return code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsEmptyProduct(const std::string& code) { return code.empty() || code == "0000"; }

bool IsSingleProduct(const std::string& code)
{
    // For example "1200" is single, while "0012" and "1205" are not.
    return IsProductCode(code) && code.compare(0, 2, "00") != 0 && code.compare(2, 2, "00") == 0;
}

bool IsDoubleProductPair(const std::string& a, const std::string& b)
{
    if (a.empty())
        return false;
    auto hasSecond = [](const std::string& code) { return code.size() < 4 || code.compare(2, 2, "00") != 0; };
    return hasSecond(a) && hasSecond(b);
}

std::string CombineProducts(const std::string& a, const std::string& b)
{
    if (IsEmptyProduct(a))
        return b;
    if (IsEmptyProduct(b))
        return a;
    // Each malformed side is logged, and the single-product test below then returns empty.
    for (const std::string* code : {&a, &b})
        if (!IsProductCode(*code))
            WriteLog("WARNING: Product code '%s' is not four digits and joins with nothing", code->c_str());
    if (!IsSingleProduct(a) || !IsSingleProduct(b))
        return {};
    // For example, "1200" with "0500" hands "1205" to OrderPairId.
    return OrderPairId(a.substr(0, 2) + b.substr(0, 2), false);
}

bool IsProductWanted(const std::string& product)
{
    for (const auto& item : GetItemList().GetItems()) {
        const auto* client = dynamic_cast<const TCIBossClient*>(item.get());
        // A client that is only deciding or not waiting never counts.
        if (client && client->IsWaiting() && client->WantsItem(product, "0"))
            return true;
    }
    return false;
}

std::string JoinForClient(const std::string& held, const std::string& product)
{
    // Two doubles never join; nor does anything but two single products, since a code holds two.
    if (IsDoubleProductPair(held, product) || !IsSingleProduct(held) || !IsSingleProduct(product))
        return {};
    // Reached only with two single products, so CombineProducts yields a two-product code here.
    std::string joined = CombineProducts(held, product);
    return IsProductWanted(joined) ? joined : std::string();
}

namespace {

std::set<std::string> ProductsMade(const std::function<bool(const TCItem&)>& takesPart)
{
    std::set<std::string> made;
    for (const auto& item : GetItemList().GetItems()) {
        if (!takesPart(*item))
            continue;
        // A worker without a record is not skipped: it falls through to the machine test and adds
        // nothing unless it is also a TCPeriodItem.
        if (const auto* worker = dynamic_cast<const TCWorker*>(item.get()); worker && worker->GetRecord())
            made.insert(worker->GetRecord()->product);
        else if (const auto* source = dynamic_cast<const TCPeriodItem*>(item.get()))
            made.insert(source->GetThing());
    }
    return made;
}

} // namespace

std::string FirstUnmadeOrder(const std::set<std::string>& orders, const std::function<bool(const TCItem&)>& takesPart)
{
    const std::set<std::string> made = ProductsMade(takesPart);
    for (const std::string& order : orders) {
        // An empty or malformed order can never be made, so it is returned as soon as it is
        // reached.
        if (!IsProductCode(order) || IsEmptyProduct(order))
            return order;
        // For example, order "1205" needs both "1200" and "0500" made, while "1200" needs only
        // itself because its second half is "0000".
        const std::string first = order.substr(0, 2) + "00", second = order.substr(2, 2) + "00";
        if (!made.count(first) || (second != "0000" && !made.count(second)))
            return order;
    }
    // Orders are checked in the set's sorted order, so the smallest unmade code wins.
    return {};
}
