/*
 * Builds the scene's objects from its "objects" list, choosing each C++ class through a name
 * table. The list owns them in insertion order, with a first-wins name index and direct pointers
 * to the objects named "boss" and "bonus". A level then reskins the objects it names and switches
 * off the others. The list's loops drive activation, update and animation resets for active
 * objects only. Parts are found by "item:part$n" paths, and scene place names map to and from
 * their owners' names by prefix.
 */
#include "game/sim/TCItemList.h"

#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "game/sim/TCBoss.h"
#include "game/sim/TCClient.h"
#include "game/sim/TCItemBonus.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCPeriodItem.h"
#include "game/sim/TCPickItem.h"
#include "game/sim/TCStatusItems.h"
#include "game/sim/TCTray.h"
#include "game/sim/TCWorker.h"

namespace {

using Create = std::unique_ptr<TCItem> (*)();

// Each table row's factory is one instantiation of this, giving a default-built object of that
// class as a TCItem.
template <class Item>
std::unique_ptr<TCItem> Make()
{
    return std::make_unique<Item>();
}

struct ItemClass {
    const char* name;
    Create create;
};

// Searched in order, by exact name.
const ItemClass kItemClasses[] = {
    {"item", Make<TCItem>},
    {"pickable", Make<TCPickItem>},
    {"boss", Make<TCBoss>},
    {"worker", Make<TCWorker>},
    {"tray", Make<TCTray>},
    {"status_bubble", Make<TCStatus_Bubble>},
    {"trash_bin", Make<TCTrash>},
    {"status_hp_worker", Make<TCStatus_HP_Worker>},
    {"status_hp_client", Make<TCStatus_HP_Client>},
    {"client", Make<TCClientStand>},
    {"client_sit", Make<TCClientSit>},
    {"period_item", Make<TCPeriodItem>},
    {"item_bonus", Make<TCItemBonus>},
};

// A misspelt skin leaves the object without pictures.
void WarnUnknownSkin(const TCItem& item, pugi::xml_node node)
{
    // No warning is given for an object without a skin value or without parts, since neither has
    // pictures to miss.
    const std::string skin = node.attribute("skin").value();
    if (!skin.empty() && !item.GetParts().empty() && !item.HasSkin(skin))
        WarnContentValue(node, "skin", skin, "no picture of the object has this skin");
}

// The first object of a level's list whose name is that, walking the descendants of "objects".
pugi::xml_node FindLevelObject(pugi::xml_node level, const std::string& name)
{
    // Each "objects" block is searched depth-first in turn, so the first block holding the name
    // wins.
    for (pugi::xml_node objects : level.children("objects")) {
        const pugi::xml_node found = objects.find_node([&name](pugi::xml_node node) {
            return std::string_view(node.name()) == "object" && node.attribute("name") &&
                   name == node.attribute("name").value();
        });
        if (found)
            return found;
    }
    return {};
}

struct PlacePair {
    std::string_view place, owner;
};

// Longest first, so that a family's place is not taken for a standing client's.
constexpr PlacePair kPlacePairs[] = {
    {"client_sit_place", "client_sit"},
    {"client_place", "client"},
    {"table", "worker"},
};

} // namespace

std::unique_ptr<TCItem> CreateItem(const std::string& className)
{
    // This is a linear scan by exact name; an unknown name gives null, which CreateObjects reports
    // and skips.
    for (const ItemClass& row : kItemClasses)
        if (className == row.name)
            return row.create();
    return nullptr;
}

TCItem* TCItemList::Add(std::unique_ptr<TCItem> item)
{
    // The vector owns the object; the returned pointer stays valid as the vector grows, because
    // only the unique_ptr moves.
    TCItem* added = items_.emplace_back(std::move(item)).get();
    // try_emplace keeps the first object of a repeated name in the index; later ones are reached
    // only by iteration.
    names_.try_emplace(added->GetName(), added);
    if (added->GetName() == "boss")
        boss_ = added;
    else if (added->GetName() == "bonus")
        bonus_ = added;
    return added;
}

void TCItemList::CreateObjects(pugi::xml_node sceneRoot)
{
    for (pugi::xml_node node : sceneRoot.child("objects").children("object")) {
        std::string className, name;
        XmlGetString(node, "class", className);
        XmlGetString(node, "name", name);
        std::unique_ptr<TCItem> item = CreateItem(className);
        if (!item) {
            WarnContentValue(node, "class", className, "no such object class; the object is left out");
            continue;
        }
        // The object is loaded before Add, because Add indexes it by the name the XML gives.
        item->LoadFromXml(node);
        Add(std::move(item));
    }
}

void TCItemList::ApplyLevel(pugi::xml_node level)
{
    for (const auto& item : items_) {
        if (const pugi::xml_node node = FindLevelObject(level, item->GetName())) {
            item->LoadSkin(node);
            WarnUnknownSkin(*item, node);
        } else {
            // An object the level does not name is hidden and flagged inactive, so the loops over
            // active objects pass it by.
            item->SetEffectVisible(false);
            item->SetActiveFlag(false);
        }
    }
    // An entry for no object of the scene is most likely a misspelt one, which then sits out.
    for (pugi::xml_node objects : level.children("objects"))
        for (const pugi::xpath_node& entry : objects.select_nodes(".//object")) {
            const char* name = entry.node().attribute("name").value();
            if (!Find(name))
                WarnContentValue(entry.node(), "name", name, "no object of the scene has this name");
        }
}

void TCItemList::ForEachItem(const std::function<void(TCBoardItem&)>& visit)
{
    for (const auto& item : items_)
        visit(*item);
}

void TCItemList::ForEachPickable(const std::function<void(TCBoardItem&)>& visit) { ForEachItem(visit); }

TCItem* TCItemList::Find(const std::string& name) const
{
    const auto found = names_.find(name);
    return found != names_.end() ? found->second : nullptr;
}

void TCItemList::DestroyAll()
{
    // The index and the boss and bonus pointers are emptied before the objects are destroyed, so
    // any lookup made meanwhile finds nothing.
    names_.clear();
    boss_ = nullptr;
    bonus_ = nullptr;
    items_.clear();
}

void TCItemList::HideAllActive()
{
    for (const auto& item : items_)
        if (item->IsActive())
            item->SetActive(false);
}

void TCItemList::ActivateAllActive()
{
    // This calls SetActive(true) again on objects already active, which reruns their activation;
    // TCItemBonus, for one, resets its texts.
    for (const auto& item : items_)
        if (item->IsActive())
            item->SetActive(true);
}

void TCItemList::UpdateAllActive()
{
    for (const auto& item : items_)
        if (item->IsActive())
            item->Update();
}

void TCItemList::ResetAllAnimations()
{
    for (const auto& item : items_)
        if (item->IsActive())
            item->ResetAnimation();
}

TCItemList& GetItemList()
{
    // Never destroyed: an exit() with a level on the board (the display lost) would otherwise run
    // the objects' destructors after the registries they leave are gone.
    static TCItemList* const list = new TCItemList;
    return *list;
}

TCItem* FindItemByName(const std::string& name) { return GetItemList().Find(name); }

TCItemPart* FindPartByPath(const std::string& path)
{
    const size_t colon = path.find(':');
    const std::string itemName = path.substr(0, colon);
    TCItem* item = FindItemByName(itemName);
    if (!item) {
        WriteLog("WARNING: Item not found '%s'", itemName.c_str());
        return nullptr;
    }
    std::string partName = colon == std::string::npos ? std::string() : path.substr(colon + 1);
    int number = 1;
    // "cook:hat$2" gives item "cook", part "hat" and the second part of that name (index 1).
    // Without "$" it is the first; without a colon the part name is empty.
    if (const size_t dollar = partName.find('$'); dollar != std::string::npos) {
        number = std::atoi(partName.c_str() + dollar + 1);
        partName.resize(dollar);
    }
    // A number below 1, such as "$0" or non-digits that atoi reads as 0, finds no part and is
    // logged.
    TCItemPart* part = number >= 1 ? item->FindPart(partName, number - 1) : nullptr;
    if (!part)
        WriteLog("WARNING: Invalid part name '%s'", partName.c_str());
    return part;
}

std::string GetPlaceOwner(const std::string& place)
{
    for (const PlacePair& pair : kPlacePairs)
        if (place.starts_with(pair.place))
            return std::string(pair.owner) + place.substr(pair.place.size());
    return {};
}

// "client07" gives "client_place07"; a worker name, or any name starting with neither client
// prefix, gives an empty string.
std::string GetClientPlace(const std::string& client)
{
    // Only the clients' pairs, longest first: "client_sit01" sits at "client_sit_place01".
    for (const PlacePair& pair : std::span(kPlacePairs).first(2))
        if (client.starts_with(pair.owner))
            return std::string(pair.place) + client.substr(pair.owner.size());
    return {};
}
