/*
 * Opens a hidden 100-pixel window with a renderer, card-accelerated when possible and software
 * otherwise, only to build an SdlGpu on it and ask it for free video memory. The desktop's size in
 * bytes is read separately. Once Open has succeeded, calling it again does nothing, and the
 * destructor tears down in reverse.
 */
#include "platform/ProbeGpu.h"

#include <SDL.h>

namespace plat {

namespace {

constexpr int kProbeSize = 100;

} // namespace

ProbeGpu::~ProbeGpu()
{
    // The SdlGpu was built on renderer_, so it goes before the renderer does; the video subsystem
    // is quit last, and only if Open started it.
    gpu_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool ProbeGpu::Fail(const char* step)
{
    error_ = std::string(step) + ": " + SDL_GetError();
    return false;
}

bool ProbeGpu::Open()
{
    if (gpu_)
        return true;
    if (!videoStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail("SDL_InitSubSystem");
        videoStarted_ = true;
    }
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kProbeSize, kProbeSize,
                               SDL_WINDOW_HIDDEN);
    if (!window_)
        return Fail("SDL_CreateWindow");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_)
        return Fail("SDL_CreateRenderer");
    gpu_ = std::make_unique<SdlGpu>(renderer_);
    return true;
}

std::optional<uint64_t> ProbeGpu::FreeVideoMemory()
{
    const std::optional<GpuMemory> memory = gpu_ ? gpu_->Memory() : std::nullopt;
    return memory ? std::optional<uint64_t>(memory->free) : std::nullopt;
}

uint64_t ProbeGpu::DesktopBytes() const
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    // For example 1920 x 1080 at 4 bytes per pixel gives 8,294,400; when display 0's mode cannot
    // be read the result is 0.
    return uint64_t(mode.w) * uint64_t(mode.h) * uint64_t(SDL_BYTESPERPIXEL(mode.format));
}

} // namespace plat
