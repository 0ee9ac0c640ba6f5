#include "platform/WindowPresenter.h"
#include "platform/HeldDisplayMode.h"
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace plat {

namespace {

SDL_Rect ToSDL(const PixelRect& r) { return SDL_Rect{r.x, r.y, r.width, r.height}; }

// The first presents may only fill the driver's queue of frames; the later ones show its pace.
constexpr int kProbeQueuedPresents = 3;
constexpr int kProbeTimedPresents = 4;
// A present that waits for the display takes a refresh period; this much of one counts.
constexpr double kWaitingShare = 0.75;

// Only X keeps a mode after its client is gone; elsewhere the switch is the compositor's.
void HoldDesktop(const SDL_DisplayMode& desktop)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "x11")
        HoldDisplayMode(desktop.w, desktop.h);
}

} // namespace

WindowPresenter::WindowPresenter(SDL_Window* window) : window_(window) {}

WindowPresenter::~WindowPresenter() { Stop(); }

bool WindowPresenter::Fail(const char* step)
{
    error_ = std::string(step) + ": " + SDL_GetError();
    return false;
}

bool WindowPresenter::Desktop(DesktopMode* out)
{
    int index = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(std::max(index, 0), &mode) != 0)
        return Fail("SDL_GetDesktopDisplayMode");
    int bpp = 0;
    Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    SDL_PixelFormatEnumToMasks(mode.format, &bpp, &red, &green, &blue, &alpha);
    out->width = mode.w;
    out->height = mode.h;
    // A 24-bit colour desktop keeps its pixels in 32 bits.
    out->format = {int(SDL_BYTESPERPIXEL(mode.format)) * 8, red, green, blue};
    out->refreshRate = mode.refresh_rate;
    return true;
}

int WindowPresenter::RefreshRate()
{
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

bool WindowPresenter::SetClientSize(int width, int height)
{
    int oldWidth = 0, oldHeight = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &oldWidth, &oldHeight);
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, std::max(0, x - (width - oldWidth) / 2), std::max(0, y - (height - oldHeight) / 2));
    return true;
}

bool WindowPresenter::SetFullScreen(bool on)
{
    if (!SetWindowFullScreen(window_, on))
        return Fail("SDL_SetWindowFullscreen");
    return true;
}

bool WindowPresenter::SetDisplayMode(int width, int height)
{
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_DisplayMode desktop, mode, current;
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0)
        return Fail("SDL_GetDesktopDisplayMode");
    const SDL_DisplayMode wanted{desktop.format, width, height, desktop.refresh_rate, nullptr};
    if (!SDL_GetClosestDisplayMode(display, &wanted, &mode) || mode.w != width || mode.h != height) {
        error_ = "SDL_GetClosestDisplayMode: the display has no " + std::to_string(width) + " x "
                 + std::to_string(height) + " mode";
        return false;
    }
    const Uint32 fullScreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (fullScreen == SDL_WINDOW_FULLSCREEN && SDL_GetWindowDisplayMode(window_, &current) == 0 && current.w == width
        && current.h == height) {
        HoldDesktop(desktop);
        return true;
    }
    // Without a window manager nobody fits a full-screen window to the new mode: it is given the
    // mode's place and size as a window first, unseen in the blackout of the switch.
    SDL_Rect bounds;
    if (fullScreen)
        SDL_SetWindowFullscreen(window_, 0);
    if (SDL_GetDisplayBounds(display, &bounds) == 0)
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, width, height);
    if (SDL_SetWindowDisplayMode(window_, &mode) != 0)
        return Fail("SDL_SetWindowDisplayMode");
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
        return Fail("SDL_SetWindowFullscreen");
    HoldDesktop(desktop);
    return true;
}

bool WindowPresenter::StartRenderer(int width, int height, const PixelFormat& format)
{
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0));
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) {
        Stop();
        return false;
    }
    const Uint32 pixelFormat =
        SDL_MasksToPixelFormatEnum(format.bitsPerPixel, format.redMask, format.greenMask, format.blueMask, 0);
    texture_ = SDL_CreateTexture(renderer_, pixelFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
        Fail("SDL_CreateTexture");
        Stop();
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    gpu_ = std::make_unique<SdlGpu>(renderer_);
    syncs_ = PresentsWaitForDisplay();
    return true;
}

bool WindowPresenter::Start(int width, int height, const PixelFormat& format, int displayWidth, int displayHeight)
{
    Stop();
    displayWidth_ = displayWidth;
    displayHeight_ = displayHeight;
    if (accelerated_ && StartRenderer(width, height, format)) {
        started_ = true;
        return true;
    }
    // A renderer on the card would back the window's buffer with the card's context and
    // threads; the window system's own buffer is what software presenting wants.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window_))
        return Fail("SDL_GetWindowSurface");
    started_ = true;
    return true;
}

void WindowPresenter::Stop()
{
    gpu_.reset();
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    syncs_ = false;
    started_ = false;
    windowBuffer_ = {};
    repaint_ = true;
    changes_.Forget();
}

void WindowPresenter::SetVSync(bool on)
{
    vsync_ = on;
    if (renderer_) {
        SDL_RenderSetVSync(renderer_, on ? 1 : 0);
        syncs_ = PresentsWaitForDisplay();
    }
}

// A renderer takes the vertical-sync flag on displays that never wait (a virtual display, a
// driver that ignores it), so a few black presents are timed before the game is paced by them.
bool WindowPresenter::PresentsWaitForDisplay()
{
    SDL_RendererInfo info;
    if (!vsync_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_PRESENTVSYNC))
        return false;
    const int reported = RefreshRate();
    const double periodMs = 1000.0 / (reported > 0 ? reported : 60);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    auto present = [this] {
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
    };
    for (int i = 0; i < kProbeQueuedPresents; ++i)
        present();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kProbeTimedPresents; ++i)
        present();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / kProbeTimedPresents >= kWaitingShare * periodMs;
}

// Display coordinates to an output that may be larger (full screen, or a window on a scaled
// desktop), keeping the display's shape.
PixelRect WindowPresenter::OutputRect(const PixelRect& to, int outputWidth, int outputHeight) const
{
    return FitToOutput(to, displayWidth_, displayHeight_, outputWidth, outputHeight);
}

bool WindowPresenter::Present(Surface& frame, const PixelRect& from, const PixelRect& to)
{
    if (!started_) {
        error_ = "SDL_RenderPresent: no renderer";
        return false;
    }
    SurfaceLock lock;
    if (!frame.Lock(&lock)) {
        error_ = "SDL_UpdateTexture: the frame cannot be read";
        return false;
    }
    const bool shown = renderer_ ? PresentWithRenderer(lock, from, to) : PresentToWindow(lock, from, to);
    frame.Unlock();
    return shown;
}

// Only the changed rows go up to the card; the card clears and scales, as it must for every
// present, whose buffers hold nothing of the frame before.
bool WindowPresenter::PresentWithRenderer(const SurfaceLock& frame, const PixelRect& from, const PixelRect& to)
{
    const size_t bytes = size_t(frame.format.BytesPerPixel());
    const uint8_t* first = frame.pixels + size_t(from.y) * size_t(frame.pitch) + size_t(from.x) * bytes;
    for (const PixelRect& changed : changes_.Update(first, frame.pitch, from.width, from.height, int(bytes))) {
        const SDL_Rect rect{from.x + changed.x, from.y + changed.y, changed.width, changed.height};
        const uint8_t* pixels = first + size_t(changed.y) * size_t(frame.pitch) + size_t(changed.x) * bytes;
        if (SDL_UpdateTexture(texture_, &rect, pixels, frame.pitch) != 0)
            return Fail("SDL_UpdateTexture");
    }
    int outputWidth = displayWidth_, outputHeight = displayHeight_;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const SDL_Rect source = ToSDL(from);
    const SDL_Rect target = ToSDL(OutputRect(to, outputWidth, outputHeight));
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (SDL_RenderClear(renderer_) != 0)
        return Fail("SDL_RenderClear");
    if (SDL_RenderCopy(renderer_, texture_, &source, &target) != 0)
        return Fail("SDL_RenderCopy");
    SDL_RenderPresent(renderer_);
    return true;
}

namespace {

bool SameLayout(const PixelFormat& frame, const SDL_PixelFormat& window)
{
    return frame.bitsPerPixel == 32 && window.BytesPerPixel == 4 && frame.redMask == window.Rmask
           && frame.greenMask == window.Gmask && frame.blueMask == window.Bmask;
}

// The parts of the output around the picture.
std::vector<SDL_Rect> Bars(const PixelRect& picture, int width, int height)
{
    std::vector<SDL_Rect> bars{{0, 0, width, picture.y},
                               {0, picture.y + picture.height, width, height - picture.y - picture.height},
                               {0, picture.y, picture.x, picture.height},
                               {picture.x + picture.width, picture.y, width - picture.x - picture.width, picture.height}};
    bars.erase(std::remove_if(bars.begin(), bars.end(), [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }),
               bars.end());
    return bars;
}

// The output areas of the changed parts once scaled. A part's area reaches a row or two into
// its neighbours' (each output pixel reads a source row above or below), so areas that meet are
// joined, and no output row is scaled twice.
std::vector<PixelRect> ScaledParts(const std::vector<PixelRect>& changed, const PixelRect& from, const PixelRect& target)
{
    std::vector<PixelRect> areas;
    for (const PixelRect& part : changed) {
        const PixelRect area = ScaledArea(part, from.width, from.height, target.width, target.height);
        PixelRect* last = areas.empty() ? nullptr : &areas.back();
        if (!last || area.y > last->y + last->height) {
            areas.push_back(area);
            continue;
        }
        const int left = std::min(last->x, area.x), right = std::max(last->x + last->width, area.x + area.width);
        const int bottom = std::max(last->y + last->height, area.y + area.height);
        *last = {left, last->y, right - left, bottom - last->y};
    }
    return areas;
}

PixelRect Clipped(const PixelRect& r, int width, int height)
{
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, width), bottom = std::min(r.y + r.height, height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

} // namespace

// The frame's rows as the window's buffer takes them: the frame itself, or the changed parts
// of it converted into a copy in the window's format.
PixelRows WindowPresenter::SourceInWindowFormat(const SurfaceLock& frame, const PixelRect& from, const SDL_Surface& window)
{
    const size_t bytes = size_t(frame.format.BytesPerPixel());
    const uint8_t* first = frame.pixels + size_t(from.y) * size_t(frame.pitch) + size_t(from.x) * bytes;
    if (SameLayout(frame.format, *window.format))
        return {first, frame.pitch, from.width, from.height};
    const int pitch = from.width * 4;
    converted_.resize(size_t(pitch) * size_t(from.height));
    const Uint32 frameFormat = SDL_MasksToPixelFormatEnum(frame.format.bitsPerPixel, frame.format.redMask,
                                                         frame.format.greenMask, frame.format.blueMask, 0);
    for (const PixelRect& changed : changes_.Changed())
        SDL_ConvertPixels(changed.width, changed.height, frameFormat,
                          first + size_t(changed.y) * size_t(frame.pitch) + size_t(changed.x) * bytes, frame.pitch,
                          window.format->format, converted_.data() + size_t(changed.y) * size_t(pitch) + size_t(changed.x) * 4,
                          pitch);
    return {converted_.data(), pitch, from.width, from.height};
}

// Straight into the window's buffer: the bars cleared only when the whole window is drawn, the
// picture copied or scaled only where the frame changed, and only that shown.
bool WindowPresenter::PresentToWindow(const SurfaceLock& frame, const PixelRect& from, const PixelRect& to)
{
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window)
        return Fail("SDL_GetWindowSurface");
    // A new buffer (after a change of size or mode) holds nothing yet.
    const WindowBuffer buffer{window, window->pixels, window->w, window->h};
    if (!(buffer == windowBuffer_)) {
        windowBuffer_ = buffer;
        repaint_ = true;
    }
    if (repaint_)
        changes_.Forget();
    const size_t bytes = size_t(frame.format.BytesPerPixel());
    const uint8_t* first = frame.pixels + size_t(from.y) * size_t(frame.pitch) + size_t(from.x) * bytes;
    const PixelRect target = OutputRect(to, window->w, window->h);
    if (window->format->BytesPerPixel != 4) {
        if (changes_.Update(first, frame.pitch, from.width, from.height, int(bytes)).empty() && !repaint_)
            return true;
        return PresentConverted(frame, from, target, *window);
    }

    if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) != 0)
        return Fail("SDL_LockSurface");
    auto* pixels = static_cast<uint8_t*>(window->pixels);
    uint8_t* picture = pixels + ptrdiff_t(target.y) * window->pitch + ptrdiff_t(target.x) * 4;
    const bool scaled = target.width != from.width || target.height != from.height;
    // Unscaled, in the frame's own layout and wholly inside, the window's buffer holds the frame
    // as last shown: the changes are found against it and copied straight in.
    const bool direct = !scaled && SameLayout(frame.format, *window->format)
                        && Clipped(target, window->w, window->h) == target;
    const std::vector<PixelRect>& changed =
        direct ? changes_.Update(first, frame.pitch, from.width, from.height, int(bytes), picture, window->pitch)
               : changes_.Update(first, frame.pitch, from.width, from.height, int(bytes));
    std::vector<SDL_Rect> shown;
    const PixelRows source = direct || changed.empty() ? PixelRows{} : SourceInWindowFormat(frame, from, *window);
    for (const PixelRect& out : scaled ? ScaledParts(changed, from, target) : changed) {
        if (scaled) {
            scaler_.Scale(source, picture, window->pitch, target.width, target.height, out);
        } else if (!direct) {
            for (int y = out.y; y < out.y + out.height; ++y)
                std::memcpy(picture + ptrdiff_t(y) * window->pitch + ptrdiff_t(out.x) * 4,
                            source.pixels + size_t(y) * size_t(source.pitch) + size_t(out.x) * 4, size_t(out.width) * 4);
        }
        const PixelRect onWindow = Clipped({target.x + out.x, target.y + out.y, out.width, out.height}, window->w, window->h);
        shown.push_back(ToSDL(onWindow));
    }
    if (SDL_MUSTLOCK(window))
        SDL_UnlockSurface(window);
    if (repaint_) {
        for (const SDL_Rect& bar : Bars(target, window->w, window->h))
            SDL_FillRect(window, &bar, SDL_MapRGB(window->format, 0, 0, 0));
        repaint_ = false;
        return SDL_UpdateWindowSurface(window_) == 0 || Fail("SDL_UpdateWindowSurface");
    }
    if (shown.empty())
        return true;
    return SDL_UpdateWindowSurfaceRects(window_, shown.data(), int(shown.size())) == 0
           || Fail("SDL_UpdateWindowSurfaceRects");
}

// A window whose pixels are not 32 bits: SDL converts and scales (nearest pixel), whole.
bool WindowPresenter::PresentConverted(const SurfaceLock& frame, const PixelRect& from, const PixelRect& target,
                                       SDL_Surface& window)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceFrom(frame.pixels, from.x + from.width, from.y + from.height,
                                                   frame.format.bitsPerPixel, frame.pitch, frame.format.redMask,
                                                   frame.format.greenMask, frame.format.blueMask, 0);
    if (!source)
        return Fail("SDL_CreateRGBSurfaceFrom");
    SDL_Rect sourceRect = ToSDL(from), targetRect = ToSDL(target);
    SDL_FillRect(&window, nullptr, SDL_MapRGB(window.format, 0, 0, 0));
    const bool blitted = SDL_BlitScaled(source, &sourceRect, &window, &targetRect) == 0;
    SDL_FreeSurface(source);
    repaint_ = false;
    if (!blitted)
        return Fail("SDL_BlitScaled");
    return SDL_UpdateWindowSurface(window_) == 0 || Fail("SDL_UpdateWindowSurface");
}

} // namespace plat
