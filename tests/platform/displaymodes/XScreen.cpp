/*
 * Each query opens its own connection to the display, reads the default root window and closes the
 * connection again, so calls share no state.
 */
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

ScreenSize ScreenOf(const std::string& display)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return {};
    XWindowAttributes root{};
    XGetWindowAttributes(connection, DefaultRootWindow(connection), &root);
    XCloseDisplay(connection);
    return {root.width, root.height};
}

uint32_t ScreenPixel(const std::string& display, int x, int y)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return 0xDEADBEEF;
    XImage* image = XGetImage(connection, DefaultRootWindow(connection), x, y, 1, 1, AllPlanes, ZPixmap);
    // The mask keeps only the low 24 bits, which on a 24-bit screen are the 0xRRGGBB the tests
    // compare against.
    const uint32_t pixel = image ? uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF : 0xDEADBEEF;
    if (image)
        XDestroyImage(image);
    XCloseDisplay(connection);
    return pixel;
}
