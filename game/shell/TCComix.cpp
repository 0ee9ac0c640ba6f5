/*
 * Plays a comic strip named in cfg/comix.xml as a dialog over the screen. Load reads the strip's
 * atlas, spacing defaults, named objects, object groups and episodes of actors; Step advances a
 * clock, updates every episode up to the current one and moves on when the current one has run its
 * length plus finish delay. A click skips the current episode; Close stops all objects, clears the
 * strip, hides the dialog and runs the end callback once. While shown it holds a pause on the
 * board, if it has one, and releases it on hide.
 */
#include "game/shell/TCComix.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/TCDebugSettings.h"
#include "engine/core/TCEngine.h"
#include "engine/core/TCMusic.h"
#include "engine/core/XmlHelpers.h"
#include "framework/graphics/Graphics.h"
#include "framework/text/Font.h"
#include "framework/util/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/shell/TCComixObjects.h"
#include "game/shell/TCMessageBox.h"
#include "game/sim/TCBoardCore.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr int kKeyC = 'C';
constexpr int kKeyF6 = plat::kVkF1 + 5;

// "sound" and "music" share one class, told apart by the flag; an unknown type gives null, which
// LoadObjects logs and skips.
std::unique_ptr<TCComixObject> CreateObject(const std::string& type)
{
    if (type == "pic")
        return std::make_unique<TCComixObjectPic>();
    if (type == "text")
        return std::make_unique<TCComixObjectText>();
    if (type == "sound" || type == "music")
        return std::make_unique<TCComixObjectSound>(type == "sound");
    return nullptr;
}

} // namespace

void TCComixEpisode::Update(float time)
{
    // Each actor gets the time since its episode's start, not the strip's clock.
    for (const auto& actor : actors)
        actor->Update(time);
}

TCComix::TCComix(TCCandyWidget* parent, TCEngine* app) : TCDialog(parent, app)
{
    SetName("comix");
    // Without an application the screen size constants are used, so a strip can be read without
    // the game.
    Resize(0, 0, app ? app->width : kScreenWidth, app ? app->height : kScreenHeight);
    if (app)
        DebugSettings().hooks.comixKey = [this](int key) { return visible && IsDeveloperMode() && OnDebugKey(key); };
}

TCComix::~TCComix()
{
    if (GetApp())
        DebugSettings().hooks.comixKey = nullptr;
}

bool TCComix::Load(const std::string& name)
{
    name_ = name;
    constexpr const char* kFile = "cfg\\comix.xml";
    const XmlDocument document = OpenXmlFile(kFile);
    if (!document) {
        WarnOptionalFile(kFile, WhyUnusable(kFile, "XML"));
        return false;
    }
    // XmlPathLiteral quotes the name so it can stand inside the XPath predicate.
    const std::string path = "comixes/comix[@name=" + XmlPathLiteral(name) + "]";
    const pugi::xml_node comix = XmlSelectNode(*document, path.c_str());
    if (!comix) {
        WarnContent("cfg/comix.xml: no strip is named '%s'; it is not played", name.c_str());
        return false;
    }
    LoadScene(comix);
    return true;
}

// Reload rewinds and reads the same strip again; the end callback is kept.
void TCComix::Reload()
{
    time_ = 0.0f;
    current_ = 0;
    Clear();
    Load(name_);
}

void TCComix::Clear()
{
    episodes_.clear();
    groups_.clear();
    byName_.clear();
    objects_.clear();
    atlas_.reset();
}

void TCComix::LoadScene(pugi::xml_node comix)
{
    std::string atlasName;
    if (XmlGetString(comix, "atlaspack", atlasName))
        atlas_ = std::make_unique<Atlas>(atlasName, imageLoader);
    // clearBack_ and the spacing defaults are reset before reading so nothing carries over from a
    // previous strip.
    clearBack_ = false;
    XmlGetBoolA(comix, "clearBack", clearBack_);
    defaultTopOffset_ = 0;
    defaultLineSpace_ = 0;
    TCComixObjectText::ReadSpacing(comix, "default_top_offset", defaultTopOffset_);
    TCComixObjectText::ReadSpacing(comix, "default_line_space", defaultLineSpace_);
    // Objects are read before episodes because groups and actors find objects by name.
    LoadObjects(comix);
    LoadEpisodes(comix);
    time_ = 0.0f;
    current_ = 0;
    // The first episode starts at 0 and is posed once, so its actors stand in place before the
    // first frame is drawn.
    if (TCComixEpisode* first = CurrentEpisode()) {
        first->start = 0.0f;
        first->Update(0.0f);
    }
}

void TCComix::LoadObjects(pugi::xml_node comix)
{
    for (pugi::xml_node node : comix.child("objects").children("object")) {
        std::string type;
        if (!XmlGetString(node, "type", type)) {
            WriteLog("WARNING: Object type not defined.");
            continue;
        }
        std::unique_ptr<TCComixObject> object = CreateObject(type);
        if (!object) {
            WriteLog("WARNING: Unknown object type '%s'.", type.c_str());
            continue;
        }
        XmlGetString(node, "name", object->name);
        // Of two objects with one name the first is kept and the later skipped.
        if (byName_.count(object->name)) {
            WriteLog("WARNING: more then one object with name '%s'", object->name.c_str());
            continue;
        }
        object->ReadProperties(*this, node);
        byName_[object->name] = object.get();
        objects_.push_back(std::move(object));
    }
}

void TCComix::LoadGroups(pugi::xml_node comix)
{
    for (pugi::xml_node node : comix.child("objectGroups").children("group")) {
        auto group = std::make_unique<TCComixGroup>();
        std::string groupName;
        XmlGetString(node, "name", groupName);
        for (pugi::xml_node member : node.children("object")) {
            std::string objectName;
            XmlGetString(member, "name", objectName);
            // A member not found is logged and left out; the group is still stored.
            if (TCComixObject* object = FindObject(objectName))
                group->push_back(object);
            else
                WriteLog("WARNING: Object with name '%s' not found. (group '%s')", objectName.c_str(), groupName.c_str());
        }
        // Of two groups with one name the first is kept.
        if (groups_.count(groupName))
            WriteLog("WARNING: More then one object groups with name '%s'", groupName.c_str());
        else
            groups_[groupName] = std::move(group);
    }
}

void TCComix::LoadEpisodes(pugi::xml_node comix)
{
    LoadGroups(comix);
    for (pugi::xml_node node : comix.child("episodes").children("episode")) {
        auto episode = std::make_unique<TCComixEpisode>();
        XmlGetFloatA(node, "finish_delay", episode->finishDelay);
        for (pugi::xml_node actorNode : node.children("actor"))
            if (std::unique_ptr<TCComixActor> actor = CreateComixActor(*this, actorNode)) {
                // An episode lasts until its latest actor ends; e.g. actors ending at 2.5 and 4
                // give a length of 4.
                episode->length = std::max(episode->length, actor->GetEndTime());
                episode->actors.push_back(std::move(actor));
            }
        episodes_.push_back(std::move(episode));
    }
}

TCComixObject* TCComix::FindObject(const std::string& name) const
{
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

const TCComixGroup* TCComix::FindGroup(const std::string& name) const
{
    auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second.get();
}

TCComixEpisode* TCComix::CurrentEpisode() const
{
    // current_ past the last episode gives null, which stops Step and Skip.
    return current_ >= 0 && size_t(current_) < episodes_.size() ? episodes_[size_t(current_)].get() : nullptr;
}

void TCComix::NextEpisode()
{
    // Looping actors of the episode being left are stopped; the next one starts at the current
    // clock time.
    if (TCComixEpisode* episode = CurrentEpisode())
        for (const auto& actor : episode->actors)
            actor->StopLoop();
    ++current_;
    if (TCComixEpisode* next = CurrentEpisode()) {
        next->start = time_;
        next->Update(0.0f);
    }
}

void TCComix::Skip()
{
    TCComixEpisode* episode = CurrentEpisode();
    if (!episode)
        return;
    // Every actor of the current episode jumps to its end at the current time before the next
    // episode begins.
    for (const auto& actor : episode->actors)
        actor->Finish(time_);
    NextEpisode();
}

void TCComix::Step(float seconds)
{
    time_ += seconds;
    TCComixEpisode* current = CurrentEpisode();
    if (!current)
        return;
    // Earlier episodes keep running: their non-local actors go on moving.
    for (int i = 0; i <= current_; ++i)
        episodes_[size_t(i)]->Update(time_ - episodes_[size_t(i)]->start);
    // Example: start 3, length 4, finish delay 1: the next episode begins on the first step where
    // time_ exceeds 8.
    if (time_ > current->start + current->finishDelay + current->length)
        NextEpisode();
}

void TCComix::Update()
{
    TCDialog::Update();
    // The clock stands still while hidden or while a message box is open.
    if (!visible || IsMessageBoxOpen())
        return;
    const TCEngine* app = GetApp();
    const bool running = !paused_ && app && app->hasFocus;
    // Paused or without focus, Step gets 0 and still poses the actors; updatePeriod is in
    // milliseconds, so 20 adds 0.02 seconds.
    Step(running ? float(app->updatePeriod) / 1000.0f : 0.0f);
}

void TCComix::Draw(Nubra::Graphics* g)
{
    if (!visible)
        return;
    if (clearBack_) {
        g->SetColor(Nubra::Color(0, 0, 0, 255));
        g->FillRect(0, 0, width, height);
    }
    TCDialog::Draw(g);
    // Objects draw after the dialog's children in load order, later ones over earlier.
    for (const auto& object : objects_)
        object->Draw(g);
    if (IsDeveloperMode())
        DrawDeveloperLine(g);
}

void TCComix::DrawDeveloperLine(Nubra::Graphics* g)
{
    Nubra::Font* font = DebugSettings().GetMonoFont();
    if (!font)
        return;
    char line[64];
    // Example: time_ 75.5 gives minutes 1 and 15.50 seconds.
    const int minutes = int(time_ / 60.0f);
    std::snprintf(line, sizeof line, "%0d:%05.2f %s", minutes, double(time_ - float(minutes) * 60.0f), paused_ ? "(PAUSED)" : "");
    g->SetFont(font);
    g->SetColor(Nubra::Color(255, 0, 0, 255));
    g->DrawString(Nubra::StringToWString(line), 400, font->GetHeight());
}

void TCComix::MouseDown(int, int, int, int)
{
    // A click does not skip while the developer pause is on.
    if (!paused_)
        Skip();
}

void TCComix::OnShow()
{
    // Music is changed to the empty name when the strip shows.
    if (GetApp())
        GetApp()->GetMusic().Change("");
    // boardPaused_ pairs the board's pause with the Resume in OnHide.
    if (board_ && !boardPaused_) {
        board_->Pause();
        boardPaused_ = true;
    }
}

void TCComix::OnHide()
{
    if (board_ && boardPaused_) {
        board_->Resume();
        boardPaused_ = false;
    }
}

void TCComix::OnButtonClick(intptr_t) { Close(); }

bool TCComix::Play(const std::string& name, std::function<void()> onEnd)
{
    // On a failed load the old strip is already cleared, the callback is not stored and the dialog
    // is not shown.
    Clear();
    if (!Load(name))
        return false;
    onEnd_ = std::move(onEnd);
    if (parent)
        parent->BringToFront(this);
    Show();
    return true;
}

void TCComix::Close()
{
    for (const auto& object : objects_)
        object->Stop();
    Clear();
    // Always through Hide: its OnHide gives the board its pause back, whichever comix this was.
    Hide();
    // The callback is taken out and cleared before it runs, so it runs once and can start another
    // strip with a new callback.
    if (auto onEnd = std::move(onEnd_)) {
        onEnd_ = nullptr;
        onEnd();
    }
}

bool TCComix::OnDebugKey(int key)
{
    switch (key) {
    // Backspace toggles the clock's pause, F6 reloads and C copies the mouse position as "x;y";
    // these keys count as handled even when nothing is copied.
    case plat::kVkBack:
        paused_ = !paused_;
        return true;
    case kKeyF6:
        Reload();
        return true;
    case kKeyC: {
        TCEngine* app = GetApp();
        if (!app || !app->widgetManager || !app->widgetManager->mouseIn)
            return true;
        char text[32];
        std::snprintf(text, sizeof text, "%d;%d", app->widgetManager->lastMouseX, app->widgetManager->lastMouseY);
        app->CopyToClipboard(Nubra::StringToWString(text));
        return true;
    }
    default:
        return false;
    }
}
