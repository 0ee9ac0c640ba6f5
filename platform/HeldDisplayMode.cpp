/*
 * Keeps the desktop's size ready as an xrandr argument list, so that PutDesktopModeBack, even from
 * a signal handler, formats nothing and runs it at most once per hold.
 */
#include "platform/HeldDisplayMode.h"

#include "platform/CrashSupport.h"

#include <atomic>
#include <cstdio>

namespace plat {
namespace {

// Prepared beforehand: a signal handler may only read it.
char gDesktopSize[32];
const char* const gPutBack[] = {"/usr/bin/xrandr", "-s", gDesktopSize, nullptr};
std::atomic<bool> gHeld{false};

} // namespace

void HoldDisplayMode(int desktopWidth, int desktopHeight)
{
    // Cleared first, so a handler never reads a half-written size.
    gHeld = false;
    std::snprintf(gDesktopSize, sizeof gDesktopSize, "%dx%d", desktopWidth, desktopHeight);
    gHeld = true;
}

void ReleaseDisplayMode() { gHeld = false; }

void PutDesktopModeBack()
{
    if (gHeld.exchange(false))
        RunAndWait(gPutBack);
}

} // namespace plat
