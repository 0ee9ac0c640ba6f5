// A keyed picture copied again goes over its shown pixels, packed when it was copied before:
// every cut must copy exactly the shown pixels (alpha not 0) as display words and leave the rest
// alone, on 32 and 16 bits, and a picture changed since must be copied as it is now.
#include "DisplayFixtures.h"
#include "PictureChanges.h"

#include "framework/graphics/ShownPixels.h"

#include <functional>
#include <random>

using namespace NubraTest;

namespace {

const plat::PixelFormat kFormats[] = {plat::PixelFormat::XRGB8888(), plat::PixelFormat::RGB565()};
const Color kWhite(255, 255, 255, 255);
constexpr int kWidth = 45, kHeight = 5;
const Point kAt(6, 2);

// Runs of shown and hidden pixels of random colours, short ones and ones longer than the vector
// copies' groups.
std::vector<uint32_t> Keyed(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels;
    while (pixels.size() < size_t(kWidth) * kHeight) {
        const uint32_t alpha = random() % 2 ? 0xFF000000 : 0;
        const int length = random() % 3 ? 1 + int(random() % 7) : 8 + int(random() % 33);
        for (int k = 0; k < length; ++k)
            pixels.push_back(alpha | (random() & 0xFFFFFF));
    }
    pixels.resize(size_t(kWidth) * kHeight);
    return pixels;
}

// The whole picture, cuts at each edge and at all four, one column, one pixel.
const Rect kCuts[] = {
    Rect(0, 0, kWidth, kHeight), Rect(5, 0, kWidth - 5, kHeight), Rect(0, 0, kWidth - 9, kHeight),
    Rect(0, 2, kWidth, kHeight - 2), Rect(0, 0, kWidth, kHeight - 3), Rect(3, 1, kWidth - 20, kHeight - 2),
    Rect(17, 0, 1, kHeight), Rect(30, 3, 1, 1),
};

struct ShownPixelsTest : DisplayTest {
    DDImage* screen = nullptr;
    bool is16 = false;

    void TearDown() override { plat::SetWideKeyedRows(true); }
    void StartFormat(const plat::PixelFormat& format)
    {
        Start(format);
        screen = display->GetScreenImage();
        is16 = format.bitsPerPixel == 16;
    }
    // A background of varied colours under and around the picture.
    void Paint()
    {
        for (int y = 0; y < kAt.y + kHeight + 1; ++y)
            for (int x = 0; x < kAt.x + kWidth + 1; ++x)
                display->drawSurface->Fill({x, y, 1, 1}, uint32_t(x * 0x3B1D5 + y * 0x72C9E3 + 0x1234567));
    }
    static size_t AreaIndex(int x, int y) { return size_t(y) * size_t(kAt.x + kWidth + 1) + size_t(x); }
    std::vector<uint32_t> Area() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < kAt.y + kHeight + 1; ++y)
            for (int x = 0; x < kAt.x + kWidth + 1; ++x)
                out.push_back(display->drawSurface->PixelAt(x, y));
        return out;
    }
    // The area after one copy of the cut, over the background, where the cut lies in the picture.
    std::vector<uint32_t> Copied(MemoryImage& picture, const Rect& cut)
    {
        Paint();
        screen->Blt(&picture, kAt.x + cut.x, kAt.y + cut.y, cut, kWhite, DRAWMODE_NORMAL);
        return Area();
    }
    // The background with each shown pixel of the cut replaced by its display word.
    std::vector<uint32_t> Expected(MemoryImage& picture, const Rect& cut)
    {
        Paint();
        std::vector<uint32_t> out = Area();
        const uint32_t* native = picture.GetNativeAlphaData(display.get());
        for (int y = cut.y; y < cut.y + cut.height; ++y)
            for (int x = cut.x; x < cut.x + cut.width; ++x) {
                const size_t at = size_t(y) * kWidth + size_t(x);
                const uint32_t word = native[picture.colorIndices ? picture.colorIndices[at] : at];
                if (word >> 24 != 0)
                    out[AreaIndex(kAt.x + x, kAt.y + y)] = is16 ? word & 0xFFFF : word;
            }
        return out;
    }
    std::unique_ptr<MemoryImage> Picture(const std::vector<uint32_t>& pixels) { return MemoryPicture(pixels, kWidth); }
    bool HasShownPixels(const MemoryImage& image) const
    {
        return is16 ? image.shownPixels16 != nullptr : image.shownPixels32 != nullptr;
    }
};

} // namespace

TEST_F(ShownPixelsTest, EachCutCopiesExactlyItsShownPixels)
{
    uint32_t seed = 1;
    for (const plat::PixelFormat& format : kFormats) {
        StartFormat(format);
        for (const Rect& cut : kCuts)
            for (bool wide : {true, false}) {
                plat::SetWideKeyedRows(wide);
                auto picture = Picture(Keyed(seed++));
                const std::vector<uint32_t> expected = Expected(*picture, cut);
                const auto where = [&] {
                    return ::testing::Message() << format.bitsPerPixel << "-bit, cut " << cut.x << "," << cut.y << " "
                                                << cut.width << "x" << cut.height << (wide ? ", wide" : ", plain");
                };
                EXPECT_EQ(Copied(*picture, cut), expected) << where() << ", first copy";
                ASSERT_FALSE(HasShownPixels(*picture)) << "a picture copied once keeps no shown pixels";
                EXPECT_EQ(Copied(*picture, cut), expected) << where() << ", copied again";
                ASSERT_TRUE(HasShownPixels(*picture)) << where();
            }
    }
}

TEST_F(ShownPixelsTest, APictureChangedAfterItsShownPixelsWereMadeIsCopiedAsItIsNow)
{
    std::vector<fixtures::PictureChange> changes = fixtures::NewPixels(kWidth, kHeight);
    changes.insert(changes.end(), {
        {"filled opaque", [](MemoryImage& m, const std::vector<uint32_t>&) { m.FillRect(Rect(2, 1, 9, 3), Color(9, 200, 40), DRAWMODE_NORMAL); }},
        {"cleared", [](MemoryImage& m, const std::vector<uint32_t>&) { m.ClearRect(Rect(20, 0, 12, 4)); }},
        // Fewer pixels than a palette's entries: it always palettises, and then copies along its
        // run lengths instead.
        {"palettised", [](MemoryImage& m, const std::vector<uint32_t>&) { ASSERT_TRUE(m.Palletize()); }},
    });
    const std::vector<uint32_t> before = Keyed(7), after = Keyed(8);
    const Rect whole(0, 0, kWidth, kHeight), cut(4, 1, kWidth - 11, kHeight - 2);
    for (const plat::PixelFormat& format : kFormats)
        for (const fixtures::PictureChange& change : changes) {
            StartFormat(format);
            auto picture = Picture(before);
            Copied(*picture, whole);
            Copied(*picture, whole); // makes its shown pixels
            ASSERT_TRUE(HasShownPixels(*picture));
            change.apply(*picture, after);
            auto fresh = Picture(before); // changed alike, never copied before
            change.apply(*fresh, after);
            const std::vector<uint32_t> expected = Expected(*fresh, cut);
            EXPECT_EQ(Copied(*picture, cut), expected) << format.bitsPerPixel << "-bit, " << change.name << ", first copy after";
            EXPECT_EQ(Copied(*picture, cut), expected) << format.bitsPerPixel << "-bit, " << change.name << ", copied again";
        }
}
