/*
 * Checks that the row-blit filler table writes exactly the same bytes as the plain filler table
 * for textured quads. MakeTexture fills random texels whose alphas fall in one chosen class and
 * derives the texture's alpha flags from them. Strip lays a Quad out as a four-vertex strip, and
 * ExpectSamePixels draws it through each table onto identical noise canvases, then compares bytes
 * and guard. The parameterised fixture covers two formats, five alpha classes, and vectorised
 * spans on or off; that global switch is set in SetUp and restored in TearDown.
 */
#include "RasterTestSupport.h"

#include "framework/raster/SWTri.h"
#include "framework/raster/SWTriRowBlit.h"
#include "framework/raster/SWTriVectorised.h"

#include <gtest/gtest.h>

#include <random>

using namespace rastertest;

namespace {

// Texel alphas the filler treats apart: clear (up to 8), blended, nearly opaque (240 up), opaque.
enum class Alphas { Opaque, ClearOrOpaque, Blended, NearlyOpaque, Mixed };

// The random generator is shared with the caller, so every texture and noise canvas in a test
// comes from one seeded sequence.
FakeTexture MakeTexture(int width, int height, Alphas alphas, std::mt19937& random)
{
    FakeTexture texture(width, height);
    auto alpha = [&]() -> uint32_t {
        switch (alphas) {
        case Alphas::Opaque: return 255;
        // Half the texels are opaque and half have alpha 0 to 8, all at or below the skip
        // threshold.
        case Alphas::ClearOrOpaque: return random() % 2 ? 255 : random() % 9;
        // Blended gives 9 to 239; NearlyOpaque gives 240 to 254.
        case Alphas::Blended: return 9 + random() % 231;
        case Alphas::NearlyOpaque: return 240 + random() % 15;
        default: return random() % 256;
        }
    };
    for (uint32_t& texel : texture.texels)
        texel = alpha() << 24 | (random() & 0xFFFFFF);
    // Flags come from the texels themselves, so the driver's filler choice matches the content.
    // Blended never sets transparency, while ClearOrOpaque usually sets both flags because alphas
    // 1 to 8 count as partial.
    for (uint32_t texel : texture.texels) {
        texture.transparency = texture.transparency || texel >> 24 == 0;
        texture.partialAlpha = texture.partialAlpha || (texel >> 24 != 0 && texel >> 24 != 255);
    }
    return texture;
}

// A picture's source rectangle placed at (x, y), scaled, as the memory image lays out its strip.
struct Quad {
    float x, y;
    SWTri_Rect src;
    float scale = 1.0f;
};

// Texture coordinates are the source rectangle normalised by texture size. The half-pixel offset
// places corners so that at scale 1, pixel centres fall on texel centres. Vertices go in strip
// order: top-left, top-right, bottom-left, bottom-right.
std::vector<SWTri_Vertex> Strip(const Quad& q, const FakeTexture& texture)
{
    const float w = float(texture.width), h = float(texture.height);
    const float left = float(q.src.x) / w, right = float(q.src.x + q.src.w) / w;
    const float top = float(q.src.y) / h, bottom = float(q.src.y + q.src.h) / h;
    const float x0 = q.x - 0.5f, y0 = q.y - 0.5f, x1 = x0 + float(q.src.w) * q.scale, y1 = y0 + float(q.src.h) * q.scale;
    return {{x0, y0, left, top, 0xFFFFFFFF}, {x1, y0, right, top, 0xFFFFFFFF},
            {x0, y1, left, bottom, 0xFFFFFFFF}, {x1, y1, right, bottom, 0xFFFFFFFF}};
}

// Random background, so pixels the two tables leave alone and pixels they write both show in the
// comparison.
Canvas Noise(SWTri_Format format, std::mt19937& random)
{
    Canvas canvas(format, 48, 40);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            canvas.Set(x, y, uint32_t(random()));
    return canvas;
}

// Draws the quad through the plain fillers and through the row blits onto the same noise.
void ExpectSamePixels(SWTri_Format format, FakeTexture& texture, const Quad& quad, const SWTri_Rect& clip,
                      std::mt19937& random)
{
    // routed is a copy of plain, so the two runs start from the same bytes.
    Canvas plain = Noise(format, random), routed = plain;
    const std::vector<SWTri_Vertex> strip = Strip(quad, texture);
    // Only the table differs; texture, flags and clip are the same, with vertex colours off.
    for (auto [canvas, table] : {std::pair{&plain, &SWTri_Fillers()}, std::pair{&routed, &SWTri_RowBlitFillers()}})
        SWTri_DrawTriangles(strip.data(), 4, &texture, SWTri_Color::White, 0, clip, canvas->Dest(), false, false, *table);
    ASSERT_EQ(plain.Bytes(), routed.Bytes()) << "at " << quad.x << ", " << quad.y << " source " << quad.src.x << ", "
                                             << quad.src.y << " " << quad.src.w << " x " << quad.src.h << " scale "
                                             << quad.scale << " clip " << clip.x << ", " << clip.y << " " << clip.w
                                             << " x " << clip.h;
    ASSERT_TRUE(routed.GuardIntact());
}

class RowBlit : public ::testing::TestWithParam<std::tuple<SWTri_Format, Alphas, bool>> {
protected:
    // The vectorised-span switch is global, so each parameter sets it before drawing.
    void SetUp() override { SWTri_SetVectorisedSpans(std::get<2>(GetParam())); }
    // Restored to on, so later tests do not inherit a plain setting.
    void TearDown() override { SWTri_SetVectorisedSpans(true); }
    SWTri_Format Format() const { return std::get<0>(GetParam()); }
    Alphas Kind() const { return std::get<1>(GetParam()); }
    std::mt19937 random{12345};
};

// Odd sizes, sub-rectangles of the picture, and a clip that cuts each edge in turn and all four.
TEST_P(RowBlit, UnscaledPicturesClippedAtEveryEdgeKeepTheFillersPixels)
{
    FakeTexture texture = MakeTexture(37, 23, Kind(), random);
    const SWTri_Rect whole{0, 0, 48, 40};
    // Clips: whole canvas; cut at the left, right, top and bottom; and one cutting all four edges.
    const SWTri_Rect clips[] = {whole, {9, 0, 39, 40}, {0, 0, 20, 40}, {0, 7, 48, 33}, {0, 0, 48, 15}, {5, 6, 17, 9}};
    // Sources include one-column and one-row slices and rectangles not starting at the origin.
    const SWTri_Rect sources[] = {{0, 0, 37, 23}, {3, 2, 1, 19}, {1, 1, 7, 7}, {20, 5, 17, 1}, {0, 0, 33, 16}};
    for (const SWTri_Rect& clip : clips)
        for (const SWTri_Rect& src : sources)
            for (const auto& [x, y] : {std::pair{4, 3}, std::pair{-9, -5}, std::pair{30, 25}, std::pair{0, 0}})
                ExpectSamePixels(Format(), texture, {float(x), float(y), src}, clip, random);
}

// Fractional places, slight scales and overhanging pictures, for the spans the row blits must
// leave to the fillers as much as for those they take.
TEST_P(RowBlit, PicturesAnywhereKeepTheFillersPixels)
{
    FakeTexture texture = MakeTexture(41, 29, Kind(), random);
    std::uniform_real_distribution<float> place(-20.0f, 50.0f);
    const float scales[] = {1.0f, 1.0f, 1.0f, 0.999f, 1.001f, 2.0f, 0.5f};
    for (int i = 0; i < 300; ++i) {
        const int w = 1 + int(random() % 41), h = 1 + int(random() % 29);
        // The source x is drawn from 0 to 41 - w, so the rectangle stays within the 41-wide
        // texture; y likewise within 29.
        const SWTri_Rect src{int(random() % uint32_t(42 - w)), int(random() % uint32_t(30 - h)), w, h};
        // Odd passes place x at a fraction, and even ones at whole pixels.
        const float x = i % 2 ? place(random) : float(int(place(random)));
        // Clips may start up to 4 pixels before the canvas, and their width or height may be 0.
        const SWTri_Rect clip{int(random() % 20) - 4, int(random() % 20) - 4, int(random() % 50), int(random() % 45)};
        ExpectSamePixels(Format(), texture, {x, float(int(place(random))), src, scales[i % 7]}, clip, random);
    }
}

// Only RGB888 and ARGB8888 are instantiated, so every non-RGB888 format is named 8888.
std::string CaseName(const ::testing::TestParamInfo<RowBlit::ParamType>& info)
{
    static const char* const kAlphas[] = {"opaque", "clear_or_opaque", "blended", "nearly_opaque", "mixed"};
    const auto& [format, alphas, vectorised] = info.param;
    return std::string(format == SWTri_Format::RGB888 ? "888_" : "8888_") + kAlphas[int(alphas)] +
           (vectorised ? "_vectorised" : "_plain");
}

// 2 formats, 5 alpha classes and 2 span settings make 20 parameter sets.
INSTANTIATE_TEST_SUITE_P(, RowBlit,
                         ::testing::Combine(::testing::Values(SWTri_Format::RGB888, SWTri_Format::ARGB8888),
                                            ::testing::Values(Alphas::Opaque, Alphas::ClearOrOpaque, Alphas::Blended,
                                                              Alphas::NearlyOpaque, Alphas::Mixed),
                                            ::testing::Bool()),
                         CaseName);

} // namespace
