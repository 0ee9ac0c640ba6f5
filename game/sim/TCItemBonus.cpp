/*
 * Floating money texts. Activation resets each part to the idle clip, a "$" text and hidden. A
 * popup takes the first hidden "cash" part, moves it over a named part of the target, writes the
 * signed amount and fires an effect event to play it. The free function forwards to the item
 * list's bonus object.
 */
#include "game/sim/TCItemBonus.h"

#include <cstdlib>

#include "framework/util/StringUtils.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCItemPart.h"

void TCItemBonus::SetActive(bool active)
{
    TCItem::SetActive(active);
    if (!active)
        return;
    for (const auto& part : parts_) {
        part->PlayAnimation("idle", false);
        part->SetText(L"$");
        part->SetEffectVisible(false);
    }
}

void TCItemBonus::ShowMoneyPopup(const TCItem* target, const std::string& targetPart, int amount, bool chained)
{
    if (amount == 0 || !target)
        return;
    const TCItemPart* at = target->FindPart(targetPart);
    if (!at)
        return;
    TCItemPart* cash = nullptr;
    for (const auto& part : parts_)
        if (part->GetName() == "cash" && !part->IsDrawable()) {
            cash = part.get();
            break;
        }
    if (!cash)
        return;
    // The target part's screen point, less this object's position and offset, is the offset:
    // screen x 300, position 200 and offset 20 leave 80.
    const Nubra::Point place = target->GetScreenPoint(at->GetOffset());
    // The part is drawn from this object's own place.
    cash->SetOffset({place.x - GetPosition().x - GetOffset().x, place.y - GetPosition().y - GetOffset().y});
    cash->SetScalePointX(at->GetScalePoint().x);
    cash->SetScalePointY(at->GetScalePoint().y);
    // The sign leads, as a price is written: "+$5", "-$5".
    cash->SetText(Nubra::StrFormatW(L"%lc$%lld", amount > 0 ? L'+' : L'-', std::llabs(static_cast<long long>(amount))));
    // A negative amount counts as a penalty even within a chain.
    cash->RunEvent(amount < 0 ? "on_penalty" : chained ? "on_chain" : "on_cash");
}

void ShowMoneyPopup(const TCItem* target, const std::string& targetPart, int amount, bool chained)
{
    if (auto* bonus = dynamic_cast<TCItemBonus*>(GetItemList().GetBonus()))
        bonus->ShowMoneyPopup(target, targetPart, amount, chained);
}
