#pragma once

namespace plat {

// While the game's window holds the screen in a display mode of its own, the desktop's size, so
// that a process ending without taking its window down (a crash, a quick exit) can still put
// the desktop back: the window system keeps a mode that its client set after the client is gone.
void HoldDisplayMode(int desktopWidth, int desktopHeight);
void ReleaseDisplayMode();
// Puts the desktop's size back where a mode is held. Safe inside a signal handler.
void PutDesktopModeBack();

} // namespace plat
