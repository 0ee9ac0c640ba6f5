#pragma once
// What a new client of an X display sees of its screen, without the X headers' macros.
#include <cstdint>
#include <string>

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The root window's size; 0 x 0 when the display cannot be reached.
ScreenSize ScreenOf(const std::string& display);
// The screen's pixel at (x, y) as 0xRRGGBB on a 24-bit screen; 0xDEADBEEF when it cannot be read.
uint32_t ScreenPixel(const std::string& display, int x, int y);
