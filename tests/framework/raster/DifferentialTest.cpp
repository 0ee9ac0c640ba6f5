#include "RasterTestSupport.h"
#include "ReferenceFiller.h"

#include "framework/raster/SWTriFillerTable.h"
#include "framework/raster/SWTriFillers.h"
#include "framework/raster/SWTriVectorised.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>

using namespace rastertest;

namespace {

constexpr int kCanvas = 32;
constexpr int kTrianglesPerFiller = 300;
constexpr int kTextureWidth = 7, kTextureHeight = 5;

class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    uint32_t Bits() { return uint32_t(engine_()); }
    int32_t Range(int32_t lo, int32_t hi) { return lo + int32_t(Bits() % uint32_t(hi - lo + 1)); } // inclusive
    bool OneIn(int n) { return Bits() % uint32_t(n) == 0; }

    // A channel value 0-255 that often sits on a threshold of the fillers.
    uint32_t Channel()
    {
        static constexpr uint32_t kEdges[] = {0, 1, 7, 8, 9, 127, 128, 239, 240, 241, 254, 255};
        return OneIn(2) ? kEdges[Bits() % std::size(kEdges)] : Bits() & 0xFF;
    }
    uint32_t Argb() { return Channel() << 24 | Channel() << 16 | Channel() << 8 | Channel(); }

private:
    std::mt19937 engine_;
};

// A position in 16.16 inside the canvas, sometimes on a whole or half pixel.
int32_t Position(Random& rnd, int32_t lo, int32_t hi)
{
    int32_t p = rnd.Range(lo, hi);
    if (rnd.OneIn(4))
        p &= rnd.OneIn(2) ? ~0xFFFF : ~0x7FFF;
    return std::max(p, lo);
}

SWTri_FixedVertex RandomVertex(Random& rnd, int32_t x0, int32_t y0, int32_t size)
{
    const uint32_t c = rnd.Argb();
    SWTri_FixedVertex v{Position(rnd, x0, x0 + size), Position(rnd, y0, y0 + size), int32_t((c >> 24) << 16),
                        int32_t(c & 0xFF0000), int32_t((c & 0xFF00) << 8), int32_t((c & 0xFF) << 16),
                        rnd.Range(-2 << 16, (kTextureWidth + 2) << 16), rnd.Range(-2 << 16, (kTextureHeight + 2) << 16)};
    return v;
}

// Large, small and sliver triangles, small ones textured at the texture's own size or twice it
// (a texel or half a texel a pixel along a texture row) and large ones of one colour, all
// inside the canvas.
void RandomTriangle(Random& rnd, SWTri_FixedVertex* tri)
{
    const int32_t full = kCanvas << 16;
    const int kind = rnd.Range(0, 5);
    const int32_t size = kind == 0 ? full : rnd.Range(1 << 16, 6 << 16);
    const int32_t x0 = rnd.Range(0, full - size), y0 = rnd.Range(0, full - size);
    for (int i = 0; i < 3; ++i)
        tri[i] = RandomVertex(rnd, x0, y0, size);
    if (kind == 5) {
        for (int i = 0; i < 3; ++i) {
            tri[i].x = Position(rnd, 0, full);
            tri[i].y = Position(rnd, 0, full);
            tri[i].a = tri[0].a;
            tri[i].r = tri[0].r;
            tri[i].g = tri[0].g;
            tri[i].b = tri[0].b;
        }
    }
    if (kind == 4) {
        const int32_t du = rnd.Range(-1 << 16, 2 << 16) - x0, dv = rnd.Range(-1 << 16, 1 << 16) - y0;
        const int shift = rnd.Range(0, 1); // or half a texel a pixel
        for (int i = 0; i < 3; ++i) {
            tri[i].u = (tri[i].x >> shift) + du;
            tri[i].v = tri[i].y + dv;
        }
    }
    if (kind == 3) { // a sliver: two vertices a few units apart in y
        tri[1].y = std::clamp(tri[0].y + rnd.Range(-3, 3), 0, full);
        if (rnd.OneIn(2))
            tri[1].u = tri[0].u + rnd.Range(-100000, 100000);
    }
}

struct FillerUnderTest {
    int index;
    SWTri_FillerFn filler;
    reference::Filler flags;
};

// Every distinct filler of the table, with the format and bits of the first slot it serves.
std::vector<FillerUnderTest> DistinctFillers()
{
    static constexpr SWTri_Format kFormats[4] = {SWTri_Format::ARGB8888, SWTri_Format::RGB888,
                                                 SWTri_Format::RGB565, SWTri_Format::RGB555};
    std::vector<FillerUnderTest> out;
    std::set<SWTri_FillerFn> seen = {nullptr, &SWTri_NoFill};
    for (int index = 0; index < 128; ++index) {
        const SWTri_FillerFn f = SWTri_Fillers()[size_t(index)];
        if (!seen.insert(f).second)
            continue;
        out.push_back({index, f,
                       {kFormats[index >> 5], bool(index & 16), bool(index & 8), bool(index & 4), bool(index & 2),
                        bool(index & 1)}});
    }
    return out;
}

std::string Describe(const SWTri_FixedVertex* tri)
{
    std::ostringstream s;
    for (int i = 0; i < 3; ++i)
        s << "(" << tri[i].x << "," << tri[i].y << " a" << tri[i].a << " r" << tri[i].r << " g" << tri[i].g << " b"
          << tri[i].b << " u" << tri[i].u << " v" << tri[i].v << ") ";
    return s.str();
}

} // namespace

// Plain code, 256-bit and 512-bit vectors (each as far as the processor goes).
class SWTriDifferential : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { SWTri_LimitVectors(GetParam()); }
    void TearDown() override { SWTri_LimitVectors(512); }
};

TEST_P(SWTriDifferential, EveryFillerMatchesTheReferenceBitForBit)
{
    const std::vector<FillerUnderTest> fillers = DistinctFillers();
    EXPECT_EQ(fillers.size(), 55u);
    for (const FillerUnderTest& f : fillers) {
        Random rnd(uint32_t(1000 + f.index));
        std::vector<uint32_t> texels(kTextureWidth * kTextureHeight);
        for (uint32_t& t : texels)
            t = rnd.Argb();
        const SWTri_TextureInfo texture{texels.data(), kTextureWidth, kTextureWidth * kTextureHeight};
        int mismatches = 0;
        for (int n = 0; n < kTrianglesPerFiller && mismatches < 3; ++n) {
            SWTri_FixedVertex tri[3];
            RandomTriangle(rnd, tri);
            const SWTri_ConstColor k{int32_t(rnd.Channel()), int32_t(rnd.Channel()), int32_t(rnd.Channel()),
                                     int32_t(rnd.Channel())};
            Canvas ours(f.flags.format, kCanvas, kCanvas);
            for (int y = 0; y < kCanvas; ++y)
                for (int x = 0; x < kCanvas; ++x)
                    ours.Set(x, y, rnd.Argb());
            Canvas theirs = ours;
            f.filler(tri, ours.Origin(), ours.Pitch(), &texture, &k);
            reference::Fill(f.flags, tri, theirs.Origin(), theirs.Pitch(), &texture, &k);
            if (ours.Bytes() != theirs.Bytes()) {
                ++mismatches;
                ADD_FAILURE() << "filler at index " << f.index << ", triangle " << n << ": " << Describe(tri)
                              << " K(" << k.a << "," << k.r << "," << k.g << "," << k.b << ")";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndVectorSpans, SWTriDifferential, ::testing::Values(0, 256, 512),
                         [](const auto& info) { return info.param ? "Vectors" + std::to_string(info.param) : "Plain"; });

namespace {

// Pictures of the texture at several scales and offsets, drawn by every textured filler with
// plain spans and with each width of vectors over the same random canvas, must be the same bytes.
void ExpectScaledPicturesMatchThePlainSpans(const SWTri_TextureInfo& texture, Random& rnd)
{
    constexpr int kCanvasSide = 64;
    struct Placement {
        double scale, u0, v0; // pixels a texel; the texel at the canvas's corner
    } placements[] = {{1.0, 0.0, 0.0}, {1.0, 3.25, 2.5}, {1.5, -0.75, -0.5}, {2.0, 0.0, 0.0},
                      {2.0, 11.6, 7.3}, {3.7, -1.2, 8.1}, {1.0, 20.0, 10.5}, {1.25, 0.4, 0.0}};
    for (const FillerUnderTest& f : DistinctFillers()) {
        if (!f.flags.T)
            continue;
        for (const Placement& p : placements) {
            // A quad over the canvas whose u and v step 1 / scale texels a pixel.
            auto vertex = [&](int x, int y) {
                const auto at = [](double v) { return int32_t(std::lround(v * 65536)); };
                return SWTri_FixedVertex{at(x), at(y), 200 << 16, 180 << 16, 255 << 16, 90 << 16,
                                         at(p.u0 + x / p.scale), at(p.v0 + y / p.scale)};
            };
            const SWTri_FixedVertex quad[2][3] = {{vertex(0, 0), vertex(kCanvasSide, 0), vertex(0, kCanvasSide)},
                                                  {vertex(kCanvasSide, 0), vertex(kCanvasSide, kCanvasSide),
                                                   vertex(0, kCanvasSide)}};
            const SWTri_ConstColor k{230, 250, 128, 64};
            Canvas plain(f.flags.format, kCanvasSide, kCanvasSide);
            for (int y = 0; y < kCanvasSide; ++y)
                for (int x = 0; x < kCanvasSide; ++x)
                    plain.Set(x, y, rnd.Argb());
            const Canvas before = plain;
            SWTri_LimitVectors(0);
            for (const auto& tri : quad)
                f.filler(tri, plain.Origin(), plain.Pitch(), &texture, &k);
            for (int bits : {256, 512}) {
                Canvas vectors = before;
                SWTri_LimitVectors(bits);
                for (const auto& tri : quad)
                    f.filler(tri, vectors.Origin(), vectors.Pitch(), &texture, &k);
                EXPECT_TRUE(vectors.Bytes() == plain.Bytes())
                    << "filler at index " << f.index << ", " << bits << "-bit vectors, " << p.scale
                    << " pixels a texel from " << p.u0 << "," << p.v0;
            }
            SWTri_LimitVectors(512);
        }
    }
}

} // namespace

TEST(SWTriVectorSpans, ScaledPicturesMatchThePlainSpans)
{
    // Pictures drawn at a texel a pixel or finer, from inside the texture, across its left and
    // top edges and down to its last rows, where the vector spans load rows of texels instead of
    // gathering them: every textured filler, vector against plain spans. Random
    // texels, and white ones whose filtered sums are the largest the filter makes.
    constexpr int kWidth = 40, kHeight = 12;
    Random rnd(77);
    std::vector<uint32_t> randomTexels(kWidth * kHeight), whiteTexels(kWidth * kHeight, 0xFFFFFFFF);
    for (uint32_t& t : randomTexels)
        t = rnd.Argb();
    for (const std::vector<uint32_t>* texels : {&randomTexels, &whiteTexels})
        ExpectScaledPicturesMatchThePlainSpans({texels->data(), kWidth, kWidth * kHeight}, rnd);
}
