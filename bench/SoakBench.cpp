// An hour of simulated play on the shipped content: the career's days one after another, each
// loaded, played with nobody clicking until it ends and left, as the board runs them 100 times a
// second. Prints the resident memory, open files and threads at the start and at the end, which
// should stay flat; the time it takes is the benchmark's figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/EffectFile.h"
#include "game/sim/TCBoardHost.h"
#include "game/sim/TCBoard_Game3.h"
#include "game/sim/TCTutorialScript.h"

namespace {

constexpr int kStepsPerSecond = 100;
constexpr int kSimulatedSeconds = 60 * 60;
constexpr int kLongestDay = 20 * 60 * kStepsPerSecond;

struct Footprint {
    double residentMB;
    size_t files, threads;
};

size_t CountEntries(const char* folder)
{
    std::error_code error;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error))
        ++count;
    return count;
}

Footprint Measure()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return {double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0), CountEntries("/proc/self/fd"),
            CountEntries("/proc/self/task")};
}

int CareerDays()
{
    int days = 0;
    char name[32];
    do
        std::snprintf(name, sizeof name, "cfg/l%03d.xml", ++days);
    while (std::filesystem::exists(name));
    return days - 1;
}

void BM_SoakAnHourOfPlay(benchmark::State& state)
{
    std::filesystem::current_path(NUBRA_GAME_DIR);
    LoadEffects();
    TCHeadlessBoardHost host;
    TCBoard_Game3 board(host);
    if (!board.LoadBoardConfig()) {
        state.SkipWithError("no configuration beside the game");
        return;
    }
    const int days = CareerDays();
    for (auto _ : state) {
        Footprint start{}, end{};
        int played = 0;
        for (int step = 0, day = 0; step < kSimulatedSeconds * kStepsPerSecond; ++day) {
            board.StartLevelLoad(day % days + 1, false);
            GetTutorial().Stop();
            if (day == 1)
                start = Measure(); // past the first load, which fills the caches every day shares
            const int before = step;
            for (int inDay = 0; inDay < kLongestDay && board.IsRunning(); ++inDay, ++step)
                board.Update();
            board.AbortLevel();
            ++played;
            if (step == before) {
                state.SkipWithError("a day did not start");
                break;
            }
        }
        end = Measure();
        std::printf("soak: %d days in an hour of play; resident %.1f MB -> %.1f MB, open files %zu -> %zu, "
                    "threads %zu -> %zu\n",
                    played, start.residentMB, end.residentMB, start.files, end.files, start.threads, end.threads);
        state.counters["rss_growth_MB"] = end.residentMB - start.residentMB;
    }
    board.Shutdown();
    ReleaseEffects();
}
BENCHMARK(BM_SoakAnHourOfPlay)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
