/*
 * Tests the display driver against the headless presenter set up by the DisplayTest fixture. The
 * tests cover result-code names, aspect-ratio ordering, and the shifts and lookup tables derived
 * from each pixel format. They also cover how Init picks a window or full screen, letterboxing,
 * display modes, refresh clamping, failure reporting, redrawing and cursor changes. Several tests
 * call Init more than once on the same driver, so presenter and application fields set before each
 * call decide what the next call does.
 */
#include "DisplayFixtures.h"

#include "framework/graphics/Graphics.h"

using namespace NubraTest;

TEST(DisplayResultNames, EveryCodeHasAName)
{
    // Names are indexed by code, so this array must hold the eight codes 0 to 7 in order.
    const char* expected[] = {"RESULT_OK",           "RESULT_FAIL",           "RESULT_DD_CREATE_FAIL",
                              "RESULT_SURFACE_FAIL", "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL",
                              "RESULT_INVALID_COLORDEPTH", "RESULT_UNKNOWN"};
    for (int code = 0; code <= 7; ++code)
        EXPECT_EQ(DDInterface::ResultToString(code), expected[code]);
    // A code outside 0 to 7 falls back to the last name.
    EXPECT_EQ(DDInterface::ResultToString(-1), "RESULT_UNKNOWN");
}

TEST(AspectRatioOrder, NarrowerMeansASmallerWidthPerHeight)
{
    // The comparison is by ratio, not by raw numbers. 4:3 against 16:10 gives 4×10=40 < 16×3=48,
    // so it is narrower. 8:6 and 1920:1080 equal 4:3 and 16:9, so they are not narrower.
    struct Case {
        AspectRatio left, right;
        bool narrower;
    } cases[] = {
        {{4, 3}, {16, 10}, true}, {{4, 3}, {16, 9}, true},  {{16, 9}, {16, 9}, false},
        {{8, 6}, {4, 3}, false},  {{16, 9}, {4, 3}, false}, {{1920, 1080}, {16, 9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.left < c.right, c.narrower) << c.left.numerator << ":" << c.left.denominator;
}

TEST_F(DisplayTest, PixelFormatsGiveShiftsWidthsAndTables)
{
    struct Case {
        plat::PixelFormat format;
        int bits[3], shifts[3];
        bool rgbOrder;
    } cases[] = {
        {plat::PixelFormat::RGB565(), {5, 6, 5}, {11, 5, 0}, true},
        {plat::PixelFormat::RGB555(), {5, 5, 5}, {10, 5, 0}, true},
        {plat::PixelFormat::XRGB8888(), {8, 8, 8}, {16, 8, 0}, true},
        {plat::PixelFormat::XBGR8888(), {8, 8, 8}, {0, 8, 16}, false},
        {plat::PixelFormat::BGR565(), {5, 6, 5}, {0, 5, 11}, false},
    };
    for (const Case& c : cases) {
        Start(c.format);
        // rgbBits carries the format's bits per pixel unchanged.
        EXPECT_EQ(display->rgbBits, c.format.bitsPerPixel);
        EXPECT_EQ((std::vector<int>{display->redBits, display->greenBits, display->blueBits}),
                  (std::vector<int>(c.bits, c.bits + 3)));
        EXPECT_EQ((std::vector<int>{display->redShift, display->greenShift, display->blueShift}),
                  (std::vector<int>(c.shifts, c.shifts + 3)));
        EXPECT_EQ(display->rgbOrder, c.rgbOrder);
        // For the 6-bit green of 565 formats, greenMax is 63, so the table is 127 entries long. It
        // maps the sum of two channel values to that sum, capped at greenMax: index 62 gives 62
        // and index 126 gives 63.
        const uint32_t greenMax = (1u << c.bits[1]) - 1;
        ASSERT_EQ(display->greenAddTable.size(), 2 * greenMax + 1);
        EXPECT_EQ(display->greenAddTable[greenMax - 1], greenMax - 1);
        EXPECT_EQ(display->greenAddTable[2 * greenMax], greenMax);
        // Full red maps to the whole mask. For RGB565, 128×0xF800/255 is 31868 (0x7C7C), which
        // masks to 0x7800.
        EXPECT_EQ(display->redConvertTable[255], c.format.redMask);
        EXPECT_EQ(display->redConvertTable[128], (128 * c.format.redMask / 255) & c.format.redMask);
    }
}

TEST_F(DisplayTest, DesktopsOfOtherDepthsCannotShowAWindow)
{
    headless->desktop.format = {24, 0xFF0000, 0xFF00, 0xFF};
    // A window uses the desktop's depth, so a 24-bit desktop is refused and errorText names the
    // depth.
    EXPECT_EQ(display->Init(nullptr, true), RESULT_INVALID_COLORDEPTH);
    EXPECT_FALSE(display->initialized);
    EXPECT_NE(display->errorText.find("24 bits"), std::string::npos) << display->errorText;

    app.colorDepth = 24; // full screen shows the depth asked for, whatever the desktop's
    EXPECT_EQ(display->Init(nullptr, false), RESULT_INVALID_COLORDEPTH);
    app.colorDepth = 32;
    EXPECT_EQ(display->Init(nullptr, false), RESULT_OK);
}

TEST_F(DisplayTest, RefreshRatesOutsideSixtyToAHundredAreClampedAndFlagged)
{
    struct Case {
        int reported;
        uint32_t used, msPerFrame;
        bool flagged;
    } cases[] = {{0, 60, 16, true}, {50, 60, 16, true}, {75, 75, 13, false}, {120, 100, 10, true}};
    for (const Case& c : cases) {
        // Cleared before every case, so each case shows whether that Init sets the flag by itself.
        app.refreshRateUnknown = false;
        headless->desktop.refreshRate = c.reported;
        Start();
        EXPECT_EQ(display->refreshRate, c.used) << c.reported;
        EXPECT_EQ(display->millisecondsPerFrame, c.msPerFrame) << c.reported;
        EXPECT_EQ(app.refreshRateUnknown, c.flagged) << c.reported;
    }
}

TEST_F(DisplayTest, FullScreenPlacesANarrowerFrameInTheMiddleOfTheDesktop)
{
    headless->desktop.width = 1920;
    headless->desktop.height = 1080;
    ASSERT_EQ(display->Init(nullptr, false), RESULT_OK);
    EXPECT_TRUE(headless->fullScreen);
    EXPECT_TRUE(display->letterboxed);
    // The 4:3 frame is narrower than 16:9, so it is scaled to the full height of 1080. That makes
    // it 1440 wide, placed at (1920−1440)/2 = 240.
    EXPECT_EQ(display->presentationRect, Rect(240, 0, 1440, 1080));
    EXPECT_EQ(app.presentationRect, display->presentationRect);
    EXPECT_EQ(display->width, 1024);

    app.stretchToWideScreen = true;
    ASSERT_EQ(display->Init(nullptr, false), RESULT_OK);
    EXPECT_EQ(display->width, 1365); // 16 x 768 / 9
    EXPECT_EQ(display->GetScreenImage()->GetWidth(), 1365);
    // The widened frame already matches the desktop's ratio, so it fills the whole desktop.
    EXPECT_EQ(display->presentationRect, Rect(0, 0, 1920, 1080));
}

TEST_F(DisplayTest, FullScreenTakesADisplayModeOfTheFramesSizeWhereTheScreenOffersOne)
{
    headless->desktop.width = 1920;
    headless->desktop.height = 1080;
    headless->displayModes = {{0, 0, 1920, 1080}, {0, 0, 1024, 768}};
    ASSERT_EQ(display->Init(nullptr, false), RESULT_OK);
    // Of the offered modes, Init picks the one matching the 1024×768 frame, so the frame needs no
    // scaling or bars.
    EXPECT_EQ(headless->displayMode, (plat::PixelRect{0, 0, 1024, 768}));
    EXPECT_FALSE(display->letterboxed);
    EXPECT_EQ(display->presentationRect, Rect(0, 0, 1024, 768));

    ASSERT_EQ(display->Init(nullptr, true), RESULT_OK);
    EXPECT_EQ(headless->displayMode, plat::PixelRect{}) << "a window brings the desktop's mode back";

    // The card scales a narrower frame onto the desktop as it is (its road fails here, after).
    display->is3D = true;
    // With is3D set, no display mode is taken and the frame is letterboxed on the desktop as it
    // is.
    EXPECT_EQ(display->Init(nullptr, false), RESULT_3D_INIT_FAIL);
    EXPECT_EQ(headless->displayMode, plat::PixelRect{});
    EXPECT_TRUE(display->letterboxed);
}

TEST_F(DisplayTest, AFrameAsWideAsTheDesktopIsNotLetterboxed)
{
    headless->desktop.width = 1280;
    headless->desktop.height = 1024; // 5:4 is narrower than 4:3
    ASSERT_EQ(display->Init(nullptr, false), RESULT_OK);
    EXPECT_FALSE(display->letterboxed);
    // The frame keeps its own size at the origin instead of being scaled up to the desktop.
    EXPECT_EQ(display->presentationRect, Rect(0, 0, 1024, 768));
}

TEST_F(DisplayTest, AForcedWindowAspectWidensTheWindow)
{
    app.windowAspectForced = true;
    app.windowAspect.Set(16, 9);
    ASSERT_EQ(display->Init(nullptr, true), RESULT_OK);
    EXPECT_FALSE(headless->fullScreen);
    EXPECT_EQ(headless->clientWidth, 1365);
    EXPECT_EQ(headless->clientHeight, 768);
    // The window's client width is 16×768/9 = 1365 after truncation. The unwidened frame is
    // centred at (1365−1024)/2 = 170.
    EXPECT_EQ(display->presentationRect, Rect(170, 0, 1024, 768));

    app.stretchToWideScreen = true;
    ASSERT_EQ(display->Init(nullptr, true), RESULT_OK);
    EXPECT_EQ(display->width, 1365);
    // Stretching widens the frame itself to the window, so nothing is left to centre.
    EXPECT_EQ(display->presentationRect, Rect(0, 0, 1365, 768));

    app.windowAspect.Set(8, 6); // equal to the frame's: nothing to widen
    ASSERT_EQ(display->Init(nullptr, true), RESULT_OK);
    EXPECT_FALSE(display->letterboxed);
}

TEST_F(DisplayTest, FailuresNameTheStepAndLeaveTheDisplayDown)
{
    headless->failFullScreen = true;
    EXPECT_EQ(display->Init(nullptr, false), RESULT_EXCLUSIVE_FAIL);
    // errorText names the platform call that refused, followed by the reason.
    EXPECT_EQ(display->errorText, "SDL_SetWindowFullscreen: refused");

    headless->failStart = true;
    EXPECT_EQ(display->Init(nullptr, true), RESULT_DD_CREATE_FAIL);
    EXPECT_EQ(display->errorText, "SDL_CreateRenderer: no renderer");
    // After a failed Init, Redraw reports false.
    EXPECT_FALSE(display->Redraw());

    // A driver given no presenter through UsePresenter cannot create its renderer.
    DDInterface windowless(&app);
    EXPECT_EQ(windowless.Init(nullptr, true), RESULT_DD_CREATE_FAIL);
}

TEST_F(DisplayTest, TheGraphicsCardsRoadFailingToStartIsReportedAfterTheRest)
{
    display->is3D = true;
    EXPECT_EQ(display->Init(nullptr, true), RESULT_3D_INIT_FAIL);
    EXPECT_EQ(display->errorText.rfind("3D init error: ", 0), 0u) << display->errorText;
    // The failing 3D start is checked last, so the screen image is already built when it is
    // reported.
    EXPECT_NE(display->GetScreenImage(), nullptr);
    display->is3D = false;
    EXPECT_EQ(display->Init(nullptr, true), RESULT_OK);
    // One failing and one succeeding Init leave initCount at 1.
    EXPECT_EQ(display->initCount, 1u);
}

TEST_F(DisplayTest, RedrawShowsTheScreenImageInThePresentationRectangle)
{
    // A 4×3 frame on a 2048×768 desktop scales to 1024×768 at x = (2048−1024)/2 = 512. Its left
    // half becomes columns 512 to 1023, and its right half becomes columns 1024 to 1535.
    headless->desktop.width = 2048;
    headless->desktop.height = 768;
    app.width = 4;
    app.height = 3;
    ASSERT_EQ(display->Init(nullptr, false), RESULT_OK);
    Graphics g(display->GetScreenImage());
    g.SetColor(Color(255, 0, 0));
    g.FillRect(0, 0, 2, 3);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(2, 0, 2, 3);
    ASSERT_TRUE(display->Redraw());

    EXPECT_EQ(headless->lastTo, (plat::PixelRect{512, 0, 1024, 768}));
    EXPECT_EQ(headless->ShownPixel(511, 300), 0u); // the bars stay black
    EXPECT_EQ(headless->ShownPixel(512, 300) & 0xFFFFFF, 0xFE0000u);
    EXPECT_EQ(headless->ShownPixel(1535, 767) & 0xFFFFFF, 0x0000FEu);
    EXPECT_EQ(headless->ShownPixel(1536, 0), 0u);
}

TEST_F(DisplayTest, VideoOnlyDrawingGoesToAWriteOnlySurfaceThatIsShown)
{
    Start();
    display->SetVideoOnlyDraw(true);
    DDImage* screen = display->GetScreenImage();
    // SetVideoOnlyDraw(true) makes the driver use a secondary surface for the screen image.
    ASSERT_TRUE(display->secondarySurface);
    EXPECT_TRUE(screen->videoMemoryWriteOnly);
    EXPECT_EQ(screen->GetBits(), nullptr); // never read back
    screen->FillRect(Rect(0, 0, 1, 1), Color(0, 255, 0), DRAWMODE_NORMAL); // fills skip write-only surfaces
    ASSERT_TRUE(display->Redraw());
    // The skipped fill leaves the shown pixel black.
    EXPECT_EQ(headless->ShownPixel(0, 0), 0u);
}

TEST_F(DisplayTest, TheSameCursorImageTwiceChangesNothing)
{
    Start();
    auto arrow = Picture(std::vector<uint32_t>(4, 0xFF000000), 2);
    // SetCursorImage returns true only when the cursor changes. The same picture again gives
    // false, and nullptr differs from the arrow, so it gives true.
    EXPECT_TRUE(display->SetCursorImage(arrow.get()));
    EXPECT_FALSE(display->SetCursorImage(arrow.get()));
    EXPECT_TRUE(display->SetCursorImage(nullptr));
}
