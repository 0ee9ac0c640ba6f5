// A sprite drawn again walks its sprite runs rather than its display-format words: the pixels
// must be those of the first draw, on every surface format, cut at every edge, mirrored or not,
// and a picture changed between draws must not be drawn from runs made before the change. The
// runs' rows alone must give each pixel's own blend, in vectors and in plain code.
#include "DisplayFixtures.h"
#include "PictureChanges.h"

#include "framework/graphics/SpriteRuns.h"
#include "framework/graphics/SurfaceRows.h"

#include <functional>
#include <random>

using namespace NubraTest;

namespace {

const plat::PixelFormat kFormats[] = {plat::PixelFormat::XRGB8888(), plat::PixelFormat::XBGR8888(),
                                      plat::PixelFormat::RGB565(), plat::PixelFormat::RGB555(),
                                      plat::PixelFormat::BGR565()};
const Color kWhite(255, 255, 255, 255);
constexpr int kWidth = 41, kHeight = 6; // odd, and wider than the sixteen-pixel groups
const Point kAt(7, 3);

// The share of runs of each kind, in percent, and the longest partly transparent run.
struct Mix {
    const char* name;
    int clear, opaque;
    int longestPartial;
};

const Mix kMixes[] = {
    {"mostly opaque", 10, 85, 2},   {"mostly clear", 85, 10, 2},      {"edges", 35, 40, 4},
    {"long translucent runs", 20, 20, 30}, {"translucent only", 0, 0, kWidth},
};

// Runs of 1 to 12 pixels (partial ones up to the mix's longest) of random colours and alphas;
// the last pixel is partly transparent, so that even a cut that leaves none out takes the
// blend roads.
std::vector<uint32_t> Sprite(const Mix& mix, uint32_t seed, int width = kWidth, int height = kHeight)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels;
    while (pixels.size() < size_t(width) * size_t(height)) {
        const int pick = int(random() % 100);
        const bool clear = pick < mix.clear, opaque = !clear && pick < mix.clear + mix.opaque;
        const int length = 1 + int(random() % uint32_t(clear || opaque ? 12 : mix.longestPartial));
        for (int k = 0; k < length; ++k) {
            const uint32_t alpha = clear ? 0 : opaque ? 255 : 1 + random() % 254;
            pixels.push_back(alpha << 24 | (random() & 0xFFFFFF));
        }
    }
    pixels.resize(size_t(width) * size_t(height));
    pixels.back() = 0x80C0A060;
    return pixels;
}

// A draw of part of the sprite at kAt, cut to `cut` of it.
using Road = std::function<void(DDImage& screen, MemoryImage& sprite, const Rect& cut)>;

struct NamedRoad {
    const char* name;
    Road draw;
};

Rect Placed(const Rect& cut) { return Rect(kAt.x + cut.x, kAt.y + cut.y, cut.width, cut.height); }

const NamedRoad kRoads[] = {
    {"blit", [](DDImage& s, MemoryImage& m, const Rect& cut) { s.Blt(&m, kAt.x, kAt.y, cut, kWhite, DRAWMODE_NORMAL); }},
    {"mirrored blit", [](DDImage& s, MemoryImage& m, const Rect& cut) { s.NormalBltMirror(&m, kAt.x, kAt.y, cut, kWhite); }},
    // The same-size stretch of the whole sprite, cut by the clipping rectangle.
    {"same-size stretch",
     [](DDImage& s, MemoryImage& m, const Rect& cut) {
         s.StretchBlt(&m, Placed(Rect(0, 0, kWidth, kHeight)), Rect(0, 0, kWidth, kHeight), Placed(cut), kWhite,
                      DRAWMODE_NORMAL, true);
     }},
    {"mirrored same-size stretch",
     [](DDImage& s, MemoryImage& m, const Rect& cut) {
         s.StretchBltMirror(&m, Placed(Rect(0, 0, kWidth, kHeight)), Rect(0, 0, kWidth, kHeight), Placed(cut), kWhite,
                            DRAWMODE_NORMAL, true);
     }},
};

// The whole sprite, and cuts at each edge and at all four.
const Rect kCuts[] = {
    Rect(0, 0, kWidth, kHeight), Rect(5, 0, kWidth - 5, kHeight), Rect(0, 0, kWidth - 9, kHeight),
    Rect(0, 2, kWidth, kHeight - 2), Rect(0, 0, kWidth, kHeight - 3), Rect(3, 1, kWidth - 20, kHeight - 2),
    Rect(17, 0, 1, kHeight),
};

struct SpriteRunsTest : DisplayTest {
    DDImage* screen = nullptr;

    void StartFormat(const plat::PixelFormat& format)
    {
        Start(format);
        screen = display->GetScreenImage();
    }
    // A background of varied colours under and around the sprite.
    void Paint()
    {
        for (int y = 0; y < kAt.y + kHeight + 1; ++y)
            for (int x = 0; x < kAt.x + kWidth + 1; ++x)
                display->drawSurface->Fill({x, y, 1, 1}, uint32_t(x * 0x3B1D5 + y * 0x72C9E3 + 0x1234567));
    }
    std::vector<uint32_t> Area() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < kAt.y + kHeight + 1; ++y)
            for (int x = 0; x < kAt.x + kWidth + 1; ++x)
                out.push_back(display->drawSurface->PixelAt(x, y));
        return out;
    }
    // The area after one draw over the background.
    std::vector<uint32_t> Drawn(MemoryImage& sprite, const Road& road, const Rect& cut)
    {
        Paint();
        road(*screen, sprite, cut);
        return Area();
    }
    std::unique_ptr<MemoryImage> Image(const std::vector<uint32_t>& pixels) { return MemoryPicture(pixels, kWidth); }
    static bool HasSpriteRuns(const MemoryImage& image) { return image.spriteRuns32 || image.spriteRuns16; }
};

} // namespace

TEST_F(SpriteRunsTest, ASpriteDrawnAgainGivesThePixelsOfItsFirstDraw)
{
    uint32_t seed = 1;
    for (const plat::PixelFormat& format : kFormats) {
        StartFormat(format);
        for (const Mix& mix : kMixes)
            for (const NamedRoad& road : kRoads)
                for (const Rect& cut : kCuts) {
                    auto sprite = Image(Sprite(mix, seed++));
                    const std::vector<uint32_t> first = Drawn(*sprite, road.draw, cut);
                    ASSERT_FALSE(HasSpriteRuns(*sprite)) << "a sprite drawn once keeps no sprite runs";
                    const std::vector<uint32_t> again = Drawn(*sprite, road.draw, cut);
                    ASSERT_TRUE(HasSpriteRuns(*sprite)) << road.name;
                    EXPECT_EQ(again, first) << format.bitsPerPixel << "-bit " << format.redMask << ", " << mix.name
                                            << ", " << road.name << ", cut " << cut.x << "," << cut.y << " "
                                            << cut.width << "x" << cut.height;
                }
    }
}

TEST_F(SpriteRunsTest, APictureChangedBetweenDrawsIsDrawnAsItIsNow)
{
    std::vector<fixtures::PictureChange> changes = fixtures::NewPixels(kWidth, kHeight);
    changes.push_back({"drawn into", [](MemoryImage& m, const std::vector<uint32_t>&) {
                           m.FillRect(Rect(2, 1, 9, 3), Color(9, 200, 40, 140), DRAWMODE_NORMAL);
                       }});
    const std::vector<uint32_t> before = Sprite(kMixes[2], 7), after = Sprite(kMixes[3], 8);
    for (const plat::PixelFormat& format : {plat::PixelFormat::XRGB8888(), plat::PixelFormat::RGB565()})
        for (const fixtures::PictureChange& change : changes)
            for (const NamedRoad& road : kRoads) {
                StartFormat(format);
                const Rect whole(0, 0, kWidth, kHeight);
                auto sprite = Image(before);
                Drawn(*sprite, road.draw, whole);
                Drawn(*sprite, road.draw, whole); // makes its sprite runs
                change.apply(*sprite, after);
                auto fresh = Image(before); // changed alike, never drawn before
                change.apply(*fresh, after);
                const std::vector<uint32_t> expected = Drawn(*fresh, road.draw, whole);
                EXPECT_EQ(Drawn(*sprite, road.draw, whole), expected)
                    << format.bitsPerPixel << "-bit, " << change.name << ", " << road.name << ", first draw after";
                EXPECT_EQ(Drawn(*sprite, road.draw, whole), expected)
                    << format.bitsPerPixel << "-bit, " << change.name << ", " << road.name << ", drawn again";
            }
}

namespace {

// Every cut of every row of sprites of each mix, one narrower than a group, drawn from their runs
// between guard pixels, against over(word, d) on each pixel of the cut.
template <typename Pixel, typename Over, typename PixelOver>
void ExpectEveryCutBlendedPixelByPixel(const Over& over, const PixelOver& pixelOver, const std::string& name)
{
    constexpr int kGuard = kEdgeGroupWidth;
    uint32_t seed = 40;
    for (const int width : {kWidth, 5})
        for (const Mix& mix : kMixes) {
            const std::vector<uint32_t> sprite = Sprite(mix, seed++, width);
            const SpriteRuns<Pixel> runs(sprite.data(), width, kHeight);
            std::mt19937 random(seed);
            for (int y = 0; y < kHeight; ++y)
                for (int from = 0; from < width; ++from)
                    for (int count = 1; from + count <= width; ++count)
                        for (const bool mirrored : {false, true}) {
                            std::vector<Pixel> drawn(size_t(count + 2 * kGuard));
                            for (Pixel& p : drawn)
                                p = Pixel(random());
                            std::vector<Pixel> expected = drawn;
                            for (int i = 0; i < count; ++i) {
                                Pixel& d = expected[size_t(kGuard + (mirrored ? count - 1 - i : i))];
                                d = pixelOver(sprite[size_t(y * width + from + i)], d);
                            }
                            if (mirrored)
                                runs.template DrawRow<true>(y, from, count, drawn.data() + kGuard, over);
                            else
                                runs.template DrawRow<false>(y, from, count, drawn.data() + kGuard, over);
                            ASSERT_EQ(drawn, expected) << name << ", " << mix.name << ", " << width << " wide, row " << y
                                                       << ", columns " << from << " + " << count
                                                       << (mirrored ? ", mirrored" : "");
                        }
        }
}

} // namespace

TEST(SpriteRunsRows, EveryCutGivesEachPixelItsOwnBlendInVectorsAndPlainCode)
{
    // 5-6-5 and 5-5-5 with the run blit's 5-bit weights; 8-bit ones, as the mirrored stretch
    // blends, on 5-6-5 and on a layout with red lowest.
    const SurfaceRows::Fields16 layouts16[] = {{{0xF800, 0x7E0, 0x1F}, 5}, {{0x7C00, 0x3E0, 0x1F}, 5},
                                               {{0xF800, 0x7E0, 0x1F}, 8}, {{0x1F, 0x7E0, 0xF800}, 8}};
    for (const int bits : {256, 128, 0}) {
        const std::string width = std::to_string(bits) + "-bit vectors";
        ExpectEveryCutBlendedPixelByPixel<uint32_t>(SurfaceRows::Over32{bits}, SurfaceRows::OverPixel, "x888, " + width);
        for (const SurfaceRows::Fields16& fields : layouts16) {
            const SurfaceRows::Over16 over{fields, bits};
            const auto pixelOver = [&fields](uint32_t s, uint16_t d) { return fields.Over(s, d); };
            ExpectEveryCutBlendedPixelByPixel<uint16_t>(over, pixelOver,
                                                        "red " + std::to_string(fields.masks[0]) + ", "
                                                            + std::to_string(fields.weightBits) + "-bit weights, " + width);
        }
    }
}
