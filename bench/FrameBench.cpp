// A whole frame of the game as it ships, drawn in software at 1024 x 768 and presented whole in
// a window of that size and scaled to 1280 x 960: the main menu, and the third cafe's last day with
// a full floor (a fixed seed and a fixed number of steps, so every run draws the same scene).
// Each case says its bytes written per frame and, as `ratio: <case> <x>`, how many times the
// cost of writing those bytes at the memcpy rate of this run the frame costs.
// FRAMEBENCH_SAVE=DIR writes each scene's frame there as PNG.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ImageLib.h"
#include "framework/widgets/WidgetManager.h"
#include "game/shell/TCBoard_Briefing.h"
#include "game/shell/TCBoard_Splash.h"
#include "game/shell/TCEngine3.h"
#include "game/shell/TCProfileStore.h"
#include "game/shell/TCShellScreens.h"
#include "game/sim/TCBoard_Game3.h"
#include "platform/CRand.h"
#include "platform/Clock.h"
#include "platform/WindowPresenter.h"
#include "tools/velmira-sim/SimBot.h"

namespace {

constexpr int kBusyLevel = 59;
constexpr uint32_t kSeed = 1;
// A minute of the day, the player clicking every 0.4 s: the floor is full by then.
constexpr int kBusySteps = 6000;
constexpr int kClickEvery = 40;
// Ten seconds of steps: longer than any dialog takes to show or go.
constexpr int kMaxSettleSteps = 1000;

// The game with its display in software and its content loaded, but no main loop: the benchmark
// steps and draws it itself.
class FrameGame : public TCEngine3 {
public:
    FrameGame()
    {
        productName = "FrameBench-" + std::to_string(getpid());
        test3D = autoEnable3D = false;
    }
    bool ChangeDirHook(const std::string&) override { return true; }
    void ReadFromRegistry() override
    {
        TCEngine3::ReadFromRegistry();
        windowed = true;
    }

    void Load()
    {
        RegistryWriteBoolean("Is3D", false);
        Init();
        LoadingThreadProc();
        LoadingThreadCompleted();
        completionHandled = true;
        hasFocus = true;
        GetSplash()->SetVisible(false);
        ShowMainMenu();
        widgetManager->UpdateFrame();
    }

    void StartBusyDay()
    {
        TheProfileStore().CreateProfile(L"Bench");
        plat::CSRand(kSeed);
        StartLevel(kBusyLevel, false);
        WaitForLevelLoading();
        GetGameBoard()->OnLevelLoaded();
        CloseBriefing();
        SimBot player;
        for (int step = 0; step < kBusySteps; ++step) {
            if (step % kClickEvery == 0)
                player.Step(*GetGameBoard());
            widgetManager->UpdateFrame();
        }
    }

    // The briefing drops in before it is closed, as a player sees it, and is gone before the day
    // is played: closed while it moves, it would come back over the floor.
    void CloseBriefing()
    {
        TCBoard_Briefing& briefing = *GetLevelScreens()->GetBriefing();
        SettleAnimation([&] { return briefing.IsShowing(); });
        briefing.Hide();
        SettleAnimation([&] { return briefing.IsHiding(); });
    }

    void SettleAnimation(const std::function<bool()>& moving)
    {
        for (int step = 0; step < kMaxSettleSteps && moving(); ++step)
            widgetManager->UpdateFrame();
    }

    // The whole screen drawn again, as each step's redraw flags have it.
    void DrawFrame()
    {
        widgetManager->MarkAllDirty();
        widgetManager->DrawScreen(this);
    }

    plat::Surface& Frame() { return *ddInterface->drawSurface; }
};

// A window of its own with the software presenter, showing frames of the game's size.
class PresentTarget {
public:
    PresentTarget(const plat::Surface& frame, int width, int height)
        : window_(SDL_CreateWindow("frame bench", 0, 0, width, height, SDL_WINDOW_SHOWN)), width_(width), height_(height)
    {
        if (!window_)
            return;
        presenter_ = std::make_unique<plat::WindowPresenter>(window_);
        presenter_->PreferAcceleration(false);
        started_ = presenter_->Start(frame.Width(), frame.Height(), frame.Format(), width, height);
    }
    ~PresentTarget()
    {
        presenter_.reset();
        if (window_)
            SDL_DestroyWindow(window_);
    }
    PresentTarget(const PresentTarget&) = delete;
    PresentTarget& operator=(const PresentTarget&) = delete;

    bool Ready() const { return started_; }
    // The whole frame, as if every pixel of it had changed.
    bool Present(plat::Surface& frame)
    {
        presenter_->Invalidate();
        return presenter_->Present(frame, {0, 0, frame.Width(), frame.Height()}, {0, 0, width_, height_});
    }
    int64_t Bytes() const { return int64_t(width_) * height_ * 4; }

private:
    SDL_Window* window_;
    int width_, height_;
    std::unique_ptr<plat::WindowPresenter> presenter_;
    bool started_ = false;
};

int64_t FrameBytes(const plat::Surface& frame) { return int64_t(frame.Width()) * frame.Height() * frame.Format().BytesPerPixel(); }

// The memory floor: a frame's bytes copied, at its own size.
void BM_MemcpyFrame(benchmark::State& state, int64_t bytes)
{
    std::vector<uint8_t> from(size_t(bytes), 0x5A), to(size_t(bytes), 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bytes);
}

// Frames a second as items; the bytes a frame writes as a counter.
void CountFrames(benchmark::State& state, int64_t bytes)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_frame"] = double(bytes);
}

// 64-bit FNV-1a over the frame's colour bits: the same scene drawn the same way gives the same value.
uint64_t FrameHash(plat::Surface& frame)
{
    plat::SurfaceLock lock;
    if (!frame.Lock(&lock))
        return 0;
    uint64_t hash = 0xcbf29ce484222325ULL;
    const uint32_t mask = frame.Format().ColorMask();
    for (int y = 0; y < frame.Height(); ++y) {
        const uint8_t* row = lock.pixels + ptrdiff_t(y) * lock.pitch;
        for (int x = 0; x < frame.Width(); ++x) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, row + x * frame.Format().BytesPerPixel(), size_t(frame.Format().BytesPerPixel()));
            pixel &= mask;
            for (int byte = 0; byte < 4; ++byte) {
                hash ^= (pixel >> (8 * byte)) & 0xFF;
                hash *= 0x100000001b3ULL;
            }
        }
    }
    frame.Unlock();
    return hash;
}

void SavePicture(plat::Surface& frame, const std::string& path)
{
    ImageLib::Image picture(frame.Width(), frame.Height());
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            picture.Row(y)[x] = 0xFF000000u | frame.PixelAt(x, y);
    ImageLib::WritePNGImage(path, picture);
}

struct Case {
    std::string name;
    int64_t bytes;
};

// Draws the scene's frame once for its hash and picture, then registers its cases.
std::vector<Case> RegisterScene(FrameGame& game, const std::string& scene, std::vector<std::unique_ptr<PresentTarget>>& targets)
{
    game.DrawFrame();
    plat::Surface& frame = game.Frame();
    std::printf("frame: %s %016llx\n", scene.c_str(), static_cast<unsigned long long>(FrameHash(frame)));
    if (const char* folder = std::getenv("FRAMEBENCH_SAVE"))
        SavePicture(frame, (std::filesystem::path(folder) / (scene + ".png")).string());
    std::vector<Case> cases;
    const int64_t drawn = FrameBytes(frame);
    const std::string draw = scene + "/draw_1024x768";
    benchmark::RegisterBenchmark(draw.c_str(), [&game, drawn](benchmark::State& state) {
        for (auto _ : state)
            game.DrawFrame();
        CountFrames(state, drawn);
    })->Unit(benchmark::kMillisecond);
    cases.push_back({draw, drawn});
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1280, 960}}) {
        targets.push_back(std::make_unique<PresentTarget>(frame, width, height));
        PresentTarget* target = targets.back().get();
        const std::string name = scene + "/present_" + std::to_string(width) + "x" + std::to_string(height);
        benchmark::RegisterBenchmark(name.c_str(), [&frame, target](benchmark::State& state) {
            if (!target->Ready())
                return state.SkipWithError("the presenter did not start");
            for (auto _ : state)
                if (!target->Present(frame))
                    return state.SkipWithError("presenting failed");
            CountFrames(state, target->Bytes());
        })->Unit(benchmark::kMillisecond);
        cases.push_back({name, target->Bytes()});
    }
    return cases;
}

void PrintRatios(const bench::RateReporter& reporter, const std::vector<Case>& cases)
{
    const auto floor = reporter.rates.find("memcpy_frame");
    if (floor == reporter.rates.end())
        return;
    std::printf("memcpy: %.2f GB/s\n", floor->second / 1e9);
    for (const Case& c : cases) {
        const auto rate = reporter.rates.find(c.name);
        if (rate == reporter.rates.end() || rate->second <= 0.0)
            continue;
        const double frameSeconds = 1.0 / rate->second, floorSeconds = double(c.bytes) / floor->second;
        std::printf("ratio: %s %.1f\n", c.name.c_str(), frameSeconds / floorSeconds);
    }
}

// Settings and the player's file in folders of the run's own.
std::filesystem::path PrivateFolders()
{
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("framebench-" + std::to_string(getpid()));
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        std::filesystem::create_directories(home / variable);
        setenv(variable, (home / variable).c_str(), 1);
    }
    return home;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VELMIRA_DATA_ROOT", NUBRA_GAME_DIR "/", 1);
    const std::filesystem::path home = PrivateFolders();
    // Blinking carets and clips follow the clock: a still one draws the same frame on every run.
    plat::SimulatedClock stillClock;
    plat::SetClock(&stillClock);
    {
        auto game = std::make_unique<FrameGame>();
        game->Load();
        const int64_t frameBytes = FrameBytes(game->Frame());
        std::vector<std::unique_ptr<PresentTarget>> targets;
        const auto runScene = [&](const std::string& scene) {
            benchmark::ClearRegisteredBenchmarks();
            benchmark::RegisterBenchmark("memcpy_frame", BM_MemcpyFrame, frameBytes)->Unit(benchmark::kMillisecond);
            const std::vector<Case> cases = RegisterScene(*game, scene, targets);
            bench::RateReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            PrintRatios(reporter, cases);
            targets.clear();
        };
        runScene("menu");
        game->StartBusyDay();
        runScene("busy_day");
        game->quitBySystem = true;
    }
    plat::SetClock(nullptr);
    std::filesystem::remove_all(home);
    benchmark::Shutdown();
    return 0;
}
