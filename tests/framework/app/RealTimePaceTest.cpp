// The loop's pace by the real clock, full screen on a display whose presents do not wait for its
// refresh (SDL's dummy driver takes the vertical-sync flag all the same), beside a busy thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "framework/app/WindowTestApp.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr Ms kSettle{300.0};
constexpr Ms kMeasured{3000.0};
// Real time the loop catches up after a stall; the rest of a longer stall is dropped on purpose,
// so it is the machine's time, not the game's.
constexpr double kCatchUpMs = 200.0;

class PacedApp : public apptest::WindowApp {
public:
    PacedApp() : WindowApp("RealTimePace", false)
    {
        vsyncTimingAllowed = true; // as the game has it
        loadingThreadWanted = false;
        completionHandled = true;
    }

    void UpdateFrames() override
    {
        WindowApp::UpdateFrames();
        probe->MarkDirty(); // every step leaves a frame to present, as on a busy day
        steps.push_back(Clock::now());
        if (steps.back() - steps.front() > kSettle + kMeasured + Ms(50.0))
            Shutdown();
    }

    std::vector<Clock::time_point> steps;
};

// Keeps one processor busy for its lifetime.
class BusyThread {
public:
    BusyThread()
        : thread_([this] {
              uint64_t spins = 0;
              while (!stop_.load(std::memory_order_relaxed))
                  spinCount_.store(++spins, std::memory_order_relaxed);
          })
    {
    }
    ~BusyThread()
    {
        stop_ = true;
        thread_.join();
    }
    BusyThread(const BusyThread&) = delete;
    BusyThread& operator=(const BusyThread&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> spinCount_{0};
    std::thread thread_;
};

TEST(MainLoopInRealTime, FullScreenPresentsThatDoNotWaitKeepOneHundredStepsASecondBesideABusyThread)
{
    BusyThread busy;
    PacedApp app;
    app.Init();
    ASSERT_TRUE(app.ddInterface && app.ddInterface->initialized) << app.ddInterface->errorText;
    ASSERT_FALSE(app.physicallyWindowed);
    app.Start();

    // Steps in a window of real time after the start, against the time the loop was owed: the
    // window's length less what stalls beyond the catch-up limit took.
    const Clock::time_point from = app.steps.front() + std::chrono::duration_cast<Clock::duration>(kSettle);
    const Clock::time_point to = from + std::chrono::duration_cast<Clock::duration>(kMeasured);
    int steps = 0;
    double droppedMs = 0.0;
    for (size_t i = 1; i < app.steps.size(); ++i) {
        if (app.steps[i] < from || app.steps[i] >= to)
            continue;
        ++steps;
        droppedMs += std::max(0.0, Ms(app.steps[i] - app.steps[i - 1]).count() - kCatchUpMs);
    }
    const double owed = (kMeasured.count() - droppedMs) / double(app.updatePeriod);

    EXPECT_FALSE(app.displaySyncs) << "the dummy display's presents were taken to wait for it";
    EXPECT_NEAR(double(steps), owed, owed * 0.02) << droppedMs << " ms dropped in stalls";
}

} // namespace
