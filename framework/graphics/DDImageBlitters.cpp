// The surface blitters' fills and the normal blit's roads: straight into the locked surface of
// a surface-backed image. Nothing is clipped here; the drawing context hands over rectangles
// inside both images (a rectangle that leaves either is drawn nowhere).
#include "framework/graphics/InlineCopy.h"
#include "framework/graphics/ShownPixels.h"
#include "framework/graphics/SurfaceBlitting.h"
#include "platform/KeyedRows.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace Nubra {

using namespace SurfaceBlit;

namespace {

// Replaces every pixel d of the area by f(d).
template <typename Pixel, typename F> void EachPixel(const LockedSurface& target, const Rect& area, F f)
{
    // Rows are addressed one at a time through At, so the surface's pitch between rows is
    // respected. f gets each pixel widened to 32 bits, and its result is cut back to the Pixel
    // width, so it must already fit the pixel's fields.
    for (int y = area.y; y < area.y + area.height; ++y) {
        Pixel* row = target.At<Pixel>(area.x, y);
        for (int i = 0; i < area.width; ++i)
            row[i] = Pixel(f(uint32_t(row[i])));
    }
}

// Writes one precomputed display-format value over every pixel of the area, row by row.
template <typename Pixel> void FillArea(const LockedSurface& target, const Rect& area, uint32_t value)
{
    for (int y = area.y; y < area.y + area.height; ++y)
        std::fill_n(target.At<Pixel>(area.x, y), area.width, Pixel(value));
}

template <typename Pixel>
void NormalFill(const LockedSurface& target, const Channels& channels, const Rect& area, const Color& c)
{
    // Several constants below differ by width: the opaque rounding, the premultiply bias, and the
    // rounding added when the destination is scaled.
    constexpr bool is16 = sizeof(Pixel) == 2;
    const uint32_t a = uint32_t(c.alpha);
    if (a == 255) {
        // 16-bit fields round up; 8-bit ones keep 255 x m >> 8 (254 for a full channel).
        FillArea<Pixel>(target, area, channels.Sum(c, [](const Channel& ch, uint32_t v) {
            // Worked number: with v = 255 on the 16-bit field 0xF800, (256 × 0xF800) >> 8 =
            // 0xF800, which is the whole field.
            return ((is16 ? v + 1 : v) * ch.mask >> 8) & ch.mask;
        }));
        return;
    }
    // The colour is premultiplied by its alpha before it is placed. For example, v = 255 and a =
    // 128 on 16-bit: (255 × 128 + 128) >> 8 = 128, plus 1 gives 129, and 129 × 0xF800 >> 8 masked
    // to 0xF800 gives 0x7800, or 15 of 31.
    constexpr uint32_t bias = is16 ? 128 : 127;
    const uint32_t source = channels.Sum(c, [a](const Channel& ch, uint32_t v) {
        return ((((v * a + bias) >> 8) + 1) * ch.mask >> 8) & ch.mask;
    });
    // The destination keeps (256 - a) / 256. Here a is at most 254, because 255 returned above; at
    // a = 0 the destination stays as it was.
    const uint32_t keep = 256 - a;
    // A 32-bit surface with whole-byte fields goes row by row through KeepAndAdd. Other masks and
    // every 16-bit surface take the per-pixel path below.
    if (!is16 && channels.ByteFields()) {
        for (int y = area.y; y < area.y + area.height; ++y)
            SurfaceRows::KeepAndAdd(target.At<uint32_t>(area.x, y), area.width, keep, source);
        return;
    }
    EachPixel<Pixel>(target, area, [&channels, source, keep](uint32_t d) {
        return source + channels.Sum(0, 0, 0, [d, keep](const Channel& ch, uint32_t) {
                   // Each destination field is scaled by keep / 256. On 16-bit the field's own
                   // mask is added before the shift, which rounds up: a full 0xF800 at keep 128
                   // becomes 0x7800.
                   return ((((d & ch.mask) * keep) + (is16 ? ch.mask : 0)) >> 8) & ch.mask;
               });
    });
}

// The copy road: each pixel takes the source's display-format word (its low 16 bits on a
// 16-bit surface, from `halves`). With run-length data (a keyed source) runs whose words have a top byte of 0
// are not written, which leaves out exactly the pixels of alpha 0. Plain words go through the
// keyed rows, which copy each run with vector stores: a small memcpy per run costs more.
template <typename Pixel, typename Words>
void CopyWords(const LockedSurface& target, const Words& words, const uint16_t* halves, const uint8_t* runs,
               int sourceWidth, int x, int y, const Rect& src)
{
    auto copy = [&words, halves](Pixel* out, size_t from, int count) {
        // A 32-bit surface fed from the ARGB bits copies the words as they are. A 16-bit one
        // copies the stored low halves. Every other pairing converts word by word, narrowing each
        // to Pixel.
        if constexpr (sizeof(Pixel) == 4 && std::is_same_v<Words, BitsTexels>) {
            CopyInline(out, words.bits + from, size_t(count) * 4);
        } else if constexpr (std::is_same_v<Words, BitsTexels>) {
            CopyInline(out, halves + from, size_t(count) * 2);
        } else {
            for (int i = 0; i < count; ++i)
                out[i] = Pixel(words[from + size_t(i)]);
        }
    };
    for (int row = 0; row < src.height; ++row) {
        Pixel* out = target.At<Pixel>(x, y + row);
        // Source words are row-major, so a pixel's index is row × source width + column. The run
        // table uses the same indices.
        const size_t first = size_t(src.y + row) * size_t(sourceWidth) + size_t(src.x);
        if (!runs) {
            copy(out, first, src.width);
            continue;
        }
        if constexpr (sizeof(Pixel) == 4 && std::is_same_v<Words, BitsTexels>) {
            // For both kinds of bits texels, the whole keyed row goes to one platform routine,
            // which gets the run table. The 16-bit one gets both the halves to write and the full
            // words.
            plat::CopyUnkeyed32(out, words.bits + first, src.width, 0xFF000000, 0, runs + first);
            continue;
        } else if constexpr (std::is_same_v<Words, BitsTexels>) {
            plat::CopyShowing16(out, halves + first, words.bits + first, src.width, runs + first);
            continue;
        }
        for (int col = 0; col < src.width;) {
            // A run can reach past the copied rectangle, so it is clamped to the columns left. For
            // example, a run of 10 with 4 columns left copies 4. The run's first word decides for
            // the whole run.
            const int run = std::min<int>(runs[first + size_t(col)], src.width - col);
            if (words[first + size_t(col)] >> 24 != 0)
                copy(out + col, first + size_t(col), run);
            col += run;
        }
    }
}

// A keyed copy from the source's shown pixels, all rows in one call; false, drawing nothing,
// while it has none.
bool CopyShownPixels(const LockedSurface& target, MemoryImage& source, NativeDisplay* display, int x, int y,
                     const Rect& src)
{
    // Stays false when the source has no shown pixels for this surface's pixel type. The caller
    // then falls back to the run data.
    bool copied = false;
    WithPixelType(target.Format(), [&](auto pixel) {
        using Pixel = decltype(pixel);
        if (const ShownPixels<Pixel>* shown = source.GetShownPixels<Pixel>(display)) {
            // Gets the pitch so it can step down the surface's rows itself.
            shown->Copy(target.At<Pixel>(x, y), size_t(target.Pitch()), src);
            copied = true;
        }
    });
    return copied;
}

// The option-flag road: every pixel blended by the source's own alpha, from its plain ARGB.
template <typename L> struct OptionFlagBlend {
    const Channels& channels;
    bool rgbOrder;

    uint32_t operator()(uint32_t e, uint32_t d) const
    {
        // The source's own alpha, 0 to 255, weights every blend below.
        const uint32_t ea = e >> 24;
        if constexpr (std::is_same_v<L, Bits32>) {
            if (rgbOrder) {
                // Red and blue blend together in one word (0xFF00FF) and green blends alone, as d
                // + (e - d) × ea / 256. The alpha byte of the result is left zero.
                const uint32_t rb = d & 0xFF00FF, g = d & 0xFF00;
                return ((((((e & 0xFF00FF) - rb) * ea) >> 8) + rb) & 0xFF00FF)
                       | ((((((e & 0xFF00) - g) * ea) >> 8) + g) & 0xFF00);
            }
        } else if constexpr (kSpread<L>) {
            if (rgbOrder) {
                // Rebuilds the ARGB word's colour into the layout L::Spread gives the destination,
                // so all channels blend at once. The 5-bit weight e >> 27 is the alpha's top five
                // bits.
                const uint32_t q = std::is_same_v<L, Packed565>
                                       ? ((e & 0xFC00) << 11) + ((e >> 3) & 0x1F) + ((e >> 8) & 0xF800)
                                       : ((e >> 3) & 0x1F) + ((e >> 9) & 0x7C00) + ((e & 0xF800) << 10);
                const uint32_t sd = L::Spread(d);
                return L::Fold(((((q - sd) * (e >> 27)) >> 5) + sd) & L::M);
            }
        }
        // This general path rounds each channel with m >> 1 before the final shift.
        return channels.Sum(RedOf(e), GreenOf(e), BlueOf(e), [d, ea](const Channel& ch, uint32_t ec) {
            const uint32_t m = ch.mask;
            // On 32-bit, the shift comes before multiplying by the mask, because 255 × 255 ×
            // 0xFF0000 would overflow 32 bits. A 16-bit mask is at most 0xFFFF, so 65025 × 0xFFFF
            // still fits.
            const uint32_t added = sizeof(typename L::Pixel) == 4 ? ((ec * ea) >> 8) * m : (ec * ea * m) >> 8;
            return (((d & m) * (256 - ea) + added + (m >> 1)) >> 8) & m;
        });
    }
};

// The part of a fill that lands on a readable surface; empty (zero width) when none does.
Rect FillArea(const LockedSurface& target, const Rect& rect)
{
    // An unreadable surface gets nothing. Otherwise the fill is cut to the surface's bounds, the
    // one clip on this path.
    const Rect area = target.Readable() ? rect.Intersection(target.Bounds()) : Rect();
    return area.width > 0 && area.height > 0 ? area : Rect();
}

} // namespace

void DDImage::NormalFillRect(const Rect& rect, const Color& color)
{
    LockedSurface target(*this);
    const Rect area = FillArea(target, rect);
    // FillArea returns a zero-width Rect for every empty case, so testing the width alone is
    // enough.
    if (area.width <= 0)
        return;
    // Dereferences display, so this path needs a display that is still attached.
    const Channels channels(target.Format(), *display);
    const Color c = ClampedColor(color);
    WithLayout(target.Format(), [&](auto layout) {
        NormalFill<typename decltype(layout)::Pixel>(target, channels, area, c);
    });
}

void DDImage::AdditiveFillRect(const Rect& rect, const Color& color)
{
    LockedSurface target(*this);
    const Rect area = FillArea(target, rect);
    if (area.width <= 0)
        return;
    const Channels channels(target.Format(), *display);
    const Channels::Amounts add = channels.AddAmounts(ClampedColor(color));
    // Each channel's add amount is shifted into its field, giving one word to add to every pixel.
    const uint32_t placed =
        add.red << channels.red.shift | add.green << channels.green.shift | add.blue << channels.blue.shift;
    WithLayout(target.Format(), [&](auto layout) {
        using Layout = decltype(layout);
        // Spread 16-bit layouts add with per-field masks, 32-bit byte fields add the placed word a
        // row at a time, and every other format adds field by field per pixel.
        if constexpr (kSpread<Layout>) {
            const std::array<uint16_t, 3> masks{uint16_t(channels.red.mask), uint16_t(channels.green.mask),
                                                uint16_t(channels.blue.mask)};
            for (int y = area.y; y < area.y + area.height; ++y)
                SurfaceRows::AddFields16(target.At<uint16_t>(area.x, y), area.width, masks, uint16_t(placed));
        } else if (std::is_same_v<Layout, Bits32> && channels.ByteFields()) {
            for (int y = area.y; y < area.y + area.height; ++y)
                SurfaceRows::AddConstant(target.At<uint32_t>(area.x, y), area.width, placed);
        } else {
            WithPixelType(target.Format(), [&](auto pixel) {
                EachPixel<decltype(pixel)>(target, area, [&](uint32_t d) { return channels.AddFields(d, add); });
            });
        }
    });
}

bool DDImage::BltFromSurface(DDImage* source, const plat::PixelRect& to, const plat::PixelRect& from)
{
    // GetSurface may generate a surface first, so either image can gain one here.
    plat::Surface* fromSurface = source->GetSurface();
    plat::Surface* toSurface = GetSurface();
    if (!fromSurface || !toSurface)
        return false;
    // A locked surface refuses blits: let go for the copy, and take the lock again after.
    const bool held = lockCount > 0;
    if (held)
        toSurface->Unlock();
    // Passes whether the source has transparent pixels along with it. The copy's own outcome is
    // not part of the returned value.
    toSurface->Blt(to, *fromSurface, from, source->hasTrans);
    return !held || toSurface->Lock(&surfaceDesc);
}

void DDImage::NormalBlt(Image* image, int x, int y, const Rect& srcRect, const Color& color)
{
    MemoryImage* source = BlitSource(image, *this, x, y, srcRect);
    if (!source)
        return;
    auto* surfaceSource = dynamic_cast<DDImage*>(image);
    const bool white = color == Color::White;

    // The option-flag road applies only to a white draw from a source that is not on a surface,
    // and only onto a destination that can be read back.
    if (source->optionFlag && !(surfaceSource && surfaceSource->surface) && !videoMemoryWriteOnly && white) {
        OptionFlagBlt(*source, x, y, srcRect);
        return;
    }
    if (white && !source->hasAlpha) {
        // A surface-to-surface copy is used only if this image wants video memory or the source
        // does not. Otherwise the words are copied from memory.
        if (surfaceSource && (wantsVideoMemory || !surfaceSource->wantsVideoMemory) && surfaceSource->GetSurface()) {
            BltFromSurface(surfaceSource, {x, y, srcRect.width, srcRect.height},
                           {srcRect.x, srcRect.y, srcRect.width, srcRect.height});
            return;
        }
        CopyNativeWords(*source, x, y, srcRect);
        return;
    }
    // Tinted draws and sources with alpha take the run road.
    RunBlt(*source, x, y, srcRect, color, false);
}

void DDImage::CopyNativeWords(MemoryImage& source, int x, int y, const Rect& srcRect)
{
    LockedSurface target(*this);
    if (!target.Readable())
        return;
    // A keyed source first tries its shown pixels. Without those it needs run data, and without
    // run data nothing is drawn.
    if (source.hasTrans && CopyShownPixels(target, source, display, x, y, srcRect))
        return;
    const uint8_t* runs = source.hasTrans ? source.GetRLAlphaData() : nullptr;
    if (source.hasTrans && !runs)
        return;
    // A 16-bit surface copies the words' low halves, kept beside them: half the reading.
    const uint16_t* halves = target.Is16() && !source.colorIndices ? source.GetNativeLowHalves(display) : nullptr;
    // Indexed sources skip the halves. A 16-bit surface whose other sources have no halves draws
    // nothing.
    if (target.Is16() && !source.colorIndices && !halves)
        return;
    WithNativeWords(source, display, [&](const auto& words) {
        WithPixelType(target.Format(), [&](auto pixel) {
            CopyWords<decltype(pixel)>(target, words, halves, runs, source.width, x, y, srcRect);
        });
    });
}

void DDImage::OptionFlagBlt(MemoryImage& source, int x, int y, const Rect& srcRect)
{
    LockedSurface target(*this);
    if (!target.Usable())
        return;
    // Needs either a colour table or ARGB bits to read texels from. Otherwise nothing is drawn.
    if (!source.colorTable && !source.GetBits())
        return;
    const Channels channels(target.Format(), *display);
    WithLayout(target.Format(), [&](auto layout) {
        using L = decltype(layout);
        using Pixel = typename L::Pixel;
        // The blend is built once per layout and reused for every pixel.
        const OptionFlagBlend<L> blend{channels, display->rgbOrder};
        WithTexels(source, [&](const auto& texels) {
            for (int row = 0; row < srcRect.height; ++row) {
                Pixel* out = target.At<Pixel>(x, y + row);
                const size_t first = size_t(srcRect.y + row) * size_t(source.width) + size_t(srcRect.x);
                // Each destination pixel is read back and replaced by its blend with the source
                // texel, so the surface must hold valid pixels.
                for (int col = 0; col < srcRect.width; ++col)
                    out[col] = Pixel(blend(texels[first + size_t(col)], out[col]));
            }
        });
    });
}

} // namespace Nubra
