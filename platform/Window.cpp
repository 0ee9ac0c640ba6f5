/*
 * Places and switches the game's SDL window. PlaceWindow computes a client position from the
 * usable desktop and the frame sizes. SetWindowFullScreen switches to or from desktop full screen.
 * Window wraps one SDL window, and before Open its methods do nothing or report false or zero.
 * Display-mode holds are released on close and on each full-screen switch.
 */
#include "platform/Window.h"
#include "platform/HeldDisplayMode.h"

#include <SDL.h>

#include <algorithm>

namespace plat {

WindowRect PlaceWindow(const WindowRect& usable, const WindowBorders& borders, int width, int height, int preferredX,
                       int preferredY, int margin)
{
    const int outerWidth = width + borders.left + borders.right;
    const int outerHeight = height + borders.top + borders.bottom;
    // Centring ignores the margin. With usable {0, 0, 1920, 1040}, a top border of 30, other
    // borders of 2 and a 640 x 480 client, the outer size is 644 x 512 and the client corner is
    // 640, 294.
    if (preferredX == -1 || preferredY == -1)
        return {usable.x + (usable.width - outerWidth) / 2 + borders.left,
                usable.y + (usable.height - outerHeight) / 2 + borders.top, width, height};
    auto keepInside = [margin](int outer, int outerSize, int areaStart, int areaSize, int frontBorder) {
        // The far edge is applied first and the near edge last, so the top-left wins. preferredX
        // 1800 with outer width 644 in a 1920-wide area and margin 4 becomes 1272, giving a client
        // x of 1274.
        outer = std::min(outer, areaStart + areaSize - margin - outerSize);
        outer = std::max(outer, areaStart + margin);
        return outer + frontBorder;
    };
    return {keepInside(preferredX, outerWidth, usable.x, usable.width, borders.left),
            keepInside(preferredY, outerHeight, usable.y, usable.height, borders.top), width, height};
}

bool SetWindowFullScreen(SDL_Window* window, bool fullScreen)
{
    SDL_Rect display;
    // Masking with the desktop flag tells three states apart: 0 is windowed, the plain full-screen
    // bit alone is a display mode of its own, and both bits are desktop full screen.
    const Uint32 was = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Out of a display mode of its own first, so that the desktop's bounds are the desktop's.
    if (was == SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(window, 0);
    const bool alreadyFullScreen = was == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (fullScreen && !alreadyFullScreen
        && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &display) == 0) {
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
    }
    ReleaseDisplayMode(); // the desktop's mode comes back with either
    return SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

Window::~Window() { Close(); }

void Window::SetTitle(const std::string& title)
{
    if (window_)
        SDL_SetWindowTitle(window_, title.c_str());
}

bool Window::Open(const std::string& title, int width, int height)
{
    // An existing window only gets the new title; the size is not applied.
    if (window_) {
        SetTitle(title);
        return true;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_HIDDEN);
    return window_ != nullptr;
}

void Window::Close()
{
    // Capture is released before the window goes, and the display mode is released even when there
    // was no window.
    CaptureMouse(false);
    if (window_)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    ReleaseDisplayMode();
}

void Window::SetFullScreen(bool fullScreen)
{
    // IsFullScreen also counts a display mode of the window's own as full screen, so asking for
    // full screen from that state changes nothing.
    if (window_ && fullScreen != IsFullScreen())
        SetWindowFullScreen(window_, fullScreen);
}

bool Window::IsFullScreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetClientSize(int width, int height)
{
    if (window_)
        SDL_SetWindowSize(window_, width, height);
}

void Window::MoveTo(int x, int y)
{
    if (window_)
        SDL_SetWindowPosition(window_, x, y);
}

WindowRect Window::ClientRect() const
{
    WindowRect rect;
    if (window_) {
        SDL_GetWindowPosition(window_, &rect.x, &rect.y);
        SDL_GetWindowSize(window_, &rect.width, &rect.height);
    }
    return rect;
}

WindowRect Window::FrameCorner() const
{
    WindowRect client = ClientRect();
    WindowBorders borders = Borders();
    // Until the window is framed, Borders is zero and the frame corner equals the client corner.
    return {client.x - borders.left, client.y - borders.top, 0, 0};
}

WindowBorders Window::Borders() const
{
    WindowBorders borders;
    if (!window_ || SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        return {};
    return borders;
}

void Window::Show(bool activate)
{
    if (!window_)
        return;
    SDL_ShowWindow(window_);
    if (activate)
        SDL_RaiseWindow(window_);
}

void Window::Hide()
{
    CaptureMouse(false);
    if (window_)
        SDL_HideWindow(window_);
}

bool Window::IsShown() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }

bool Window::IsMinimised() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

bool Window::IsMaximised() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }

bool Window::HasInputFocus() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::RestoreAndRaise()
{
    if (!window_)
        return;
    if (IsMinimised())
        SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

void Window::CaptureMouse(bool capture)
{
    if (capture == captured_)
        return;
    // captured_ records what was asked for, not whether the driver did it, so IsMouseCaptured can
    // be true without a capture.
    captured_ = capture;
    // Not every video driver can capture; the game works without it.
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

int Window::RefreshRate() const
{
    SDL_DisplayMode mode;
    if (!window_ || SDL_GetWindowDisplayMode(window_, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

bool UsableDesktop(WindowRect* area)
{
    SDL_Rect bounds;
    // Only display 0 is asked, and area is left unchanged on failure.
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0)
        return false;
    *area = {bounds.x, bounds.y, bounds.w, bounds.h};
    return true;
}

bool UsableDesktopSize(int* width, int* height)
{
    WindowRect area;
    if (!UsableDesktop(&area))
        return false;
    *width = area.width;
    *height = area.height;
    return true;
}

void AllowScreenSaver(bool allow)
{
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

} // namespace plat
