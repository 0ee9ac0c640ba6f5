/*
 * Keeps the client types read from the configuration in one registry keyed by type name, along
 * with the patience levels and timings every type shares. LoadClientTypes fills it, and
 * FindClientSkin and IsClientSkin look types up. A level's override_clients section rewrites some
 * values of named types, and RestoreClientTypes puts the kept originals back. The overridden flag
 * marks which types hold replaced values and keeps a second override from capturing already
 * replaced ones. ClearClientTypes empties the registry and the shared configuration alike.
 */
#include "game/sim/TCClientParams.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"

namespace {

// What an override replaces, kept to be given back.
struct Kept {
    // These are exactly the fields Override rewrites, so these are all that need keeping.
    float patienceSpeed = 0.0f;
    int moneyGreen = 0, moneyYellow = 0, moneyRed = 0, loss = 0;
    float startPatience = 100.0f;
};

struct ClientType {
    TCClientParams params;
    Kept kept;
};

struct ClientTypes {
    TCClientConfig config;
    std::map<std::string, ClientType> types;
};

// A function-local static, built on first use and shared by every function here; callers change it
// in place through the reference.
ClientTypes& Types()
{
    static ClientTypes types;
    return types;
}

// startPatience and overridden are not read here, so a freshly loaded type keeps their defaults
// until a level overrides it.
TCClientParams ReadClientType(pugi::xml_node node)
{
    TCClientParams params;
    XmlGetString(node, "name", params.name);
    ReadIdleTiming(node, "idle_restart_time_min", "idle_restart_time_max", params.idle);
    XmlGetFloat(node, "client_patience_speed", params.patienceSpeed);
    XmlGetFloat(node, "client_decision_timeout", params.decisionTime);
    XmlGetFloat(node, "client_eating_time", params.eatingTime);
    XmlGetInt(node, "client_money01_g", params.moneyGreen);
    XmlGetInt(node, "client_money01_y", params.moneyYellow);
    XmlGetInt(node, "client_money01_r", params.moneyRed);
    XmlGetInt(node, "client_losses_money", params.loss);
    XmlGetFloat(node, "client_scandal_level", params.scandalLevel);
    XmlGetFloat(node, "client_scandal_timeout", params.scandalInterval);
    XmlGetFloat(node, "client_bonus_timeout", params.readyTime);
    XmlGetFloat(node, "client_bonus_time_effect", params.eatingPatience);
    return params;
}

void Override(ClientType& type, pugi::xml_node node)
{
    TCClientParams& params = type.params;
    // A second override in one level must not take the first one's values as the originals.
    if (!params.overridden)
        type.kept = {params.patienceSpeed, params.moneyGreen, params.moneyYellow, params.moneyRed, params.loss,
                     params.startPatience};
    params.overridden = true;
    XmlGetFloat(node, "client_patience_speed", params.patienceSpeed);
    XmlGetInt(node, "client_money01_g", params.moneyGreen);
    XmlGetInt(node, "client_money01_y", params.moneyYellow);
    XmlGetInt(node, "client_money01_r", params.moneyRed);
    XmlGetInt(node, "client_losses_money", params.loss);
    // Set before reading, so an override node without client_start_stamina gives full patience
    // instead of whatever an earlier override left.
    params.startPatience = 100.0f;
    XmlGetFloat(node, "client_start_stamina", params.startPatience);
}

} // namespace

void LoadClientTypes(pugi::xml_node config)
{
    const pugi::xml_node section = config.child("clients");
    // Without a clients section nothing changes, and types loaded earlier stay.
    if (!section) {
        WriteLog("WARNING: The configuration has no 'clients'");
        return;
    }
    TCClientConfig& shared = Types().config;
    XmlGetFloat(section, "patience_g_level", shared.greenLevel);
    XmlGetFloat(section, "patience_y_level", shared.yellowLevel);
    XmlGetFloat(section, "patience_r_level", shared.redLevel);
    XmlGetFloat(section, "patience_critical", shared.criticalLevel);
    XmlGetFloat(section, "scandal_effect", shared.scandalEffect);
    XmlGetFloat(section, "client_reminder_timeout", shared.reminderTimeout);
    XmlGetFloat(section, "client_alpha_blend_time", shared.alphaBlendTime);
    XmlGetFloat(section, "client_scandal_bubble_present", shared.scandalBubbleTime);
    for (pugi::xml_node node : section.children("client")) {
        TCClientParams params = ReadClientType(node);
        // A second type with the same name replaces the first, and its kept values start over at
        // their defaults.
        Types().types[params.name] = {params, {}};
    }
}

// Destroys every type, so pointers handed out by FindClientSkin no longer point at anything.
void ClearClientTypes() { Types() = {}; }

const TCClientConfig& GetClientConfig() { return Types().config; }

// The pointer refers into the map and stays valid until ClearClientTypes, since map nodes do not
// move when other types are added. An unknown name logs an error, while IsClientSkin checks
// without logging.
const TCClientParams* FindClientSkin(const std::string& name)
{
    const auto found = Types().types.find(name);
    if (found == Types().types.end()) {
        WriteLog("ERROR: Undefined client skin name: '%s'", name.c_str());
        return nullptr;
    }
    return &found->second.params;
}

bool IsClientSkin(const std::string& name) { return Types().types.contains(name); }

void OverrideClientTypes(pugi::xml_node level)
{
    // A level without override_clients gives an empty node and no children, so nothing is
    // overridden.
    for (pugi::xml_node node : level.child("override_clients").children("client")) {
        std::string name;
        XmlGetString(node, "name", name);
        const auto found = Types().types.find(name);
        if (found == Types().types.end())
            WriteLog("WARNING: Level overrides the unknown client type '%s'", name.c_str());
        else
            Override(found->second, node);
    }
}

void RestoreClientTypes()
{
    for (auto& [name, type] : Types().types) {
        TCClientParams& params = type.params;
        // Types never overridden are skipped, so calling this with no override in place changes
        // nothing.
        if (!params.overridden)
            continue;
        params.patienceSpeed = type.kept.patienceSpeed;
        params.moneyGreen = type.kept.moneyGreen;
        params.moneyYellow = type.kept.moneyYellow;
        params.moneyRed = type.kept.moneyRed;
        params.loss = type.kept.loss;
        params.startPatience = type.kept.startPatience;
        // A later level without overrides lets its clients arrive with the event's patience.
        params.overridden = false;
    }
}
