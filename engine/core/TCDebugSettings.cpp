/*
 * Holds the developer switches and debug views behind the single DebugSettings object.
 * StartDeveloperMode turns developer mode on from an environment variable and loads the switches
 * from a usersettings XML file, and CreateFonts then builds the overlay fonts. OnKeyDown routes
 * function keys to the game's hooks and drives the option overlay, and DrawOverlay paints the
 * toggles and two value graphs. Most methods do nothing outside developer mode, so
 * StartDeveloperMode must run before CreateFonts for the fonts to exist.
 */
#include "engine/core/TCDebugSettings.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "framework/app/NubraAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/text/SysFont.h"
#include "framework/util/StringUtils.h"
#include "platform/VirtualKeys.h"

namespace {

// F2, F3 and F7 are computed as F1 plus an offset, which relies on consecutive function-key codes.
constexpr int kF2 = plat::kVkF1 + 1, kF3 = plat::kVkF1 + 2, kF7 = plat::kVkF1 + 6;
// The zero line of graph 0 is at y 100 and that of graph 1 at y 250; a value is drawn kGraphScale
// pixels per unit above it.
constexpr int kGraphBase[2] = {100, 250};
constexpr float kGraphScale = 100.0f;

} // namespace

// options holds addresses of this object's own flags; these nine are the ones the overlay can
// toggle.
TCDebugSettings::TCDebugSettings()
    : options{{&DrawOutlines, "Draw Outlines"},     {&DrawCheckMarkPos, "Draw CheckMarkPos"},
              {&DrawZOrderLines, "Draw ZOrder Lines"}, {&BossSlowSpeed, "Boss Slow Speed"},
              {&SimpleCursor, "Simple Cursor"},     {&FoodAll, "Food all"},
              {&SoundLog, "Sound Log"},             {&MoveItemParts, "Move Item Parts"},
              {&JoinLog, "Join Log"}}
{
}

TCDebugSettings::~TCDebugSettings() = default;

bool TCDebugSettings::LoadUserSettings(const std::string& path)
{
    if (!IsDeveloperMode())
        return false;
    XmlDocument document = OpenXmlFile(path.c_str());
    pugi::xml_node root = document ? XmlSelectNode(*document, "usersettings") : pugi::xml_node();
    // Returns false with a warning when the file cannot be opened or has no usersettings node.
    if (!root) {
        WriteLog("WARNING: no usersettings in \"%s\"", path.c_str());
        return false;
    }
    const struct {
        const char* name;
        bool* value;
    } switches[] = {
        {"NoMainMenu", &NoMainMenu},         {"InfinityGame", &InfinityGame},   {"DrawOutlines", &DrawOutlines},
        {"DrawCheckMarkPos", &DrawCheckMarkPos}, {"NoTutorial", &NoTutorial},   {"NoComix", &NoComix},
        {"DrawZOrderLines", &DrawZOrderLines}, {"AutoDumpZOrder", &AutoDumpZOrder}, {"BossSlowSpeed", &BossSlowSpeed},
        {"ForceWindowMode", &ForceWindowMode}, {"IgnorePaks", &IgnorePaks},     {"SimpleCursor", &SimpleCursor},
        {"FoodAll", &FoodAll},               {"SoundLog", &SoundLog},           {"MoveItemParts", &MoveItemParts},
        {"JoinLog", &JoinLog},
    };
    // Each switch is read from the attribute with the same name as its flag.
    for (const auto& option : switches)
        XmlGetBoolA(root, option.name, *option.value);
    XmlGetIntA(root, "DbgScene", DbgScene);
    XmlGetStringA(root, "DbgUpgradeType", DbgUpgradeType);
    return true;
}

void TCDebugSettings::CreateFonts(Nubra::NubraAppBase& app)
{
    if (!IsDeveloperMode())
        return;
    monoFont_ = std::make_unique<Nubra::SysFont>("Courier New", 12);
    smallFont_ = std::make_unique<Nubra::SysFont>("Arial", 8);
    mediumFont_ = std::make_unique<Nubra::SysFont>("Arial", 10);
    app.debugKeysAllowed = true;
}

void TCDebugSettings::OnKeyDown(int key)
{
    // A comix key hook that returns true consumes the key before anything else sees it.
    if (hooks.comixKey && hooks.comixKey(key))
        return;
    // F2 opens all levels even outside developer mode when LevelKeySwitch is set.
    if (key == kF2 && LevelKeySwitch && hooks.openAllLevels)
        hooks.openAllLevels();
    if (!IsDeveloperMode())
        return;

    auto call = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    switch (key) {
    case plat::kVkF1: overlayShown = !overlayShown; break;
    case kF3: call(hooks.addMiniGamePiece); break;
    case plat::kVkF4: call(hooks.resetGoals); break;
    case kF7: call(hooks.reloadEffects); break;
    case plat::kVkAdd:
    case plat::kVkSubtract:
        if (hooks.sceneDisplayOn && hooks.sceneDisplayOn()) {
            DbgScene += key == plat::kVkAdd ? 1 : -1;
            if (hooks.selectScene)
                hooks.selectScene(DbgScene);
        }
        break;
    default: break;
    }
    // The scene mover sees every key, including those handled above.
    if (hooks.sceneMover)
        hooks.sceneMover(key);

    if (!overlayShown || options.empty())
        return;
    const int count = int(options.size());
    if (key == plat::kVkSpace) {
        bool& value = *options[size_t(selected)].value;
        value = !value;
        call(hooks.reapplyCursor);
    } else if (key == plat::kVkUp) {
        // Up and down wrap: with nine options, up from 0 selects 8 and down from 8 selects 0.
        selected = (selected + count - 1) % count;
    } else if (key == plat::kVkDown) {
        selected = (selected + 1) % count;
    }
}

void TCDebugSettings::DrawOverlay(Nubra::Graphics& g)
{
    // The graphs come with the option list: a developer playing a scene with the overlay off
    // sees the game alone, as a player does.
    if (!IsDeveloperMode() || !overlayShown)
        return;
    g.SetColor(Nubra::Color::White);
    for (int graph = 0; graph < 2; ++graph) {
        const std::deque<float>& values = graphs_[graph];
        // A value of 0.5 in graph 1 is drawn at y 250 - 50 = 200; x is the sample's index.
        auto yOf = [&](size_t i) { return kGraphBase[graph] - int(values[i] * kGraphScale); };
        for (size_t i = 1; i < values.size(); ++i)
            g.DrawLine(int(i) - 1, yOf(i - 1), int(i), yOf(i));
    }
    if (!smallFont_)
        return;

    const int lineHeight = smallFont_->GetHeight();
    const int lines = int(options.size()) + 1; // the options, then the current object
    g.SetColor(Nubra::Color(0, 0, 0, 128));
    // The band covers one line per option plus the current-object line, with 5 pixels of margin
    // above and below.
    g.FillRect(0, 0, kBandWidth, 10 + lineHeight * lines);
    g.SetFont(smallFont_.get());
    auto lineAt = [&](int i, const std::string& text) {
        g.DrawString(Nubra::StringToWString(text), 5, 5 + smallFont_->GetAscent() + lineHeight * i);
    };
    for (size_t i = 0; i < options.size(); ++i) {
        g.SetColor(int(i) == selected ? Nubra::Color(255, 255, 0) : Nubra::Color::White);
        lineAt(int(i), Nubra::StrFormat("[%c] %s", *options[i].value ? 'x' : ' ', options[i].label));
    }
    g.SetColor(Nubra::Color::White);
    lineAt(lines - 1, currentObjectTitle_);
}

std::string TCDebugSettings::StepTitle(const SceneInfo* scene) const
{
    if (!IsDeveloperMode())
        return {};
    if (!scene)
        return std::to_string(DbgScene);
    return Nubra::StrFormat("%d. %s (%d,%d) KEYS: num-plus, num-minus, space, arrows", DbgScene, scene->name.c_str(),
                            scene->x, scene->y);
}

std::string TCDebugSettings::StepWork()
{
    if (!IsDeveloperMode())
        return {};
    std::string object = lookups.currentObject ? lookups.currentObject() : std::string();
    // Refreshes the text on the overlay's last line, showing <NONE> when there is no current
    // object.
    currentObjectTitle_ = object.empty() ? "<NONE>" : object;
    const std::optional<SceneInfo> scene = lookups.scene ? lookups.scene(DbgScene) : std::nullopt;
    return StepTitle(scene ? &*scene : nullptr);
}

void TCDebugSettings::AddGraphValue(int graph, float value)
{
    if (graph < 0 || graph > 1)
        return;
    graphs_[graph].push_back(value);
    // Each graph keeps only the latest kGraphLength values, dropping the oldest first.
    if (graphs_[graph].size() > kGraphLength)
        graphs_[graph].pop_front();
}

TCDebugSettings& DebugSettings()
{
    static TCDebugSettings settings;
    return settings;
}

void StartDeveloperMode(const std::string& logFolder, const std::string& settingsFolder)
{
    const char* value = std::getenv("VELMIRA_DEVELOPER");
    // atoi gives 0 for a non-number, so only a nonzero numeric value turns developer mode on.
    if (!value || std::atoi(value) == 0)
        return;
    SetDeveloperMode(true);
    // The folders are joined by plain concatenation, so they must end with a separator.
    SetLogFile(logFolder + "tarrow.log");
    DebugSettings().LoadUserSettings(settingsFolder + "usersettings.xml");
}
