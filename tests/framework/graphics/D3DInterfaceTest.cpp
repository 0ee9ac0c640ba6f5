/*
 * Tests the accelerated drawing interface on two kinds of card. SoftwareCard runs it on SDL's
 * software renderer and reads each frame back, so blits, fills, stretches, lines and the present
 * are checked pixel by pixel. RecordedDraws runs it on a recording gpu that keeps each draw's
 * vertices, texture and blend, plus each call as text. That lets the tests check placement,
 * clipping, splitting of wide textures, failure handling, filtering and masking by geometry alone.
 * Each fixture builds the renderer or recorder, then the gpu, then the display, and calls Init
 * before it draws.
 */
#include "AcceleratedFixtures.h"

#include <algorithm>
#include <cmath>

namespace NubraTest {
namespace {

// The card is SDL's software renderer: its pixels are read back exactly.
struct SoftwareCard : ::testing::Test {
    // Start builds these in order: the gpu wraps the renderer's handle, and the display draws
    // through the gpu.
    std::unique_ptr<SoftwareRenderer> renderer;
    std::unique_ptr<plat::SdlGpu> gpu;
    std::unique_ptr<AcceleratedDisplay> screen;

    void Start(int width, int height)
    {
        renderer = std::make_unique<SoftwareRenderer>(width, height);
        ASSERT_NE(renderer->renderer, nullptr) << SDL_GetError();
        gpu = std::make_unique<plat::SdlGpu>(renderer->renderer);
        screen = std::make_unique<AcceleratedDisplay>(gpu.get(), width, height);
        ASSERT_EQ(screen->display->Init(nullptr, true), RESULT_OK) << screen->display->errorText;
    }
    // Drops the display before the gpu, and both before the renderer member goes, since each is
    // built on the one before it.
    ~SoftwareCard() override
    {
        screen.reset();
        gpu.reset();
    }
    uint32_t At(const std::vector<uint32_t>& frame, int x, int y) const
    {
        // Frames are row-major with one word per pixel; the row width comes from the card
        // interface.
        return frame[size_t(y) * size_t(screen->d3d().width) + size_t(x)];
    }
};

TEST_F(SoftwareCard, AOneToOneBlitAtWholeCoordinatesReproducesTheTexels)
{
    Start(12, 6);
    const std::vector<uint32_t> texels = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF0F1E2D};
    auto image = screen->Picture(texels, 3);
    // At whole coordinates and scale one, point and linear filtering must both give the texels
    // exactly.
    for (bool linear : {false, true}) {
        screen->d3d().FillRect(Rect(0, 0, 12, 6), Color(0, 0, 0), DRAWMODE_NORMAL);
        screen->d3d().Blt(image.get(), 5, 3, Rect(0, 0, 3, 2), Color::White, DRAWMODE_NORMAL, linear);
        const std::vector<uint32_t> frame = ReadFrame(screen->d3d());
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= 5 && x < 8 && y >= 3 && y < 5;
                // For example, (6, 4) lies one column and one row into the image, so it expects
                // texels[1 * 3 + 1], which is 0xFFD0E0F0.
                const uint32_t expected = inside ? texels[size_t((y - 3) * 3 + x - 5)] : 0xFF000000;
                EXPECT_EQ(At(frame, x, y), expected) << x << "," << y << " linear " << linear;
            }
        }
    }
}

// As the software rasteriser does, the card fills a picture that covers the clip to its last
// column and row: whether it lies on the clip's edges or reaches past them.
TEST_F(SoftwareCard, ATransformedPictureOverTheClipCoversItWhole)
{
    Start(8, 6);
    auto white = screen->Picture(std::vector<uint32_t>(10 * 8, 0xFFFFFFFF), 10);
    const Rect clip(0, 0, 8, 6);
    // The first placement matches the clip exactly. The second, 10 x 8 at (-1, -1), reaches one
    // pixel past each of the clip's four edges.
    const struct {
        float x, y;
        Rect src;
    } placements[] = {{0, 0, Rect(0, 0, 8, 6)}, {-1, -1, Rect(0, 0, 10, 8)}};
    for (const auto& p : placements) {
        screen->d3d().FillRect(clip, Color(0, 0, 0), DRAWMODE_NORMAL);
        Matrix3 place;
        place.Translate(p.x, p.y);
        screen->d3d().BltTransformed(white.get(), &clip, Color::White, DRAWMODE_NORMAL, p.src, place, false, 0.0f,
                                     0.0f, false, nullptr);
        const std::vector<uint32_t> frame = ReadFrame(screen->d3d());
        // All 48 pixels must be white, including the last column and the last row.
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xFFFFFFFFu), 8 * 6) << "at " << p.x << "," << p.y;
    }
}

TEST_F(SoftwareCard, NormalDrawsBlendAndAdditiveDrawsAddTheSourceTimesItsAlpha)
{
    Start(4, 1);
    screen->d3d().FillRect(Rect(0, 0, 4, 1), Color(0, 0, 255), DRAWMODE_NORMAL);
    // Both texels have alpha 0x80, close to one half.
    auto half = screen->Picture({0x80FF0000, 0x80804000}, 2);
    screen->d3d().Blt(half.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, DRAWMODE_NORMAL, false);
    screen->d3d().Blt(half.get(), 1, 0, Rect(1, 0, 1, 1), Color::White, DRAWMODE_ADDITIVE, false);
    screen->d3d().FillRect(Rect(2, 0, 1, 1), Color(255, 0, 0, 128), DRAWMODE_NORMAL);
    // Half red over blue gives red 0x80 and blue 0x7F. The additive texel adds about half of 0x80
    // and of 0x40, that is 0x40 and 0x20, to the full blue. The half-red fill matches the first
    // pixel.
    const std::vector<uint32_t> frame = ReadFrame(screen->d3d());
    // The renderer rounds its own way; the stored alpha does not show on the screen.
    for (auto [x, expected] : {std::pair{0, 0xFF80007Fu}, {1, 0xFF4020FFu}, {2, 0xFF80007Fu}})
        EXPECT_TRUE(Near(At(frame, x, 0) | 0xFF000000, expected, 2)) << std::hex << At(frame, x, 0);
    // Pixel 3 is never drawn over and keeps its blue.
    EXPECT_EQ(At(frame, 3, 0), 0xFF0000FFu);
}

TEST_F(SoftwareCard, AFastStretchIsHardEdgedAndAMirroredOneStartsAtTheRight)
{
    Start(130, 36);
    // A 2 x 2 checker grown to 4 x 4 with nearest sampling: each texel fills a 2 x 2 block, so (x
    // / 2 + y / 2) % 2 picks the black ones.
    auto checker = screen->Picture({0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}, 2);
    screen->d3d().StretchBlt(checker.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), nullptr, Color::White,
                             DRAWMODE_NORMAL, true, false);
    // A 64 x 32 blue strip with a red first column, stretched to 128 wide and mirrored. Its first
    // column must land at x 126 and 127, on the right.
    std::vector<uint32_t> column0(64 * 32, 0xFF0000FF);
    for (int y = 0; y < 32; ++y)
        column0[size_t(y) * 64] = 0xFFFF0000;
    auto strip = screen->Picture(column0, 64);
    screen->d3d().StretchBlt(strip.get(), Rect(0, 4, 128, 32), Rect(0, 0, 64, 32), nullptr, Color::White,
                             DRAWMODE_NORMAL, true, true);
    const std::vector<uint32_t> frame = ReadFrame(screen->d3d());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(frame, x, y), (x / 2 + y / 2) % 2 ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
    EXPECT_EQ(At(frame, 127, 20), 0xFFFF0000u);
    EXPECT_EQ(At(frame, 126, 20), 0xFFFF0000u);
    EXPECT_EQ(At(frame, 125, 20), 0xFF0000FFu);
    EXPECT_EQ(At(frame, 0, 20), 0xFF0000FFu);
    // x 128 lies past the 128-wide destination and keeps the black the screen started with.
    EXPECT_EQ(At(frame, 128, 20), 0xFF000000u);
}

TEST_F(SoftwareCard, ALineCoversItsEndPixel)
{
    Start(14, 2);
    // From x 0 to x 10: both end pixels are drawn, 11 pixels in all, and nothing past the end or
    // on the row below.
    screen->d3d().DrawLine(0, 0, 10, 0, Color(255, 255, 255), DRAWMODE_NORMAL);
    const std::vector<uint32_t> frame = ReadFrame(screen->d3d());
    EXPECT_EQ(At(frame, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 10, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 11, 0), 0xFF000000u);
    EXPECT_EQ(At(frame, 5, 1), 0xFF000000u);
}

TEST_F(SoftwareCard, ThePresentShowsTheCardsFrame)
{
    Start(4, 2);
    screen->d3d().FillRect(Rect(1, 0, 2, 2), Color(0, 255, 0), DRAWMODE_NORMAL);
    ASSERT_TRUE(screen->display->Redraw()) << screen->display->errorText;
    // The renderer's surface is row-major with width 4, so shown[4 + 2] is pixel (2, 1), inside
    // the filled columns 1 and 2.
    const auto* shown = static_cast<const uint32_t*>(renderer->surface->pixels);
    EXPECT_EQ(shown[0] | 0xFF000000, 0xFF000000u);
    EXPECT_EQ(shown[1] | 0xFF000000, 0xFF00FF00u);
    EXPECT_EQ(shown[4 + 2] | 0xFF000000, 0xFF00FF00u);
}

// The card records: what each operation asks of it.
struct RecordedDraws : ::testing::Test {
    // The display draws into this recorder. draws keeps each draw's corners, texture and blend;
    // calls keeps each call as text.
    plat::RecordingGpu gpu;
    AcceleratedDisplay screen{&gpu, 64, 48};
    std::unique_ptr<MemoryImage> square = screen.Picture(std::vector<uint32_t>(16, 0xFFFFFFFF), 4);

    RecordedDraws()
    {
        EXPECT_EQ(screen.display->Init(nullptr, true), RESULT_OK) << screen.display->errorText;
        // The failure test reads the recorded error back from under this key.
        screen.app.registryKey = "Accel Tests\\Recorded";
    }
    // The corners of the last draw, in drawing order, without repeats.
    std::vector<std::pair<float, float>> Corners(size_t draw) const
    {
        std::vector<std::pair<float, float>> out;
        for (const plat::GpuVertex& v : gpu.draws.at(draw).corners)
            if (std::find(out.begin(), out.end(), std::make_pair(v.x, v.y)) == out.end())
                out.emplace_back(v.x, v.y);
        return out;
    }
    // Finds the vertex with exactly these texture coordinates. If there is none, the NaN pair is
    // returned; it never compares equal, so the check fails.
    static std::pair<float, float> CornerAt(const plat::RecordingGpu::Draw& draw, float u, float v)
    {
        for (const plat::GpuVertex& corner : draw.corners)
            if (corner.u == u && corner.v == v)
                return {corner.x, corner.y};
        return {NAN, NAN};
    }
};

TEST_F(RecordedDraws, TheBlitVariantsPlaceTheImageThroughTheirMatrices)
{
    D3DInterface& d3d = screen.d3d();
    // A 4 x 4 image at (2.5, 1): texture corner (1, 1) lands at (6.5, 5), so fractional positions
    // are kept.
    d3d.BltF(square.get(), 2.5f, 1, Rect(0, 0, 4, 4), nullptr, Color::White, DRAWMODE_NORMAL);
    // Mirrored at x 10, texture u 0 lies on the right edge, at x 14.
    d3d.BltMirror(square.get(), 10, 0, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL, false);
    // A quarter turn about (2, 2), which sits at (12, 12). The corner (0, 0) starts 2 left of and
    // 2 above that point, and turns to 2 left and 2 below, at (10, 14).
    d3d.BltRotated(square.get(), 10, 10, nullptr, Color::White, DRAWMODE_NORMAL, M_PI / 2, 2, 2, Rect(0, 0, 4, 4));
    // The 4 x 4 image is stretched into 8 x 2 at x 20, so corner (1, 1) lands at (28, 2).
    d3d.StretchBlt(square.get(), Rect(20, 0, 8, 2), Rect(0, 0, 4, 4), nullptr, Color::White, DRAWMODE_NORMAL, false,
                   false);
    ASSERT_EQ(gpu.draws.size(), 4u);
    EXPECT_EQ(CornerAt(gpu.draws[0], 0, 0), std::make_pair(2.5f, 1.0f));
    EXPECT_EQ(CornerAt(gpu.draws[0], 1, 1), std::make_pair(6.5f, 5.0f));
    EXPECT_EQ(CornerAt(gpu.draws[1], 0, 0), std::make_pair(14.0f, 0.0f)) << "mirrored: the left edge at the right";
    const auto rotated = CornerAt(gpu.draws[2], 0, 0);
    EXPECT_NEAR(rotated.first, 10, 1e-4);
    EXPECT_NEAR(rotated.second, 14, 1e-4);
    EXPECT_EQ(CornerAt(gpu.draws[3], 1, 1), std::make_pair(28.0f, 2.0f));
}

TEST_F(RecordedDraws, CornersOnOrPastTheClipsFarEdgesGoThroughTheClipper)
{
    const Rect clip(0, 0, 6, 6);
    // The first square spans 1 to 5, wholly inside the 6 x 6 clip.
    screen.d3d().BltF(square.get(), 1, 1, Rect(0, 0, 4, 4), &clip, Color::White, DRAWMODE_NORMAL);
    screen.d3d().BltF(square.get(), 2, 2, Rect(0, 0, 4, 4), &clip, Color::White, DRAWMODE_NORMAL);
    const Rect inner(1, 1, 4, 4);
    // Turned by 0.7 about its centre inside the 4 x 4 clip at (1, 1). The cut polygon has more
    // than four corners, and all of them stay within 1 to 5.
    screen.d3d().BltRotated(square.get(), 1, 1, &inner, Color::White, DRAWMODE_NORMAL, 0.7, 2, 2, Rect(0, 0, 4, 4));
    ASSERT_EQ(gpu.draws.size(), 3u);
    EXPECT_EQ(Corners(0).size(), 4u) << "wholly inside: the plain quad";
    // A corner at (6, 6) lies on the far edges: clipped, to the same square.
    EXPECT_EQ(Corners(1).size(), 4u);
    EXPECT_EQ(CornerAt(gpu.draws[1], 1, 1), std::make_pair(6.0f, 6.0f));
    EXPECT_GT(Corners(2).size(), 4u) << "a turned square cut by the clip";
    for (const auto& [x, y] : Corners(2)) {
        EXPECT_TRUE(x >= 1 && x <= 5 && y >= 1 && y <= 5) << x << "," << y;
    }
}

TEST_F(RecordedDraws, ATriangleOverTwoPiecesIsDrawnOncePerPieceCutToIt)
{
    // A 190-wide picture is held as two textures. A triangle that spans both is drawn once for
    // each texture, cut to that piece.
    auto wide = screen.Picture(std::vector<uint32_t>(190 * 4, 0xFFFFFFFF), 190);
    // The triangle spans the picture's whole width: (0, 0) to (190, 0), and down to (0, 4), with
    // texture coordinates from 0 to 1.
    const TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {190, 0, 1, 0, 0}, {0, 4, 0, 1, 0}}};
    screen.d3d().BltTriangles(wide.get(), triangle, 1, Color::White, DRAWMODE_NORMAL, 0, 0, true);
    ASSERT_EQ(gpu.draws.size(), 2u);
    EXPECT_NE(gpu.draws[0].texture, gpu.draws[1].texture);
    for (const plat::RecordingGpu::Draw& draw : gpu.draws) {
        for (const plat::GpuVertex& v : draw.corners) {
            // Each piece has its own texture coordinates, and they stay within 0 to 1 up to
            // rounding.
            EXPECT_TRUE(v.u > -1e-5f && v.u < 1 + 1e-5f && v.v > -1e-5f && v.v < 1 + 1e-5f) << v.u << "," << v.v;
        }
    }
    // The seam: the first piece ends at texel 128, the second piece starts there.
    float seam = 1000;
    for (const plat::GpuVertex& v : gpu.draws[1].corners)
        seam = std::min(seam, v.x);
    EXPECT_NEAR(seam, 128.5f, 1e-3);
}

TEST_F(RecordedDraws, AMinimisedWindowDrawsNothing)
{
    // With minimized set, neither the blit nor the fill reaches the card.
    screen.app.minimized = true;
    screen.d3d().Blt(square.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL, false);
    screen.d3d().FillRect(Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    EXPECT_TRUE(gpu.draws.empty());
}

TEST_F(RecordedDraws, AFailedStepIsRecordedAndTheNextPresentGoesBackToSoftware)
{
    // The recorder refuses every DrawGeometry call.
    gpu.failing = "DrawGeometry";
    screen.d3d().Blt(square.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL, false);
    // The error text names the operation, the card step that refused, and the refusal.
    EXPECT_EQ(gD3DErrorText, "DrawPrimitive (Tri) 1: DrawGeometry: refused");
    uint32_t type = 0;
    uint8_t text[64] = {};
    // Goes in as the buffer's size. The read sets it to the number of bytes written, which sizes
    // the string built below.
    uint32_t size = sizeof(text);
    ASSERT_TRUE(screen.app.RegistryRead("Test3D\\RuntimeError", &type, text, &size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), size), gD3DErrorText);

    // 3D stays on until the next Redraw. That Redraw fails, switches to software and presents
    // nothing.
    EXPECT_TRUE(screen.display->is3D);
    EXPECT_FALSE(screen.display->Redraw());
    EXPECT_FALSE(screen.display->is3D);
    EXPECT_EQ(gpu.presents, 0);
}

TEST_F(RecordedDraws, ALostDeviceEndsDrawingWithTheCard)
{
    // A pending device reset makes the fill draw nothing. The next Redraw fails and leaves 3D.
    gpu.pendingResets.device = true;
    screen.d3d().FillRect(Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    EXPECT_TRUE(gpu.draws.empty());
    EXPECT_FALSE(screen.display->Redraw());
    EXPECT_FALSE(screen.display->is3D);
}

TEST_F(RecordedDraws, AFramePresentsTheCardsTargetIntoThePresentationRectangle)
{
    screen.d3d().FillRect(Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    ASSERT_TRUE(screen.display->Redraw());
    // The present copies the whole 64 x 48 target to the same rectangle, and the scene is closed
    // afterwards.
    EXPECT_EQ(gpu.calls.back(), "Present 1 0,0,64,48 0,0,64,48");
    EXPECT_FALSE(screen.d3d().inScene);
}

TEST_F(RecordedDraws, PointFilteringIsSetOnlyWhenAsked)
{
    screen.d3d().Blt(square.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL, true);
    // The texture of the image's first piece. Its linear flag follows the last argument of each
    // plain blit.
    const auto& texture = static_cast<const plat::RecordingGpu::Texture&>(*square->d3dData->pieces[0].texture);
    EXPECT_TRUE(texture.linear);
    screen.d3d().Blt(square.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL, false);
    EXPECT_FALSE(texture.linear);
    // A plain blit without filtering leaves the global linear flag off.
    EXPECT_FALSE(gLinearFilter);
}

TEST_F(RecordedDraws, WithATransformOnTheStackABlitIsTransformed)
{
    Matrix3 shift;
    shift.Translate(5, 0);
    // A transform on the stack applies to plain blits too: (1, 1) moved by 5 gives (6, 1), and the
    // draw filters linearly.
    screen.d3d().transformStack.push_back(shift);
    screen.d3d().Blt(square.get(), 1, 1, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL, false);
    screen.d3d().transformStack.clear();
    ASSERT_EQ(gpu.draws.size(), 1u);
    EXPECT_EQ(CornerAt(gpu.draws[0], 0, 0), std::make_pair(6.0f, 1.0f));
    EXPECT_TRUE(gLinearFilter);
}

TEST_F(RecordedDraws, AMaskedDrawComposesTheMaskAndTheImageAwayFromTheFrame)
{
    auto mask = screen.Picture(std::vector<uint32_t>(4, 0x80FFFFFF), 2);
    Matrix3 place;
    place.Translate(3, 3);
    // The mask draws its 2 x 2 at (2, 2) of the image, with the same placement matrix as the
    // image.
    ImageMask through{mask.get(), Rect(0, 0, 2, 2), Rect(2, 2, 0, 0), place};
    // Cleared so that calls.back() below is the last call of this draw.
    gpu.calls.clear();
    screen.d3d().BltTransformed(square.get(), nullptr, Color::White, DRAWMODE_NORMAL, Rect(0, 0, 4, 4), place, false,
                                0, 0, false, &through);
    ASSERT_EQ(gpu.draws.size(), 2u);
    // The first draw writes the mask with no blending. The second draws the image's texture,
    // multiplied by the destination's alpha.
    EXPECT_EQ(gpu.draws[0].blend, plat::GpuBlend::None);
    EXPECT_EQ(gpu.draws[1].blend, plat::GpuBlend::MultiplyDestAlpha);
    // The mask's 2 x 2 at (2, 2) of the image, moved with it by (3, 3).
    EXPECT_EQ(CornerAt(gpu.draws[1], 1, 1), std::make_pair(7.0f, 7.0f));
    EXPECT_EQ(CornerAt(gpu.draws[1], 0.5f, 0.5f), std::make_pair(5.0f, 5.0f)) << "the image's texture under it";
    EXPECT_EQ(gpu.draws[0].corners.front().x, gpu.draws[1].corners.front().x) << "the same polygon twice";
    // The last call copies the composed 2 x 2 at (5, 5) to the same place.
    EXPECT_EQ(gpu.calls.back(), "Copy 4 5,5,2,2 5,5,2,2");

    gpu.draws.clear();
    // A mask source of width 0 covers nothing, so neither draw is made.
    through.source = Rect(0, 0, 0, 2);
    screen.d3d().BltTransformed(square.get(), nullptr, Color::White, DRAWMODE_NORMAL, Rect(0, 0, 4, 4), place, false,
                                0, 0, false, &through);
    EXPECT_TRUE(gpu.draws.empty()) << "an empty mask covers nothing";
}

} // namespace
} // namespace NubraTest
