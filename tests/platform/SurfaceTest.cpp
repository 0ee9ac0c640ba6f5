/*
 * Checks the software Surface: nested locks over padded rows, plain, keyed and stretched copies,
 * copies within one surface, refusal of bad requests, and a headless presenter that scales a frame
 * into a larger output. Paint writes through a lock and unlocks again, since a locked surface
 * refuses Blt and Fill, and Row reads a row back through PixelAt. The keyed tests switch the wide
 * row forms with SetWideKeyedRows, whose setting outlasts the test, and set it back to true when
 * done.
 */
#include "platform/KeyedRows.h"
#include "platform/Presenter.h"
#include "platform/Surface.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using plat::PixelFormat;
using plat::PixelRect;
using plat::Surface;
using plat::SurfaceLock;

namespace {

// Writes the pixels row after row through a lock.
void Paint(Surface& surface, const std::vector<uint32_t>& pixels)
{
    SurfaceLock lock;
    // An ASSERT here returns from Paint alone; the calling test goes on with the surface
    // unpainted.
    ASSERT_TRUE(surface.Lock(&lock));
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            uint32_t value = pixels[size_t(y * surface.Width() + x)];
            // Rows are stepped by the lock's pitch, not the width, since rows may be padded.
            uint8_t* at = lock.pixels + y * lock.pitch + x * lock.format.BytesPerPixel();
            if (lock.format.bitsPerPixel == 16)
                *reinterpret_cast<uint16_t*>(at) = uint16_t(value);
            else
                *reinterpret_cast<uint32_t*>(at) = value;
        }
    surface.Unlock();
}

std::vector<uint32_t> Row(const Surface& surface, int y)
{
    std::vector<uint32_t> row;
    for (int x = 0; x < surface.Width(); ++x)
        row.push_back(surface.PixelAt(x, y));
    return row;
}

} // namespace

TEST(Surface, LocksNestAndHandOutPaddedRowsInTheFormat)
{
    Surface surface(3, 2, PixelFormat::RGB565());
    SurfaceLock first, second;
    ASSERT_TRUE(surface.Lock(&first));
    // A second Lock on a locked surface succeeds and hands out the same pixels; LockCount counts
    // the nesting.
    ASSERT_TRUE(surface.Lock(&second));
    EXPECT_EQ(surface.LockCount(), 2);
    EXPECT_EQ(first.pixels, second.pixels);
    EXPECT_GT(first.pitch, 3 * 2); // rows are not packed: users must step by the pitch
    EXPECT_EQ(first.format, PixelFormat::RGB565());
    surface.Unlock();
    surface.Unlock();
    surface.Unlock(); // one too many does no harm
    EXPECT_EQ(surface.LockCount(), 0);

    surface.SetLocksFail(true);
    EXPECT_FALSE(surface.Lock(&first));
    EXPECT_EQ(surface.LockCount(), 0);
}

TEST(Surface, CopiesKeyedCopiesAndStretchesToTheNearestCornerPixel)
{
    Surface source(2, 2, PixelFormat::XRGB8888());
    // The key is compared on the colour bits only: the top byte may hold anything.
    Paint(source, {0x11000001, 0xAA00FF00, 0x00000003, 0x00000004});
    source.SetColorKey(0x0000FF00);

    Surface copy(4, 2, PixelFormat::XRGB8888());
    // A plain copy ignores the key, so 0xAA00FF00 arrives although its colour bits match it.
    ASSERT_TRUE(copy.Blt({1, 0, 2, 2}, source, {0, 0, 2, 2}, false));
    EXPECT_EQ(Row(copy, 0), (std::vector<uint32_t>{0, 0x11000001, 0xAA00FF00, 0}));

    Surface keyed(2, 1, PixelFormat::XRGB8888());
    Paint(keyed, {7, 7});
    // Keyed, the second source pixel matches under the colour bits, so the target keeps its 7.
    ASSERT_TRUE(keyed.Blt({0, 0, 2, 1}, source, {0, 0, 2, 1}, true));
    EXPECT_EQ(Row(keyed, 0), (std::vector<uint32_t>{0x11000001, 7}));

    Surface stretched(4, 1, PixelFormat::XRGB8888());
    // Source row 1, holding 3 and 4, stretched from 2 to 4 pixels: target x 0 to 3 take source x
    // 0, 0, 1, 1.
    ASSERT_TRUE(stretched.Blt({0, 0, 4, 1}, source, {0, 1, 2, 1}, false));
    EXPECT_EQ(Row(stretched, 0), (std::vector<uint32_t>{3, 3, 4, 4}));
}

TEST(Surface, BlitsWithinOneSurfaceReadThePictureAsItWas)
{
    Surface surface(4, 1, PixelFormat::RGB565());
    Paint(surface, {1, 2, 3, 4});
    // The areas overlap: copying pixel by pixel from the left would give 1, 1, 1, 1, but the
    // source is read as it was, giving 1, 1, 2, 3.
    ASSERT_TRUE(surface.Blt({1, 0, 3, 1}, surface, {0, 0, 3, 1}, false));
    EXPECT_EQ(Row(surface, 0), (std::vector<uint32_t>{1, 1, 2, 3}));
}

TEST(Surface, KeyedCopiesLeaveTheKeyedPixelsWideOrPlainAndWithinOneSurface)
{
    // Every pixel of each copy against the rule a pixel at a time, over formats, keys the
    // picture holds or not, widths about the row forms' groups, rectangles cut from inside the
    // source, and copies within one surface that overlap or not.
    struct Case {
        PixelFormat format;
        bool keyInPicture;
        PixelRect to, from;
        bool sameSurface;
    };
    std::vector<Case> cases;
    for (const PixelFormat& format : {PixelFormat::XRGB8888(), PixelFormat::RGB565(), PixelFormat::RGB555()})
        for (bool keyInPicture : {true, false})
            for (int width : {1, 7, 8, 9, 15, 16, 17, 33, 40}) {
                cases.push_back({format, keyInPicture, {2, 1, width, 5}, {3, 2, width, 5}, false});
                // Target one pixel left of the source here, and below and right of it next, so
                // both directions of overlap are tried.
                cases.push_back({format, keyInPicture, {0, 0, width, 5}, {1, 0, width, 5}, true});  // overlapping
                cases.push_back({format, keyInPicture, {3, 2, width, 5}, {0, 0, width, 5}, true});  // overlapping
                // x 45 lies past the widest source area, which ends by x 40, so these copies
                // within one surface do not overlap.
                cases.push_back({format, keyInPicture, {45, 3, width, 4}, {0, 0, width, 4}, true}); // apart
            }
    std::mt19937 random(7);
    for (bool wide : {true, false}) {
        plat::SetWideKeyedRows(wide);
        for (const Case& c : cases) {
            const uint32_t key = c.format.bitsPerPixel == 16 ? 0x001F : 0x00FF00FF;
            const uint32_t colorBits = c.format.ColorMask();
            // A wider target: its rows lie further apart than the source's.
            Surface source(90, 8, c.format), other(120, 8, c.format);
            Surface& target = c.sameSurface ? source : other;
            std::vector<uint32_t> pixels(size_t(90 * 8));
            for (uint32_t& p : pixels) // keyed runs of a few pixels; bits outside the colour vary
                p = c.keyInPicture && random() % 3 == 0 ? key | (random() & ~colorBits) : random();
            Paint(source, pixels);
            std::vector<uint32_t> behind(size_t(120 * 8));
            for (uint32_t& p : behind)
                p = random();
            Paint(other, behind);
            source.SetColorKey(key | 0xAB000000); // bits outside the colour are not compared
            std::vector<std::vector<uint32_t>> expected, before;
            for (int y = 0; y < 8; ++y) {
                // Both are taken before the copy, so copies within one surface are checked against
                // the source as it was.
                before.push_back(Row(source, y));
                expected.push_back(Row(target, y));
            }
            for (int y = 0; y < c.to.height; ++y)
                for (int x = 0; x < c.to.width; ++x) {
                    const uint32_t value = before[size_t(c.from.y + y)][size_t(c.from.x + x)];
                    // The rule a pixel at a time: copied unless its colour bits equal the key.
                    if ((value & colorBits) != key)
                        expected[size_t(c.to.y + y)][size_t(c.to.x + x)] = value;
                }
            ASSERT_TRUE(target.Blt(c.to, source, c.from, true));
            for (int y = 0; y < 8; ++y)
                ASSERT_EQ(Row(target, y), expected[size_t(y)])
                    << "row " << y << ", " << c.format.bitsPerPixel << " bits, width " << c.to.width << ", to "
                    << c.to.x << "," << c.to.y << (c.sameSurface ? " within one surface" : "") << (wide ? "" : ", plain");
        }
    }
    plat::SetWideKeyedRows(true);
}

TEST(Surface, KeyedCopiesSeeTheSourceAsItIsNowAfterEveryChange)
{
    // Keyed copies remember where the source's key lies: each way of changing its pixels or its
    // key must show in the next copy.
    Surface source(12, 1, PixelFormat::RGB565()), patch(3, 1, PixelFormat::RGB565());
    Paint(source, {9, 9, 2, 3, 9, 4, 5, 6, 7, 8, 9, 1});
    Paint(patch, {6, 9, 6});
    source.SetColorKey(9);
    auto copied = [&source] {
        Surface target(12, 1, PixelFormat::RGB565());
        target.Fill({0, 0, 12, 1}, 0);
        EXPECT_TRUE(target.Blt({0, 0, 10, 1}, source, {2, 0, 10, 1}, true));
        return Row(target, 0);
    };
    // Source x 2 to 11 is 2, 3, 9, 4, 5, 6, 7, 8, 9, 1: each 9 leaves the target's 0, and the last
    // two target pixels lie outside the copy.
    EXPECT_EQ(copied(), (std::vector<uint32_t>{2, 3, 0, 4, 5, 6, 7, 8, 0, 1, 0, 0}));
    // Filling x 6 and 7 with the key hides the 5 and 6 that landed at target x 4 and 5.
    ASSERT_TRUE(source.Fill({6, 0, 2, 1}, 9));
    EXPECT_EQ(copied(), (std::vector<uint32_t>{2, 3, 0, 4, 0, 0, 7, 8, 0, 1, 0, 0}));
    Paint(source, {9, 9, 9, 3, 9, 4, 5, 6, 7, 8, 9, 1});
    EXPECT_EQ(copied(), (std::vector<uint32_t>{0, 3, 0, 4, 5, 6, 7, 8, 0, 1, 0, 0}));
    // A plain copy of the patch writes 6, 9, 6 at x 3 to 5, and its 9 is hidden like any other.
    ASSERT_TRUE(source.Blt({3, 0, 3, 1}, patch, {0, 0, 3, 1}, false));
    EXPECT_EQ(copied(), (std::vector<uint32_t>{0, 6, 0, 6, 5, 6, 7, 8, 0, 1, 0, 0}));
    source.SetColorKey(6);
    EXPECT_EQ(copied(), (std::vector<uint32_t>{9, 0, 9, 0, 5, 0, 7, 8, 9, 1, 0, 0}));
    source.ClearColorKey();
    EXPECT_EQ(copied(), (std::vector<uint32_t>{9, 6, 9, 6, 5, 6, 7, 8, 9, 1, 0, 0}));
}

TEST(Surface, RefusesBusySurfacesOtherFormatsAndRectanglesOutside)
{
    Surface target(4, 4, PixelFormat::XRGB8888());
    Surface source(2, 2, PixelFormat::XRGB8888());
    Surface other(2, 2, PixelFormat::RGB565());
    SurfaceLock lock;

    // Refused in turn: another format, a target area reaching past 4 by 4, a source area reaching
    // past 2 by 2, and a zero width.
    EXPECT_FALSE(target.Blt({0, 0, 2, 2}, other, {0, 0, 2, 2}, false));
    EXPECT_FALSE(target.Blt({3, 3, 2, 2}, source, {0, 0, 2, 2}, false));
    EXPECT_FALSE(target.Blt({0, 0, 2, 2}, source, {1, 1, 2, 2}, false));
    EXPECT_FALSE(target.Blt({0, 0, 0, 2}, source, {0, 0, 0, 2}, false));
    ASSERT_TRUE(source.Lock(&lock));
    // While the source is locked both a copy from it and a fill of it are refused.
    EXPECT_FALSE(target.Blt({0, 0, 2, 2}, source, {0, 0, 2, 2}, false));
    EXPECT_FALSE(source.Fill({0, 0, 1, 1}, 5));
    source.Unlock();

    // A 16-bit fill keeps the low half of the value, 0x1234.
    ASSERT_TRUE(other.Fill({1, 0, 1, 2}, 0xABCD1234));
    EXPECT_EQ(Row(other, 1), (std::vector<uint32_t>{0, 0x1234}));
}

TEST(HeadlessPresenter, ShowsTheFrameScaledIntoItsPlaceAndBlackAround)
{
    plat::HeadlessPresenter presenter;
    Surface frame(2, 2, PixelFormat::XRGB8888());
    Paint(frame, {1, 2, 3, 4});
    EXPECT_FALSE(presenter.Present(frame, {0, 0, 2, 2}, {0, 0, 2, 2})); // not started

    ASSERT_TRUE(presenter.Start(2, 2, PixelFormat::XRGB8888(), 6, 4));
    // The frame fills x 1 to 4 of the output, each pixel doubled both ways; columns 0 and 5 stay
    // black.
    ASSERT_TRUE(presenter.Present(frame, {0, 0, 2, 2}, {1, 0, 4, 4}));
    ASSERT_NE(presenter.Shown(), nullptr);
    EXPECT_EQ(Row(*presenter.Shown(), 0), (std::vector<uint32_t>{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(Row(*presenter.Shown(), 3), (std::vector<uint32_t>{0, 3, 3, 4, 4, 0}));
    EXPECT_EQ(frame.LockCount(), 0);
}
