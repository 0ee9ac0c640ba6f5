// Checks a laid-out content pack: every name that one file gives another must exist there, and
// every level loads into the cafe board without an error in the log.
//   datacheck <pack folder>
//   datacheck <pack folder> --preview <level file> <picture.png>
//        draws the level's scene as it stands at the start, each object on its resting clip
// Reads the pack as the game does (from the folder, through the data-file layer) and lists each
// broken reference: textures, fonts, texts, effects, sounds, animation clips and their pictures,
// scene objects, configuration records, path-graph points. Exits 1 when anything is broken.
#include <pugixml.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/ContentFaults.h"
#include "engine/core/EffectFile.h"
#include "engine/core/TCFont.h"
#include "engine/core/Log.h"
#include "engine/core/TCEffectCallbacks.h"
#include "engine/core/XmlHelpers.h"
#include "engine/ui/AnmFile.h"
#include "framework/data/PakFile.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/text/Font.h"
#include "framework/text/StandaloneFontHost.h"
#include "framework/util/StringUtils.h"
#include "game/shell/CareerProgress.h"
#include "game/shell/TCComix.h"
#include "game/sim/PolygonRegion.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCBoardHost.h"
#include "game/sim/TCItemList.h"
#include "tools/datacheck/ValueCheck.h"

namespace {

// The board's size in pixels: the bounds that positions and graph points are checked against, and
// the canvas size for the preview.
constexpr int kBoardWidth = 1024;
constexpr int kBoardHeight = 768;
// The number of board updates each level gets in LoadLevels, unless the level stops running first.
constexpr int kIdleSteps = 6000;
// The debriefing's awards, and the rows of a hi-score table.
constexpr int kAwards = 5;
// Both hi-score tables have rows 1 to 14. CheckScreenTexts needs a name and a value text for each
// row, and CheckHiScoreDefaults compares the value texts.
constexpr int kHiScoreRows = 14;

// CheckScene reports any scene object whose class is not in this set.
const std::set<std::string> kItemClasses = {"item", "pickable", "boss", "worker", "tray", "status_bubble", "trash_bin",
                                            "status_hp_worker", "status_hp_client", "period_item", "client", "client_sit",
                                            "item_bonus"};
// The walking orientations. They are appended straight into clip names, and their order decides
// which pair CheckTurns names first.
const std::vector<std::string> kOrientations = {"t", "tr", "r", "br", "b", "bl", "l", "tl"};

// Gathers names from the pack's configuration and then checks each level against them. Every
// problem goes through Error, which prints it and counts it, and Run turns that count into the
// exit code. The order of Run matters: loc.xml and effect.xml come first because cfg.xml and
// ui.xml are checked against their ids, and ui.xml and cfg.xml come before comix.xml and the
// levels, which use fonts, sounds, streams, workers and clients.
class Checker {
public:
    int Run();
    int Preview(const std::string& levelFile, const std::string& picture);

private:
    // Each call prints one prefixed line to standard error and adds one to errors_, so the summary
    // counts reports rather than distinct faults.
    template <typename... A>
    void Error(const char* format, A... args)
    {
        std::fprintf(stderr, "datacheck: ");
        std::fprintf(stderr, format, args...);
        std::fprintf(stderr, "\n");
        ++errors_;
    }

    // True when the data-file layer can open the name, the way the game reads it; the file is
    // closed again at once.
    bool Exists(const std::string& name);
    // A missing or unparsable file is reported here, so callers only return on nullopt.
    std::optional<pugi::xml_document> Load(const std::string& name);
    void CheckPicture(const std::string& file, const std::string& user, const std::vector<AnmFrame>& frames);
    const std::map<std::string, AnmClip>* Clips(const std::string& part);

    void ReadUi();
    void ReadConfig();
    void ReadComix();
    void CheckComixObject(const std::string& comix, pugi::xml_node object);
    void ParseComixes(const pugi::xml_document& doc);
    void CheckUiElement(pugi::xml_node element);
    void CheckAwardPictures(pugi::xml_node root);
    void CheckLevel(const std::string& levelFile);
    void CheckEveryDayExists(const std::vector<std::string>& levels);
    void CheckScene(const std::string& level, pugi::xml_node levelRoot, pugi::xml_node sceneRoot);
    void CheckObjectClips(const std::string& level, pugi::xml_node object, pugi::xml_node levelEntry,
                          const std::set<std::string>& clientSkins, const std::set<std::string>& products);
    void NeedClip(const std::string& level, const std::string& object, const std::string& part, const std::string& clip);
    // A walker's clips must show it turned the way it walks: no two orientations may share a picture.
    void CheckTurns(const std::string& level, const std::string& object, const std::string& part, const std::string& skin,
                    const std::string& anim);
    void CheckGraph(const std::string& level, pugi::xml_node sceneRoot, pugi::xml_node levelRoot);
    void CheckSupply(const std::string& level, pugi::xml_node levelRoot, pugi::xml_node sceneRoot);
    void CheckStationSigns(const std::string& scene, pugi::xml_node sceneRoot);
    void CheckWorkTableDirt(const std::string& scene, pugi::xml_node sceneRoot);
    void CheckPeopleInSight(const std::string& scene, pugi::xml_node sceneRoot);
    void CheckTicks(const std::string& scene, pugi::xml_node sceneRoot);
    void CheckCounterShadows(const std::string& scene, pugi::xml_node sceneRoot);
    // Where a part's first frame of the clip lands on the board; empty without the clip.
    Nubra::Rect PartBox(pugi::xml_node part, Nubra::Point at, const std::string& clip);
    void LoadLevels(const std::vector<std::string>& levels);
    int Payable(pugi::xml_node levelRoot);
    void CheckScreenTexts(const std::vector<std::string>& levels);
    void CheckCafeNames();
    void CheckTextsFit();
    void CheckTextFits(const TCFont& fonts, pugi::xml_node element, const std::string& id);
    void CheckHiScoreDefaults();
    void RefuseContentWarnings();
    ValueReport Reporter();

    int errors_ = 0;
    // The top of the mini-game's strip along the bottom of the board, which covers the floor.
    int stripTop_ = kBoardHeight;
    std::set<std::string> textures_, fonts_, texts_, effects_, sounds_, streams_, comixes_;
    std::map<std::string, std::set<std::string>> effectFunctions_; // effect.xml: the functions each runs
    std::map<std::string, std::string> textOf_; // loc.xml: id to text
    std::map<std::string, int> payable_; // career level file to what all its guests pay at most
    std::map<std::string, std::string> workers_; // name to product
    std::map<std::string, std::string> workerKinds_; // name to the kind of product, e.g. "cake"
    std::set<std::string> scenesChecked_;
    std::map<std::string, int> clients_; // name to the most a guest of that kind pays
    std::set<std::string> periodItems_, persons_;
    // Cached by part name. A nullopt entry means the part has no readable or parsable file, which
    // keeps a bad file from being read and reported again.
    std::map<std::string, std::optional<std::map<std::string, AnmClip>>> anims_;
    std::map<std::string, std::optional<std::pair<int, int>>> pictureSizes_; // by file; empty when unreadable
};

// Opening is enough to tell that the file exists; no bytes are read.
bool Checker::Exists(const std::string& name)
{
    Nubra::PFILE* file = Nubra::PakFileOpen(name.c_str(), "rb");
    if (!file)
        return false;
    Nubra::PakFileClose(file);
    return true;
}

std::optional<pugi::xml_document> Checker::Load(const std::string& name)
{
    bool opened = false;
    const std::vector<char> bytes = ReadWholeFile(name.c_str(), opened);
    if (!opened) {
        Error("%s is missing", name.c_str());
        return std::nullopt;
    }
    // The document is built inside the optional, then filled from the bytes.
    std::optional<pugi::xml_document> doc(std::in_place);
    const pugi::xml_parse_result result = doc->load_buffer(bytes.data(), bytes.size());
    if (!result) {
        // The offset is the byte in the file where parsing stopped.
        Error("%s: %s at byte %d", name.c_str(), result.description(), int(result.offset));
        return std::nullopt;
    }
    return doc;
}

// Checks that the picture decodes and that every frame's source rectangle lies within it. A 256 x
// 128 sheet with a frame at x 200 that is 64 wide fails, since 264 > 256. Only the first bad frame
// of a clip is reported.
void Checker::CheckPicture(const std::string& file, const std::string& user, const std::vector<AnmFrame>& frames)
{
    // Many clips cut one sheet: each is decoded once.
    auto [size, fresh] = pictureSizes_.try_emplace(file);
    // try_emplace reports fresh only on the first visit, so each file is decoded at most once. A
    // file that fails keeps an empty size and is reported again for every clip that uses it.
    if (fresh)
        if (const auto image = ImageLib::GetImage(file, false))
            size->second.emplace(image->GetWidth(), image->GetHeight());
    if (!size->second) {
        Error("%s: picture '%s' cannot be read", user.c_str(), file.c_str());
        return;
    }
    const auto [width, height] = *size->second;
    for (const AnmFrame& f : frames)
        if (f.srcX < 0 || f.srcY < 0 || f.srcX + f.width > width || f.srcY + f.height > height) {
            Error("%s: a frame (%d, %d, %d x %d) lies outside '%s' (%d x %d)", user.c_str(), f.srcX, f.srcY, f.width, f.height,
                  file.c_str(), width, height);
            return;
        }
}

// The clips of a part's animation file by name; null when the part has no file.
const std::map<std::string, AnmClip>* Checker::Clips(const std::string& part)
{
    // The entry is created before reading, so a missing or broken file leaves a remembered
    // nullopt.
    auto found = anims_.find(part);
    if (found != anims_.end())
        return found->second ? &*found->second : nullptr;
    std::optional<std::map<std::string, AnmClip>>& entry = anims_[part];
    const std::string path = "anm\\" + part + ".anm";
    bool opened = false;
    const std::vector<char> bytes = ReadWholeFile(path.c_str(), opened);
    if (!opened)
        return nullptr;
    std::vector<AnmClip> clips;
    std::string error;
    if (!ParseAnm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), clips, error)) {
        Error("%s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    // The entry is filled only after a good parse. When two clips share a name, map emplace keeps
    // the first one.
    entry.emplace();
    for (const AnmClip& clip : clips) {
        CheckPicture(clip.file, path + " clip '" + clip.name + "'", clip.frames);
        entry->emplace(clip.name, clip);
    }
    return &*entry;
}

// Textures and fonts are gathered before the cursors and elements that name them are checked. A
// texture whose file is missing is still declared, so its users are not also reported as naming an
// undeclared texture.
void Checker::ReadUi()
{
    const auto doc = Load("cfg\\ui.xml");
    if (!doc)
        return;
    const pugi::xml_node root = doc->child("root");
    for (pugi::xml_node texture : root.children("texture")) {
        const std::string file = texture.attribute("file").value();
        if (!Exists(file))
            Error("ui.xml: texture '%s' names the missing file '%s'", texture.attribute("id").value(), file.c_str());
        textures_.insert(texture.attribute("id").value());
    }
    for (pugi::xml_node font : root.children("font")) {
        fonts_.insert(font.attribute("name").value());
        if (std::string(font.attribute("type").value()) == "Image" && !Exists(font.attribute("face").value()))
            Error("ui.xml: font '%s' names the missing description '%s'", font.attribute("name").value(),
                  font.attribute("face").value());
    }
    for (pugi::xml_node cursor : root.children("cursors"))
        if (!textures_.count(cursor.attribute("image").value()))
            Error("ui.xml: cursor '%s' names the undeclared texture '%s'", cursor.attribute("mode").value(),
                  cursor.attribute("image").value());
    for (pugi::xml_node element : root.children("element"))
        CheckUiElement(element);
    CheckAwardPictures(root);
    // stripTop_ stays at the board height when ui.xml has no such strip or the strip has no y, so
    // the bottom-strip checks then pass anything on the board.
    const pugi::xml_node strip = root.find_child_by_attribute("element", "name", "minigame")
                                     .find_child_by_attribute("element", "name", "strip");
    if (strip)
        stripTop_ = strip.attribute("y").as_int(kBoardHeight);
}

// An award shows one picture of its own, the same on the debriefing and on the career map.
void Checker::CheckAwardPictures(pugi::xml_node root)
{
    // Award k pairs "award_icon_k" with "achiev_<marks[k]>_active": award 2 pairs award_icon_2
    // with achiev_expert_active.
    const char* const marks[] = {"flash", "clean", "expert", "match", "mega"};
    // Searches the whole ui tree for the first element of that name and returns the texture of its
    // "normal" state. It returns an empty string when the element or the state is missing, and
    // that award's pair is then skipped.
    const auto pictureOf = [root](const std::string& element) -> std::string {
        const pugi::xml_node found = root.find_node([&element](pugi::xml_node node) {
            return std::string_view(node.name()) == "element" && element == node.attribute("name").value();
        });
        return found.find_child_by_attribute("texture", "id", "normal").attribute("texture").value();
    };
    std::map<std::string, int> awardOf;
    for (int k = 0; k < int(std::size(marks)); ++k) {
        const std::string debriefing = pictureOf("award_icon_" + std::to_string(k));
        const std::string careerMap = pictureOf(std::string("achiev_") + marks[k] + "_active");
        if (debriefing.empty() || careerMap.empty())
            continue;
        if (debriefing != careerMap)
            Error("ui.xml: award %d shows '%s' on the debriefing but '%s' on the career map", k, debriefing.c_str(),
                  careerMap.c_str());
        // The emplace fails when an earlier award already used this picture, and the error names
        // both awards.
        if (const auto [other, added] = awardOf.emplace(debriefing, k); !added)
            Error("ui.xml: awards %d and %d share the picture '%s'", other->second, k, debriefing.c_str());
    }
}

// Checks one element against the declared textures, fonts, texts, effects and sounds, then
// recurses into its child elements, so nesting depth is unbounded.
void Checker::CheckUiElement(pugi::xml_node element)
{
    const std::string name = element.attribute("name").value();
    for (pugi::xml_node texture : element.children("texture"))
        if (!textures_.count(texture.attribute("texture").value()))
            Error("ui.xml: '%s' uses the undeclared texture '%s'", name.c_str(), texture.attribute("texture").value());
    for (pugi::xml_node style : element.children("textattr"))
        if (style.attribute("font") && !fonts_.count(style.attribute("font").value()))
            Error("ui.xml: '%s' uses the undeclared font '%s'", name.c_str(), style.attribute("font").value());
    if (element.attribute("label") && !texts_.count(element.attribute("label").value()))
        Error("ui.xml: '%s' shows the text id '%s', which loc.xml lacks", name.c_str(), element.attribute("label").value());
    if (element.attribute("effect") && !effects_.count(element.attribute("effect").value()))
        Error("ui.xml: '%s' uses the unknown effect '%s'", name.c_str(), element.attribute("effect").value());
    // The functions come from effect.xml's control nodes; an effect name with no entry gives an
    // empty set, so nothing is checked.
    const auto functions = effectFunctions_.find(element.attribute("effect").value());
    for (const std::string& function : functions == effectFunctions_.end() ? std::set<std::string>() : functions->second)
        if (ActsOnPartsOnly(function))
            Error("ui.xml: '%s' uses the effect '%s', whose '%s' acts only on a game object's parts", name.c_str(),
                  element.attribute("effect").value(), function.c_str());
    for (const char* sound : {"snd_hover", "snd_click"})
        if (element.attribute(sound) && !sounds_.count(element.attribute(sound).value()))
            Error("ui.xml: '%s' plays the undeclared sound '%s'", name.c_str(), element.attribute(sound).value());
    for (pugi::xml_node child : element.children("element"))
        CheckUiElement(child);
}

// Fills streams_, sounds_, persons_, workers_, workerKinds_, clients_ and periodItems_, which
// ReadUi, ReadComix and the level checks use. The effect and upgrade checks here need effects_ and
// texts_, which Run fills before calling this.
void Checker::ReadConfig()
{
    const auto doc = Load("cfg\\cfg.xml");
    if (!doc)
        return;
    const pugi::xml_node root = doc->child("root");
    for (pugi::xml_node stream : root.child("music").children("stream")) {
        streams_.insert(stream.attribute("name").value());
        for (pugi::xml_node track : stream.children("track"))
            if (!Exists(track.attribute("path").value()))
                Error("cfg.xml: music '%s' names the missing file '%s'", stream.attribute("name").value(),
                      track.attribute("path").value());
    }
    // The menus and each cafe's day switch to these by name.
    for (const char* stream : {"menu", "level1", "level2", "level3"})
        if (!streams_.count(stream))
            Error("cfg.xml: no music stream '%s'", stream);
    for (pugi::xml_node sound : root.child("sounds").children("sound")) {
        sounds_.insert(sound.attribute("name").value());
        if (!Exists(sound.attribute("path").value()))
            Error("cfg.xml: sound '%s' names the missing file '%s'", sound.attribute("name").value(),
                  sound.attribute("path").value());
    }
    for (pugi::xml_node pers : root.child("perses").children("pers"))
        persons_.insert(pers.attribute("name").value());
    for (pugi::xml_node worker : root.child("workers").children("worker")) {
        const std::string product = worker.attribute("product").value();
        workers_[worker.attribute("name").value()] = product;
        workerKinds_[worker.attribute("name").value()] = worker.attribute("product_type").value();
        // A product code is four characters, as in "0100".
        if (product.size() != 4)
            Error("cfg.xml: worker '%s' makes '%s', not a four-digit product code", worker.attribute("name").value(),
                  product.c_str());
        if (worker.attribute("work_effect") && !effects_.count(worker.attribute("work_effect").value()))
            Error("cfg.xml: worker '%s' uses the unknown effect '%s'", worker.attribute("name").value(),
                  worker.attribute("work_effect").value());
    }
    for (pugi::xml_node client : root.child("clients").children("client"))
        clients_[client.attribute("name").value()] = client.attribute("client_money01_g").as_int();
    for (pugi::xml_node item : root.child("period_items").children("period_item"))
        periodItems_.insert(item.attribute("name").value());
    if (!persons_.count("boss"))
        Error("cfg.xml: no person 'boss'");
    // The shop describes each of its wares.
    for (pugi::xml_node list : root.child("upgrade").children())
        if (const std::string id = std::string("mn09_desc_") + list.attribute("object").value() + "_" +
                                   list.attribute("name").value();
            !texts_.count(id))
            Error("cfg.xml: the upgrade '%s' of '%s' has no text '%s'", list.attribute("name").value(),
                  list.attribute("object").value(), id.c_str());
}

// Two different faults are reported: a part with no animation file at all, and a file that lacks
// this clip.
void Checker::NeedClip(const std::string& level, const std::string& object, const std::string& part, const std::string& clip)
{
    const auto* clips = Clips(part);
    if (!clips)
        Error("%s: '%s' part '%s' has no animation file", level.c_str(), object.c_str(), part.c_str());
    else if (!clips->count(clip))
        Error("%s: '%s' needs the clip '%s' in anm\\%s.anm", level.c_str(), object.c_str(), clip.c_str(), part.c_str());
}

// Keys each orientation's walking clip by its sheet and its first frame's source corner. If "t"
// and "b" both start at the same spot of the same sheet, the second one found is reported and the
// check stops. Orientations without the clip are skipped, since NeedClip reports those.
void Checker::CheckTurns(const std::string& level, const std::string& object, const std::string& part, const std::string& skin,
                         const std::string& anim)
{
    const auto* clips = Clips(part);
    if (!clips)
        return;
    std::map<std::tuple<std::string, int, int>, std::string> seen; // first frame -> orientation
    for (const std::string& orient : kOrientations) {
        const auto found = clips->find(part + skin + orient + anim);
        if (found == clips->end() || found->second.frames.empty())
            continue;
        const AnmFrame& frame = found->second.frames.front();
        const auto [earlier, fresh] = seen.try_emplace({found->second.file, frame.srcX, frame.srcY}, orient);
        if (!fresh) {
            Error("%s: '%s' looks the same walking '%s' and '%s' (both show '%s')", level.c_str(), object.c_str(),
                  earlier->second.c_str(), orient.c_str(), found->second.file.c_str());
            return;
        }
    }
}

// The clips the object's kind plays, for the skins and orientation the level gives it.
void Checker::CheckObjectClips(const std::string& level, pugi::xml_node object, pugi::xml_node levelEntry,
                               const std::set<std::string>& clientSkins, const std::set<std::string>& products)
{
    // Clip names are the part name, skin, orientation and animation joined with no separator: part
    // "tray", no skin, orientation "r" and anim "idle" give "trayridle".
    const std::string kind = object.attribute("class").value();
    const std::string name = object.attribute("name").value();
    const std::string skin = levelEntry.attribute("skin").value();
    const std::string orient = object.attribute("orient").value();
    // A part starts on its own orientation; the object's reaches it only when the level's skin is
    // applied, and a skin given later (a guest's kind) brings no orientation.
    auto startOrient = [&](pugi::xml_node part) {
        const std::string own = part.attribute("orient").value();
        // The part's own orientation wins. Otherwise the object's orientation applies only when
        // the level gives a skin, and without a skin the name has no orientation at all.
        return !own.empty() ? own : skin.empty() ? std::string() : orient;
    };
    // Each clip in the part's starting orientation and in the walking ones given.
    auto forParts = [&](const std::string& partName, const std::vector<std::string>& anims, const std::string& partSkin,
                        const std::vector<std::string>& walking = {}) {
        for (pugi::xml_node part : object.children("part")) {
            if (partName != part.attribute("name").value())
                continue;
            // The starting orientation joins the walking ones in a set, so a starting "l" that is
            // also walked is checked once.
            std::set<std::string> orients(walking.begin(), walking.end());
            orients.insert(partName == "checkmark" ? std::string() : startOrient(part));
            for (const std::string& o : orients)
                for (const std::string& anim : anims)
                    NeedClip(level, name, partName, partName + partSkin + o + anim);
        }
    };
    // CheckScene removed "wash" from the products, since nobody orders it, but the boss still
    // carries it, so it is added back for the held items in all eight orientations.
    if (kind == "boss") {
        std::vector<std::string> held(products.begin(), products.end());
        held.push_back("wash");
        forParts("held_items", held, skin, kOrientations);
    }
    if (kind == "boss") {
        forParts("boss",
                 {"boss_move_empty", "boss_move_second", "boss_move_full", "boss_move_full_second", "boss_idle_empty1",
                  "boss_idle_empty2", "boss_idle_second", "boss_idle_full", "boss_idle_full_second"},
                 skin, kOrientations);
        // Only the empty-handed walk is compared across orientations.
        CheckTurns(level, name, "boss", skin, "boss_move_empty");
    }
    if (kind == "worker")
        forParts("worker_up",
                 {"idle_green", "idle_red", "ready_green_begin", "ready_green_end", "ready_green_action", "switch_work",
                  "switch_idle", "idle_broken_workplace", "direct_character", "cooking_idle", "cooking_process_01",
                  "cooking_process_02", "cooking_process_03"},
                 skin);
    // Standing guests take their skin from each guest kind the level's events and stages name, not
    // from the level entry's skin.
    if (kind == "client")
        for (const std::string& client : clientSkins) {
            forParts("client_stand_up",
                     {"idle_green", "idle_yellow", "discontent", "idle_thinking", "direct_green", "direct_yellow", "scandal",
                      "go_happy", "go_unhappy"},
                     client);
            forParts("client_money", {"pack"}, client);
        }
    if (kind == "client_sit") {
        // Every seat takes a member's kind, or "empty", in the seat's own orientation.
        std::set<std::string> seatSkins(clientSkins);
        seatSkins.insert("empty");
        for (pugi::xml_node part : object.children("part")) {
            const std::string partName = part.attribute("name").value();
            if (partName != "client_sitting_up" && partName != "client_sitting_down")
                continue;
            for (const std::string& seatSkin : seatSkins)
                for (const char* anim : {"idle_green", "idle_yellow", "discontent", "idle_thinking", "eating_process",
                                         "direct_green", "direct_yellow", "scandal", "go_happy", "go_unhappy"})
                    NeedClip(level, name, partName, partName + seatSkin + part.attribute("orient").value() + anim);
        }
        for (const std::string& client : clientSkins)
            forParts("client_money", {"pack"}, client);
    }
    if (kind == "period_item")
        forParts(name, {"idle", "activation", "ready", "deactivation"}, skin);
    if (kind == "tray" || kind == "trash_bin")
        forParts(name, {"idle", "activation"}, skin);
    // Step 7 gives "point07idle" and step 12 gives "point12idle", so names run point00idle to
    // point12idle.
    if (kind == "status_hp_worker")
        for (int step = 0; step <= 12; ++step)
            forParts("status_hp_worker", {"point" + std::string(step < 10 ? "0" : "") + std::to_string(step) + "idle"}, "");
    if (kind == "status_hp_client") {
        // The client bar only has steps 0 to 9, so a single digit after "point0" always suffices.
        for (int step = 0; step <= 9; ++step)
            forParts("status_hp_client", {"point0" + std::to_string(step) + "idle"}, "");
        forParts("status_hp_client_smile",
                 {"greenidle", "yellowidle", "redidle", "freezeidle", "vip_greenidle", "vip_yellowidle", "vip_redidle",
                  "vip_freezeidle"},
                 "");
    }
    if (kind == "status_bubble") {
        // The bubble shows its owner's kind, the product part its owner's text.
        std::vector<std::string> kinds;
        // Five owners in a plain and an "_active" look give ten clips, such as "aggro_active".
        for (const char* bubble : {"client", "multi_client", "aggro", "worker", "broken"})
            for (const char* look : {"", "_active"})
                kinds.push_back(std::string(bubble) + look);
        forParts("status_bubble", kinds, "");
        std::vector<std::string> texts(products.begin(), products.end());
        for (const char* word : {"ready", "think", "scandal", "broken", "working"})
            texts.push_back(word);
        forParts("status_production", texts, "");
    }
    // Checkmarks build their names without the orientation.
    forParts("checkmark", {"idle", "refused"}, skin);
    // The level's own animation passes when any one part has it in that part's starting
    // orientation. Clips is still called for every part, so each part's file is loaded and
    // checked.
    const std::string anim = levelEntry.attribute("anim").value();
    if (!anim.empty()) {
        bool played = false;
        for (pugi::xml_node part : object.children("part")) {
            const std::string partName = part.attribute("name").value();
            const auto* clips = Clips(partName);
            played = played || (clips && clips->count(partName + skin + (partName == "checkmark" ? "" : startOrient(part)) + anim));
        }
        if (!played)
            Error("%s: no part of '%s' has a clip for its animation '%s'", level.c_str(), name.c_str(), anim.c_str());
    }
}

// Scene names are gathered first, so references resolve whatever order the objects come in. Guest
// kinds and products are collected from events, templates, stages, workers and periodic items,
// then the codes are checked. Clip checks run last, for the objects the level lists.
void Checker::CheckScene(const std::string& level, pugi::xml_node levelRoot, pugi::xml_node sceneRoot)
{
    std::set<std::string> names;
    for (pugi::xml_node object : sceneRoot.child("objects").children("object"))
        names.insert(object.attribute("name").value());
    // What the level's clients are and ask for, so that their pictures and bubbles exist.
    std::set<std::string> clientSkins, products;
    for (pugi::xml_node event : levelRoot.child("events_queue").children("time_point")) {
        for (const char* person : {"person1", "person2", "person3", "person4"})
            if (event.attribute(person)) {
                clientSkins.insert(event.attribute(person).value());
                if (!clients_.count(event.attribute(person).value()))
                    Error("%s: an event names the client kind '%s', which cfg.xml lacks", level.c_str(),
                          event.attribute(person).value());
            }
        for (pugi::xml_node param : event.children("param"))
            products.insert(param.attribute("name").value());
    }
    // Survival: the guests the stages draw, what their order templates offer, and who joins.
    std::set<std::string> templates;
    for (pugi::xml_node tmpl : levelRoot.child("templates").children("order_template")) {
        templates.insert(tmpl.attribute("name").value());
        for (pugi::xpath_node order : tmpl.select_nodes(".//order"))
            products.insert(order.node().attribute("name").value());
    }
    for (pugi::xml_node stage : levelRoot.child("stages").children("stage")) {
        for (pugi::xml_node type : stage.children("time_point_template")) {
            for (const char* person : {"person1", "person2", "person3", "person4"})
                if (type.attribute(person)) {
                    clientSkins.insert(type.attribute(person).value());
                    if (!clients_.count(type.attribute(person).value()))
                        Error("%s: a stage names the client kind '%s', which cfg.xml lacks", level.c_str(),
                              type.attribute(person).value());
                }
            if (!templates.count(type.attribute("order_template").value()))
                Error("%s: a stage names the order template '%s', which the level lacks", level.c_str(),
                      type.attribute("order_template").value());
        }
        for (pugi::xml_node joiner : stage.children("object")) {
            const char* name = joiner.attribute("name").value();
            // An object that joins at a stage must exist in the scene and also be listed by the
            // level.
            if (!names.count(name) || !levelRoot.child("objects").find_child_by_attribute("object", "name", name))
                Error("%s: stage %s brings '%s', which the scene or the level's list lacks", level.c_str(),
                      stage.attribute("num").value(), name);
        }
    }
    for (pugi::xml_node entry : levelRoot.child("objects").children("object"))
        if (!names.count(entry.attribute("name").value()))
            Error("%s: lists the object '%s', which the scene lacks", level.c_str(), entry.attribute("name").value());
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        const std::string kind = object.attribute("class").value();
        const std::string name = object.attribute("name").value();
        if (!kItemClasses.count(kind))
            Error("%s: object '%s' has the unknown class '%s'", level.c_str(), name.c_str(), kind.c_str());
        if (kind == "worker") {
            if (!workers_.count(name))
                Error("%s: worker '%s' has no record in cfg.xml", level.c_str(), name.c_str());
            // The six letters of "worker" are cut off, so "worker01" gives "01" and needs
            // "table01", "status_bubble_worker01" and "status_hp_worker01".
            const std::string suffix = name.substr(6);
            if (!names.count("table" + suffix))
                Error("%s: worker '%s' has no table '%s'", level.c_str(), name.c_str(), ("table" + suffix).c_str());
            if (workers_.count(name))
                products.insert(workers_[name]);
            for (const std::string& status : {"status_bubble_worker" + suffix, "status_hp_worker" + suffix})
                if (!names.count(status))
                    Error("%s: worker '%s' has no '%s'", level.c_str(), name.c_str(), status.c_str());
        }
        // Likewise "client03" needs "client_place03".
        if (kind == "client" && !names.count("client_place" + name.substr(6)))
            Error("%s: client '%s' has no place '%s'", level.c_str(), name.c_str(), ("client_place" + name.substr(6)).c_str());
        if (kind == "period_item") {
            if (!periodItems_.count(name))
                Error("%s: periodic item '%s' has no period_items record", level.c_str(), name.c_str());
            products.insert(object.attribute("thing").value());
        }
        if (kind == "boss" && !persons_.count(name))
            Error("%s: '%s' has no person record", level.c_str(), name.c_str());
        if (object.attribute("effect") && !effects_.count(object.attribute("effect").value()))
            Error("%s: '%s' uses the unknown effect '%s'", level.c_str(), name.c_str(), object.attribute("effect").value());
        for (pugi::xml_node part : object.children("part")) {
            const std::string partName = part.attribute("name").value();
            if (part.attribute("effect") && !effects_.count(part.attribute("effect").value()))
                Error("%s: '%s' part '%s' uses the unknown effect '%s'", level.c_str(), name.c_str(), partName.c_str(),
                      part.attribute("effect").value());
            for (const char* font : {"font", "sub_font"})
                if (part.attribute(font) && !fonts_.count(part.attribute(font).value()))
                    Error("%s: '%s' part '%s' uses the undeclared font '%s'", level.c_str(), name.c_str(), partName.c_str(),
                          part.attribute(font).value());
            // The money texts draw only text.
            if (partName != "cash" && !Clips(partName))
                Error("%s: '%s' part '%s' has no animation file", level.c_str(), name.c_str(), partName.c_str());
            // Attributes that are absent read as 0, which lies on the board, so only positions
            // actually given can fail.
            for (int i = 0; i < 3; ++i) {
                const int x = part.attribute(("order" + std::to_string(i) + "_x").c_str()).as_int();
                const int y = part.attribute(("order" + std::to_string(i) + "_y").c_str()).as_int();
                if (x < 0 || y < 0 || x >= kBoardWidth || y >= kBoardHeight)
                    Error("%s: '%s' part '%s' stands outside the board at (%d, %d)", level.c_str(), name.c_str(),
                          partName.c_str(), x, y);
            }
        }
    }
    // Besides four-character codes, only "wash" and "super" pass.
    for (const std::string& product : products) {
        if (product.size() != 4 && product != "wash" && product != "super")
            Error("%s: '%s' is not a four-digit product code", level.c_str(), product.c_str());
    }
    // The sponge and the special are held, never ordered.
    products.erase("wash");
    products.erase("super");
    // Objects in the scene that the level does not list need no clips.
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        const pugi::xml_node entry = levelRoot.child("objects").find_child_by_attribute("object", "name", object.attribute("name").value());
        if (entry)
            CheckObjectClips(level, object, entry, clientSkins, products);
    }
}

// Every edge joins two known points (the graph's own or an object's stand point), no edge has
// length 0, and the boss reaches every stand point from where it starts.
void Checker::CheckGraph(const std::string& level, pugi::xml_node sceneRoot, pugi::xml_node levelRoot)
{
    // Points come from the graphs named "boss" in the scene and then in the level. try_emplace
    // keeps the first, so a scene point beats a level point of the same name, and both beat an
    // object's stand point named alike.
    std::map<std::string, std::pair<int, int>> points;
    std::vector<std::pair<std::string, std::string>> edges;
    for (pugi::xml_node root : {sceneRoot, levelRoot})
        for (pugi::xml_node graph : root.child("graphs").children("graph")) {
            if (std::string(graph.attribute("name").value()) != "boss")
                continue;
            for (pugi::xml_node point : graph.child("points").children("point"))
                points.try_emplace(point.attribute("name").value(), point.attribute("x").as_int(), point.attribute("y").as_int());
            for (pugi::xml_node edge : graph.child("edges").children("edge"))
                edges.emplace_back(edge.attribute("p1").value(), edge.attribute("p2").value());
        }
    std::string start;
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        if (std::string(object.attribute("name").value()) == "boss")
            start = object.attribute("start_point").value();
        // A stand point is keyed by its object's name and placed at its offs_x and offs_y, which
        // are taken as board coordinates.
        for (pugi::xml_node point : object.children("point"))
            if (std::string(point.attribute("owner").value()) == "boss")
                points.try_emplace(object.attribute("name").value(), point.attribute("offs_x").as_int(),
                                   point.attribute("offs_y").as_int());
    }
    // A level with no edges at all skips the bounds, length and reach checks.
    if (edges.empty())
        return;
    for (const auto& [name, at] : points)
        if (at.first < 0 || at.second < 0 || at.first >= kBoardWidth || at.second >= kBoardHeight)
            Error("%s: graph point '%s' lies outside the board", level.c_str(), name.c_str());
    std::map<std::string, std::set<std::string>> next;
    for (const auto& [a, b] : edges) {
        if (!points.count(a) || !points.count(b)) {
            Error("%s: edge '%s'-'%s' names an unknown point", level.c_str(), a.c_str(), b.c_str());
            continue;
        }
        // This compares coordinates: two differently named points at one spot make a zero-length
        // edge.
        if (points[a] == points[b])
            Error("%s: edge '%s'-'%s' has length 0", level.c_str(), a.c_str(), b.c_str());
        // Edges are undirected, so each one is entered both ways.
        next[a].insert(b);
        next[b].insert(a);
    }
    // start is empty when the scene has no object named "boss" or it has no start_point.
    if (!points.count(start)) {
        Error("%s: the boss starts at '%s', which the graph lacks", level.c_str(), start.c_str());
        return;
    }
    // Depth-first search with an explicit stack; every point left unreached is reported, including
    // points no edge touches.
    std::set<std::string> reached = {start};
    std::vector<std::string> open = {start};
    while (!open.empty()) {
        const std::string at = open.back();
        open.pop_back();
        for (const std::string& n : next[at])
            if (reached.insert(n).second)
                open.push_back(n);
    }
    for (const auto& [name, at] : points)
        if (!reached.count(name))
            Error("%s: the boss cannot reach '%s'", level.c_str(), name.c_str());
}

// A day can be won only when what its guests ask for is made by what the level puts in play,
// families find a table, and the goals lie within what the guests pay at their happiest.
void Checker::CheckSupply(const std::string& level, pugi::xml_node levelRoot, pugi::xml_node sceneRoot)
{
    // Only scene objects the level lists count as being in play.
    const pugi::xml_node listed = levelRoot.child("objects");
    std::set<std::string> made, baked; // by anything; by a worker
    bool tables = false;
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        const std::string name = object.attribute("name").value();
        if (!listed.find_child_by_attribute("object", "name", name.c_str()))
            continue;
        const std::string kind = object.attribute("class").value();
        if (kind == "worker" && workers_.count(name)) {
            made.insert(workers_[name]);
            baked.insert(workers_[name]);
        } else if (kind == "period_item")
            made.insert(object.attribute("thing").value());
        tables = tables || kind == "client_sit";
    }
    const auto need = [&](const std::string& code) {
        // A code holds one product, or two side by side: "0103" is coffee and cake.
        const std::string first = code.substr(0, 2) + "00";
        const std::string second = code.size() >= 4 && code.substr(2, 2) != "00" ? code.substr(2, 2) + "00" : "";
        for (const std::string& product : {first, second})
            if (!product.empty() && !made.count(product))
                Error("%s: a guest asks for '%s', which nothing in the level makes", level.c_str(), product.c_str());
        // Two products become one only as a worker hands over the second: two machines' never do.
        if (!second.empty() && made.count(first) && made.count(second) && !baked.count(first) && !baked.count(second))
            Error("%s: a guest asks for '%s', but no worker makes either half to join them", level.c_str(), code.c_str());
    };
    const auto seat = [&](pugi::xml_node arrival) {
        if (std::string_view(arrival.attribute("type").value()) == "family" && !tables)
            Error("%s: a family comes, but the level has no family table", level.c_str());
    };
    for (pugi::xml_node event : levelRoot.child("events_queue").children("time_point")) {
        seat(event);
        for (pugi::xml_node param : event.children("param"))
            need(param.attribute("name").value());
    }
    for (pugi::xpath_node order : levelRoot.select_nodes("templates/order_template//order"))
        need(order.node().attribute("name").value());
    for (pugi::xpath_node type : levelRoot.select_nodes("stages/stage/time_point_template"))
        seat(type.node());
    // Survival levels have stages and no goals to compare, so they get no payable_ entry.
    if (levelRoot.child("stages"))
        return;
    const int payable = Payable(levelRoot);
    payable_[level] = payable;
    for (const char* goal : {"normal", "expert"})
        if (levelRoot.child("params").attribute(goal).as_int() > payable)
            Error("%s: the %s goal %d is more than all its guests pay (%d)", level.c_str(), goal,
                  levelRoot.child("params").attribute(goal).as_int(), payable);
}

// What a career day's guests pay at their happiest: every order served is paid for, and a family
// pays as its happiest member would.
int Checker::Payable(pugi::xml_node levelRoot)
{
    // The level's overrides replace the cfg.xml price of a kind. Names with no price read as 0
    // through operator[].
    std::map<std::string, int> pays = clients_;
    for (pugi::xml_node client : levelRoot.child("override_clients").children("client"))
        if (client.attribute("client_money01_g"))
            pays[client.attribute("name").value()] = client.attribute("client_money01_g").as_int();
    int payable = 0;
    for (pugi::xml_node event : levelRoot.child("events_queue").children("time_point")) {
        // Each param child is one order. An event with 3 orders whose guests pay 10 and 25 adds 25
        // * 3 = 75.
        const int orders = int(std::distance(event.children("param").begin(), event.children("param").end()));
        int most = 0;
        for (const char* person : {"person1", "person2", "person3", "person4"})
            most = std::max(most, pays[event.attribute(person).value()]);
        payable += most * orders;
    }
    return payable;
}

// A pack without comix.xml is accepted, but a present file that does not parse is reported by
// Load.
void Checker::ReadComix()
{
    if (!Exists("cfg\\comix.xml"))
        return;
    const auto doc = Load("cfg\\comix.xml");
    if (!doc)
        return;
    for (pugi::xml_node comix : doc->child("comixes").children("comix")) {
        const std::string name = comix.attribute("name").value();
        if (!comixes_.insert(name).second)
            Error("comix.xml: two strips are named '%s'", name.c_str());
        // Pictures of an atlas are looked up there first; such a strip's files are not checked.
        if (!comix.attribute("atlaspack"))
            for (pugi::xml_node object : comix.child("objects").children("object"))
                CheckComixObject(name, object);
    }
    ParseComixes(*doc);
    // CheckComixNumbers reports through the Reporter callback, so its findings are counted like
    // every other error.
    CheckComixNumbers(*doc, Reporter());
}

// The game names what it cannot use (values that are not numbers, unknown classes, levels it
// refuses) as warnings while it plays on; a pack must give none.
void Checker::RefuseContentWarnings()
{
    // The count accumulates over everything the game's code has loaded in this process, so Run
    // calls this after LoadLevels and ParseComixes.
    if (const size_t warnings = ContentWarningCount())
        Error("the game warned %zu times of values it cannot use (see above)", warnings);
}

ValueReport Checker::Reporter()
{
    // The callback captures this, so it may only be used while the checker lives.
    return [this](const std::string& text) { Error("%s", text.c_str()); };
}

// The file and mask pictures are checked through the data-file layer, and the texts, fonts, sounds
// and music against the names gathered earlier.
void Checker::CheckComixObject(const std::string& comix, pugi::xml_node object)
{
    const std::string type = object.attribute("type").value();
    const char* name = object.attribute("name").value();
    for (const char* file : {"file", "mask"})
        if (object.attribute(file) && !Exists(object.attribute(file).value()))
            Error("comix.xml: '%s' object '%s' names the missing picture '%s'", comix.c_str(), name, object.attribute(file).value());
    if (type == "text" && !texts_.count(object.attribute("string_id").value()))
        Error("comix.xml: '%s' object '%s' shows the text id '%s', which loc.xml lacks", comix.c_str(), name,
              object.attribute("string_id").value());
    if (type == "text" && !fonts_.count(object.attribute("font").value()))
        Error("comix.xml: '%s' object '%s' uses the undeclared font '%s'", comix.c_str(), name, object.attribute("font").value());
    if (type == "sound" && !sounds_.count(object.attribute("sound_id").value()))
        Error("comix.xml: '%s' object '%s' plays the undeclared sound '%s'", comix.c_str(), name,
              object.attribute("sound_id").value());
    if (type == "music" && !streams_.count(object.attribute("sound_id").value()))
        Error("comix.xml: '%s' object '%s' plays the undeclared music '%s'", comix.c_str(), name,
              object.attribute("sound_id").value());
}

// The player's own parser reads each strip: what it warns of (bad groups, actors, values) is an
// error here. Pictures and fonts it cannot reach without the game; the checks above look for them.
void Checker::ParseComixes(const pugi::xml_document& doc)
{
    // The log goes to a temporary file named by process id, so concurrent runs do not share one.
    // It is removed before and after use.
    const std::string logFile = (std::filesystem::temp_directory_path() / ("datacheck-comix-" + std::to_string(::getpid()) + ".log")).string();
    std::filesystem::remove(logFile);
    SetDeveloperMode(true);
    SetLogFile(logFile);
    for (pugi::xml_node node : doc.child("comixes").children("comix")) {
        // A marker line before each strip lets the reading loop below attribute the warnings that
        // follow it; 17 is the length of "datacheck: strip ".
        WriteLog("datacheck: strip %s", node.attribute("name").value());
        // Each strip gets a fresh player whose image loader hands back an empty MemoryImage, so no
        // picture files are read while it parses.
        TCComix comix(nullptr, nullptr);
        comix.imageLoader = [](const std::string&) { return std::make_unique<Nubra::MemoryImage>(); };
        comix.LoadScene(node);
    }
    SetDeveloperMode(false);
    std::ifstream log(logFile);
    std::string line, current;
    while (std::getline(log, line)) {
        if (line.starts_with("datacheck: strip "))
            current = line.substr(17);
        else if (line.starts_with("WARNING"))
            Error("comix.xml: '%s': %s", current.c_str(), line.c_str());
    }
    std::filesystem::remove(logFile);
}

// Checks the level's texts, overrides and strips, then its scene. Scene-wide checks run once per
// scene file, and the per-level checks run every time. CheckSupply fills payable_, which
// CheckHiScoreDefaults reads later.
void Checker::CheckLevel(const std::string& levelFile)
{
    const auto levelDoc = Load(levelFile);
    if (!levelDoc)
        return;
    const pugi::xml_node levelRoot = levelDoc->child("level");
    // The career map and the briefing introduce each day; survival has its own briefing.
    const int number = std::stoi(levelFile.substr(5, 3));
    char id[32];
    std::vector<std::string> intros;
    if (levelFile[4] == 'e') {
        std::snprintf(id, sizeof id, "ebreif_text_l%02d", number);
        intros.push_back(id);
    } else {
        std::snprintf(id, sizeof id, "breif_l%d", number);
        intros.push_back(id);
        std::snprintf(id, sizeof id, "breif_text_l%02d", number);
        intros.push_back(id);
    }
    for (const std::string& intro : intros)
        if (!texts_.count(intro))
            Error("%s: no text '%s' introduces the day", levelFile.c_str(), intro.c_str());
    // Losing a VIP loses the day, so a day with one says so before it starts.
    const bool hasVip = levelRoot.child("events_queue").find_child([](pugi::xml_node event) {
        return event.attribute("isVip").as_int() != 0;
    });
    const bool introSaysVip = std::any_of(intros.begin(), intros.end(), [this](const std::string& intro) {
        return textOf_[intro].find("VIP") != std::string::npos;
    });
    if (hasVip && !introSaysVip)
        Error("%s: a VIP comes, but the day's introduction does not say so", levelFile.c_str());
    for (pugi::xml_node worker : levelRoot.child("override_workers").children("worker"))
        if (!workers_.count(worker.attribute("name").value()))
            Error("%s: overrides the unknown worker '%s'", levelFile.c_str(), worker.attribute("name").value());
    for (pugi::xml_node client : levelRoot.child("override_clients").children("client"))
        if (!clients_.count(client.attribute("name").value()))
            Error("%s: overrides the unknown client kind '%s'", levelFile.c_str(), client.attribute("name").value());
    for (const char* comix : {"onstart_comix", "onfinish_comix"})
        if (levelRoot.attribute(comix) && !comixes_.count(levelRoot.attribute(comix).value()))
            Error("%s: %s names '%s', which comix.xml lacks", levelFile.c_str(), comix, levelRoot.attribute(comix).value());
    const std::string scene = levelRoot.attribute("doc").value();
    const auto sceneDoc = Load(scene);
    if (!sceneDoc)
        return;
    CheckScene(levelFile, levelRoot, sceneDoc->child("root"));
    // Several levels can share a scene; insert reports a new name only once, so those checks do
    // not repeat their errors.
    if (scenesChecked_.insert(scene).second) {
        CheckStationSigns(scene, sceneDoc->child("root"));
        CheckWorkTableDirt(scene, sceneDoc->child("root"));
        CheckPeopleInSight(scene, sceneDoc->child("root"));
        CheckTicks(scene, sceneDoc->child("root"));
        CheckCounterShadows(scene, sceneDoc->child("root"));
    }
    CheckGraph(levelFile, sceneDoc->child("root"), levelRoot);
    CheckSupply(levelFile, levelRoot, sceneDoc->child("root"));
}

// A work table's sign ("station_<kind>") shows what the worker paired with the table makes.
void Checker::CheckStationSigns(const std::string& scene, pugi::xml_node sceneRoot)
{
    // The worker comes from the object's select_block pair_item. "station_cake" drops the eight
    // letters of "station_" and must equal that worker's product_type, "cake"; an unknown worker
    // is reported as making "nothing".
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        const std::string worker = object.child("select_block").attribute("pair_item").value();
        for (pugi::xml_node part : object.children("part")) {
            const std::string_view name = part.attribute("name").value();
            if (!name.starts_with("station_"))
                continue;
            const auto kind = workerKinds_.find(worker);
            if (kind == workerKinds_.end() || name.substr(8) != kind->second)
                Error("%s: '%s' shows the sign '%s', but its worker '%s' makes '%s'", scene.c_str(),
                      object.attribute("name").value(), std::string(name).c_str(), worker.c_str(),
                      kind == workerKinds_.end() ? "nothing" : kind->second.c_str());
        }
    }
}

// A worker fades the dirt of its table's front and floor by the names "01" or "02" alone: dirt under
// another name would stay on the table however clean it is.
void Checker::CheckWorkTableDirt(const std::string& scene, pugi::xml_node sceneRoot)
{
    // Only objects paired with a worker are checked. "soiling_front03" and a bare "soiling_front"
    // are reported, while "soiling_front01" is not.
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        if (!object.child("select_block").attribute("pair_item"))
            continue;
        for (pugi::xml_node part : object.children("part")) {
            const std::string_view name = part.attribute("name").value();
            for (std::string_view kind : {"soiling_front", "soiling_floor"})
                if (name.starts_with(kind) && name.substr(kind.size()) != "01" && name.substr(kind.size()) != "02")
                    Error("%s: '%s' has the dirt '%s', which its worker never cleans away", scene.c_str(),
                          object.attribute("name").value(), std::string(name).c_str());
        }
    }
}

// People stand where the player sees them whole: the feet of guests, workers and of the boss at
// every spot he serves from lie above the strip along the bottom.
void Checker::CheckPeopleInSight(const std::string& scene, pugi::xml_node sceneRoot)
{
    // Stand points are checked on every object, but part floor lines only on guests, seats and
    // workers. The comparison is strict, so a foot exactly on the strip's top row passes.
    static const std::set<std::string> kPeople = {"client", "client_sit", "worker"};
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        const char* name = object.attribute("name").value();
        for (pugi::xml_node point : object.children("point"))
            if (point.attribute("offs_y").as_int() > stripTop_)
                Error("%s: the boss serving '%s' stands under the bottom strip (y %d, the strip begins at %d)",
                      scene.c_str(), name, point.attribute("offs_y").as_int(), stripTop_);
        if (!kPeople.count(object.attribute("class").value()))
            continue;
        for (pugi::xml_node part : object.children("part"))
            for (const char* floor : {"order0_y", "order1_y", "order2_y"})
                if (part.attribute(floor).as_int() > stripTop_) {
                    Error("%s: '%s' part '%s' stands under the bottom strip (y %d, the strip begins at %d)", scene.c_str(),
                          name, part.attribute("name").value(), part.attribute(floor).as_int(), stripTop_);
                    // One error per part, even when several of its floor lines are low.
                    break;
                }
    }
    // Only the scene's boss graph is checked here; the level's graph points are not.
    for (pugi::xml_node point : sceneRoot.child("graphs").find_child_by_attribute("graph", "name", "boss").child("points").children("point"))
        if (point.attribute("y").as_int() > stripTop_)
            Error("%s: the boss's point '%s' lies under the bottom strip", scene.c_str(), point.attribute("name").value());
}

// The box is the anchor plus the part's offset plus the first frame's own offset, sized as that
// frame. A part with no file, no such clip or no frames gives a default Rect.
Nubra::Rect Checker::PartBox(pugi::xml_node part, Nubra::Point at, const std::string& clip)
{
    const auto* clips = Clips(part.attribute("name").value());
    // The value-initialised iterator only stands in when clips is null, and the condition below
    // tests clips first, so it is never compared.
    const auto found = clips ? clips->find(clip) : decltype(clips->end()){};
    if (!clips || found == clips->end() || found->second.frames.empty())
        return {};
    const AnmFrame& frame = found->second.frames.front();
    return {at.x + part.attribute("offs_x").as_int() + frame.offsetX, at.y + part.attribute("offs_y").as_int() + frame.offsetY,
            frame.width, frame.height};
}

namespace {

// Absent attributes read as 0.
Nubra::Point PositionOf(pugi::xml_node object) { return {object.attribute("pos_x").as_int(), object.attribute("pos_y").as_int()}; }

// The smallest box around both; an empty box adds nothing.
Nubra::Rect Union(const Nubra::Rect& a, const Nubra::Rect& b)
{
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    // Boxes (10, 10, 20 x 20) and (25, 5, 10 x 10) give left 10 and top 5, width 35 - 10 = 25 and
    // height 30 - 5 = 25.
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
}

bool Overlaps(const Nubra::Rect& a, const Nubra::Rect& b)
{
    const Nubra::Rect both = a.Intersection(b);
    // Only a positive-area overlap counts, so boxes that share just an edge do not overlap.
    return both.width > 0 && both.height > 0;
}

bool Overlaps(const Nubra::Rect& box, const std::vector<Nubra::Point>& region)
{
    // Tests every whole pixel of the box against the polygon, stopping at the first hit. The work
    // grows with the box area, and a box with no width or height returns false at once.
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            if (PolygonContains(region, {x, y}))
                return true;
    return false;
}

} // namespace

// A tick tells the player which object the boss will see to: it lies on that object and on no
// other that a click picks, clear of the boss where he stands to serve it, and above the strip
// along the bottom.
void Checker::CheckTicks(const std::string& scene, pugi::xml_node sceneRoot)
{
    // The boss is found by class, and its body is the part named "boss"; without either, no box is
    // made for it below.
    const pugi::xml_node boss = sceneRoot.child("objects").find_child_by_attribute("object", "class", "boss");
    const pugi::xml_node bossBody = boss.find_child_by_attribute("part", "name", "boss");
    // Click regions are keyed by object name and parsed from each object's rgn point list; objects
    // without rgn are not clickable here.
    std::map<std::string, std::vector<Nubra::Point>> regions;
    for (pugi::xml_node object : sceneRoot.child("objects").children("object"))
        if (object.attribute("rgn"))
            regions[object.attribute("name").value()] = ParsePointList(object.attribute("rgn").value());
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        const std::string name = object.attribute("name").value();
        const pugi::xml_node stand = object.find_child_by_attribute("point", "owner", "boss");
        const Nubra::Point standAt{stand.attribute("offs_x").as_int(), stand.attribute("offs_y").as_int()};
        // The boss box is the body's idle frame at the stand point, which is taken as a board
        // position. Objects with no boss-owned point get a default Rect.
        const Nubra::Rect bossBox = stand && bossBody ? PartBox(bossBody, standAt, "bossbboss_idle_empty1") : Nubra::Rect{};
        Nubra::Rect ticks;
        for (pugi::xml_node part : object.children("part"))
            if (std::string_view(part.attribute("name").value()) == "checkmark")
                ticks = Union(ticks, PartBox(part, PositionOf(object), "checkmarkidle"));
        // Objects with no checkmark parts, or none with a drawable idle frame, are skipped.
        if (ticks.width <= 0)
            continue;
        // The own-region test applies only when the object has a region.
        if (const auto own = regions.find(name); own != regions.end() && !Overlaps(ticks, own->second))
            Error("%s: '%s' shows its tick away from itself", scene.c_str(), name.c_str());
        for (const auto& [other, region] : regions)
            if (other != name && Overlaps(ticks, region))
                Error("%s: '%s' shows its tick over '%s'", scene.c_str(), name.c_str(), other.c_str());
        if (Overlaps(ticks, bossBox))
            Error("%s: the boss serving '%s' stands over its tick", scene.c_str(), name.c_str());
        // The tick's lowest row must lie above stripTop_.
        if (ticks.y + ticks.height > stripTop_)
            Error("%s: '%s' shows its tick under the bottom strip", scene.c_str(), name.c_str());
    }
}

// A guest at the counter casts her shadow where she stands: under her feet, not out on the floor.
void Checker::CheckCounterShadows(const std::string& scene, pugi::xml_node sceneRoot)
{
    // The shadow part's name ends in the place name's last two characters, so "client_place03"
    // looks for "bar01_shadow03", drawn with its idle clip. The guest is whichever object
    // GetPlaceOwner names for the place.
    const pugi::xml_node objects = sceneRoot.child("objects");
    for (pugi::xml_node object : objects.children("object")) {
        const std::string place = object.attribute("name").value();
        const std::string shadowName = place.size() >= 2 ? "bar01_shadow" + place.substr(place.size() - 2) : "";
        const pugi::xml_node shadow = object.find_child_by_attribute("part", "name", shadowName.c_str());
        const pugi::xml_node guest = objects.find_child_by_attribute("object", "name", GetPlaceOwner(place).c_str());
        if (!shadow || !guest)
            continue;
        const Nubra::Rect box = PartBox(shadow, PositionOf(object), shadowName + "idle");
        const Nubra::Point feet = PositionOf(guest);
        // The guest's position is the single pixel tested against the shadow box.
        if (!Overlaps(box, Nubra::Rect(feet.x, feet.y, 1, 1)))
            Error("%s: '%s' casts the shadow of '%s' away from her feet", scene.c_str(), place.c_str(),
                  guest.attribute("name").value());
    }
}

// A missing career day is a locked hole in the career map, and a missing survival level a cafe
// the survival screen cannot start.
void Checker::CheckEveryDayExists(const std::vector<std::string>& levels)
{
    // Names are compared as Run built them, as "cfg\" plus the file name, so "cfg\l001.xml"
    // matches day 1.
    const auto has = [&levels](const char* format, int number) {
        char name[32];
        std::snprintf(name, sizeof name, format, number);
        return std::find(levels.begin(), levels.end(), name) != levels.end();
    };
    // Career days run from 1 to cafe 3's level offset plus its day count.
    const int lastDay = CafeLevelOffset(3) + CafeDayCount(3);
    for (int day = 1; day <= lastDay; ++day)
        if (!has("cfg\\l%03d.xml", day))
            Error("the career has no day %d (cfg\\l%03d.xml)", day, day);
    for (int cafe = 1; cafe <= 3; ++cafe)
        if (!has("cfg\\e%03d.xml", cafe))
            Error("survival has no level for cafe %d (cfg\\e%03d.xml)", cafe, cafe);
}

// Loads every level into the cafe board as the game does and reports what the loaders log as an
// error.
void Checker::LoadLevels(const std::vector<std::string>& levels)
{
    // The log is isolated per process as in ParseComixes. Effects are loaded before the board
    // exists and released only after the inner scope has destroyed the board and its host.
    const std::string logFile = (std::filesystem::temp_directory_path() / ("datacheck-" + std::to_string(::getpid()) + ".log")).string();
    std::filesystem::remove(logFile);
    SetDeveloperMode(true);
    SetLogFile(logFile);
    LoadEffects();
    LoadEffectConstants();
    {
        TCHeadlessBoardHost host;
        TCBoard_Game3 board(host);
        if (!board.LoadBoardConfig())
            Error("cfg.xml: the cafe board cannot read it");
        for (const std::string& level : levels) {
            const bool survival = level[4] == 'e';
            // The marker attributes later log lines to this level; 19 is the length of "datacheck:
            // loading ". Lines before the first marker belong to the board configuration, hence
            // "cfg.xml".
            WriteLog("datacheck: loading %s", level.c_str());
            board.StartLevelLoad(std::stoi(level.substr(5, 3)), survival);
            // A level that stops running stops being updated early, but only failing to start
            // counts as an error here.
            if (!board.IsRunning())
                Error("%s: the board did not start the level", level.c_str());
            // A minute of the day with nobody clicking: guests come, wait and leave.
            for (int step = 0; step < kIdleSteps && board.IsRunning(); ++step)
                board.Update();
        }
        board.Shutdown();
    }
    ReleaseEffects();
    SetDeveloperMode(false);
    std::ifstream log(logFile);
    std::string line, current = "cfg.xml";
    while (std::getline(log, line)) {
        if (line.starts_with("datacheck: loading "))
            current = line.substr(19);
        else if (line.starts_with("ERROR") || line.find("Critical") != std::string::npos)
            Error("%s: loading logs '%s'", current.c_str(), line.c_str());
    }
    std::filesystem::remove(logFile);
}

// Texts the screens name in their code rather than through ui.xml.
void Checker::CheckScreenTexts(const std::vector<std::string>& levels)
{
    std::vector<std::string> ids = {"app_title", "breif_qq", "breif_l0", "breif_text_l00", "mn04_goal", "mn04_expert",
                                    "mn04_ready", "mn00_debrief_fail_vip", "mn00_debrief_fail_goal"};
    // The survival screens' texts are required only when the pack has at least one survival level.
    const bool survival = std::any_of(levels.begin(), levels.end(), [](const std::string& level) { return level[4] == 'e'; });
    if (survival)
        ids.insert(ids.end(), {"ebreif_text_l00", "mn04_endless_goal", "mn04_endless_expert", "mn04_endless_ready"});
    // The message boxes that ask have a second button; the others only tell.
    for (const char* box : {"quit", "delprof", "delcareer", "restlvl", "exitmenu"})
        for (const char* part : {"text1", "text2", "btnyes", "btnno"})
            ids.push_back(std::string("db01_") + part + "_" + box);
    for (const char* box : {"upgrade", "prefrestored", "prefdamaged"})
        for (const char* part : {"text1", "text2", "btnyes"})
            ids.push_back(std::string("db01_") + part + "_" + box);
    // Awards 0 to 4 each need "ach_title_N" and "ach_desc_N".
    for (int award = 0; award < kAwards; ++award)
        for (const char* part : {"ach_title_", "ach_desc_"})
            ids.push_back(part + std::to_string(award));
    // Two tables, 14 rows, a name and a value give 56 ids, such as "record_career_value_07".
    for (const char* table : {"career", "survival"})
        for (int row = 1; row <= kHiScoreRows; ++row)
            for (const char* part : {"name", "value"}) {
                char id[48];
                std::snprintf(id, sizeof id, "record_%s_%s_%02d", table, part, row);
                ids.push_back(id);
            }
    for (const std::string& id : ids)
        if (!texts_.count(id))
            Error("the screens name the text id '%s', which loc.xml lacks", id.c_str());
}

// A cafe goes by one name on the career map and on the survival page; "The" may lead it.
void Checker::CheckCafeNames()
{
    // The first of the four ids that loc.xml has sets the name the others must match. "The " is
    // dropped first, so "The Corner" and "Corner" agree; ids that are absent are skipped.
    for (int cafe = 1; cafe <= 3; ++cafe) {
        std::string first, firstId;
        for (const char* format : {"cm_cafe%d", "cm_cafe%d_big", "sv_cafe%d", "sv_cafe%d_head"}) {
            char id[32];
            std::snprintf(id, sizeof id, format, cafe);
            const auto found = textOf_.find(id);
            if (found == textOf_.end())
                continue;
            const std::string name = found->second.starts_with("The ") ? found->second.substr(4) : found->second;
            if (first.empty())
                first = name, firstId = id;
            else if (name != first)
                Error("loc.xml: cafe %d is called '%s' (%s) and '%s' (%s)", cafe, first.c_str(), firstId.c_str(), name.c_str(), id);
        }
    }
}

// Every briefing and every line of help is written whole inside its box, as the text control
// wraps it.
void Checker::CheckTextsFit()
{
    // ui.xml is read again here, because this check needs the real fonts that TCFont loads from
    // it.
    const auto doc = Load("cfg\\ui.xml");
    if (!doc)
        return;
    const pugi::xml_node root = doc->child("root");
    Nubra::StandaloneFontHost host;
    TCFont fonts(&host);
    fonts.LoadFonts(root);
    const auto element = [root](std::string_view name) {
        return root.find_node([name](pugi::xml_node node) {
            return std::string_view(node.name()) == "element" && name == node.attribute("name").value();
        });
    };
    // Briefings, career or survival, are measured in the intro text box, and the career map's
    // short texts in brief_debrief.
    const pugi::xml_node briefing = element("level_intro_text"), careerMap = element("brief_debrief");
    for (const auto& [id, text] : textOf_) {
        if (id.starts_with("breif_text_l") || id.starts_with("ebreif_text_l"))
            CheckTextFits(fonts, briefing, id);
        else if (id.starts_with("breif_l") || id == "breif_qq")
            CheckTextFits(fonts, careerMap, id);
    }
    // The help screen (not the menu's button of that name), and the pages that name the cafes.
    for (const char* screen : {"help", "career_menu", "survival_menu"})
        for (pugi::xpath_node text :
             root.find_child_by_attribute("element", "name", screen).select_nodes(".//element[@type='tctext'][@label]"))
            CheckTextFits(fonts, text.node(), text.node().attribute("label").value());
}

void Checker::CheckTextFits(const TCFont& fonts, pugi::xml_node element, const std::string& id)
{
    // The font is the one named by the element's "normal" text style. Without that font or that
    // text, the check passes silently.
    Nubra::Font* font = fonts.Find(element.find_child_by_attribute("textattr", "id", "normal").attribute("font").value());
    const auto text = textOf_.find(id);
    if (!font || text == textOf_.end())
        return;
    const int width = element.attribute("width").as_int(), height = element.attribute("height").as_int();
    // A 1 x 1 image exists only to give Graphics a target; nothing is drawn, only measured.
    Nubra::MemoryImage scratch;
    scratch.Create(1, 1);
    Nubra::Graphics g(&scratch);
    g.SetFont(font);
    int widest = 0;
    // A line's ascent above the first baseline, then the wrapped lines below it.
    const int needed = font->GetAscent() - font->GetAscentPadding() +
                       g.GetWordWrappedHeight(width, Nubra::Utf8ToWString(text->second),
                                              element.attribute("line_spacing").as_int(-1), &widest);
    if (needed > height || widest > width)
        Error("loc.xml: '%s' needs %d x %d pixels, but its box '%s' is %d x %d", id.c_str(), widest, needed,
              element.attribute("name").value(), width, height);
}

// The default hi-score tables: each row above the one below it, and the bottom row within what a
// first day takes, so that a beginner enters the table.
void Checker::CheckHiScoreDefaults()
{
    // The career value is what CheckSupply stored for day 1, so levels must be checked before
    // this. Survival uses its first stage's points, and -1 in either turns off the bottom-row
    // test.
    const auto firstCareerDay = payable_.find("cfg\\l001.xml");
    int firstSurvivalDay = -1;
    if (Exists("cfg\\e001.xml"))
        if (const auto survival = Load("cfg\\e001.xml"))
            firstSurvivalDay = survival->child("level").child("stages").child("stage").attribute("points").as_int(-1);
    const std::pair<const char*, int> tables[] = {
        {"career", firstCareerDay == payable_.end() ? -1 : firstCareerDay->second}, {"survival", firstSurvivalDay}};
    for (const auto& [table, firstDay] : tables) {
        std::optional<std::pair<int, int>> below; // row and value
        // Rows run from 14 upward, so the first row found is the bottom one. Absent rows are
        // skipped, and each value is compared with the nearest present row below it.
        for (int row = kHiScoreRows; row >= 1; --row) {
            char id[48];
            std::snprintf(id, sizeof id, "record_%s_value_%02d", table, row);
            const auto found = textOf_.find(id);
            if (found == textOf_.end())
                continue;
            // A text that is not a number reads as 0.
            const int value = std::atoi(found->second.c_str());
            if (!below && firstDay >= 0 && value > firstDay)
                Error("loc.xml: the %s hi-score table's bottom row (%d) is more than a first day takes (%d)", table, value,
                      firstDay);
            // Rows must strictly rise: rows 14 and 13 both at 100 are reported.
            if (below && value <= below->second)
                Error("loc.xml: the %s hi-score table's row %d (%d) is not above row %d (%d)", table, row, value, below->first,
                      below->second);
            below.emplace(row, value);
        }
    }
}

// Each reader below depends on the ones before it, and RefuseContentWarnings comes last so that it
// sees every warning the loading raised.
int Checker::Run()
{
    if (const auto loc = Load("cfg\\loc.xml"))
        for (pugi::xml_node text : loc->child("root").children("loc")) {
            texts_.insert(text.attribute("id").value());
            textOf_[text.attribute("id").value()] = text.attribute("text").value();
        }
    if (const auto effects = Load("cfg\\effect.xml")) {
        for (pugi::xml_node effect : effects->child("effects").children("effect")) {
            effects_.insert(effect.attribute("name").value());
            std::set<std::string>& functions = effectFunctions_[effect.attribute("name").value()];
            for (const pugi::xpath_node& control : effect.select_nodes(".//control"))
                functions.insert(control.node().attribute("function").value());
        }
        // Told, not refused: a function may wait for content that uses it.
        for (const std::string& function : UnnamedEffectFunctions(*effects))
            std::printf("datacheck: no effect names the function '%s'\n", function.c_str());
    }
    ReadConfig();
    ReadUi();
    ReadComix();
    std::vector<std::string> levels;
    // The directory order is unspecified, so levels are checked and reported in whatever order the
    // folder gives.
    for (const auto& entry : std::filesystem::directory_iterator("cfg")) {
        const std::string name = entry.path().filename().string();
        // Names such as "l001.xml" and "e002.xml" are taken: eight characters, starting with 'l'
        // or 'e' and ending in ".xml".
        if (name.size() == 8 && (name[0] == 'l' || name[0] == 'e') && name.substr(4) == ".xml")
            levels.push_back("cfg\\" + name);
    }
    CheckEveryDayExists(levels);
    for (const std::string& level : levels)
        CheckLevel(level);
    LoadLevels(levels);
    CheckScreenTexts(levels);
    CheckCafeNames();
    CheckTextsFit();
    CheckHiScoreDefaults();
    RefuseContentWarnings();
    std::printf("datacheck: %zu levels, %d broken references\n", levels.size(), errors_);
    return errors_ == 0 ? 0 : 1;
}

// The clip an object rests on at the start of a day, for a part that has one.
std::string RestingClip(const std::string& kind, const std::string& part, const std::string& levelAnim,
                        const std::string& clientSkin)
{
    // Returns only the clip's final piece, which Preview appends after the part, skin and
    // orientation. An empty result means the part is not drawn.
    if (part == "checkmark" || part.starts_with("status_hp_worker_back") || part == "status_hp_client_back")
        return "idle";
    if (part == "status_hp_worker")
        return "point12idle";
    if (part == "status_hp_client")
        return "point09idle";
    if (part == "status_hp_client_smile")
        return "greenidle";
    if (part == "status_bubble" || part == "status_production")
        return "0100";
    if (part == "client_money")
        return "pack";
    if (kind == "worker")
        return "idle_green";
    // Guests are drawn only when the level's first event names a guest kind.
    if (kind == "client" || kind == "client_sit")
        return clientSkin.empty() ? "" : "idle_green";
    return levelAnim;
}

// Copies the frame's pixels from the sheet onto the canvas with the frame's top-left at x, y,
// skipping any pixel that falls outside the canvas.
void BlendOver(ImageLib::Image& canvas, const ImageLib::Image& sheet, const AnmFrame& frame, int x, int y)
{
    for (int row = 0; row < frame.height; ++row)
        for (int col = 0; col < frame.width; ++col) {
            const int tx = x + col, ty = y + row;
            if (tx < 0 || ty < 0 || tx >= canvas.GetWidth() || ty >= canvas.GetHeight())
                continue;
            const uint32_t src = sheet.Row(frame.srcY + row)[frame.srcX + col];
            uint32_t& dst = canvas.Row(ty)[tx];
            const uint32_t a = src >> 24;
            uint32_t out = 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                // Each of the three low bytes mixes by the source alpha in the top byte: alpha 128
                // over 255 and 0 gives 128 * 255 / 255 = 128. The result alpha is always opaque.
                const uint32_t blended = (((src >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * (255 - a)) / 255;
                out |= blended << shift;
            }
            dst = out;
        }
}

// Draws one level's scene with each listed object on its resting clip, sorted by floor line, and
// writes it as a PNG. Returns 1 when the level, its scene or the PNG cannot be produced.
int Checker::Preview(const std::string& levelFile, const std::string& picture)
{
    const auto levelDoc = Load(levelFile);
    const auto sceneDoc = levelDoc ? Load(levelDoc->child("level").attribute("doc").value()) : std::nullopt;
    if (!sceneDoc)
        return 1;
    const pugi::xml_node levelRoot = levelDoc->child("level");
    const pugi::xml_node sceneRoot = sceneDoc->child("root");
    // Every guest takes the kind of the first event's person1.
    std::string clientSkin = levelRoot.child("events_queue").child("time_point").attribute("person1").value();
    std::map<std::string, std::pair<int, int>> positions, graphPoints;
    // Positions come from the scene's first graph, whatever its name.
    for (pugi::xml_node point : sceneRoot.child("graphs").child("graph").child("points").children("point"))
        graphPoints[point.attribute("name").value()] = {point.attribute("x").as_int(), point.attribute("y").as_int()};
    for (pugi::xml_node object : sceneRoot.child("objects").children("object"))
        positions[object.attribute("name").value()] = {object.attribute("pos_x").as_int(), object.attribute("pos_y").as_int()};

    // A part waiting to be drawn: sort key, order within its object, clip, and anchor on the
    // board.
    struct Drawn {
        int depth; // the floor line's lowest row; z-over parts come last
        int order;
        const AnmClip* clip;
        int x, y;
    };
    std::vector<Drawn> drawn;
    for (pugi::xml_node object : sceneRoot.child("objects").children("object")) {
        const std::string name = object.attribute("name").value();
        const pugi::xml_node entry = levelRoot.child("objects").find_child_by_attribute("object", "name", name.c_str());
        if (!entry)
            continue;
        const std::string kind = object.attribute("class").value();
        auto [x, y] = positions[name];
        // Status items stand at their owner's place; the boss at its start point.
        for (const char* prefix : {"status_bubble_", "status_hp_"}) {
            const std::string rest = name.starts_with(prefix) ? name.substr(std::string(prefix).size()) : "";
            for (const char* owner : {"worker", "client"})
                if (rest.starts_with(std::string(owner)) || rest.starts_with(std::string("hp_") + owner))
                    std::tie(x, y) = positions[std::string(owner) + rest.substr(rest.find(owner) + std::string(owner).size())];
        }
        if (kind == "boss")
            std::tie(x, y) = graphPoints[object.attribute("start_point").value()];
        const std::string skin = kind == "client" || kind == "client_sit" ? clientSkin : entry.attribute("skin").value();
        const std::string orient = object.attribute("orient").value();
        int order = 0;
        for (pugi::xml_node part : object.children("part")) {
            const std::string partName = part.attribute("name").value();
            const std::string anim = RestingClip(kind, partName, entry.attribute("anim").value(), clientSkin);
            const auto* clips = Clips(partName);
            const std::string partOrient = part.attribute("orient") ? part.attribute("orient").value() : orient;
            const std::string clipName = partName + skin + (partName == "checkmark" ? "" : partOrient) + anim;
            if (anim.empty() || !clips || !clips->count(clipName))
                continue;
            // A part sorts by the lowest of its three floor lines; the boss sorts by its start
            // point's y, and z-over parts go after every row on the board.
            int depth = std::max({part.attribute("order0_y").as_int(), part.attribute("order1_y").as_int(),
                                  part.attribute("order2_y").as_int()});
            if (kind == "boss")
                depth = y;
            if (part.attribute("zover").as_bool())
                depth = kBoardHeight + 1;
            // The pointer refers into the anims_ cache; std::map nodes stay in place when later
            // parts add entries, so it remains valid until drawing.
            drawn.push_back({depth, order++, &clips->at(clipName), x + part.attribute("offs_x").as_int(),
                             y + part.attribute("offs_y").as_int()});
        }
    }
    // Parts drawn relative to a parent follow it; the others go by their floor line.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.depth < b.depth; });
    ImageLib::Image canvas(kBoardWidth, kBoardHeight);
    for (const Drawn& d : drawn) {
        const auto sheet = ImageLib::GetImage(d.clip->file, false);
        if (sheet && !d.clip->frames.empty())
            BlendOver(canvas, *sheet, d.clip->frames[0], d.x + d.clip->frames[0].offsetX, d.y + d.clip->frames[0].offsetY);
    }
    // The exit code is 0 only when the PNG is written.
    return ImageLib::WritePNGImage(picture, canvas) ? 0 : 1;
}

} // namespace

// Exit code 2 means bad arguments or a folder that cannot be entered, 1 means broken content or a
// failed preview, and 0 means all passed.
int main(int argc, char** argv)
{
    const bool preview = argc == 5 && std::string(argv[2]) == "--preview";
    if (argc != 2 && !preview) {
        std::fprintf(stderr, "usage: datacheck <pack folder> [--preview <level file> <picture.png>]\n");
        return 2;
    }
    // The picture path is made absolute before changing directory; otherwise a relative path would
    // resolve inside the pack folder.
    const std::string picture = preview ? std::filesystem::absolute(argv[4]).string() : "";
    std::error_code error;
    // This overload reports through error instead of throwing. Every later name, including the
    // preview's level file, is read relative to the pack folder.
    std::filesystem::current_path(argv[1], error);
    if (error) {
        std::fprintf(stderr, "datacheck: cannot enter %s\n", argv[1]);
        return 2;
    }
    return preview ? Checker().Preview(argv[3], picture) : Checker().Run();
}
