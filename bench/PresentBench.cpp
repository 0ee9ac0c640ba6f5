// Presenting a 1024 x 768 frame in software: into a window of its size, full screen on a desktop
// that keeps its mode (scaled to 1280 x 960), and full screen in a display mode of the frame's size
// (skipped where the display has none: Xvfb offers only its own size). Each case presents a frame
// that changed whole ("moving") and one that did not ("still"), through our presenter and through
// SDL's software renderer (an upload to a streaming texture, a clear, a bilinear copy), on whatever
// video driver SDL finds: run it on an X display (Xvfb will do) for the window system's figures.
// Times are the process's CPU time.
//   ratio: present_<output>_<motion>_vs_sdl_renderer <our rate / SDL's>
//   ratio: present_<fullscreen|fullscreen_mode>_over_window_<motion> <our full-screen cost / our window cost>
// The full screen's scale alone, into memory of our own, is set against copying as many bytes:
//   ratio: scale_1280x960_vs_memcpy <the scale's rate / memcpy's>
#include "BenchSupport.h"
#include "platform/FrameScaler.h"
#include "platform/Surface.h"
#include "platform/WindowPresenter.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;

struct Output {
    const char* name;
    int width;
    int height;
    bool displayMode; // full screen in a mode of the frame's size
};
constexpr Output kOutputs[] = {
    {"window", 1024, 768, false}, {"fullscreen", 1280, 960, false}, {"fullscreen_mode", 1024, 768, true}};

// Two frames of a busy picture; a moving case shows them in turn.
struct Frames {
    Frames() : a(kFrameWidth, kFrameHeight, plat::PixelFormat::XRGB8888()), b(kFrameWidth, kFrameHeight, plat::PixelFormat::XRGB8888())
    {
        const bench::Pixels sprite = bench::TypicalSprite();
        Paint(a, sprite, 0);
        Paint(b, sprite, 1);
    }
    static void Paint(plat::Surface& frame, const bench::Pixels& sprite, int shift)
    {
        plat::SurfaceLock lock;
        frame.Lock(&lock);
        for (int y = 0; y < kFrameHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(lock.pixels + size_t(y) * size_t(lock.pitch));
            for (int x = 0; x < kFrameWidth; ++x)
                row[x] = sprite[size_t((y + shift) % bench::kSprite) * bench::kSprite + size_t((x + shift) % bench::kSprite)] & 0xFFFFFF;
        }
        frame.Unlock();
    }
    plat::Surface a, b;
};

Frames& TheFrames()
{
    static Frames frames;
    return frames;
}

struct Window {
    explicit Window(const Output& output)
        : handle(SDL_CreateWindow("PresentBench", 0, 0, output.width, output.height, SDL_WINDOW_SHOWN))
    {
    }
    ~Window() { SDL_DestroyWindow(handle); }
    SDL_Window* handle;
};

void Ours(benchmark::State& state, const Output& output, bool moving)
{
    Window window(output);
    plat::WindowPresenter presenter(window.handle);
    presenter.PreferAcceleration(false);
    if (window.handle && output.displayMode && !presenter.SetDisplayMode(output.width, output.height)) {
        state.SkipWithError(presenter.Error().c_str());
        return;
    }
    if (!window.handle || !presenter.Start(kFrameWidth, kFrameHeight, plat::PixelFormat::XRGB8888(), kFrameWidth, kFrameHeight)) {
        state.SkipWithError(presenter.Error().c_str());
        return;
    }
    const plat::PixelRect whole{0, 0, kFrameWidth, kFrameHeight};
    int64_t n = 0;
    for (auto _ : state) {
        plat::Surface& frame = moving && n++ % 2 ? TheFrames().b : TheFrames().a;
        if (!presenter.Present(frame, whole, whole)) {
            state.SkipWithError(presenter.Error().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void SdlRenderer(benchmark::State& state, const Output& output, bool moving)
{
    Window window(output);
    if (window.handle && output.displayMode
        && !plat::WindowPresenter(window.handle).SetDisplayMode(output.width, output.height)) {
        state.SkipWithError("no display mode of the frame's size");
        return;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = window.handle ? SDL_CreateRenderer(window.handle, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                        kFrameWidth, kFrameHeight)
                                    : nullptr;
    if (!texture) {
        state.SkipWithError(SDL_GetError());
        if (renderer)
            SDL_DestroyRenderer(renderer);
        return;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const SDL_Rect target{0, 0, output.width, output.height};
    int64_t n = 0;
    for (auto _ : state) {
        plat::Surface& frame = moving && n++ % 2 ? TheFrames().b : TheFrames().a;
        plat::SurfaceLock lock;
        frame.Lock(&lock);
        SDL_UpdateTexture(texture, nullptr, lock.pixels, lock.pitch);
        frame.Unlock();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
    }
    state.SetItemsProcessed(state.iterations());
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
}

// The output of the full screen's scale, in memory of our own.
struct ScaledOutput {
    static constexpr int kWidth = 1280, kHeight = 960;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
};

void ScaleOnly(benchmark::State& state)
{
    plat::Surface& frame = TheFrames().a;
    plat::SurfaceLock lock;
    frame.Lock(&lock);
    const plat::PixelRows source{lock.pixels, lock.pitch, kFrameWidth, kFrameHeight};
    ScaledOutput out;
    plat::FrameScaler scaler;
    for (auto _ : state) {
        scaler.Scale(source, out.pixels.data(), ScaledOutput::kWidth * 4, ScaledOutput::kWidth, ScaledOutput::kHeight,
                     {0, 0, ScaledOutput::kWidth, ScaledOutput::kHeight});
        benchmark::ClobberMemory();
    }
    frame.Unlock();
    state.SetItemsProcessed(state.iterations());
}

void MemcpyOutput(benchmark::State& state)
{
    ScaledOutput from, to;
    for (auto _ : state) {
        std::memcpy(to.pixels.data(), from.pixels.data(), to.pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

std::string CaseName(const Output& output, bool moving) { return std::string("present_") + output.name + (moving ? "_moving" : "_still"); }

} // namespace

int main(int argc, char** argv)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    for (const Output& output : kOutputs)
        for (bool moving : {true, false}) {
            benchmark::RegisterBenchmark((CaseName(output, moving) + "/ours").c_str(),
                                         [&output, moving](benchmark::State& s) { Ours(s, output, moving); });
            benchmark::RegisterBenchmark((CaseName(output, moving) + "/sdl_renderer").c_str(),
                                         [&output, moving](benchmark::State& s) { SdlRenderer(s, output, moving); });
        }
    benchmark::RegisterBenchmark("scale_1280x960", ScaleOnly);
    benchmark::RegisterBenchmark("memcpy_1280x960", MemcpyOutput);
    benchmark::Initialize(&argc, argv);
    bench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto rate = [&](const std::string& name) {
        auto it = reporter.rates.find(name);
        return it == reporter.rates.end() ? 0.0 : it->second;
    };
    for (bool moving : {true, false}) {
        for (const Output& output : kOutputs) {
            const double ours = rate(CaseName(output, moving) + "/ours"), theirs = rate(CaseName(output, moving) + "/sdl_renderer");
            if (ours > 0 && theirs > 0)
                std::printf("ratio: %s_vs_sdl_renderer %.2f\n", CaseName(output, moving).c_str(), ours / theirs);
        }
        const double window = rate(CaseName(kOutputs[0], moving) + "/ours");
        for (const Output& full : {kOutputs[1], kOutputs[2]})
            if (const double rateFull = rate(CaseName(full, moving) + "/ours"); window > 0 && rateFull > 0)
                std::printf("ratio: present_%s_over_window_%s %.2f\n", full.name, moving ? "moving" : "still",
                            window / rateFull);
    }
    if (rate("scale_1280x960") > 0 && rate("memcpy_1280x960") > 0)
        std::printf("ratio: scale_1280x960_vs_memcpy %.2f\n", rate("scale_1280x960") / rate("memcpy_1280x960"));
    SDL_Quit();
    return 0;
}
