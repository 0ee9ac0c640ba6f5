/*
 * Collects content faults in one process-wide record that a mutex guards, so loading threads and
 * the main thread can report at once. Warnings are counted and printed, refusals are kept in
 * arrival order for ContentRefusals, and FirstMention's set lets callers warn once per key until
 * ResetContentFaults. A separate map ties each loaded XML document's root to its file, so
 * WarnContentValue can name the file any node came from.
 */
#include "engine/core/ContentFaults.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "framework/data/PakFile.h"
#include "platform/DebugOut.h"
#include "platform/Files.h"

namespace {

struct Faults {
    std::mutex lock; // the loading threads report too
    std::vector<std::string> refusals;
    // One set serves every caller, so callers prefix their keys, as "effect <name>", to keep them
    // apart.
    std::set<std::string> mentioned;
    size_t warnings = 0;
    // Keyed by the document's root node, which lives as long as the document.
    std::map<const void*, std::string> sources;
};

Faults& TheFaults()
{
    static Faults faults;
    return faults;
}

// Enough for every document a run holds at once; old keys may belong to documents long gone.
constexpr size_t kMaxSources = 512;

// Turns backslashes into slashes so a file has one name however it is spelled: "cfg\\effect.xml"
// becomes "cfg/effect.xml".
std::string DataName(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// The developer log copies its lines to standard error already.
void Say(const std::string& line)
{
    if (IsDeveloperMode())
        WriteLog("%s", line.c_str());
    else
        plat::DebugOut(line + "\n");
}

} // namespace

void WarnContent(const char* format, ...)
{
    // Longer text is cut to 1023 characters plus the terminator.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    {
        std::lock_guard hold(TheFaults().lock);
        ++TheFaults().warnings;
    }
    // Printed after the lock is released, so slow output never holds up other threads' reports.
    Say(std::string("WARNING: ") + text);
}

bool FirstMention(const std::string& key)
{
    std::lock_guard hold(TheFaults().lock);
    return TheFaults().mentioned.insert(key).second;
}

void WarnOptionalFile(const std::string& file, const std::string& why)
{
    if (!FirstMention(DataName(file)))
        return;
    WarnContent("%s: %s; the game goes on without it", DataName(file).c_str(), why.c_str());
}

std::string WhyUnusable(const std::string& file, const char* what)
{
    // A file that opens, from disk or an archive, exists and is readable, so the fault lies in its
    // contents.
    if (Nubra::PFILE* opened = Nubra::PakFileOpen(file.c_str(), "rb")) {
        Nubra::PakFileClose(opened);
        return std::string("not ") + what;
    }
    const std::string why = plat::WhyUnreadable(file);
    return why.empty() ? "cannot be read" : why;
}

void RefuseContent(const std::string& file, const std::string& why)
{
    const std::string refusal = DataName(file) + ": " + why;
    {
        std::lock_guard hold(TheFaults().lock);
        TheFaults().refusals.push_back(refusal);
    }
    Say("ERROR: the game cannot run without " + refusal);
}

std::vector<std::string> ContentRefusals()
{
    std::lock_guard hold(TheFaults().lock);
    return TheFaults().refusals;
}

void WarnContentValue(pugi::xml_node node, const char* attribute, std::string_view value, const std::string& why)
{
    const std::string file = XmlSourceOf(node);
    // The precision caps the value at 64 characters and bounds the read, since a string_view need
    // not end with a terminator.
    WarnContent("%s: <%s %s=\"%.*s\">: %s", file.empty() ? "(content)" : file.c_str(), node.name(), attribute,
                int(std::min<size_t>(value.size(), 64)), value.data(), why.c_str());
}

size_t ContentWarningCount()
{
    std::lock_guard hold(TheFaults().lock);
    return TheFaults().warnings;
}

void ResetContentFaults()
{
    std::lock_guard hold(TheFaults().lock);
    TheFaults().refusals.clear();
    TheFaults().mentioned.clear();
    // The sources map is left as is, so documents still loaded keep their names.
    TheFaults().warnings = 0;
}

void NoteXmlSource(const pugi::xml_document& document, const std::string& file)
{
    std::lock_guard hold(TheFaults().lock);
    auto& sources = TheFaults().sources;
    // Instead of tracking which documents are gone, the whole map is dropped once it reaches
    // kMaxSources; nodes of documents noted earlier then name no file until they are noted again.
    if (sources.size() >= kMaxSources)
        sources.clear();
    const void* key = document.internal_object();
    if (file.empty())
        sources.erase(key);
    else
        sources[key] = DataName(file);
}

std::string XmlSourceOf(pugi::xml_node node)
{
    std::lock_guard hold(TheFaults().lock);
    // A node's root is the document node, whose address is the key NoteXmlSource stored.
    auto found = TheFaults().sources.find(node.root().internal_object());
    return found == TheFaults().sources.end() ? std::string() : found->second;
}
