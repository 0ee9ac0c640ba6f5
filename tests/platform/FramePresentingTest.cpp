// What software presenting is built from: the changes of a frame since the last present, and our
// own bilinear scaler, held against SDL's; and what a scaled present leaves in the window.
#include "platform/FrameChanges.h"
#include "platform/FrameScaler.h"
#include "platform/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using plat::FrameChanges;
using plat::FrameScaler;
using plat::PixelRect;
using plat::PixelRows;

namespace {

struct Picture {
    Picture(int width, int height) : width(width), height(height), pixels(size_t(width) * size_t(height)) {}

    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
    int Pitch() const { return width * 4; }
    PixelRows Rows() const { return {Bytes(), Pitch(), width, height}; }

    int width;
    int height;
    std::vector<uint32_t> pixels;
};

// Noise, with sharp edges the scaler must not smear beyond its two taps.
Picture Noise(int width, int height, unsigned seed)
{
    Picture picture(width, height);
    std::mt19937 random(seed);
    for (uint32_t& pixel : picture.pixels)
        pixel = random() | 0xFF000000u;
    return picture;
}

Picture ScaledBySdl(const Picture& source, int width, int height)
{
    Picture out(width, height);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(source.Bytes()), source.width,
                                                           source.height, 32, source.Pitch(), SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.Bytes(), width, height, 32, out.Pitch(), SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(SDL_SoftStretchLinear(from, nullptr, to, nullptr), 0) << SDL_GetError();
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return out;
}

int LargestChannelDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return largest;
}

struct Scale {
    int fromWidth, fromHeight, toWidth, toHeight;
};

class ScalerAgainstSdl : public testing::TestWithParam<Scale> {};

// The full screen's scale (1024 x 768 to 1280 x 960 is 4 to 5), others up and down, and none.
INSTANTIATE_TEST_SUITE_P(Scales, ScalerAgainstSdl,
                         testing::Values(Scale{64, 48, 80, 60}, Scale{37, 29, 91, 50}, Scale{80, 60, 64, 48},
                                         Scale{33, 17, 33, 17}, Scale{1, 1, 5, 3}, Scale{45, 32, 64, 45}));

TEST_P(ScalerAgainstSdl, ScalesAsSdlDoesWithinItsRoundingAndAPartAsTheWhole)
{
    const Scale scale = GetParam();
    const Picture source = Noise(scale.fromWidth, scale.fromHeight, 7);
    const Picture expected = ScaledBySdl(source, scale.toWidth, scale.toHeight);

    FrameScaler scaler;
    Picture whole(scale.toWidth, scale.toHeight);
    scaler.Scale(source.Rows(), whole.Bytes(), whole.Pitch(), whole.width, whole.height,
                 {0, 0, whole.width, whole.height});
    int largest = 0;
    for (size_t i = 0; i < whole.pixels.size(); ++i)
        largest = std::max(largest, LargestChannelDifference(whole.pixels[i], expected.pixels[i]));
    // SDL and we round at different steps: on noise the two part by up to 3.
    EXPECT_LE(largest, 3);
    if (scale.fromWidth == scale.toWidth && scale.fromHeight == scale.toHeight) {
        EXPECT_EQ(whole.pixels, source.pixels);
    }

    // A part written alone is the same part of the whole, and nothing outside it is touched.
    Picture part(scale.toWidth, scale.toHeight);
    const PixelRect area{scale.toWidth / 3, scale.toHeight / 4, scale.toWidth / 2, scale.toHeight / 2};
    scaler.Scale(source.Rows(), part.Bytes(), part.Pitch(), part.width, part.height, area);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
            ASSERT_EQ(part.At(x, y), inside ? whole.At(x, y) : 0u) << x << "," << y;
        }
}

// The widest vectors, the narrower ones and plain code, on the full screen's scale and others.
TEST(FrameScaler, GivesTheSameBytesWithEveryVectorWidth)
{
    for (const Scale scale : {Scale{1024, 768, 1280, 960}, Scale{37, 29, 91, 50}, Scale{80, 60, 64, 48},
                              Scale{45, 32, 64, 45}, Scale{1, 1, 5, 3}}) {
        const Picture source = Noise(scale.fromWidth, scale.fromHeight, 11);
        auto scaled = [&](int vectorBits) {
            FrameScaler scaler;
            scaler.LimitVectors(vectorBits);
            Picture out(scale.toWidth, scale.toHeight);
            scaler.Scale(source.Rows(), out.Bytes(), out.Pitch(), out.width, out.height, {0, 0, out.width, out.height});
            return out.pixels;
        };
        const std::vector<uint32_t> plain = scaled(0);
        EXPECT_EQ(scaled(256), plain) << scale.fromWidth << " to " << scale.toWidth;
        EXPECT_EQ(scaled(512), plain) << scale.fromWidth << " to " << scale.toWidth;
    }
}

TEST(ScaledArea, HoldsEveryOutputPixelThatAChangedSourcePixelReaches)
{
    const Scale scales[] = {{64, 48, 80, 60}, {80, 60, 64, 48}, {37, 29, 91, 50}};
    for (const Scale& scale : scales) {
        Picture source = Noise(scale.fromWidth, scale.fromHeight, 3);
        FrameScaler scaler;
        Picture before(scale.toWidth, scale.toHeight);
        scaler.Scale(source.Rows(), before.Bytes(), before.Pitch(), before.width, before.height,
                     {0, 0, before.width, before.height});
        const PixelRect changed{scale.fromWidth / 2, scale.fromHeight - 3, 2, 3}; // reaching the bottom edge
        for (int y = changed.y; y < changed.y + changed.height; ++y)
            for (int x = changed.x; x < changed.x + changed.width; ++x)
                source.At(x, y) ^= 0x00FFFFFF;
        Picture after = before;
        scaler.Scale(source.Rows(), after.Bytes(), after.Pitch(), after.width, after.height,
                     {0, 0, after.width, after.height});

        const PixelRect area = plat::ScaledArea(changed, scale.fromWidth, scale.fromHeight, scale.toWidth, scale.toHeight);
        EXPECT_LE(area.x + area.width, scale.toWidth);
        EXPECT_LE(area.y + area.height, scale.toHeight);
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x)
                if (after.At(x, y) != before.At(x, y)) {
                    ASSERT_TRUE(x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height)
                        << x << "," << y << " changed outside the area at " << scale.toWidth << "x" << scale.toHeight;
                }
    }
}

TEST(FrameChanges, ReportsTheWholeFrameFirstThenOnlyWhatChangedBandByBand)
{
    Picture frame = Noise(40, 40, 1);
    FrameChanges changes;
    const int band = FrameChanges::kBandRows;
    auto update = [&] { return changes.Update(frame.Bytes(), frame.Pitch(), frame.width, frame.height, 4); };

    EXPECT_EQ(update(), (std::vector<PixelRect>{{0, 0, 40, 40}}));
    EXPECT_TRUE(update().empty());

    frame.At(5, 3) ^= 1;                  // first band
    frame.At(30, 7) ^= 1;                 // the same band, further right and down
    frame.At(0, band + 2) ^= 0xFF000000u; // second band, a byte at the row's start
    frame.At(39, 39) ^= 0x00010000u;      // last band, at the frame's last byte but one
    EXPECT_EQ(update(), (std::vector<PixelRect>{{5, 3, 26, 5}, {0, band + 2, 1, 1}, {39, 39, 1, 1}}));
    EXPECT_TRUE(update().empty()) << "the copy took the changes in";

    changes.Forget();
    EXPECT_EQ(update(), (std::vector<PixelRect>{{0, 0, 40, 40}}));
    Picture smaller = Noise(20, 10, 1);
    EXPECT_EQ(changes.Update(smaller.Bytes(), smaller.Pitch(), 20, 10, 4), (std::vector<PixelRect>{{0, 0, 20, 10}}));

    // Against a picture of the caller's, wider than the frame: taken whole at first, then
    // brought up to date where the frame changed, the rest of its rows left alone.
    Picture kept(24, 10);
    auto updateKept = [&] { return changes.Update(smaller.Bytes(), smaller.Pitch(), 20, 10, 4, kept.Bytes(), kept.Pitch()); };
    EXPECT_EQ(updateKept(), (std::vector<PixelRect>{{0, 0, 20, 10}})) << "another picture than last time";
    smaller.At(19, 9) ^= 1;
    EXPECT_EQ(updateKept(), (std::vector<PixelRect>{{19, 9, 1, 1}}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(kept.At(x, y), x < 20 ? smaller.At(x, y) : 0u) << x << "," << y;
}

// Without the card, in a window of the frame's size and full screen: bands that changed next to
// each other, and one apart, are copied or scaled into the window's own buffer, which then holds
// the whole new frame, nothing stale.
class SoftwarePresenting : public testing::TestWithParam<Scale> {};

INSTANTIATE_TEST_SUITE_P(Outputs, SoftwarePresenting, testing::Values(Scale{64, 48, 64, 48}, Scale{64, 48, 80, 60}));

TEST_P(SoftwarePresenting, LeavesTheWholeChangedFrameInTheWindow)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const int width = GetParam().fromWidth, height = GetParam().fromHeight;
    const int outWidth = GetParam().toWidth, outHeight = GetParam().toHeight;
    SDL_Window* window = SDL_CreateWindow("present", 0, 0, outWidth, outHeight, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        plat::WindowPresenter presenter(window);
        presenter.PreferAcceleration(false);
        ASSERT_TRUE(presenter.Start(width, height, plat::PixelFormat::XRGB8888(), width, height)) << presenter.Error();
        plat::Surface frame(width, height, plat::PixelFormat::XRGB8888());
        Picture picture = Noise(width, height, 5);
        auto present = [&] {
            plat::SurfaceLock lock;
            ASSERT_TRUE(frame.Lock(&lock));
            for (int y = 0; y < height; ++y)
                std::memcpy(lock.pixels + y * lock.pitch, &picture.At(0, y), size_t(width) * 4);
            frame.Unlock();
            ASSERT_TRUE(presenter.Present(frame, {0, 0, width, height}, {0, 0, width, height})) << presenter.Error();
        };
        present();
        const int band = FrameChanges::kBandRows;
        for (int y : {band - 1, band, band + 1, band + 2, 2 * band + 5})
            for (int x = 0; x < width; ++x)
                picture.At(x, y) ^= 0x00808080;
        present();

        Picture expected(outWidth, outHeight);
        FrameScaler().Scale(picture.Rows(), expected.Bytes(), expected.Pitch(), outWidth, outHeight, {0, 0, outWidth, outHeight});
        const SDL_Surface* shown = SDL_GetWindowSurface(window);
        ASSERT_EQ(shown->format->format, SDL_PIXELFORMAT_RGB888);
        for (int y = 0; y < outHeight; ++y)
            for (int x = 0; x < outWidth; ++x) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch + x * 4, 4);
                ASSERT_EQ(pixel & 0xFFFFFF, expected.At(x, y) & 0xFFFFFF) << x << "," << y;
            }
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
