/*
 * Works out where a letterboxed display lands on the output. Also provides a windowless presenter
 * that records each call and blits each presented frame into a surface in memory, so tests can
 * read its pixels.
 */
#include "platform/Presenter.h"

#include <algorithm>

namespace plat {

PixelRect FitToOutput(const PixelRect& rect, int displayWidth, int displayHeight, int outputWidth, int outputHeight)
{
    // The smaller ratio keeps the shape; max with 1 keeps a zero size from dividing by zero.
    const double scale = std::min(double(outputWidth) / std::max(displayWidth, 1),
                                  double(outputHeight) / std::max(displayHeight, 1));
    const double left = (outputWidth - displayWidth * scale) / 2.0;
    const double top = (outputHeight - displayHeight * scale) / 2.0;
    // Example: 640 x 480 on 1920 x 1080 scales by 2.25 with left 240 and top 0, so the whole
    // display becomes 240, 0, 1440, 1080; fractions are truncated.
    return {int(left + rect.x * scale), int(top + rect.y * scale), int(rect.width * scale), int(rect.height * scale)};
}

HeadlessPresenter::HeadlessPresenter() { desktop = {1024, 768, PixelFormat::XRGB8888(), 60}; }

bool HeadlessPresenter::Desktop(DesktopMode* out)
{
    *out = desktop;
    return true;
}

bool HeadlessPresenter::SetClientSize(int width, int height)
{
    clientWidth = width;
    clientHeight = height;
    return true;
}

bool HeadlessPresenter::SetFullScreen(bool on)
{
    if (on && failFullScreen) {
        error_ = "SDL_SetWindowFullscreen: refused";
        return false;
    }
    fullScreen = on;
    // Full screen on the desktop, or a window, leaves no switched mode.
    displayMode = {};
    return true;
}

bool HeadlessPresenter::SetDisplayMode(int width, int height)
{
    const bool offered = std::any_of(displayModes.begin(), displayModes.end(), [&](const PixelRect& mode) {
        return mode.width == width && mode.height == height;
    });
    if (!offered) {
        error_ = "SDL_GetClosestDisplayMode: no such mode";
        return false;
    }
    fullScreen = true;
    displayMode = {0, 0, width, height};
    return true;
}

bool HeadlessPresenter::Start(int, int, const PixelFormat& format, int displayWidth, int displayHeight)
{
    if (failStart) {
        error_ = "SDL_CreateRenderer: no renderer";
        return false;
    }
    started = true;
    format_ = format;
    displayWidth_ = displayWidth;
    displayHeight_ = displayHeight;
    // Shown() stays null until the first present after Start.
    shown_.reset();
    return true;
}

void HeadlessPresenter::Stop()
{
    started = false;
    shown_.reset();
}

bool HeadlessPresenter::Present(Surface& frame, const PixelRect& from, const PixelRect& to)
{
    if (!started) {
        error_ = "SDL_RenderPresent: not started";
        return false;
    }
    auto display = std::make_unique<Surface>(displayWidth_, displayHeight_, format_);
    if (!display->Blt(to, frame, from, false)) {
        error_ = "SDL_RenderCopy: the frame does not fit the display";
        return false;
    }
    // Replaced only after the blit works, so a failed present keeps the last frame.
    shown_ = std::move(display);
    lastFrom = from;
    lastTo = to;
    ++presents;
    return true;
}

uint32_t HeadlessPresenter::ShownPixel(int x, int y) const { return shown_ ? shown_->PixelAt(x, y) : 0; }

} // namespace plat
