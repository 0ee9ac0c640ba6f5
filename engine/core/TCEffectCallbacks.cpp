/*
 * Maps the function names an effect file may use to the engine's callbacks, in two roles: timer
 * controls, which receive a TCCallbackRecord, and "call" messages, which receive the TCEffect
 * itself. Each name has one Entry in a constant table. Each lookup scans that table and returns
 * the pointer for the role asked. A name that is found but lacks that role logs a warning and
 * yields null, the same result as an unknown name. A separate list marks the names that only touch
 * the parts a game object binds, for checks on widget effects.
 */
#include "engine/core/TCEffectCallbacks.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/EffectPartCallbacks.h"
#include "engine/core/EffectVisibilityCallbacks.h"
#include "engine/core/Log.h"
#include "engine/core/TCEngine.h"
#include "engine/ui/ParticleEffectCallbacks.h"
#include "engine/ui/WidgetEffectCallbacks.h"

namespace {

// One row of the table; a null pointer in a column means the name cannot serve that kind of
// caller.
struct Entry {
    std::string_view name;
    TCControlCallback control; // called by timer controls with the callback record
    TCMessageCallback message; // called by "call" messages with the effect itself
};

// A function that reads neither argument, in either role.
template <void (*Function)()>
int AsControl(const TCCallbackRecord*)
{
    // The argument is ignored and 1 returned, so a no-argument function such as WidgetsLock fits
    // the control signature.
    Function();
    return 1;
}

template <void (*Function)()>
int AsMessage(TCEffect*)
{
    // Same adapter for the message signature, which lets one function fill both columns of its
    // row.
    Function();
    return 1;
}

// Every function the effect file may name. A function that reads neither argument fills both.
constexpr Entry kCallbacks[] = {
    {"EffectScaleZero", EffectScaleZero, nullptr},
    {"EffectScaleUpRecoil", EffectScaleUpRecoil, nullptr},
    {"EffectScaleDownToOne", EffectScaleDownToOne, nullptr},
    {"EffectScaleDown", EffectScaleDown, nullptr},
    {"EffectFadeIn", EffectFadeIn, nullptr},
    {"EffectFadeOut", EffectFadeOut, nullptr},
    {"EffectFadeOne", EffectFadeOne, nullptr},
    {"EffectBlinkHPOff", EffectFadeOne, nullptr},
    {"EffectFadeZero", EffectFadeZero, nullptr},
    {"EffectSlideUpAccel", EffectSlideUpAccel, nullptr},
    {"EffectShake", EffectShake, nullptr},
    {"EffectSetCheckmarkScalepoint", EffectSetCheckmarkScalepoint, nullptr},
    {"DlgSetCenterScalePoint", DlgSetCenterScalePoint, nullptr},
    {"DlgShiftDown", DlgShiftDown, nullptr},
    {"SparklingStar", SparklingStar, nullptr},
    {"Rotate360", Rotate360, nullptr},
    {"DlgSlideDownAccel", DlgSlideDownAccel, nullptr},
    {"DlgSlideRightAccel", DlgSlideRightAccel, nullptr},
    {"DlgSlideLeftAccel", DlgSlideLeftAccel, nullptr},
    {"DlgSlideUp20", DlgSlideUp20, nullptr},
    {"DlgSlideDown20", DlgSlideDown20, nullptr},
    {"EffectSetCashBonusColor", EffectSetCashBonusColor, nullptr},
    {"EffectSetCashPenaltyColor", EffectSetCashPenaltyColor, nullptr},
    {"EffectSetCashPenaltyOffset", EffectSetCashPenaltyOffset, nullptr},
    {"EffectSetChainColor", EffectSetChainColor, nullptr},
    {"RenderPSFunc", nullptr, RenderPSFunc},
    {"StopPSFunc", nullptr, StopPSFunc},
    {"WidgetsLock", AsControl<WidgetsLock>, AsMessage<WidgetsLock>},
    {"WidgetsUnlock", AsControl<WidgetsUnlock>, AsMessage<WidgetsUnlock>},
    {"WindowFadeOut", WindowFadeOut, nullptr},
    {"WindowReset", WindowReset, nullptr},
    {"DlgShow", DlgShow, nullptr},
    {"EffectItemShow", DlgShow, nullptr},
    {"EffectBlinkHP", EffectBlinkHP, nullptr},
    {"EffectScalePulse", EffectScalePulse, nullptr},
    {"DlgHide", DlgHide, nullptr},
    {"EffectItemHide", DlgHide, nullptr},
    {"DlgReset", DlgReset, nullptr},
    {"DlgScaleUpRecoil", DlgScaleUpRecoil, nullptr},
    {"DlgScaleUpEaseOut", DlgScaleUpEaseOut, nullptr},
    {"DlgSmallScaleUpAccel", DlgSmallScaleUpAccel, nullptr},
    {"DlgSmallScaleDownAccel", DlgSmallScaleDownAccel, nullptr},
    {"DlgBigScaleDownAccel", DlgBigScaleDownAccel, nullptr},
    {"DlgStampSplash", DlgStampSplash, nullptr},
    {"DlgFadeIn", DlgFadeIn, nullptr},
    {"DlgTypeIn", DlgTypeIn, nullptr},
    {"DlgFadeOut", DlgFadeOut, nullptr},
    {"DlgSetAlpha0", DlgSetAlpha0, nullptr},
    {"DlgSetAlpha1", DlgSetAlpha1, nullptr},
    {"DlgSlideFromRightAccel", DlgSlideFromRightAccel, nullptr},
    {"UpgradeEffectBlink", UpgradeEffectBlink, nullptr},
    {"DlgUpgradeBtnBlink", DlgUpgradeBtnBlink, nullptr},
    {"FuncOnGoalExpertPSEffect", FuncOnGoalExpertPSEffect, nullptr},
    {"EffectSlideFromBottomDecel", EffectSlideFromBottomDecel, nullptr},
    {"DlgSlideDownAccel485", DlgSlideDownAccel485, nullptr},
    {"DlgSlideFromBottomAccel", DlgSlideFromBottomAccel, nullptr},
    {"DlgSlideFromBottomAccel485", DlgSlideFromBottomAccel485, nullptr},
    {"DlgSlideFromLeftAccel", DlgSlideFromLeftAccel, nullptr},
    {"DlgSlideRightAccelGirl", DlgSlideRightAccelGirl, nullptr},
    {"DlgSlideFromRightAccelGirl", DlgSlideFromRightAccelGirl, nullptr},
    {"FuncOnWorkerWorkingPSEffect", FuncOnWorkerWorkingPSEffect, nullptr},
    {"EffectJumpUp", EffectJumpUp, nullptr},
    {"DlgShiftToRight", DlgShiftToRight, nullptr},
    {"DlgShiftDownAccel", DlgShiftDownAccel, nullptr},
    {"DlgSlideFromLeftAccel400", DlgSlideFromLeftAccel400, nullptr},
    {"DlgSlideLeftAccel400", DlgSlideLeftAccel400, nullptr},
    {"DlgSlideFromLeftAccel400M", DlgSlideFromLeftAccel400M, nullptr},
    {"DlgSlideLeftAccel400M", DlgSlideLeftAccel400M, nullptr},
    {"DlgSetRandomScale", DlgSetRandomScale, nullptr},
    {"DlgSetRandomRotation", DlgSetRandomRotation, nullptr},
};

// Read only by ActsOnPartsOnly and kept apart from kCallbacks, so a name added to the table is not
// treated as parts-only unless it is listed here too.
constexpr std::string_view kPartsOnly[] = {
    "EffectScaleZero",          "EffectScaleUpRecoil",        "EffectScaleDownToOne",      "EffectScaleDown",
    "EffectFadeIn",             "EffectFadeOut",              "EffectFadeOne",             "EffectBlinkHPOff",
    "EffectFadeZero",           "EffectSlideUpAccel",         "EffectShake",               "EffectSetCheckmarkScalepoint",
    "EffectSetCashBonusColor",  "EffectSetCashPenaltyColor",  "EffectSetCashPenaltyOffset", "EffectSetChainColor",
    "WindowFadeOut",            "WindowReset",                "EffectBlinkHP",             "EffectScalePulse",
    "UpgradeEffectBlink",       "EffectSlideFromBottomDecel", "EffectJumpUp",
};

const Entry* Find(std::string_view name)
{
    // A linear scan where the first match wins; aliases such as "EffectItemShow" and
    // "EffectBlinkHPOff" have rows of their own that point at shared functions.
    const auto found = std::find_if(std::begin(kCallbacks), std::end(kCallbacks), [name](const Entry& e) { return e.name == name; });
    // Null for a name the table does not hold.
    return found == std::end(kCallbacks) ? nullptr : &*found;
}

void WarnWrongRole(std::string_view name, const char* wanted)
{
    WriteLog("WARNING: effect function %.*s cannot be used as a %s", static_cast<int>(name.size()), name.data(), wanted);
}

} // namespace

TCControlCallback FindControlCallback(std::string_view name)
{
    const Entry* entry = Find(name);
    // The warning fires only for a known name without a control function. For example,
    // "RenderPSFunc" logs a warning and returns null. An unknown name returns null with no log
    // here, so reporting it is left to the caller.
    if (entry && !entry->control)
        WarnWrongRole(name, "timer control");
    return entry ? entry->control : nullptr;
}

TCMessageCallback FindMessageCallback(std::string_view name)
{
    const Entry* entry = Find(name);
    // The mirror case: "DlgShow" has no message function, so a "call" message naming it gets a
    // warning and null.
    if (entry && !entry->message)
        WarnWrongRole(name, "call message");
    return entry ? entry->message : nullptr;
}

std::vector<std::string_view> EffectCallbackNames()
{
    std::vector<std::string_view> names;
    // Table order, with each alias listed as a name of its own.
    for (const Entry& entry : kCallbacks)
        names.push_back(entry.name);
    return names;
}

bool ActsOnPartsOnly(std::string_view name)
{
    // An exact, case-sensitive comparison; a name missing from kPartsOnly gives false even if it
    // is absent from kCallbacks as well.
    return std::find(std::begin(kPartsOnly), std::end(kPartsOnly), name) != std::end(kPartsOnly);
}
