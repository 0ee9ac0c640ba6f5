/*
 * Renders a line of words in one bold sans face as premultiplied RGBA, with a fill, an outline and
 * a drop shadow. Letter picks a pixel size and rasterises grey coverage through Coverage, then
 * widens that coverage by the outline radius with Grow. It composites each pixel from three layers
 * with Over: the widened coverage shifted down-right in translucent black, the widened coverage in
 * the outline colour, and the plain coverage in the fill colour.
 */
#include "tools/artmaker/Lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "tools/artmaker/EmojiStrike.h"
#include "tools/artmaker/FreeTypeFace.h"

namespace art {

namespace {

constexpr const char* kFace = "Liberation Sans:style=Bold";
// The shadow falls down and right by this share of the outline, and is this dark.
constexpr float kShadowShift = 0.8f;
constexpr float kShadowAlpha = 0.45f;

// The largest coverage within `radius` of each pixel: the letters grown by the outline.
std::vector<float> Grow(const std::vector<float>& coverage, int width, int height, int radius)
{
    std::vector<float> grown(coverage.size(), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float most = 0.0f;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    // The rim pixel counts by how much of it lies within the radius.
                    const float reach = std::clamp(float(radius) + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    // For radius 2, a neighbour 2 across counts at 0.5, one 2 across and 1 down
                    // counts at about 0.26, and the corner at 2, 2 does not count at all.
                    most = std::max(most, coverage[size_t(sy) * size_t(width) + size_t(sx)] * reach);
                }
            grown[size_t(y) * size_t(width) + size_t(x)] = most;
        }
    return grown;
}

// Straight colour `c` at coverage `a` over the premultiplied pixel.
void Over(float* pixel, Rgba c, float a)
{
    // The shadow's alpha of 0.45 at full coverage gives alpha 0.45, and the pixel keeps 0.55 of
    // what lay under it.
    const float alpha = c.a * a;
    pixel[0] = c.r * alpha + pixel[0] * (1 - alpha);
    pixel[1] = c.g * alpha + pixel[1] * (1 - alpha);
    pixel[2] = c.b * alpha + pixel[2] * (1 - alpha);
    pixel[3] = alpha + pixel[3] * (1 - alpha);
}

} // namespace

struct Lettering::Impl : FreeTypeFace {};

Lettering::Lettering(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Lettering::~Lettering() = default;

std::unique_ptr<Lettering> Lettering::Open(std::string& error)
{
    const std::string path = FindFamilyFile(kFace);
    if (path.empty()) {
        error = std::string("the face '") + kFace + "' is not installed";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0 || FT_New_Face(impl->library, path.c_str(), 0, &impl->face) != 0) {
        error = "cannot open " + path;
        return nullptr;
    }
    return std::unique_ptr<Lettering>(new Lettering(std::move(impl)));
}

std::vector<float> Lettering::Coverage(const std::string& words, int pixelSize, int margin, int& width, int& height)
{
    FT_Face face = impl_->face;
    // A width of 0 makes FreeType use the height for both. The size metrics are 26.6 fixed point,
    // so shifting by 6 drops the fraction, and the descender is negative, hence the negation.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int descent = int(-face->size->metrics.descender >> 6);
    int advance = 0;
    // Each byte is taken as a character code from 0 to 255. A glyph that fails to load adds no
    // width here and is skipped when drawing as well.
    for (unsigned char c : words)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            advance += int(face->glyph->advance.x >> 6);
    width = advance + 2 * margin;
    height = ascent + descent + 2 * margin;
    std::vector<float> coverage(size_t(width) * size_t(height), 0.0f);
    int pen = margin;
    for (unsigned char c : words) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        for (int row = 0; row < int(glyph->bitmap.rows); ++row)
            for (int col = 0; col < int(glyph->bitmap.width); ++col) {
                // The baseline sits at margin + ascent, and bitmap_top counts rows above it.
                const int x = pen + glyph->bitmap_left + col, y = margin + ascent - glyph->bitmap_top + row;
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                float& at = coverage[size_t(y) * size_t(width) + size_t(x)];
                // Where glyph bitmaps overlap, the larger coverage is kept rather than summing
                // past 1.
                at = std::max(at, float(glyph->bitmap.buffer[row * glyph->bitmap.pitch + col]) / 255.0f);
            }
        pen += int(glyph->advance.x >> 6);
    }
    return coverage;
}

LetteredLine Lettering::Letter(const std::string& words, int width, int height, Rgba fill, Rgba outlineColour, int outline)
{
    // With outline 4, shift is lround(3.2) + 1 = 4 and margin is 8, so the shifted shadow of the
    // widened letters stays inside the margin.
    const int shift = int(std::lround(outline * kShadowShift)) + 1;
    const int margin = outline + shift;
    // The face's line height fills the box, or its width when the words are long.
    int size = std::max(4, height - 2 * margin);
    int w = 0, h = 0;
    // This first call only measures: its coverage is thrown away, and only w decides whether the
    // size must shrink.
    Coverage(words, size, margin, w, h);
    if (w > width)
        size = std::max(4, size * (width - 2 * margin) / std::max(1, w - 2 * margin));
    const std::vector<float> letters = Coverage(words, size, margin, w, h);
    const std::vector<float> ringed = Grow(letters, w, h, outline);
    LetteredLine line{w, h, std::vector<float>(size_t(w) * size_t(h) * 4, 0.0f)};
    const Rgba shadow{0, 0, 0, kShadowAlpha};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            float* pixel = &line.pixels[at * 4];
            // The first shift rows and columns have no shadow source and get no shadow.
            if (x >= shift && y >= shift)
                Over(pixel, shadow, ringed[size_t(y - shift) * size_t(w) + size_t(x - shift)]);
            Over(pixel, outlineColour, ringed[at]);
            Over(pixel, fill, letters[at]);
        }
    return line;
}

} // namespace art
