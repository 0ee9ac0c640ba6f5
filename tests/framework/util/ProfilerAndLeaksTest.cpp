/*
 * Checks the section profiler and the high-resolution timer against a simulated clock installed
 * with plat::SetClock, so every duration is exact. It then checks the leak tracker's report text
 * and the file DumpMemoryLeaks writes into the app-data folder. Each test clears the clock with
 * SetClock(nullptr) when done. The leak test removes its own entries and turns tracking off,
 * because Instance() hands every caller the same tracker.
 */
#include "framework/util/LeakTracker.h"
#include "framework/util/PathUtils.h"
#include "framework/util/SectionProfiler.h"
#include "framework/util/Timing.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

using namespace Nubra;

TEST(SectionProfiler, ReportsNestedSectionsFromASimulatedClock)
{
    plat::SimulatedClock clock;
    plat::SetClock(&clock);
    SectionProfiler::StartProfiling();
    for (int i = 0; i < 2; ++i) {
        SectionProfiler::Scope outer("Outer");
        clock.AdvanceMs(10);
        {
            SectionProfiler::Scope inner("Inner");
            clock.AdvanceMs(i == 0 ? 5 : 15);
        }
    }
    clock.AdvanceMs(50);
    SectionProfiler::StopProfiling();
    plat::SetClock(nullptr);

    EXPECT_FALSE(SectionProfiler::IsProfiling());
    // Inner runs 5 then 15, so 20 in all, 10 on average and 15 at longest, which is 22.22% of 90.
    // Outer includes its inner scope: 15 and 25 make 40, or 44.44%. The total of 90 is those 40
    // plus the 50 spent outside any scope.
    EXPECT_EQ(SectionProfiler::GetProfileReport(),
              "Total Time: 90.00\n"
              "Inner (2 calls, %22.22 time): 20.00 (10.00 avg, 15.00 longest)\n"
              "Outer (2 calls, %44.44 time): 40.00 (20.00 avg, 25.00 longest)\n");
}

TEST(HighResTimer, MeasuresMillisecondsWhileRunningAndAfterStop)
{
    plat::SimulatedClock clock;
    plat::SetClock(&clock);
    HighResTimer timer;
    timer.Start();
    clock.AdvanceNs(1500000);
    // 1,500,000 ns reads as 1.5 ms while the timer is still running.
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 1.5);
    clock.AdvanceMs(1);
    timer.Stop();
    clock.AdvanceMs(100);
    // The 1 ms before Stop brings the reading to 2.5, and the 100 ms after Stop is not counted.
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 2.5);
    plat::SetClock(nullptr);
}

TEST(LeakTracker, ReportListsEachBlockWithSingularAndTotal)
{
    LeakTracker& tracker = LeakTracker::Instance();
    int a = 0, b = 0, c = 0;
    tracker.SetTracking(true);
    tracker.Add(&a, 1, "a.cpp", 10);
    tracker.Add(&b, 2048, "b.cpp", 20);
    tracker.Add(&c, 5, "c.cpp", 30);
    // c is removed before the report, so only a and b are listed.
    tracker.Remove(&c);
    std::string body = tracker.ReportBody();
    EXPECT_NE(body.find("a.cpp(10) : Leak 1 byte\n"), std::string::npos);
    EXPECT_NE(body.find("b.cpp(20) : Leak 2048 bytes\n"), std::string::npos);
    EXPECT_EQ(body.find("c.cpp"), std::string::npos);
    // The total is 1 + 2048 = 2049 bytes and is shown as 2KB, under a rule of 59 dashes.
    EXPECT_NE(body.find(std::string(59, '-') + "\nTotal Unfreed: 2049 bytes (2KB)\n\n"), std::string::npos);

    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("nubra_leaks_test_" + std::to_string(getpid()));
    fs::create_directories(folder);
    SetAppDataFolder(folder.string());
    DumpMemoryLeaks();
    SetAppDataFolder("");
    std::stringstream written;
    written << std::ifstream(folder / "mem_leaks.txt").rdbuf();
    // The file opens with its heading, and the same body that ReportBody returned appears inside
    // it.
    EXPECT_EQ(written.str().rfind("Memory Leak Report for ", 0), 0u);
    EXPECT_NE(written.str().find(body), std::string::npos);
    fs::remove_all(folder);

    tracker.Remove(&a);
    tracker.Remove(&b);
    tracker.SetTracking(false);
}
