// Starts the game headless on the shipped content with one file damaged at a time, and with
// data.pak damaged beside the loose content and alone. Every run must end in seconds: either
// the game stops by itself, with a non-zero code, naming the file; or it names the file in a
// warning, plays on, and ends cleanly when asked. A crash, a hang or a sanitizer report fails.
//   damagecheck <game executable> <content folder> <work folder> [seconds to settle, default 3]
// Exits 1 when any run fails; prints one line per run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/PakFormat.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { Missing, Empty, Half, Garbage, Directory, Fifo };
constexpr Damage kDamages[] = {Damage::Missing, Damage::Empty, Damage::Half, Damage::Garbage, Damage::Directory, Damage::Fifo};
const char* NameOf(Damage damage)
{
    static const char* const names[] = {"missing", "empty", "half", "garbage", "directory", "fifo"};
    return names[int(damage)];
}

// What start-up and the first day read: the configuration, the screens, the effects, the texts,
// the comic strip the first day opens with, the level and its scene, a font, pictures, an
// animation, a sound and a song.
const char* const kFiles[] = {
    "cfg/cfg.xml",   "cfg/ui.xml",         "cfg/effect.xml",       "cfg/comix.xml",     "cfg/loc.xml",
    "cfg/l001.xml",  "cfg/scene03.xml",    "fonts/sans14.txt",     "fonts/sans14.png",  "gfx/ui/menu_bg.png",
    "anm/boss.anm",  "sfx/click.wav",      "music/menu.wav",
};

// The first day straight away, so that its files are read too.
constexpr const char* kDeveloperSettings = R"(<usersettings NoMainMenu="1" DbgScene="1"/>)";

struct Case {
    Case(std::string name, std::string damaged, Damage damage, std::string named, bool loose = true, bool packed = false)
        : name(std::move(name)), damaged(std::move(damaged)), damage(damage), named(std::move(named)), loose(loose),
          packed(packed)
    {
    }

    std::string name;    // for the report
    std::string damaged; // the file's relative path
    Damage damage;
    std::string named;   // what standard error must say; empty: nothing needed
    bool loose;          // the loose content lies beside the archive
    bool packed;         // the content is also packed into data.pak
    fs::path folder;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;
    std::optional<std::chrono::steady_clock::time_point> loaded; // when start-up loading ended
    bool terminated = false;
    std::string failure;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The folder's files as hard links: damaging one first unlinks it, so the original stays whole.
void LinkContent(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("CMake") || name.starts_with("cmake") || name.starts_with("CTest") || name.ends_with(".pak")
            || (entry.is_regular_file() && ::access(entry.path().c_str(), X_OK) == 0))
            continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::create_hard_links);
    }
}

void Spoil(const fs::path& file, Damage damage)
{
    const std::string original = fs::is_regular_file(file) ? ReadAll(file) : std::string();
    fs::remove(file);
    fs::create_directories(file.parent_path());
    switch (damage) {
    case Damage::Missing: break;
    case Damage::Empty: WriteAll(file, {}); break;
    case Damage::Half: WriteAll(file, original.substr(0, original.size() / 2)); break;
    case Damage::Garbage: {
        std::mt19937 random(int(original.size()));
        std::string noise(std::max<size_t>(original.size(), 64), '\0');
        for (char& c : noise)
            c = char(random());
        WriteAll(file, noise);
        break;
    }
    case Damage::Directory: fs::create_directory(file); break;
    case Damage::Fifo: ::mkfifo(file.c_str(), 0600); break;
    }
}

bool Pack(const fs::path& content, const fs::path& archive)
{
    std::vector<PakSource> files;
    std::string error;
    if (!CollectPakSources(content.string(), files, error)) {
        std::fprintf(stderr, "damagecheck: cannot pack %s: %s\n", content.c_str(), error.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = BuildPak(files);
    WriteAll(archive, std::string(bytes.begin(), bytes.end()));
    return true;
}

void Prepare(Case& c, const fs::path& content, const fs::path& packed)
{
    fs::remove_all(c.folder);
    if (c.loose)
        LinkContent(content, c.folder);
    else
        fs::create_directories(c.folder);
    if (c.packed)
        fs::create_hard_link(packed, c.folder / "data.pak");
    Spoil(c.folder / c.damaged, c.damage);
    WriteAll(c.folder / "usersettings.xml", kDeveloperSettings);
}

void Start(Case& c, const std::string& game)
{
    const fs::path home = c.folder / "home";
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    const std::string output = (c.folder / "output.txt").string();
    c.started = std::chrono::steady_clock::now();
    c.pid = ::fork();
    if (c.pid != 0)
        return;
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv("VELMIRA_DATA_ROOT", c.folder.c_str(), 1);
    ::setenv("VELMIRA_DEVELOPER", "1", 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What is wrong with a run that ended with status and said output; empty when nothing is.
std::string Verdict(const Case& c, int status, const std::string& output)
{
    const std::string said = LowerCase(output);
    if (said.find("sanitizer") != std::string::npos || said.find("runtime error") != std::string::npos)
        return "sanitizer report";
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    if (c.terminated && WEXITSTATUS(status) != 0)
        return "asked to end, it ended with code " + std::to_string(WEXITSTATUS(status));
    if (!c.terminated && WEXITSTATUS(status) == 0)
        return "it stopped by itself with code 0";
    if (!c.named.empty() && said.find(LowerCase(c.named)) == std::string::npos)
        return "standard error does not say \"" + c.named + "\"";
    return {};
}

// Called once the run has ended with status.
void Judge(Case& c, int status)
{
    const std::string output = ReadAll(c.folder / "output.txt");
    if (c.failure.empty())
        c.failure = Verdict(c, status, output);
    if (!c.failure.empty()) {
        const size_t tail = output.size() > 2000 ? output.size() - 2000 : 0;
        c.failure += "\n--- its output, last part ---\n" + output.substr(tail);
    }
}

double SecondsSince(std::chrono::steady_clock::time_point moment)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - moment).count();
}

// Steps a running case; true once it is over. A game plays settleSeconds past the end of its
// start-up loading (on a busy machine that end comes late), then it is asked to end.
bool Poll(Case& c, double settleSeconds)
{
    int status = 0;
    if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
        Judge(c, status);
        return true;
    }
    if (!c.loaded && ReadAll(c.folder / "output.txt").find("Resource Loading Time") != std::string::npos)
        c.loaded = std::chrono::steady_clock::now();
    const double patience = settleSeconds * 15;
    if (!c.terminated && (c.loaded ? SecondsSince(*c.loaded) >= settleSeconds : SecondsSince(c.started) >= patience)) {
        ::kill(c.pid, SIGTERM);
        c.terminated = true;
        c.started = std::chrono::steady_clock::now();
        if (!c.loaded)
            c.failure = "start-up loading did not end in " + std::to_string(int(patience)) + " s";
    } else if (c.terminated && SecondsSince(c.started) >= patience) {
        ::kill(c.pid, SIGKILL);
        ::waitpid(c.pid, &status, 0);
        c.failure = "hangs: SIGTERM did not end it";
        return true;
    }
    return false;
}

std::vector<Case> Cases(const fs::path& work)
{
    std::vector<Case> cases;
    for (const char* file : kFiles)
        for (Damage damage : kDamages)
            cases.emplace_back(std::string(file) + " " + NameOf(damage), file, damage, fs::path(file).filename().string());
    // A missing archive is no fault; with nothing beside it either, the game has nothing to run.
    for (bool loose : {true, false})
        for (Damage damage : kDamages) {
            const bool missing = damage == Damage::Missing;
            cases.emplace_back(std::string("data.pak ") + NameOf(damage) + (loose ? " beside the loose content" : " alone"),
                               "data.pak", damage, missing ? (loose ? "" : "cannot run without") : "data.pak", loose, true);
        }
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i].folder = work / ("case" + std::to_string(i));
    return cases;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: damagecheck <game> <content folder> <work folder> [seconds to settle]\n");
        return 2;
    }
    const std::string game = fs::absolute(argv[1]).string();
    const fs::path content = fs::absolute(argv[2]), work = fs::absolute(argv[3]);
    const double settle = argc > 4 ? std::atof(argv[4]) : 3.0;
    const unsigned jobs = std::max(2u, std::min(6u, std::thread::hardware_concurrency() / 2));
    fs::remove_all(work);
    fs::create_directories(work);
    // Packed from a copy that holds the content alone, not the build's own files.
    LinkContent(content, work / "content");
    const fs::path packed = work / "data.pak";
    if (!Pack(work / "content", packed))
        return 1;

    std::vector<Case> cases = Cases(work);
    std::vector<Case*> running;
    size_t next = 0, failed = 0;
    while (next < cases.size() || !running.empty()) {
        while (next < cases.size() && running.size() < jobs) {
            Prepare(cases[next], content, packed);
            Start(cases[next], game);
            running.push_back(&cases[next++]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::erase_if(running, [&](Case* c) {
            if (!Poll(*c, settle))
                return false;
            std::printf("%s: %s %s\n", c->failure.empty() ? "ok  " : "FAIL", c->name.c_str(), c->failure.c_str());
            std::fflush(stdout);
            failed += !c->failure.empty();
            if (c->failure.empty())
                fs::remove_all(c->folder);
            return true;
        });
    }
    std::printf("damagecheck: %zu runs, %zu failed\n", cases.size(), failed);
    return failed == 0 ? 0 : 1;
}
