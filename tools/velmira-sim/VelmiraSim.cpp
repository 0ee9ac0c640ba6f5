// Plays levels of the pack without a window: a seed, a script of clicks or a simple bot, and a
// hash of what happened each second, so that runs can be compared.
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataRoot.h"
#include "engine/core/EffectFile.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "game/shell/CareerProgress.h"
#include "game/sim/TCBoardHost.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCClient.h"
#include "game/sim/TCIHands.h"
#include "game/sim/TCItemList.h"
#include "game/sim/TCMoveItem.h"
#include "game/sim/TCPickItem.h"
#include "game/sim/TCTutorialScript.h"
#include "game/sim/TIStatSrc.h"
#include "platform/CRand.h"
#include "platform/Files.h"
#include "tools/velmira-sim/SimBot.h"

namespace {

constexpr int kStepsPerSecond = 100;
// By default a level that has not ended after two hours of game time is stopped where it stands.
constexpr int kDefaultSeconds = 2 * 60 * 60;
// Exit codes besides 0: a bad argument or level name, a level that cannot be loaded, a level lost.
constexpr int kExitBadArgument = 2;
constexpr int kExitLoadFailed = 1;
constexpr int kExitLevelLost = 3;
// The bot thinks ten times a second.
constexpr int kBotPeriod = 10;

struct Options {
    std::string level;
    uint32_t seed = 1;
    std::string clicks;
    bool bot = false; // with clicks: the bot plays on after the last of them
    bool all = false;
    int cafe = 0; // with --all: only this cafe's days and survival level; 0 = every cafe
    std::string data;
    int seconds = kDefaultSeconds;
    bool log = false;
    bool trace = false;
};

struct Click {
    int step = 0;
    std::string target;
};

void Usage(FILE* out)
{
    std::fprintf(out, "usage: velmira-sim [--level NAME] [--seed N] [--clicks FILE] [--bot] [--all [--cafe N]]\n"
                      "                   [--data DIR] [--seconds S] [--log] [--trace]\n"
                      "  --level NAME  a level of the pack, as its file is named (l001, e002); default the first\n"
                      "  --seed N      the random seed, default 1\n"
                      "  --bot         a simple player serves the cafe (the default without --clicks; with\n"
                      "                it, the bot plays on once the last click is made)\n"
                      "  --clicks FILE lines of \"STEP OBJECT\": the object is clicked at that step (100 a second);\n"
                      "                \"@ok\" closes the tutorial's message, \"@bonus:K\" makes a mini-game chain of\n"
                      "                three pieces of bonus kind K (0 coin .. 4 ice)\n"
                      "  --all         every level of the pack in turn\n"
                      "  --cafe N      with --all, only cafe N's career days and survival level (1..3)\n"
                      "  --data DIR    the pack's folder, default beside the game\n"
                      "  --seconds S   stop each level after S seconds of game time, default 7200\n"
                      "  --log         the game's log lines go to standard error\n"
                      "  --trace       a line a second on standard error: the boss's place, hands and jobs,\n"
                      "                and each guest's place, state and order\n"
                      "A career level is won with its goal met; a survival level once every day it describes\n"
                      "is done; \"cafe: closed\" says its last life went before the time ran out.\n"
                      "Exit code 0: every level won; 3: a level lost or stopped unfinished;\n"
                      "2: a bad argument or an unknown level; 1: a level that cannot be loaded.\n");
}

// Fails with one line on standard error.
std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag that takes a value but comes last on the line falls through to the
        // unknown-or-incomplete branch, because hasValue is false.
        const bool hasValue = i + 1 < argc;
        if (arg == "--bot") {
            options.bot = true;
        } else if (arg == "--all") {
            options.all = true;
        } else if (arg == "--level" && hasValue) {
            options.level = argv[++i];
        } else if (arg == "--clicks" && hasValue) {
            options.clicks = argv[++i];
        } else if (arg == "--data" && hasValue) {
            options.data = argv[++i];
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--cafe" && hasValue) {
            const std::string value = argv[++i];
            // Only the exact strings "1", "2" or "3" pass, so "01" or " 2" are refused and the
            // stoi below cannot throw.
            if (value != "1" && value != "2" && value != "3") {
                std::fprintf(stderr, "velmira-sim: --cafe wants 1, 2 or 3, not '%s'\n", value.c_str());
                return std::nullopt;
            }
            options.cafe = std::stoi(value);
        } else if ((arg == "--seed" || arg == "--seconds") && hasValue) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(argv[++i], &end, 10);
            // The limit for --seconds is INT_MAX / 100, so that seconds * kStepsPerSecond in Play
            // still fits an int. With a 32-bit int that is 21474836 seconds.
            const unsigned long most = arg == "--seed" ? UINT32_MAX : INT_MAX / kStepsPerSecond;
            // This refuses an empty argument, trailing characters after the digits, and a value
            // over the limit. Zero is refused for --seconds only; seed 0 is accepted.
            if (!*argv[i] || *end || value > most || (arg == "--seconds" && value == 0)) {
                std::fprintf(stderr, "velmira-sim: %s wants a number, not '%s'\n", arg.c_str(), argv[i]);
                return std::nullopt;
            }
            if (arg == "--seed")
                options.seed = static_cast<uint32_t>(value);
            else
                options.seconds = static_cast<int>(value);
        } else {
            std::fprintf(stderr, "velmira-sim: unknown or incomplete argument '%s' (see --help)\n", arg.c_str());
            return std::nullopt;
        }
    }
    // These checks run after the loop, so the order of the flags on the command line does not
    // matter.
    if (options.all && !options.level.empty()) {
        std::fprintf(stderr, "velmira-sim: --all and --level exclude each other\n");
        return std::nullopt;
    }
    if (options.cafe != 0 && !options.all) {
        std::fprintf(stderr, "velmira-sim: --cafe goes with --all\n");
        return std::nullopt;
    }
    return options;
}

bool EnterPack(const Options& options)
{
    // An explicit --data is the only candidate. Without it, DataRoot() is tried before the game
    // folder next to the tool.
    std::vector<std::filesystem::path> candidates;
    if (!options.data.empty()) {
        candidates.push_back(options.data);
    } else {
        candidates.push_back(DataRoot());
        // The game's folder beside this tool's, where the build lays the pack out; from the
        // program's own path, however it was started.
        candidates.push_back((std::filesystem::path(plat::ExeDir()) / "..").lexically_normal() / "game");
    }
    for (const auto& folder : candidates) {
        std::error_code error;
        // The first candidate holding cfg/cfg.xml wins. The error_code overloads turn an
        // unreadable path into "absent" instead of an exception.
        if (std::filesystem::exists(folder / "cfg" / "cfg.xml", error)) {
            // Every later relative path, such as cfg/l001.xml, is resolved against the pack after
            // this. If changing the folder fails, false is returned without trying the remaining
            // candidates.
            std::filesystem::current_path(folder, error);
            return !error;
        }
    }
    return false;
}

bool IsOfCafe(char prefix, int number, int cafe)
{
    // A survival level's number is its cafe number, so e002 belongs to cafe 2. A career level's
    // cafe comes from CafeDayOfLevel. Cafe 0 accepts every level.
    return cafe == 0 || (prefix == 'e' ? number : CafeDayOfLevel(number).cafe) == cafe;
}

// The pack's career levels, then its survival cafes, by file name; with a cafe, only its own.
std::vector<std::string> PackLevels(int cafe)
{
    std::vector<std::string> levels;
    // Prefix 'l' is scanned before 'e', and numbers rise from 1 to 999. The list therefore holds
    // career levels first and then survival levels, each in ascending order.
    for (const char prefix : {'l', 'e'})
        for (int number = 1; number < 1000; ++number) {
            char name[8];
            // For example, 'l' and 7 give "l007". Four characters and the terminator fit in
            // name[8].
            std::snprintf(name, sizeof name, "%c%03d", prefix, number);
            // Numbers without a cfg/<name>.xml file are skipped, so gaps in the numbering are
            // harmless. Because main checks --level against this list, "l7" is not accepted for
            // l007.
            if (IsOfCafe(prefix, number, cafe) &&
                std::filesystem::exists(std::filesystem::path("cfg") / (std::string(name) + ".xml")))
                levels.push_back(name);
        }
    return levels;
}

std::optional<std::vector<Click>> ReadClicks(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "velmira-sim: cannot read the clicks file '%s'\n", path.c_str());
        return std::nullopt;
    }
    std::vector<Click> clicks;
    std::string line;
    // The counter also counts skipped lines, so the line number in an error message matches the
    // line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // A line of spaces is not empty and is not skipped; it then fails the parse below.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Click click;
        // Fields after the object name are ignored. The entries are not sorted: Play fires an
        // entry only after every entry listed before it.
        if (!(fields >> click.step >> click.target) || click.step < 0) {
            std::fprintf(stderr, "velmira-sim: %s:%d is not \"STEP OBJECT\"\n", path.c_str(), number);
            return std::nullopt;
        }
        clicks.push_back(click);
    }
    return clicks;
}

// 64-bit FNV-1a over the per-second trace.
class TraceHash {
public:
    void Add(const std::string& text)
    {
        // Each byte is XORed in, then the hash is multiplied by the FNV prime, with unsigned
        // wrap-around. Lines are added without a separator, so only their concatenation counts.
        for (const unsigned char c : text) {
            hash_ ^= c;
            hash_ *= 0x100000001b3ULL;
        }
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// What a second of play left: money, where the boss stands, and each object in play with its
// state and status rounded to a tenth.
std::string TraceLine(const TCBoard_Game3& board)
{
    std::ostringstream line;
    // Money comes first, then the boss's point. The point is empty when there is no boss or the
    // boss is not a TCMoveItem.
    line << board.GetMoney();
    const auto* boss = dynamic_cast<const TCMoveItem*>(GetItemList().GetBoss());
    line << '|' << (boss ? boss->GetCurrentPoint() : std::string());
    for (const auto& item : GetItemList().GetItems()) {
        // Inactive items leave no trace at all, so an item switching off changes the line.
        if (!item->IsActive())
            continue;
        line << '|' << item->GetName() << ':' << item->GetCurrentAnimation();
        float value = 0.0f;
        // A status is written only for items implementing TIStatSrc whose GetStatusValue succeeds.
        // It is written in tenths: 0.46 becomes 5.
        if (const auto* status = dynamic_cast<const TIStatSrc*>(item.get()); status && status->GetStatusValue(value))
            line << ':' << std::lround(value * 10.0f);
    }
    return line.str();
}

// What a player follows of the serve loop: the boss's place, hands and jobs, and the guests.
void PrintTrace(const TCBoard_Game3& board)
{
    std::ostringstream line;
    // Fixed notation with one decimal applies to the level time printed first.
    line << std::fixed;
    line.precision(1);
    line << board.GetLevelTime() << "s $" << board.GetMoney();
    if (const auto* boss = dynamic_cast<const TCMoveItem*>(GetItemList().GetBoss())) {
        line << " boss@" << boss->GetCurrentPoint();
        if (const auto* hands = dynamic_cast<const TCIHands*>(boss))
            line << " [" << hands->GetHandItem(TCIHands::kPrimary) << "|" << hands->GetHandItem(TCIHands::kSecondary) << "]";
        line << " jobs:";
        for (const TCPickItem* target : boss->GetTargets())
            line << " " << target->GetName();
    }
    // The client's state is used directly as the index into this table.
    static const char* const kStates[] = {"gone", "waits", "thinks", "eats"};
    for (const TCClient* client : GetPresentClients())
        line << " | " << client->GetPlaceName() << " " << kStates[client->GetState()] << " " << client->GetWantedItem();
    // The trace goes to standard error so that standard output keeps only the result lines.
    std::fprintf(stderr, "%s\n", line.str().c_str());
}

// The screens a headless run has none of: the tutorial's message and the mini-game.
bool ClickScreen(TCBoard_Game3& board, const std::string& name)
{
    constexpr std::string_view kBonus = "@bonus:";
    // "@ok" closes the tutorial's message box, as the missing dialog's button would.
    if (name == "@ok") {
        GetTutorial().OnTutorialDialogClosed();
        return true;
    }
    // Exactly one digit must follow the prefix. "@bonus:3" gives kind 3, and "@bonus:12" or
    // "@bonus:x" fall through to false.
    if (name.starts_with(kBonus) && name.size() == kBonus.size() + 1 && std::isdigit(name.back())) {
        board.ApplyMiniGameBonus(name.back() - '0', 1);
        return true;
    }
    return false;
}

bool ClickObject(TCBoard_Game3& board, const std::string& name)
{
    // Names beginning with '@' are never looked up as items.
    if (name.starts_with('@'))
        return ClickScreen(board, name);
    TCPickItem* item = FindPickItemByName(name);
    // An item that is missing, inactive or hidden is not clicked. Play ignores the false result,
    // so the script carries on.
    if (!item || !item->IsActive() || !item->IsVisible())
        return false;
    board.ClickItem(*item);
    return true;
}

// One level's result as main prints it.
struct Outcome {
    int money = 0;
    // Survival gives "survival-day-N". A career level gives "unfinished" or the board's result
    // code as a number.
    std::string result;
    // The first day's lessons: "done", the rule they wait at, or empty when none ran.
    std::string tutorial;
    bool won = false;
    // Survival: the last life went before the time ran out.
    std::optional<bool> closed;
    // The FNV-1a value of every full second's TraceLine, printed as 16 hex digits.
    uint64_t hash = 0;
    // Game time is taken from the board's level time, not from the step count.
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
};

std::optional<Outcome> Play(TCBoard_Game3& board, const std::string& level, uint32_t seed,
                            const std::vector<Click>* clicks, bool botAfterClicks, int seconds, bool trace)
{
    // Levels named with 'e' are survival cafes; everything else is played as a career level.
    const bool survival = level[0] == 'e';
    const std::string path = "cfg\\" + level + ".xml";
    // The XML is read here only to count the survival stages; the board loads the level itself
    // below.
    const XmlDocument document = OpenXmlFile(path.c_str());
    if (!document) {
        std::fprintf(stderr, "velmira-sim: the level %s cannot be read\n", level.c_str());
        return std::nullopt;
    }
    // The days a survival level describes; the days after them repeat its last, ever busier.
    const auto stages = document->child("level").child("stages").children("stage");
    // For example, five stage elements make days 5. The level is won once the board reaches day 6.
    const int days = static_cast<int>(std::distance(stages.begin(), stages.end()));
    // Wall time starts before the seed and the load, so it includes loading.
    const auto started = std::chrono::steady_clock::now();
    // The generator is reseeded for every level. Each level of --all then starts from the same
    // seed, whatever the levels before it did.
    plat::CSRand(seed);
    // The number after the prefix: "l007" gives 7.
    board.StartLevelLoad(std::atoi(level.c_str() + 1), survival);
    if (!board.IsRunning()) {
        std::fprintf(stderr, "velmira-sim: the level %s did not start\n", level.c_str());
        return std::nullopt;
    }
    // The bot skips the lessons, as the player may; a script of clicks walks through them.
    if (!clicks)
        GetTutorial().Stop();
    // Taken after the possible Stop, so it is true only when a script runs and the level opened a
    // tutorial.
    const bool lessons = GetTutorial().IsRunning();
    // The rule count of script 0 tells a tutorial that ran to its end from one that stopped early.
    const size_t lessonRules = GetTutorialScript(0).rules.size();
    bool lessonsDone = false;
    int lessonRule = 0;
    TraceHash hash;
    SimBot bot;
    size_t nextClick = 0;
    int step = 0;
    // The default 7200 seconds makes at most 720000 steps. The loop ends sooner when the board
    // finishes.
    for (; step < seconds * kStepsPerSecond && !board.IsFinished(); ++step) {
        // The script is in control while clicks remain, or for the whole run without --bot. With
        // --bot the bot takes over once the last click is made. Without a script the bot plays
        // throughout.
        const bool clicking = clicks && (nextClick < clicks->size() || !botAfterClicks);
        if (clicking) {
            // Every click due at or before this step is made before the Update, in file order, so
            // several clicks may share a step.
            for (; nextClick < clicks->size() && (*clicks)[nextClick].step <= step; ++nextClick)
                ClickObject(board, (*clicks)[nextClick].target);
        } else if (step % kBotPeriod == 0) {
            bot.Step(board);
        }
        board.Update();
        // While the tutorial runs, its current rule is remembered. Once it stops, it counts as
        // done only if the index reached the rule count.
        if (GetTutorial().IsRunning())
            lessonRule = GetTutorial().GetIndex();
        else if (lessons && size_t(GetTutorial().GetIndex()) >= lessonRules)
            lessonsDone = true;
        // The line is hashed at steps 99, 199 and so on, so a run ending mid-second leaves that
        // partial second out of the hash.
        if (step % kStepsPerSecond == kStepsPerSecond - 1) {
            hash.Add(TraceLine(board));
            if (trace)
                PrintTrace(board);
        }
    }
    Outcome outcome;
    // The tutorial field stays empty when no lessons ran, and main then prints no tutorial line.
    if (lessons)
        outcome.tutorial = lessonsDone ? "done" : "rule " + std::to_string(lessonRule);
    outcome.money = board.GetMoney();
    if (survival) {
        outcome.result = "survival-day-" + std::to_string(board.GetDay());
        // A survival win depends only on passing the described days. closed records whether the
        // board finished, which ends a survival run before the time runs out.
        outcome.won = board.GetDay() > days;
        outcome.closed = board.IsFinished();
    } else if (!board.IsFinished()) {
        outcome.result = "unfinished";
    } else {
        outcome.result = std::to_string(board.GetResultCode());
        // Only the expert and goal result codes count as won.
        outcome.won = board.GetResultCode() == TCBoard_Game3::kResultExpert ||
                      board.GetResultCode() == TCBoard_Game3::kResultGoal;
    }
    outcome.hash = hash.Value();
    outcome.gameSeconds = static_cast<double>(board.GetLevelTime());
    outcome.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The level is aborted so that the same board can load the next level of --all.
    board.AbortLevel();
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    // --help anywhere on the line prints usage and exits 0, before any other argument is checked.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            Usage(stdout);
            return 0;
        }
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options)
        return kExitBadArgument;
    // Read before entering the pack, whose folder a relative path is not meant from.
    std::optional<std::vector<Click>> clicks;
    if (!options->clicks.empty() && !(clicks = ReadClicks(options->clicks)))
        return kExitBadArgument;
    if (!EnterPack(*options)) {
        std::fprintf(stderr, "velmira-sim: no pack with cfg/cfg.xml found (use --data DIR)\n");
        return kExitBadArgument;
    }
    // The cafe filter is applied here, so --cafe narrows the --all list.
    const std::vector<std::string> pack = PackLevels(options->cafe);
    std::vector<std::string> levels;
    // --all takes the whole list, --level one name, and otherwise the pack's first level is
    // played.
    if (options->all)
        levels = pack;
    else if (!options->level.empty())
        levels = {options->level};
    else if (!pack.empty())
        levels = {pack.front()};
    // A name not in the pack's list is refused before anything is loaded. With --all every name
    // passes.
    for (const std::string& level : levels)
        if (std::find(pack.begin(), pack.end(), level) == pack.end()) {
            std::fprintf(stderr, "velmira-sim: unknown level '%s'\n", level.c_str());
            return kExitBadArgument;
        }
    if (levels.empty()) {
        std::fprintf(stderr, "velmira-sim: the pack has no levels\n");
        return kExitBadArgument;
    }

    // The game's log lines, when asked for, go to standard error and a file of their own, never
    // into the pack's folder or the output.
    SetLogFile((std::filesystem::temp_directory_path() / "velmira-sim.log").string());
    SetDeveloperMode(options->log);
    // Effects are loaded once for all levels and released only after the board's scope has closed.
    LoadEffects();
    bool loadFailed = false, lost = false;
    {
        // The block makes the board and host go out of scope before ReleaseEffects.
        TCHeadlessBoardHost host;
        TCBoard_Game3 board(host);
        if (!board.LoadBoardConfig()) {
            std::fprintf(stderr, "velmira-sim: the configuration cannot be read\n");
            return kExitLoadFailed;
        }
        for (const std::string& level : levels) {
            const std::optional<Outcome> outcome =
                Play(board, level, options->seed, clicks ? &*clicks : nullptr, options->bot, options->seconds,
                     options->trace);
            if (!outcome) {
                // A level that fails to load does not stop the others, but it decides the exit
                // code.
                loadFailed = true;
                continue;
            }
            // Once any level is lost or unfinished, lost stays true.
            lost = lost || !outcome->won;
            std::printf("level: %s\nmoney: %d\nresult: %s\noutcome: %s\nhash: %016" PRIx64
                        "\ngame_seconds: %.2f\nwall_seconds: %.3f\n",
                        level.c_str(), outcome->money, outcome->result.c_str(), outcome->won ? "won" : "lost",
                        outcome->hash, outcome->gameSeconds, outcome->wallSeconds);
            if (outcome->closed)
                std::printf("cafe: %s\n", *outcome->closed ? "closed" : "open");
            if (!outcome->tutorial.empty())
                std::printf("tutorial: %s\n", outcome->tutorial.c_str());
            // Output is flushed after each level, so results appear as each level ends.
            std::fflush(stdout);
        }
        board.Shutdown();
    }
    ReleaseEffects();
    // A load failure (1) takes precedence over a lost level (3).
    return loadFailed ? kExitLoadFailed : lost ? kExitLevelLost : 0;
}
