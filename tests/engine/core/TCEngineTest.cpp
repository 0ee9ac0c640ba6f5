/*
 * Checks that level loads started from inside the engine's frame step hand their loaded level to
 * the current board on the main thread, once per load, while the start-up completion hook runs
 * only once. The engine subclass has nothing to load and calls a test hook after each frame
 * update. That hook starts two level loads in turn, each after the previous one ends, then shuts
 * the engine down so that Start returns and the checks can run.
 */
#include "engine/core/TCEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "framework/app/AppTestSupport.h"

namespace {

// A board that notes where and how often the engine hands it its loaded level.
class FakeBoard : public TCIGameBoard {
public:
    void OnLevelLoaded() override
    {
        ++handOffs;
        // Captured when the board is built on the test's thread; a single hand-off on another
        // thread turns this false for good.
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
    std::thread::id mainThread = std::this_thread::get_id();
    int handOffs = 0;
    bool onMainThread = true;
};

class Engine : public TCEngine {
public:
    bool ChangeDirHook(const std::string&) override { return true; }
    // The hand-off is under test, not the content: there is none to read.
    void LoadEffects() override {}
    void LoadingThreadProc() override {}
    void LoadingThreadCompleted() override { ++completions; }
    void UpdateFrames() override
    {
        TCEngine::UpdateFrames();
        if (onStep)
            onStep();
    }

    int completions = 0;
    std::function<void()> onStep;
};

TEST(TCEngine, LevelLoadsReuseTheLoadingHandshakeWithoutRepeatingTheStartUpCompletion)
{
    Engine engine;
    engine.productName = apptest::UniqueProduct("Engine");
    engine.Init();
    EXPECT_EQ(gTCEngine, &engine);

    FakeBoard board;
    gCurrentBoard = &board;
    auto level = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    int levelsStarted = 0, levelsDone = 0;
    engine.onStep = [&] {
        // Waits for start-up loading to complete and for no load to be in flight, so each level
        // starts only after the previous one has ended.
        if (engine.completions == 0 || engine.loadingInProgress)
            return;
        if (levelsStarted > levelsDone) {
            ++levelsDone; // the engine's step saw the level load end
            EXPECT_EQ(board.handOffs, levelsDone);
        }
        // Shutting down after the second level is counted is what makes Start return below.
        if (levelsStarted == 2) {
            engine.Shutdown();
            return;
        }
        engine.StartLevelLoading(level);
        ++levelsStarted;
        EXPECT_TRUE(engine.loadingInProgress);
        EXPECT_FALSE(engine.loadingCompleted);
    };
    engine.Start();

    gCurrentBoard = nullptr;
    EXPECT_EQ(levelsDone, 2);
    EXPECT_EQ(board.handOffs, 2);
    EXPECT_TRUE(board.onMainThread);
    EXPECT_EQ(engine.completions, 1);
    EXPECT_TRUE(engine.completionHandled);
}

} // namespace
