/*
 * Sets up the display that frames are drawn into and shown from, and presents each finished frame.
 * Init rebuilds everything in a fixed order: it picks a presenter, may run the 3-D test, places
 * the window or full-screen mode, chooses a pixel format and builds per-channel tables, creates
 * the draw surface, starts the presenter, and, when 3-D is on, starts the card interface. Redraw
 * then hands each frame either to the card or, whole, to the presenter. A critical section guards
 * state that images and callers share: the registered DDImage set, the surfaces, the screen image
 * and the cursor. Cleanup runs at the start of Init and in the destructor.
 */
#include "framework/graphics/DDInterface.h"

#include "framework/app/NubraAppBase.h" // the owner sets the screen mode, aspect and 3-D switches
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDImage.h"
#include "framework/util/StringUtils.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/DebugOut.h"
#include "platform/Gpu.h"
#include "platform/Window.h"
#include "platform/MediaSystems.h"
#include "platform/WindowPresenter.h"

#include <algorithm>

namespace Nubra {

namespace {

// SetRefreshRate clamps any reported rate outside this range into it and flags the rate as
// unknown.
constexpr uint32_t kMinRefresh = 60;
constexpr uint32_t kMaxRefresh = 100;

plat::PixelRect ToPixelRect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// The table is indexed by the sum of two channel fields and gives that sum capped at the channel
// maximum. For 5 bits, max is 31, the table has 63 entries, and table[40] is 31.
std::vector<uint32_t> SaturationTable(int bits)
{
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    std::vector<uint32_t> table(size_t(max) * 2 + 1);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint32_t(std::min<size_t>(i, max));
    return table;
}

// Scales an 8-bit component across the mask's range; the final AND drops bits that fall outside
// the field. For mask 0xF800: i=255 gives 0xF800, and i=128 gives 0x7C7C, which keeps 0x7800.
void FillConversionTable(uint32_t (&table)[256], uint32_t mask)
{
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = uint32_t(uint64_t(i) * mask / 255) & mask;
}

} // namespace

// The card interface exists from construction, so Init and Cleanup can call it without a null
// check.
DDInterface::DDInterface(NubraAppBase* app) : app(app), d3dInterface(std::make_unique<D3DInterface>()) {}

// Cleanup stops the card and the presenter while the card interface still exists. The images are
// detached last, under the lock, so none keeps pointing at this display.
DDInterface::~DDInterface()
{
    Cleanup();
    d3dInterface.reset();
    AutoCrit lock(critSect);
    // Images that outlive the display keep their memory copies and forget it.
    for (DDImage* image : ddImageSet)
        image->DetachDisplay();
    ddImageSet.clear();
}

// A presenter passed here survives every Init, which would otherwise replace it with one made for
// the window. Passing null hands that choice back to Init.
void DDInterface::UsePresenter(std::unique_ptr<plat::Presenter> fixed)
{
    AutoCrit lock(critSect);
    presenter = std::move(fixed);
    presenterFixed_ = presenter != nullptr;
}

// Codes index the names in order; a negative code or one past the table gives RESULT_UNKNOWN.
std::string DDInterface::ResultToString(int code)
{
    static const char* const kNames[] = {"RESULT_OK",           "RESULT_FAIL",           "RESULT_DD_CREATE_FAIL",
                                         "RESULT_SURFACE_FAIL", "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL",
                                         "RESULT_INVALID_COLORDEPTH"};
    if (code < 0 || code >= int(std::size(kNames)))
        return "RESULT_UNKNOWN";
    return kNames[code];
}

// Writes "step: reason" only on failure and returns the flag, so a caller can test and bail out in
// one expression.
bool DDInterface::GotDXError(bool failed, const std::string& step, const std::string& reason)
{
    if (!failed)
        return false;
    errorText = StrFormat("%s: %s", step.c_str(), reason.c_str());
    return true;
}

// Always records the message and returns result unchanged, for one-line early returns.
int DDInterface::Fail(int result, const std::string& step, const std::string& reason)
{
    GotDXError(true, step, reason);
    return result;
}

// Copies the presenter's own message, so the presenter must be non-null here.
int DDInterface::FailPresenter(int result)
{
    errorText = presenter->Error();
    return result;
}

// "<what> is <width> x <height> [<ratio>]", for whoever reads the debug output.
void DDInterface::LogSize(const char* what, int32_t w, int32_t h, const AspectRatio& ratio) const
{
    plat::DebugOut(StrFormat("%-20s %4lu x %4lu [%2d:%2d]\n", what, (unsigned long)w, (unsigned long)h,
                             ratio.numerator, ratio.denominator));
}

// Returns a RESULT_ code. initialized stays false on every early return, which makes Redraw refuse
// to present until an Init succeeds.
int DDInterface::Init(plat::Window* newWindow, bool isWindowed)
{
    AutoCrit lock(critSect);
    initialized = false;
    Cleanup();
    errorText.clear();
    // A fixed presenter is kept. Otherwise one is made only for a window with a handle; null makes
    // Init fail just below.
    if (!presenterFixed_)
        presenter = newWindow && newWindow->Handle() ? std::make_unique<plat::WindowPresenter>(newWindow->Handle())
                                                      : nullptr;
    // The test comes before placement because its decision sets is3D, which PlaceFullScreen and
    // PreferAcceleration read.
    RunD3DTest();

    window = newWindow;
    windowed = isWindowed;
    width = app->width;
    height = app->height;
    aspect.Set(width, height);
    plat::DesktopMode desktop;
    // The desktop sizes are copied even when Desktop fails, and the failure is reported only after
    // the log line.
    const bool haveDesktop = presenter && presenter->Desktop(&desktop);
    desktopWidth = desktop.width;
    desktopHeight = desktop.height;
    desktopAspect.Set(desktopWidth, desktopHeight);
    // The display starts the same size as the frame; placement widens it only when it letterboxes.
    displayWidth = width;
    displayHeight = height;
    displayAspect = aspect;
    letterboxed = false;
    presentationRect = Rect(0, 0, width, height);
    fullScreenBits = app->colorDepth;
    LogSize("Application requests", width, height, aspect);

    if (!presenter)
        return Fail(RESULT_DD_CREATE_FAIL, "SDL_CreateRenderer", "there is no window to show frames in");
    if (!haveDesktop)
        return FailPresenter(RESULT_DD_CREATE_FAIL);
    int placed = windowed ? PlaceWindowed() : PlaceFullScreen();
    // The app gets the presentation rectangle even when placement failed.
    app->presentationRect = presentationRect;
    if (placed != RESULT_OK)
        return placed;

    // The frame takes the desktop's depth in a window, and the asked depth full screen.
    const int depth = windowed ? desktop.format.bitsPerPixel : fullScreenBits;
    if (depth != 16 && depth != 32)
        return Fail(RESULT_INVALID_COLORDEPTH, "SDL_GetDesktopDisplayMode",
                    StrFormat("%d bits per pixel cannot be shown", depth));
    const plat::PixelFormat format = ChooseFormat(desktop, depth);
    // The tables must come first, because CreateSurface reads the bit count and masks that they
    // store.
    BuildPixelTables(format);
    drawSurface = CreateSurface(width, height, false);
    if (!drawSurface || width <= 0 || height <= 0)
        return Fail(RESULT_SURFACE_FAIL, "CreateSurface DrawSurface",
                    StrFormat("no %d x %d frame", int(width), int(height)));

    // Vertical sync is always on full screen; in a window it is on only when the app asks for it.
    presenter->SetVSync(!windowed || app->waitForVSync);
    presenter->PreferAcceleration(is3D);
    if (!presenter->Start(width, height, format, displayWidth, displayHeight))
        return FailPresenter(RESULT_DD_CREATE_FAIL);
    LogSize("Draw buffer is", width, height, aspect);
    SetRefreshRate(presenter->RefreshRate());
    displaySyncs = presenter->SyncsWithDisplay();
    // Rebuilds the screen image on the surfaces just created, keeping the current video-only
    // choice.
    SetVideoOnlyDraw(videoOnlyDraw);

    // A card that fails to start leaves initialized false, so Redraw presents nothing.
    if (is3D && !d3dInterface->Init(this)) {
        errorText = "3D init error: " + gD3DErrorText;
        return RESULT_3D_INIT_FAIL;
    }
    ++initCount;
    initialized = true;
    return RESULT_OK;
}

// Widens only when a forced window aspect is wider than the frame. Example: an 800x600 frame with
// a forced 16:9 aspect gives displayWidth 16*600/9 = 1066. Without stretching, the frame sits at x
// = (1066-800)/2 = 133; with stretching, the frame itself becomes 1066 wide.
int DDInterface::PlaceWindowed()
{
    plat::DebugOut(StrFormat("Hack aspect is                   [%2d:%2d]\n", app->windowAspect.numerator,
                             app->windowAspect.denominator));
    if (!presenter->SetFullScreen(false))
        return FailPresenter(RESULT_FAIL);
    if (app->windowAspectForced && aspect < app->windowAspect) {
        letterboxed = true;
        displayAspect = app->windowAspect;
        displayWidth = displayAspect.numerator * height / displayAspect.denominator;
        displayHeight = height;
        presenter->SetClientSize(displayWidth, displayHeight);
        if (app->stretchToWideScreen) {
            width = displayWidth;
            aspect = displayAspect;
            presentationRect = Rect(0, 0, displayWidth, displayHeight);
        } else {
            presentationRect = Rect((displayWidth - width) / 2, 0, width, height);
        }
    }
    LogSize("Window is", displayWidth, displayHeight, displayAspect);
    return RESULT_OK;
}

// Example of the kept-desktop branch: an 800x600 frame on a 1920x1080 desktop, not stretched, is
// shown 800*1080/600 = 1440 wide at x = (1920-1440)/2 = 240.
int DDInterface::PlaceFullScreen()
{
    LogSize("Desktop is", desktopWidth, desktopHeight, desktopAspect);
    // The screen takes a mode of the frame's size where it has one, and scales it as no drawing
    // of ours need; a card scales a narrower frame onto the desktop as cheaply, and keeps its shape.
    if (!(is3D && aspect < desktopAspect) && presenter->SetDisplayMode(width, height)) {
        LogSize("Display is", displayWidth, displayHeight, displayAspect);
        return RESULT_OK;
    }
    // Else the desktop keeps its mode: a narrower frame is centred in it, or widened to its shape.
    if (aspect < desktopAspect) {
        letterboxed = true;
        displayWidth = desktopWidth;
        displayHeight = desktopHeight;
        displayAspect = desktopAspect;
        if (app->stretchToWideScreen) {
            aspect = desktopAspect;
            // For a 16:9 desktop aspect and a height of 600, the frame becomes 16*600/9 = 1066
            // wide.
            width = aspect.numerator * height / aspect.denominator;
            presentationRect = Rect(0, 0, desktopWidth, desktopHeight);
        } else {
            int shown = width * desktopHeight / height;
            presentationRect = Rect((desktopWidth - shown) / 2, 0, shown, desktopHeight);
        }
    }
    LogSize("Display is", displayWidth, displayHeight, displayAspect);
    if (!presenter->SetFullScreen(true))
        return FailPresenter(RESULT_EXCLUSIVE_FAIL);
    return RESULT_OK;
}

plat::PixelFormat DDInterface::ChooseFormat(const plat::DesktopMode& desktop, int depth) const
{
    // 16-bit colour only when asked for; the desktop's own channel layout when it has that depth.
    const int bits = depth == 16 || app->colorDepth == 16 ? 16 : 32;
    if (desktop.format.bitsPerPixel == bits)
        return desktop.format;
    return bits == 16 ? plat::PixelFormat::RGB565() : plat::PixelFormat::XRGB8888();
}

void DDInterface::SetRefreshRate(int reported)
{
    // A negative report becomes 0 and is then raised to 60, so refreshRate is at least 60 when
    // divided. 144 becomes 100, and 1000/100 gives 10 ms.
    refreshRate = uint32_t(std::max(reported, 0));
    if (refreshRate < kMinRefresh || refreshRate > kMaxRefresh) {
        refreshRate = refreshRate < kMinRefresh ? kMinRefresh : kMaxRefresh;
        app->refreshRateUnknown = true;
    }
    millisecondsPerFrame = 1000 / refreshRate;
}

void DDInterface::BuildPixelTables(const plat::PixelFormat& format)
{
    SetPixelFormat(format.bitsPerPixel, format.redMask, format.greenMask, format.blueMask);
    // True for layouts like RGB565, where 0x1F < 0x7E0 < 0xF800. This reads the masks that
    // SetPixelFormat has just stored.
    rgbOrder = blueMask < greenMask && greenMask < redMask;
    redAddTable = SaturationTable(redBits);
    greenAddTable = SaturationTable(greenBits);
    blueAddTable = SaturationTable(blueBits);
    FillConversionTable(redConvertTable, redMask);
    FillConversionTable(greenConvertTable, greenMask);
    FillConversionTable(blueConvertTable, blueMask);
}

std::shared_ptr<plat::Surface> DDInterface::CreateSurface(int surfaceWidth, int surfaceHeight, bool videoMemory)
{
    AutoCrit lock(critSect);
    // Gives null for any depth other than 16 or 32, so Init reports no frame.
    if (rgbBits != 16 && rgbBits != 32)
        return nullptr;
    auto surface = std::make_shared<plat::Surface>(surfaceWidth, surfaceHeight,
                                                   plat::PixelFormat{rgbBits, redMask, greenMask, blueMask});
    surface->videoMemory = videoMemory;
    return surface;
}

void DDInterface::ClearDDSurface(plat::Surface* surface)
{
    plat::SurfaceLock pixels;
    if (!surface || !surface->Lock(&pixels))
        return;
    // Clears only the pixel bytes of each row, not any pitch padding beyond them; a null or
    // unlockable surface is left untouched.
    const size_t rowBytes = size_t(surface->Width()) * size_t(pixels.format.BytesPerPixel());
    for (int y = 0; y < surface->Height(); ++y)
        std::fill_n(pixels.pixels + size_t(y) * size_t(pixels.pitch), rowBytes, uint8_t(0));
    surface->Unlock();
}

bool DDInterface::Redraw(const Rect*)
{
    AutoCrit lock(critSect);
    if (!initialized)
        return false;
    inRedraw = true;
    // The rectangle argument is ignored; the whole frame is presented every time.
    if (is3D) {
        // An error recorded by the card during the frame turns 3-D off and skips presenting this
        // frame.
        if (!gD3DErrorText.empty()) {
            // The card's road failed during the frame: draw in software from now on.
            inRedraw = false;
            is3D = false;
            return false;
        }
        d3dInterface->Flush();
        return PresentAccelerated();
    }
    // The whole frame goes every time; the presenter shows what changed.
    plat::Surface& frame = videoOnlyDraw && secondarySurface ? *secondarySurface : *drawSurface;
    const bool shown = presenter->Present(frame, {0, 0, width, height}, ToPixelRect(presentationRect));
    inRedraw = false;
    if (!shown)
        errorText = presenter->Error();
    return shown;
}

// The frame is the card's target texture. A present that fails there goes on in software.
bool DDInterface::PresentAccelerated()
{
    // A failed present turns is3D off, so the next Redraw takes the software path.
    const bool shown = d3dInterface->Present(Rect(0, 0, width, height), presentationRect, displayWidth, displayHeight);
    inRedraw = false;
    if (!shown) {
        errorText = "Redraw 3D: " + (presenter->GetGpu() ? presenter->GetGpu()->Error() : std::string("no renderer"));
        is3D = false;
    }
    // Pixels the card lost come back only when every widget draws again.
    if (d3dInterface->TakeFrameLost() && app->widgetManager)
        app->widgetManager->MarkAllDirty();
    return shown;
}

void DDInterface::SetVideoOnlyDraw(bool flag)
{
    AutoCrit lock(critSect);
    videoOnlyDraw = flag;
    // The secondary surface is made once and then kept. If it cannot be made, video-only drawing
    // is turned off and the draw surface is used.
    if (videoOnlyDraw && !secondarySurface) {
        secondarySurface = CreateSurface(width, height, true);
        if (secondarySurface)
            secondarySurface->writeOnly = true;
        else
            videoOnlyDraw = false;
    }
    screenImage.reset();
    // The screen image is always rebuilt, pointing at whichever surface now holds the frame.
    screenImage = std::make_unique<DDImage>(this);
    screenImage->SetSurface(videoOnlyDraw ? secondarySurface : drawSurface);
    screenImage->wantsVideoMemory = videoOnlyDraw;
    screenImage->videoMemoryWriteOnly = videoOnlyDraw;
    screenImage->SetImageMode(false, false);
}

bool DDInterface::SetCursorImage(Image* image)
{
    AutoCrit lock(critSect);
    // Setting the same image again returns false and does not redraw the cursor.
    if (image == cursorImage)
        return false;
    cursorImage = image;
    ShowCursorImage();
    return true;
}

bool DDInterface::ShowCursorImage()
{
    // A null image, or one that is not a memory image, resets the cursor.
    auto* picture = dynamic_cast<MemoryImage*>(cursorImage);
    const uint32_t* pixels = picture ? picture->GetBits() : nullptr;
    if (!pixels) {
        cursor.Reset();
        return false;
    }
    // The picture centred in the cursor area, whose centre is the hot spot.
    std::vector<uint32_t> area(size_t(cursorWidth) * size_t(cursorHeight), 0);
    // A 16x16 picture in a 32x32 area sits at offset 8,8; a bigger picture has negative offsets,
    // and the loops crop it from its centre.
    const int left = (cursorWidth - picture->width) / 2, top = (cursorHeight - picture->height) / 2;
    for (int y = std::max(0, -top); y < picture->height && top + y < cursorHeight; ++y)
        for (int x = std::max(0, -left); x < picture->width && left + x < cursorWidth; ++x)
            area[size_t(top + y) * size_t(cursorWidth) + size_t(left + x)] =
                pixels[size_t(y) * size_t(picture->width) + size_t(x)];
    return cursor.Show(area.data(), cursorWidth, cursorHeight, cursorWidth / 2, cursorHeight / 2);
}

void DDInterface::SetCursorPos(int x, int y)
{
    AutoCrit lock(critSect);
    // Only stores the position; nothing here moves or draws the cursor.
    cursorX = x;
    cursorY = y;
}

void DDInterface::AddDDImage(DDImage* image)
{
    AutoCrit lock(critSect);
    // Registered images are the ones the destructor detaches.
    ddImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image)
{
    AutoCrit lock(critSect);
    ddImageSet.erase(image);
}

void DDInterface::Remove3DData(MemoryImage* image)
{
    // Does nothing once the card interface has been reset.
    if (d3dInterface)
        d3dInterface->RemoveImage(image);
}

bool DDInterface::RunD3DTest()
{
    // Runs at most once per interface, and only when the app asks for a 3-D test or automatic 3-D.
    if (d3dTester || (!app->test3D && !app->autoEnable3D))
        return false;
    d3dTester = std::make_unique<D3DTester>(app);
    d3dTester->SetVidMemLimits(app->minVidMemory3D, app->recommendedVidMemory3D);
    // A repeat start with the same driver and program takes the stored outcome and touches no card.
    const std::string key = plat::VideoDriverName() + " " + app->productVersion + " " + app->GetProductVersion();
    d3dTester->TestD3DOrRecall(presenter ? presenter->GetGpu() : nullptr, key);
    const std::optional<bool> decision = D3DTestDecision(app->autoEnable3D, d3dTester->IsFirstTime(),
                                                         d3dTester->GetFailureReason(), d3dTester->GetWarning());
    if (decision) {
        is3D = *decision;
        app->hardwareAccelerationDecidedByTest = true;
    }
    return true;
}

std::optional<bool> DDInterface::D3DTestDecision(bool autoEnable, bool firstTime, const std::string& failureReason,
                                                 const std::string& warning)
{
    // Any failure forces software drawing. With no warning, only automatic 3-D turns it on;
    // otherwise the choice is left unset.
    if (!failureReason.empty())
        return false;
    if (warning.empty())
        return autoEnable ? std::optional<bool>(true) : std::nullopt;
    // A doubtful card leaves a choice the player made alone.
    return firstTime ? std::optional<bool>(false) : std::nullopt;
}

void DDInterface::Cleanup()
{
    // Safe to call repeatedly. The card is cleaned before the surfaces drop, and the presenter is
    // stopped but kept, so a fixed presenter can be reused by the next Init.
    AutoCrit lock(critSect);
    initialized = false;
    displaySyncs = false;
    if (d3dInterface)
        d3dInterface->Cleanup();
    screenImage.reset();
    drawSurface.reset();
    secondarySurface.reset();
    if (presenter)
        presenter->Stop();
}

} // namespace Nubra
