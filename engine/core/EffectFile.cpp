/*
 * Reads the effects file into one shared document that lasts until ReleaseEffects, and checks it
 * once as it is read. LoadEffects must run before LoadCallbackParamTable and CreateEffect, since
 * both read that stored document. LoadEffectConstants opens the file on its own and copies chosen
 * constants into the globals below. CreateEffect builds a TCEffect from the first effect element
 * whose name matches and warns once per name it cannot find.
 */
#include "engine/core/EffectFile.h"

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/core/ContentFaults.h"
#include "engine/core/TCCallBackParams.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCEffectCallbacks.h"
#include "engine/core/XmlHelpers.h"

// Defaults, kept when the file lacks the constant; LoadEffectConstants may overwrite them.
float gDebriefingFirstAchievementDelay = 2.0f;
float gDebriefingNextAchievementDelay = 1.0f;
float gMatch3EffectFlyTime = 1.0f;
float gMatch3PosX = 512.0f;

namespace {

constexpr const char* kEffectFile = "cfg\\effect.xml";

XmlDocument& EffectDocument()
{
    static XmlDocument document;
    return document;
}

pugi::xml_node EffectsRoot()
{
    const XmlDocument& document = EffectDocument();
    // An unloaded or released document gives an empty node, so every lookup below finds no
    // effects.
    return document ? document->child("effects") : pugi::xml_node();
}

struct EffectConstant {
    float* value;
    // What its user can take: delays and flight times in seconds, a place on the screen.
    float least, most;
};

const std::map<std::string, EffectConstant>& EffectConstants()
{
    // Only these four names are read; any other const in the file is ignored.
    static const std::map<std::string, EffectConstant> constants = {
        {"DebriefingFirstAchievementDelay", {&gDebriefingFirstAchievementDelay, 0.0f, 60.0f}},
        {"DebriefingNextAchievementDelay", {&gDebriefingNextAchievementDelay, 0.0f, 60.0f}},
        {"Match3EffectFlyTime", {&gMatch3EffectFlyTime, 0.0f, 60.0f}},
        {"Match3PosX", {&gMatch3PosX, 0.0f, 1024.0f}},
    };
    return constants;
}

// What the effects of the file name must exist: the functions their controls and call messages
// run, and the timers their other messages drive. Said once, when the file is read.
void CheckEffectNames(pugi::xml_node effect)
{
    const std::string name = effect.attribute("name").value();
    for (const pugi::xpath_node& control : effect.select_nodes(".//control")) {
        // An empty or absent function attribute is allowed and not checked.
        const char* function = control.node().attribute("function").value();
        if (*function && !FindControlCallback(function))
            WarnContent("effect.xml: effect '%s' calls the function '%s', which the game lacks", name.c_str(), function);
    }
    std::set<std::string> timers;
    for (pugi::xml_node timer : effect.child("timers").children("timer"))
        timers.insert(timer.attribute("name").value());
    for (pugi::xml_node message : effect.child("messages").children("message")) {
        const std::string target = message.attribute("timer_id").value();
        // A "call" message names a function through timer_id; any other command must name one of
        // this effect's own timers.
        if (std::strcmp(message.attribute("command").value(), "call") == 0) {
            if (!FindMessageCallback(target))
                WarnContent("effect.xml: effect '%s' calls the function '%s', which the game lacks", name.c_str(),
                            target.c_str());
        } else if (!timers.count(target)) {
            WarnContent("effect.xml: effect '%s': <message timer_id=\"%s\">: no timer of the effect has this name; "
                        "the message does nothing", name.c_str(), target.c_str());
        }
    }
}

void CheckEffects(pugi::xml_node root)
{
    std::set<std::string> names;
    for (pugi::xml_node effect : root.children("effect")) {
        // The insert fails on a repeated name, and CreateEffect stops at the first match, so the
        // later effect is never reached.
        if (!names.insert(effect.attribute("name").value()).second)
            WarnContent("effect.xml: two effects are named '%s'; the later is never used", effect.attribute("name").value());
        CheckEffectNames(effect);
    }
}

// An effect some screen or object asks for that the file lacks: said once a run per name.
void WarnMissingEffect(const char* name)
{
    // The prefix keeps an effect name from colliding with a file name in the shared mention set.
    if (!FirstMention(std::string("effect ") + name))
        return;
    WarnContent("effect.xml: no effect is named '%s'; what asks for it goes without", name);
}

TCParamType ParamType(const std::string& word)
{
    if (word == "int")
        return TCParamType::Int;
    if (word == "bool")
        return TCParamType::Bool;
    // Any other word, a misspelling included, reads as Float: "double" gives Float.
    return TCParamType::Float;
}

} // namespace

bool LoadEffects()
{
    // Replaces any earlier document, so a second call reloads; the result is false when the file
    // or its effects root is missing.
    EffectDocument() = OpenRequiredXml(kEffectFile, "effects").document;
    CheckEffects(EffectsRoot());
    return bool(EffectsRoot());
}

void LoadEffectConstants()
{
    // Opened separately from EffectDocument, so this works before LoadEffects.
    const XmlDocument document = OpenXmlFile(kEffectFile);
    if (!document)
        return;
    ForEachNode(*document, "effects/constants/const", [](pugi::xml_node node) {
        std::string name;
        // A const without a name, or with a name missing from the table, is skipped.
        const auto found = XmlGetString(node, "name", name) ? EffectConstants().find(name) : EffectConstants().end();
        if (found != EffectConstants().end()) {
            const EffectConstant& constant = found->second;
            XmlGetFloatIn(node, "val", constant.least, constant.most, *constant.value);
        }
        return true;
    });
}

void LoadCallbackParamTable()
{
    TCCallbackParamTable& table = GetCallbackParamTable();
    ForEachNode(EffectsRoot(), "callback_params/function", [&table](pugi::xml_node function) {
        std::string functionName;
        if (!XmlGetString(function, "name", functionName))
            return true;
        // operator[] creates the entry, so a function listed twice gets its second list appended
        // to the first.
        std::vector<TCCallbackParamDef>& params = table[functionName];
        for (pugi::xml_node param : function.children("param")) {
            TCCallbackParamDef def;
            std::string type;
            // A param without a name is dropped; one without a type keeps TCCallbackParamDef's
            // default type.
            if (!XmlGetString(param, "name", def.name))
                continue;
            if (XmlGetString(param, "type", type))
                def.type = ParamType(type);
            params.push_back(def);
        }
        return true;
    });
}

void ReleaseEffects()
{
    // From here on CreateEffect finds nothing and warns once per name it is asked for.
    EffectDocument().reset();
    ClearCallbackParamTable();
}

std::unique_ptr<TCEffect> CreateEffect(const char* name)
{
    // A null or empty name returns nothing without a warning.
    if (!name || !*name)
        return nullptr;
    for (pugi::xml_node node : EffectsRoot().children("effect")) {
        if (std::strcmp(node.attribute("name").value(), name) != 0)
            continue;
        auto effect = std::make_unique<TCEffect>(name);
        effect->LoadFromXml(node);
        return effect;
    }
    WarnMissingEffect(name);
    return nullptr;
}
