#include "framework/graphics/BlendRows.h"

#include "platform/CpuFeatures.h"

#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BLEND_ROWS_AVX2 1
#include <immintrin.h>
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#endif

namespace Nubra {

namespace {

#if defined(__SSE2__)

// Each group of four is one 128-bit word; unpacked, a pixel's channels are the
// 16-bit lanes blue, green, red, alpha, two pixels a register.

const __m128i kOpaqueAlpha = _mm_set1_epi32(int(0xFF000000u));
const __m128i kColourMask = _mm_set1_epi32(0x00FFFFFF);
const __m128i kFloorBlue = _mm_set_epi16(-1, -1, -1, short(0xFF00), -1, -1, -1, short(0xFF00));

__m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

__m128i Low(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
__m128i High(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// Per-pixel values (32-bit lanes, at most 256) copied to the channel lanes of
// each pixel.
void SpreadPerPixel(__m128i perPixel, __m128i& low, __m128i& high)
{
    const __m128i halves = _mm_packs_epi32(perPixel, perPixel);
    const __m128i pairs = _mm_unpacklo_epi16(halves, halves);
    low = _mm_unpacklo_epi32(pairs, pairs);
    high = _mm_unpackhi_epi32(pairs, pairs);
}

// Two pixels: (d (256 - w) + s w) >> 8 per channel, blue (d (256 - w) >> 8) +
// (s w >> 8): the blue products lose their low bytes before the sum, which
// floors them apart.
__m128i MixHalf(__m128i d, __m128i s, __m128i w)
{
    const __m128i kept = _mm_and_si128(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), w)), kFloorBlue);
    const __m128i added = _mm_and_si128(_mm_mullo_epi16(s, w), kFloorBlue);
    return _mm_srli_epi16(_mm_add_epi16(kept, added), 8);
}

// Four pixels of d mixed towards s by the weights w (32-bit lanes, 0-255);
// alpha 255.
__m128i MixOpaque4(__m128i d, __m128i s, __m128i w)
{
    __m128i wLow, wHigh;
    SpreadPerPixel(w, wLow, wHigh);
    const __m128i mixed = _mm_packus_epi16(MixHalf(Low(d), Low(s), wLow), MixHalf(High(d), High(s), wHigh));
    return _mm_or_si128(mixed, kOpaqueAlpha);
}

__m128i AlphaLanes(__m128i pixels) { return _mm_srli_epi32(pixels, 24); }

bool AllOpaque(__m128i pixels)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(pixels, kColourMask), _mm_set1_epi32(-1))) == 0xFFFF;
}

// Channels times factors / 256 (factors 0-256, one per lane).
__m128i ScaleHalf(__m128i channels, __m128i factors) { return _mm_srli_epi16(_mm_mullo_epi16(channels, factors), 8); }

// The pixel's tint: colour channels times the tint's / 256, alpha 0.
__m128i Tinted4(__m128i s, __m128i factors)
{
    return _mm_packus_epi16(ScaleHalf(Low(s), factors), ScaleHalf(High(s), factors));
}

// Source alpha times the tint's / 255, as x / 255 = (x + 1 + (x >> 8)) >> 8 for
// x up to 65025.
__m128i TintedAlpha4(__m128i s, __m128i tintAlpha)
{
    const __m128i x = _mm_mullo_epi16(AlphaLanes(s), tintAlpha);
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

__m128i ChannelFactors(uint32_t r, uint32_t g, uint32_t b)
{
    return _mm_set_epi16(0, short(r), short(g), short(b), 0, short(r), short(g), short(b));
}

#endif

#if defined(BLEND_ROWS_AVX2)

// The same arithmetic on eight pixels at a time: unpacking and packing work
// within each 128-bit half, so pixels 0, 1, 4, 5 fill the low unpacked register
// and 2, 3, 6, 7 the high one.
namespace wide {

using V = __m256i;

AVX2_INLINE V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
AVX2_INLINE void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
AVX2_INLINE V Low(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
AVX2_INLINE V High(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }

// A shuffle that puts byte a of each half's first pixel and byte b of its second in their
// pixels' four channel lanes.
AVX2_INLINE V Pick(char a, char b)
{
    const char z = char(-1);
    return _mm256_setr_epi8(a, z, a, z, a, z, a, z, b, z, b, z, b, z, b, z, a, z, a, z, a, z, a, z, b, z, b, z, b, z, b,
                            z);
}

// The colour bytes of the half's pixels (from byte `from`) in the high bytes of 16-bit lanes,
// each alpha lane zero.
AVX2_INLINE V HighBytes(char from)
{
    const char z = char(-1), a = from, b = char(from + 4);
    return _mm256_setr_epi8(z, a, z, char(a + 1), z, char(a + 2), z, z, z, b, z, char(b + 1), z, char(b + 2), z, z, z,
                            a, z, char(a + 1), z, char(a + 2), z, z, z, b, z, char(b + 1), z, char(b + 2), z, z);
}

// Each alpha (byte 3) of the half's pixels in its pixel's four lanes.
template <int From>
AVX2_INLINE V AlphaLanes(V v)
{
    return _mm256_shuffle_epi8(v, Pick(From + 3, From + 7));
}

// Byte `At` of each pixel (0-255) copied to its pixel's channel lanes, one shuffle a half.
template <int At>
AVX2_INLINE void Spread(V v, V& low, V& high)
{
    low = _mm256_shuffle_epi8(v, Pick(At, At + 4));
    high = _mm256_shuffle_epi8(v, Pick(At + 8, At + 12));
}

AVX2_INLINE V MixHalf(V d, V s, V w)
{
    const V floorBlue = _mm256_set1_epi64x(int64_t(0xFFFFFFFFFFFFFF00ull));
    const V kept = _mm256_and_si256(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(256), w)), floorBlue);
    const V added = _mm256_and_si256(_mm256_mullo_epi16(s, w), floorBlue);
    return _mm256_srli_epi16(_mm256_add_epi16(kept, added), 8);
}

AVX2_INLINE V MixOpaque(V d, V s, V wLow, V wHigh)
{
    const V mixed = _mm256_packus_epi16(MixHalf(Low(d), Low(s), wLow), MixHalf(High(d), High(s), wHigh));
    return _mm256_or_si256(mixed, _mm256_set1_epi32(int(0xFF000000u)));
}

AVX2_INLINE bool AllOpaque(V pixels)
{
    const V alphas = _mm256_or_si256(pixels, _mm256_set1_epi32(0x00FFFFFF));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, _mm256_set1_epi32(-1))) == -1;
}

AVX2_INLINE V ScaleHalf(V channels, V factors) { return _mm256_srli_epi16(_mm256_mullo_epi16(channels, factors), 8); }

AVX2_INLINE V Factors(__m128i four) { return _mm256_broadcastsi128_si256(four); }

} // namespace wide

#endif

std::atomic<bool> gWideRows{true};

#if defined(BLEND_ROWS_AVX2)
// A whole row in groups of eight, the last group masked: its missing pixels are neither read nor
// written, and count as opaque black in between. A group whose destination the op does not take
// at eight goes to the narrower forms.
template <typename Op>
__attribute__((target("avx2"))) void ForEights(uint32_t* dest, const uint32_t* src, int count, const Op& op)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const wide::V d = wide::Load(dest + i);
        if (op.TakesEight(d)) {
            wide::Store(dest + i, op.Eight(d, wide::Load(src + i)));
        } else {
            op(dest + i, src + i);
            op(dest + i + 4, src + i + 4);
        }
    }
    if (i == count)
        return;
    const wide::V mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const auto* at = reinterpret_cast<const int*>(dest + i);
    const wide::V d = _mm256_or_si256(_mm256_maskload_epi32(at, mask),
                                      _mm256_andnot_si256(mask, _mm256_set1_epi32(int(0xFF000000u))));
    if (op.TakesEight(d)) {
        const wide::V s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dest + i), mask, op.Eight(d, s));
        return;
    }
    for (; i < count; ++i)
        dest[i] = op(dest[i], src[i]);
}
#endif

// Each op blends one pixel, and under SSE2 also a group of four in place, and
// where the processor has AVX2 a group of eight.
template <typename Op>
void ForRow(uint32_t* dest, const uint32_t* src, int count, const Op& op)
{
    int i = 0;
#if defined(BLEND_ROWS_AVX2)
    if (count >= 8 && WideBlendRows())
        return ForEights(dest, src, count, op);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        op(dest + i, src + i);
#endif
    for (; i < count; ++i)
        dest[i] = op(dest[i], src[i]);
}

struct MixOpaqueOp {
    uint32_t operator()(uint32_t d, uint32_t s) const { return 0xFF000000 | MixRGBSplitBlue(d, s, AlphaOf(s)); }
#if defined(__SSE2__)
    void operator()(uint32_t* d, const uint32_t* s) const
    {
        const __m128i source = Load(s);
        Store(d, MixOpaque4(Load(d), source, AlphaLanes(source)));
    }
#endif
#if defined(BLEND_ROWS_AVX2)
    AVX2_INLINE bool TakesEight(wide::V) const { return true; }
    AVX2_INLINE wide::V Eight(wide::V d, wide::V s) const
    {
        wide::V wLow, wHigh;
        wide::Spread<3>(s, wLow, wHigh);
        return wide::MixOpaque(d, s, wLow, wHigh);
    }
#endif
};

// The source as the plain composite sees it: its own colour and alpha.
struct AsIs {
    uint32_t Colour(uint32_t s) const { return s; }
    uint32_t Alpha(uint32_t s) const { return AlphaOf(s); }
#if defined(__SSE2__)
    __m128i Colour4(__m128i s) const { return s; }
    __m128i Alpha4(__m128i s) const { return AlphaLanes(s); }
#endif
#if defined(BLEND_ROWS_AVX2)
    AVX2_INLINE wide::V Colour8(wide::V s) const { return s; }
    AVX2_INLINE void Alpha8(wide::V s, wide::V& low, wide::V& high) const { wide::Spread<3>(s, low, high); }
#endif
};

// The source as the colourised composite sees it: tinted, its alpha scaled.
struct Tinted {
    const Tint& tint;
#if defined(__SSE2__)
    const __m128i factors = ChannelFactors(tint.r, tint.g, tint.b);
    const __m128i tintAlpha = _mm_set1_epi32(int(tint.a));
#endif

    uint32_t Colour(uint32_t s) const { return tint.Apply(s); }
    uint32_t Alpha(uint32_t s) const { return tint.AlphaOf(s); }
#if defined(__SSE2__)
    __m128i Colour4(__m128i s) const { return Tinted4(s, factors); }
    __m128i Alpha4(__m128i s) const { return TintedAlpha4(s, tintAlpha); }
#endif
#if defined(BLEND_ROWS_AVX2)
    AVX2_INLINE wide::V Colour8(wide::V s) const
    {
        const wide::V f = wide::Factors(factors);
        return _mm256_packus_epi16(wide::ScaleHalf(wide::Low(s), f), wide::ScaleHalf(wide::High(s), f));
    }
    // Source alpha times the tint's / 255, as in the four-pixel form.
    AVX2_INLINE void Alpha8(wide::V s, wide::V& low, wide::V& high) const
    {
        const wide::V x = _mm256_mullo_epi16(_mm256_srli_epi32(s, 24), wide::Factors(tintAlpha));
        const wide::V one = _mm256_set1_epi32(1);
        const wide::V alpha = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, one), _mm256_srli_epi32(x, 8)), 8);
        wide::Spread<0>(alpha, low, high);
    }
#endif
};

template <typename Look>
struct CompositeOp {
    Look look;

    uint32_t operator()(uint32_t d, uint32_t s) const
    {
        const uint32_t sa = look.Alpha(s);
        return sa ? CompositeOnto<BlueRounding::Split>(d, look.Colour(s), sa) : d;
    }
#if defined(__SSE2__)
    // Onto opaque pixels the out alpha is 255 and the weight the source alpha.
    void operator()(uint32_t* d, const uint32_t* s) const
    {
        const __m128i destination = Load(d);
        if (!AllOpaque(destination)) {
            for (int k = 0; k < 4; ++k)
                d[k] = (*this)(d[k], s[k]);
            return;
        }
        const __m128i source = Load(s);
        Store(d, MixOpaque4(destination, look.Colour4(source), look.Alpha4(source)));
    }
#endif
#if defined(BLEND_ROWS_AVX2)
    // Onto opaque pixels only, as the four-pixel form.
    AVX2_INLINE bool TakesEight(wide::V d) const { return wide::AllOpaque(d); }
    AVX2_INLINE wide::V Eight(wide::V d, wide::V s) const
    {
        wide::V wLow, wHigh;
        look.Alpha8(s, wLow, wHigh);
        return wide::MixOpaque(d, look.Colour8(s), wLow, wHigh);
    }
#endif
};

// Tinted and Weighted fixed per row, so the group loops do not ask.
template <bool Tinted, bool Weighted>
struct AddOp {
    const AddFactors f;
#if defined(__SSE2__)
    const __m128i factors = ChannelFactors(f.r, f.g, f.b);
#endif

    uint32_t operator()(uint32_t d, uint32_t s) const
    {
        uint32_t r = RedOf(s), g = GreenOf(s), b = BlueOf(s);
        if (Tinted) {
            r = r * f.r / 256;
            g = g * f.g / 256;
            b = b * f.b / 256;
        }
        if (Weighted) {
            const uint32_t a = AlphaOf(s);
            r = r * a / 256;
            g = g * a / 256;
            b = b * a / 256;
        }
        return AddSaturated(d, r, g, b);
    }
#if defined(__SSE2__)
    void operator()(uint32_t* d, const uint32_t* s) const
    {
        const __m128i source = Load(s);
        __m128i low = Low(source), high = High(source);
        if (Tinted) {
            low = ScaleHalf(low, factors);
            high = ScaleHalf(high, factors);
        }
        if (Weighted) {
            __m128i wLow, wHigh;
            SpreadPerPixel(AlphaLanes(source), wLow, wHigh);
            low = ScaleHalf(low, wLow);
            high = ScaleHalf(high, wHigh);
        }
        const __m128i added = _mm_and_si128(_mm_packus_epi16(low, high), kColourMask);
        Store(d, _mm_adds_epu8(Load(d), added));
    }
#endif
#if defined(BLEND_ROWS_AVX2)
    AVX2_INLINE bool TakesEight(wide::V) const { return true; }
    AVX2_INLINE wide::V Eight(wide::V d, wide::V source) const
    {
        wide::V low, high;
        if (Weighted && !Tinted) {
            // Channels in the high bytes of their lanes, alpha's lane zero: the high half of the
            // product by the alpha is channel x alpha / 256, and nothing lands on the alpha.
            low = _mm256_mulhi_epu16(_mm256_shuffle_epi8(source, wide::HighBytes(0)), wide::AlphaLanes<0>(source));
            high = _mm256_mulhi_epu16(_mm256_shuffle_epi8(source, wide::HighBytes(8)), wide::AlphaLanes<8>(source));
        } else {
            low = wide::Low(source);
            high = wide::High(source);
            if (Tinted) {
                const wide::V channels = wide::Factors(factors);
                low = wide::ScaleHalf(low, channels);
                high = wide::ScaleHalf(high, channels);
            }
            if (Weighted) {
                wide::V wLow, wHigh;
                wide::Spread<3>(source, wLow, wHigh);
                low = wide::ScaleHalf(low, wLow);
                high = wide::ScaleHalf(high, wHigh);
            }
        }
        wide::V added = _mm256_packus_epi16(low, high);
        if (!Tinted && !Weighted)
            added = _mm256_and_si256(added, _mm256_set1_epi32(0x00FFFFFF));
        return _mm256_adds_epu8(d, added);
    }
#endif
};

} // namespace

bool WideBlendRows() { return gWideRows.load(std::memory_order_relaxed) && plat::ProcessorHasAvx2(); }

void SetWideBlendRows(bool enabled) { gWideRows.store(enabled, std::memory_order_relaxed); }

void MixRowOpaque(uint32_t* dest, const uint32_t* src, int count) { ForRow(dest, src, count, MixOpaqueOp{}); }

void CompositeRow(uint32_t* dest, const uint32_t* src, int count) { ForRow(dest, src, count, CompositeOp<AsIs>{}); }

void CompositeTintedRow(uint32_t* dest, const uint32_t* src, int count, const Tint& tint)
{
    ForRow(dest, src, count, CompositeOp<Tinted>{Tinted{tint}});
}

void AddRow(uint32_t* dest, const uint32_t* src, int count, const AddFactors& factors)
{
    if (factors.tinted && factors.weighted)
        ForRow(dest, src, count, AddOp<true, true>{factors});
    else if (factors.tinted)
        ForRow(dest, src, count, AddOp<true, false>{factors});
    else if (factors.weighted)
        ForRow(dest, src, count, AddOp<false, true>{factors});
    else
        ForRow(dest, src, count, AddOp<false, false>{factors});
}

} // namespace Nubra
