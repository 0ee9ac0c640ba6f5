#pragma once
#include "framework/raster/SWTriDivide.h"
#include "framework/raster/SWTriFrame.h"
#include "framework/raster/SWTriSpanAvx512.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SWTRI_AVX2_SPANS 1
#include <immintrin.h>

#include <cstring>
#else
#define SWTRI_AVX2_SPANS 0
#endif

#if SWTRI_AVX2_SPANS

// Spans eight pixels at a time with AVX2, for processors that have it. Each lane does the
// arithmetic of the plain pixel work (SWTriPixel.h), so both forms write the same pixels. Colours
// travel packed as 0x00RRGGBB: scaling red and blue in one product is exact while every channel
// product stays below 2^16.
#define SWTRI_AVX2 __attribute__((target("avx2")))
#define SWTRI_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace Nubra::swtri::avx2 {

using V8 = __m256i;

SWTRI_AVX2_INLINE V8 Set(uint32_t x) { return _mm256_set1_epi32(int(x)); }
SWTRI_AVX2_INLINE V8 Add(V8 a, V8 b) { return _mm256_add_epi32(a, b); }
SWTRI_AVX2_INLINE V8 Sub(V8 a, V8 b) { return _mm256_sub_epi32(a, b); }
SWTRI_AVX2_INLINE V8 Mul(V8 a, V8 b) { return _mm256_mullo_epi32(a, b); }
SWTRI_AVX2_INLINE V8 And(V8 a, V8 b) { return _mm256_and_si256(a, b); }
SWTRI_AVX2_INLINE V8 Or(V8 a, V8 b) { return _mm256_or_si256(a, b); }
template <int N>
SWTRI_AVX2_INLINE V8 Shr(V8 a)
{
    return _mm256_srli_epi32(a, N);
}
template <int N>
SWTRI_AVX2_INLINE V8 Sar(V8 a)
{
    return _mm256_srai_epi32(a, N);
}
template <int N>
SWTRI_AVX2_INLINE V8 Shl(V8 a)
{
    return _mm256_slli_epi32(a, N);
}
SWTRI_AVX2_INLINE V8 Select(V8 mask, V8 ifSet, V8 ifClear) { return _mm256_blendv_epi8(ifClear, ifSet, mask); }
// Unsigned a < b.
SWTRI_AVX2_INLINE V8 Below(V8 a, V8 b)
{
    const V8 bias = Set(0x80000000u);
    return _mm256_cmpgt_epi32(_mm256_xor_si256(b, bias), _mm256_xor_si256(a, bias));
}
// a > b, for lanes below 2^31.
SWTRI_AVX2_INLINE V8 Above(V8 a, uint32_t b) { return _mm256_cmpgt_epi32(a, Set(b)); }

// Colour channels are scaled in 16-bit halves: a channel in the high byte of a half times a
// factor f (0-255), taking the high 16 bits, is (channel * f) >> 8 exactly. Pairs puts f in both
// halves of its lane; the two products leave red and blue, and green, in the low bytes.
SWTRI_AVX2_INLINE V8 Pairs(V8 f) { return Or(f, Shl<16>(f)); }
SWTRI_AVX2_INLINE V8 RedBlueTimes(V8 c, V8 pairs) { return _mm256_mulhi_epu16(_mm256_slli_epi16(c, 8), pairs); }
SWTRI_AVX2_INLINE V8 GreenTimes(V8 c, V8 pairs) { return _mm256_mulhi_epu16(And(c, Set(0xFF00)), pairs); }

// Each colour channel of a packed colour times f (0-255), >> 8; the alpha byte is dropped.
SWTRI_AVX2_INLINE V8 ScalePacked(V8 c, V8 f)
{
    const V8 pairs = Pairs(f);
    return Or(RedBlueTimes(c, pairs), _mm256_slli_epi16(GreenTimes(c, pairs), 8));
}

// Each channel times its own factor, >> 8.
SWTRI_AVX2_INLINE V8 ModulatePacked(V8 c, V8 r, V8 g, V8 b)
{
    return Or(Or(And(Shr<8>(Mul(And(c, Set(0xFF0000)), r)), Set(0xFF0000)),
                 And(Shr<8>(Mul(And(c, Set(0xFF00)), g)), Set(0xFF00))),
              Shr<8>(Mul(And(c, Set(0xFF)), b)));
}

// Texels at the given indices; 0 where an index is not below size or the lane is not live.
SWTRI_AVX2_INLINE V8 Gather(const SWTri_TextureInfo& tex, V8 index, V8 live)
{
    const V8 take = And(live, Below(index, Set(uint32_t(tex.size))));
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(tex.bits), index, take,
                                       4);
}

struct Sample {
    V8 color; // packed 0x00RRGGBB
    V8 alpha;
};

SWTRI_AVX2_INLINE Sample Nearest(const SWTri_TextureInfo& tex, V8 u, V8 v, V8 live)
{
    const V8 t = Gather(tex, Add(Mul(Shr<16>(v), Set(uint32_t(tex.width))), Shr<16>(u)), live);
    return {And(t, Set(0xFFFFFF)), Shr<24>(t)};
}

// The alpha-weighted 2x2 filter over its taps: the texels at index, index + 1, index + width
// and index + width + 1 of each lane. Every product and sum of the filter fits in 16 bits (a
// weight below 2^16, a tap's weight times its alpha at most 254, a sum of channels times those
// at most 255 * 254), so it runs in 16-bit halves: each lane's value twice over, or red beside
// blue and alpha beside green, truncating as the 32-bit form does.
SWTRI_AVX2_INLINE Sample FilterTaps(const V8* taps, V8 u, V8 v)
{
    V8 alpha = _mm256_setzero_si256();
    if (_mm256_testz_si256(Or(Or(taps[0], taps[1]), Or(taps[2], taps[3])), Set(0xFF000000u)))
        return {alpha, alpha}; // all taps transparent: every weight times 0
    // Byte shuffles within each 32-bit lane: its low half twice, its alpha byte twice.
    const V8 lowHalfTwice = _mm256_setr_epi32(0x01000100, 0x05040504, 0x09080908, 0x0D0C0D0C, 0x01000100, 0x05040504,
                                              0x09080908, 0x0D0C0D0C);
    const V8 alphaTwice = _mm256_setr_epi32(int(0x80038003u), int(0x80078007u), int(0x800B800Bu), int(0x800F800Fu),
                                            int(0x80038003u), int(0x80078007u), int(0x800B800Bu), int(0x800F800Fu));
    const V8 fu = _mm256_add_epi16(And(_mm256_shuffle_epi8(u, lowHalfTwice), Set(0xFFFEFFFEu)), Set(0x00010001));
    const V8 fv = _mm256_add_epi16(And(_mm256_shuffle_epi8(v, lowHalfTwice), Set(0xFFFEFFFEu)), Set(0x00010001));
    const V8 gu = _mm256_sub_epi16(alpha, fu); // 2^16 - fu, as fu is at least 1
    const V8 gv = _mm256_sub_epi16(alpha, fv);
    const V8 weights[4] = {_mm256_mulhi_epu16(gu, gv), _mm256_mulhi_epu16(fu, gv), _mm256_mulhi_epu16(gu, fv),
                           _mm256_mulhi_epu16(fu, fv)};
    V8 redBlue = alpha;    // red * k sums in the high half, blue * k in the low half
    V8 alphaGreen = alpha; // green * k sums in the low half
    for (int i = 0; i < 4; ++i) {
        const V8 t = taps[i];
        const V8 k = _mm256_mulhi_epu16(weights[i], _mm256_shuffle_epi8(t, alphaTwice));
        alpha = _mm256_add_epi16(alpha, k);
        redBlue = _mm256_add_epi16(redBlue, _mm256_mullo_epi16(And(t, Set(0xFF00FF)), k));
        alphaGreen = _mm256_add_epi16(alphaGreen, _mm256_mullo_epi16(And(Shr<8>(t), Set(0xFF00FF)), k));
    }
    return {Or(And(Shr<8>(redBlue), Set(0xFF00FF)), And(alphaGreen, Set(0xFF00))), Shr<16>(alpha)};
}

SWTRI_AVX2_INLINE Sample Filtered(const SWTri_TextureInfo& tex, V8 u, V8 v, V8 live)
{
    const V8 floorMask = Set(0xFFFF0000u);
    const V8 width = Set(uint32_t(tex.width));
    const V8 index = Add(Mul(Sar<16>(And(v, floorMask)), width), Sar<16>(And(u, floorMask)));
    const V8 taps[4] = {Gather(tex, index, live), Gather(tex, Add(index, Set(1)), live),
                        Gather(tex, Add(index, width), live), Gather(tex, Add(index, Add(width, Set(1))), live)};
    return FilterTaps(taps, u, v);
}

// Each lane's texel among the eight from p, at its offset.
SWTRI_AVX2_INLINE V8 Pick(const int* p, V8 offset)
{
    return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const V8*>(p)), offset);
}

// The same where every lane's taps lie in `row` and the row below, its columns at most eight
// from lane 0's: four loads, each lane taking its own texels among them, instead of four gathers.
SWTRI_AVX2_INLINE Sample FilteredAlongRow(const int* row, int32_t width, V8 u, V8 v)
{
    const V8 column = Shr<16>(u);
    const int first = _mm256_cvtsi256_si32(column);
    const V8 at = Sub(column, Set(uint32_t(first)));
    const int* top = row + first;
    const V8 t[4] = {Pick(top, at), Pick(top + 1, at), Pick(top + width, at), Pick(top + width + 1, at)};
    return FilterTaps(t, u, v);
}

// ReciprocalAbove and HeldQuotient of SWTriDivide.h per lane.
SWTRI_AVX2_INLINE __m256 ReciprocalAbove(__m256 coverage)
{
    return _mm256_castsi256_ps(Add(_mm256_castps_si256(_mm256_div_ps(_mm256_set1_ps(1.0f), coverage)), Set(1)));
}
SWTRI_AVX2_INLINE V8 HeldQuotient(V8 n, __m256 reciprocal)
{
    return _mm256_min_epu32(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), reciprocal)), Set(255));
}

// Source over an opaque 0x888 pixel; s is already scaled by sa.
SWTRI_AVX2_INLINE V8 Blend888(V8 d, V8 s, V8 sa) { return Or(Set(0xFF000000u), Add(ScalePacked(d, Sub(Set(255), sa)), s)); }

// Blend888 of the texel colour x not yet scaled by sa: both products of each channel are taken
// before the channels are put together. Their sums stay below 255, so no half carries.
SWTRI_AVX2_INLINE V8 Over888(V8 d, V8 x, V8 sa)
{
    const V8 take = Pairs(sa), keep = Sub(Set(0x00FF00FF), take);
    const V8 redBlue = Add(RedBlueTimes(d, keep), RedBlueTimes(x, take));
    const V8 green = Add(GreenTimes(d, keep), GreenTimes(x, take));
    return Or(Set(0xFF000000u), Or(redBlue, _mm256_slli_epi16(green, 8)));
}

// One channel of the 0x8888 blend: (((dc * da) >> 8) * inv + sc * 256) / oa, held to 255.
SWTRI_AVX2_INLINE V8 CompositeChannel(V8 dc, V8 sc, V8 da, V8 inv, __m256 reciprocal)
{
    return HeldQuotient(Add(Mul(Shr<8>(Mul(dc, da)), inv), Shl<8>(sc)), reciprocal);
}

// Source over a 0x8888 pixel, composited with its alpha; s is already scaled by sa. A pixel
// whose composited coverage is 0 stays as it is.
SWTRI_AVX2_INLINE V8 Blend8888(V8 d, V8 s, V8 sa)
{
    const V8 da = Shr<24>(d);
    const V8 inv = Sub(Set(256), sa);
    const V8 oa = Sub(Set(256), Shr<8>(Mul(inv, Sub(Set(256), da))));
    const __m256 reciprocal = ReciprocalAbove(_mm256_cvtepi32_ps(oa)); // lanes where oa is 0 keep the destination
    const V8 mask = Set(0xFF);
    const V8 r = CompositeChannel(And(Shr<16>(d), mask), And(Shr<16>(s), mask), da, inv, reciprocal);
    const V8 g = CompositeChannel(And(Shr<8>(d), mask), And(Shr<8>(s), mask), da, inv, reciprocal);
    const V8 b = CompositeChannel(And(d, mask), And(s, mask), da, inv, reciprocal);
    const V8 out = Or(Or(Shl<24>(Sub(oa, Set(1))), Shl<16>(r)), Or(Shl<8>(g), b));
    return Select(_mm256_cmpeq_epi32(oa, _mm256_setzero_si256()), d, out);
}

// The pixels among eight from the n - done still to go in a span.
SWTRI_AVX2_INLINE V8 LiveOf(int32_t left)
{
    return _mm256_cmpgt_epi32(Set(uint32_t(left)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// n 32-bit pixels set to one word.
SWTRI_AVX2 inline void FillFlat(int* pixels, int32_t n, uint32_t word)
{
    const V8 value = Set(word);
    for (; n >= 8; n -= 8, pixels += 8)
        _mm256_storeu_si256(reinterpret_cast<V8*>(pixels), value);
    if (n > 0)
        _mm256_maskstore_epi32(pixels, LiveOf(n), value);
}

// n 16-bit pixels set to one value.
SWTRI_AVX2 inline void FillFlat16(uint8_t* pixels, int32_t n, uint16_t value)
{
    const V8 values = _mm256_set1_epi16(short(value));
    for (; n >= 16; n -= 16, pixels += 32)
        _mm256_storeu_si256(reinterpret_cast<V8*>(pixels), values);
    for (; n > 0; --n, pixels += 2)
        std::memcpy(pixels, &value, 2);
}

// n pixels under one colour s (already scaled by sa), as Blend888 or Blend8888.
template <SWTri_Format F>
SWTRI_AVX2_INLINE V8 BlendWith(V8 d, V8 s, V8 sa)
{
    return F == SWTri_Format::RGB888 ? Blend888(d, s, sa) : Blend8888(d, s, sa);
}

template <SWTri_Format F>
SWTRI_AVX2 void BlendFlat(int* pixels, int32_t n, uint32_t s, uint32_t sa)
{
    const V8 colour = Set(s), alpha = Set(sa);
    for (; n >= 8; n -= 8, pixels += 8) {
        const V8 d = _mm256_loadu_si256(reinterpret_cast<const V8*>(pixels));
        _mm256_storeu_si256(reinterpret_cast<V8*>(pixels), BlendWith<F>(d, colour, alpha));
    }
    if (n > 0) {
        const V8 live = LiveOf(n);
        _mm256_maskstore_epi32(pixels, live, BlendWith<F>(_mm256_maskload_epi32(pixels, live), colour, alpha));
    }
}

// A vertex channel (8.16) as a factor 0-255, held to 0..255.99 and taking the constant channel
// in when there is one.
template <bool C>
SWTRI_AVX2_INLINE V8 Factor(V8 attribute, int32_t constant)
{
    const V8 clamped = _mm256_min_epi32(_mm256_max_epi32(attribute, _mm256_setzero_si256()), Set(0xFFFFFF));
    return C ? Shr<24>(Mul(Set(uint32_t(constant)), clamped)) : Shr<16>(clamped);
}

// Eight pixels of a span: where they are, how many of them are in the span (lanes beyond are not
// live: neither read nor written) and the interpolated words [First, kWordCount).
template <int First>
struct Chunk {
    int* pixels;
    bool full;
    V8 live;
    const int* texels; // the chunk's nearest texels side by side in the texture, or null
    const int* row;    // else the texture row all its texels (filtered: its taps) lie in, or null
    V8 words[kWordCount - First];

    SWTRI_AVX2_INLINE V8 operator[](int word) const { return words[word - First]; }
};

template <int First, bool B>
SWTRI_AVX2_INLINE Sample SampleOf(const Chunk<First>& c, const SWTri_TextureInfo& tex)
{
    if constexpr (!B) {
        if (c.texels) {
            const V8 t = c.full ? _mm256_loadu_si256(reinterpret_cast<const V8*>(c.texels))
                                : _mm256_maskload_epi32(c.texels, c.live);
            return {And(t, Set(0xFFFFFF)), Shr<24>(t)};
        }
        if (c.row) {
            // One load from lane 0's texel, each lane taking its own among the eight.
            const V8 column = Shr<16>(c[kWordU]);
            const int first = _mm256_cvtsi256_si32(column);
            const V8 t = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const V8*>(c.row + first)),
                                                     Sub(column, Set(uint32_t(first))));
            return {And(t, Set(0xFFFFFF)), Shr<24>(t)};
        }
    }
    if constexpr (B) {
        if (c.row && int32_t(_mm256_cvtsi256_si32(c[kWordU])) >= 0)
            return FilteredAlongRow(c.row, tex.width, c[kWordU], c[kWordV]);
        return Filtered(tex, c[kWordU], c[kWordV], c.live);
    }
    return Nearest(tex, c[kWordU], c[kWordV], c.live);
}

// The nearest texels of a span when they lie side by side in one row of the texture, as they
// do where a picture is drawn at its own size: u steps one texel a pixel, v stays in its row
// and every texel is inside the texture. Then they are loaded as they lie rather than gathered;
// the fetch reads the same ones. Null otherwise. (u and v are linear along the span, so a
// whole-texel count of n - 1 between its ends means one texel a pixel.)
inline const int* SideBySide(const Span& span, const int32_t* dq, const SWTri_TextureInfo& tex)
{
    const int64_t steps = int64_t(span.n) - 1;
    const int64_t u0 = span.q[kWordU], v0 = span.q[kWordV];
    const int64_t u1 = u0 + steps * dq[kWordU], v1 = v0 + steps * dq[kWordV];
    constexpr int64_t kWords = int64_t(1) << 32;
    if (u1 < 0 || u1 >= kWords || v1 < 0 || v1 >= kWords || (u1 >> 16) - (u0 >> 16) != steps || v1 >> 16 != v0 >> 16)
        return nullptr;
    const int64_t first = (v0 >> 16) * tex.width + (u0 >> 16);
    if (first + steps >= tex.size)
        return nullptr;
    return reinterpret_cast<const int*>(tex.bits + first);
}

// The texture row a span's nearest texels all lie in when u steps forward by at most a texel a
// pixel (so a chunk of pixels reads at most as many texels side by side from its first's), v
// stays in its row and a chunk's width of texels from the last one are still inside the
// texture. Null otherwise.
inline const int* OneRow(const Span& span, const int32_t* dq, const SWTri_TextureInfo& tex, int chunk = 8)
{
    if (dq[kWordU] < 0 || dq[kWordU] > 0x10000)
        return nullptr;
    const int64_t steps = int64_t(span.n) - 1;
    const int64_t u0 = span.q[kWordU], v0 = span.q[kWordV];
    const int64_t u1 = u0 + steps * dq[kWordU], v1 = v0 + steps * dq[kWordV];
    constexpr int64_t kWords = int64_t(1) << 32;
    if (u1 >= kWords || v1 < 0 || v1 >= kWords || v1 >> 16 != v0 >> 16)
        return nullptr;
    const int64_t row = (v0 >> 16) * tex.width;
    if (row + (u1 >> 16) + chunk - 1 >= tex.size)
        return nullptr;
    return reinterpret_cast<const int*>(tex.bits + row);
}

// The texture row a span's filtered taps lie in, with the row below, when u steps forward by at
// most a texel a pixel, v stays in its row and is not negative, and the eight texels from the
// last pixel's column in the row below are still inside the texture. Null otherwise. Chunks
// whose first u is negative (left of the texture) still gather.
inline const int* FilterRow(const Span& span, const int32_t* dq, const SWTri_TextureInfo& tex)
{
    if (dq[kWordU] < 0 || dq[kWordU] > 0x10000)
        return nullptr;
    const int64_t steps = int64_t(span.n) - 1;
    const int64_t u0 = int32_t(span.q[kWordU]), v0 = int32_t(span.q[kWordV]);
    const int64_t u1 = u0 + steps * dq[kWordU], v1 = v0 + steps * dq[kWordV];
    constexpr int64_t kPositive = int64_t(1) << 31;
    if (u1 < 0 || u1 >= kPositive || v0 < 0 || v1 >= kPositive || v1 >> 16 != v0 >> 16)
        return nullptr;
    const int64_t row = (v0 >> 16) * tex.width;
    if (row + tex.width + (u1 >> 16) + 8 >= tex.size)
        return nullptr;
    return reinterpret_cast<const int*>(tex.bits + row);
}

// For the texture-alpha filler over 0x888: draws the spans of more than eight pixels whose
// texels lie in one row sixteen pixels at a time with AVX-512, and moves the others to the
// front, for the eight-pixel spans. Returns how many are left. A pass of its own, so the
// eight-pixel loop keeps its registers.
inline int WideRowSpans(Span* spans, int count, const int32_t* dq, const SWTri_TextureInfo& tex)
{
    if (dq[kWordU] < 0 || dq[kWordU] > 0x10000)
        return count; // u steps back or skips texels: no span's texels lie side by side in a row
    int left = 0;
    for (int i = 0; i < count; ++i) {
        const Span& span = spans[i];
        const int* texels = span.n > 8 ? SideBySide(span, dq, tex) : nullptr;
        const int* row = span.n > 8 && !texels ? OneRow(span, dq, tex, 16) : nullptr;
        if (texels || row)
            avx512::TextureAlphaOverOpaque(reinterpret_cast<int*>(span.pixel), span.n, span.q[kWordU], dq[kWordU],
                                           texels, row);
        else if (left++ != i)
            spans[left - 1] = span;
    }
    return left;
}

// Eight texels x (scaled by sa unless filtered) over the 0x8888 destination d. Out of line: the
// blend's many registers would otherwise crowd the loops of chunks that need no blend.
template <bool B>
__attribute__((target("avx2"), noinline)) V8 BlendChunk8888(V8 d, V8 x, V8 sa)
{
    return Blend8888(d, B ? x : ScalePacked(x, sa), sa);
}

// The pixel work of a textured filler into a 32-bit destination, given the chunk's texels.
template <SWTri_Format F, bool A, bool V, bool C, bool B, int First>
SWTRI_AVX2_INLINE void WritePixels(const Chunk<First>& c, const Sample& sample, const SWTri_ConstColor& k)
{
    constexpr bool kReadsDestination = A || V || C;
    V8 x = sample.color;
    V8 alphaFactor = Set(255); // vertex or constant alpha
    if constexpr (V) {
        alphaFactor = Factor<C>(c[kWordA], k.a);
        x = ModulatePacked(x, Factor<C>(c[kWordR], k.r), Factor<C>(c[kWordG], k.g), Factor<C>(c[kWordB], k.b));
    } else if constexpr (C) {
        alphaFactor = Set(uint32_t(k.a));
        x = ModulatePacked(x, Set(uint32_t(k.r)), Set(uint32_t(k.g)), Set(uint32_t(k.b)));
    }
    if constexpr (B && (V || C))
        x = ScalePacked(x, alphaFactor);
    V8 out = Or(x, Set(0xFF000000u));
    if constexpr (kReadsDestination) {
        const V8 sampleAlpha = A ? sample.alpha : Set(255);
        const V8 sa = A && !V && !C ? sampleAlpha : Shr<8>(Mul(alphaFactor, sampleAlpha));
        const V8 opaque = Above(sa, 239);
        const V8 kept = A ? _mm256_cmpgt_epi32(Set(9), sample.alpha) : _mm256_setzero_si256();
        if (A && _mm256_testc_si256(kept, c.live))
            return; // every pixel keeps the destination
        // Chunks of opaque texels alone, the common case, need not read the destination.
        if (!_mm256_testz_si256(Or(kept, _mm256_andnot_si256(opaque, c.live)), c.live)) {
            const V8 d = c.full ? _mm256_loadu_si256(reinterpret_cast<const V8*>(c.pixels))
                                : _mm256_maskload_epi32(c.pixels, c.live);
            if (!_mm256_testz_si256(_mm256_andnot_si256(Or(opaque, kept), c.live), c.live)) {
                out = Select(opaque, out, F == SWTri_Format::RGB888 ? (B ? Blend888(d, x, sa) : Over888(d, x, sa))
                                                                   : BlendChunk8888<B>(d, x, sa));
            }
            out = Select(kept, d, out);
        }
    }
    if (c.full)
        _mm256_storeu_si256(reinterpret_cast<V8*>(c.pixels), out);
    else
        _mm256_maskstore_epi32(c.pixels, c.live, out);
}

// Texels first for all chunks, then the pixels: the fetches of short spans then overlap instead
// of each waiting for its own.
template <SWTri_Format F, bool A, bool V, bool C, bool B, int First>
SWTRI_AVX2_INLINE void FinishChunks(const Chunk<First>* chunks, int count, const SWTri_TextureInfo& tex,
                                    const SWTri_ConstColor& k)
{
    Sample samples[kSpanBatch];
    for (int i = 0; i < count; ++i)
        samples[i] = SampleOf<First, B>(chunks[i], tex);
    for (int i = 0; i < count; ++i)
        WritePixels<F, A, V, C, B>(chunks[i], samples[i], k);
}

// The spans of a textured filler into a 32-bit destination, eight pixels at a time.
template <SWTri_Format F, bool A, bool V, bool C, bool B>
SWTRI_AVX2 void TexturedSpans(Span* spans, int count, const int32_t* dq, const SWTri_TextureInfo& tex,
                              const SWTri_ConstColor& k)
{
    constexpr int First = V ? kWordA : kWordU;
    constexpr int Words = kWordCount - First;
    const V8 lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    V8 laneOffset[Words], step[Words];
    for (int w = 0; w < Words; ++w) {
        laneOffset[w] = Mul(lane, Set(uint32_t(dq[First + w])));
        step[w] = Set(uint32_t(dq[First + w]) * 8);
    }
    Chunk<First> chunks[kSpanBatch];
    int pending = 0;
    for (const Span* span = spans; span != spans + count; ++span) {
        Chunk<First> c;
        c.pixels = reinterpret_cast<int*>(span->pixel);
        c.texels = B ? nullptr : SideBySide(*span, dq, tex);
        c.row = B ? FilterRow(*span, dq, tex) : c.texels ? nullptr : OneRow(*span, dq, tex);
        for (int w = 0; w < Words; ++w)
            c.words[w] = Add(Set(span->q[First + w]), laneOffset[w]);
        for (int32_t n = span->n; n > 0; n -= 8, c.pixels += 8, c.texels += c.texels ? 8 : 0) {
            c.full = n >= 8;
            c.live = c.full ? Set(~0u) : _mm256_cmpgt_epi32(Set(uint32_t(n)), lane);
            if (c.texels || c.row) {
                // Loads, not gathers: nothing to overlap.
                WritePixels<F, A, V, C, B>(c, SampleOf<First, B>(c, tex), k);
            } else if (chunks[pending] = c; ++pending == kSpanBatch) {
                FinishChunks<F, A, V, C, B>(chunks, pending, tex, k);
                pending = 0;
            }
            for (int w = 0; w < Words; ++w)
                c.words[w] = Add(c.words[w], step[w]);
        }
    }
    FinishChunks<F, A, V, C, B>(chunks, pending, tex, k);
}

// Eight 0x888 colours packed as 5-6-5 or 5-5-5 (Pack16).
template <SWTri_Format F>
SWTRI_AVX2_INLINE V8 Pack16(V8 c)
{
    constexpr bool is565 = F == SWTri_Format::RGB565;
    const V8 red = Shl<is565 ? 11 : 10>(Shr<19>(c)), green = Shl<5>(And(Shr<is565 ? 10 : 11>(c), Set(is565 ? 63 : 31)));
    return Or(Or(red, green), And(Shr<3>(c), Set(31)));
}

// The fields of eight 16-bit pixels each times k (0-31) >> 5, in place (SWTriPixel.h Blend).
template <SWTri_Format F>
SWTRI_AVX2_INLINE V8 ScaleFields16(V8 d, V8 k)
{
    constexpr bool is565 = F == SWTri_Format::RGB565;
    constexpr int redShift = is565 ? 11 : 10;
    const V8 red = Shr<5>(Mul(And(Shr<redShift>(d), Set(31)), k));
    const V8 green = Shr<5>(Mul(And(Shr<5>(d), Set(is565 ? 63 : 31)), k));
    const V8 blue = Shr<5>(Mul(And(d, Set(31)), k));
    return Or(Or(Shl<redShift>(red), Shl<5>(green)), blue);
}

// Eight 16-bit pixels from p, or the first n of them (the lanes beyond hold 0).
SWTRI_AVX2_INLINE V8 Load16(const uint8_t* p, int32_t n)
{
    if (n >= 8)
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    uint16_t pixels[8] = {};
    std::memcpy(pixels, p, size_t(n) * 2);
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)));
}

// The low halves of eight lanes to p as 16-bit pixels, or the first n of them.
SWTRI_AVX2_INLINE void Store16(uint8_t* p, int32_t n, V8 pixels)
{
    const V8 low = And(pixels, Set(0xFFFF));
    const __m128i packed = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(low, low), 0xD8));
    if (n >= 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
        return;
    }
    uint16_t out[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
    std::memcpy(p, out, size_t(n) * 2);
}

// The spans of a textured filler without vertex colours or filtering into a 16-bit destination,
// eight pixels at a time: each lane does what SWTriPixel.h's Textured does.
template <SWTri_Format F, bool A, bool C>
SWTRI_AVX2 void TexturedSpans16(Span* spans, int count, const int32_t* dq, const SWTri_TextureInfo& tex,
                                const SWTri_ConstColor& k)
{
    const V8 lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const V8 laneU = Mul(lane, Set(uint32_t(dq[kWordU]))), laneV = Mul(lane, Set(uint32_t(dq[kWordV])));
    const V8 stepU = Set(uint32_t(dq[kWordU]) * 8), stepV = Set(uint32_t(dq[kWordV]) * 8);
    const V8 alphaFactor = Set(C ? uint32_t(k.a) : 255);
    for (const Span* span = spans; span != spans + count; ++span) {
        Chunk<kWordU> c;
        c.pixels = nullptr;
        c.texels = SideBySide(*span, dq, tex);
        c.row = c.texels ? nullptr : OneRow(*span, dq, tex);
        c.words[0] = Add(Set(span->q[kWordU]), laneU);
        c.words[1] = Add(Set(span->q[kWordV]), laneV);
        uint8_t* out = span->pixel;
        for (int32_t n = span->n; n > 0; n -= 8, out += 16, c.texels += c.texels ? 8 : 0) {
            c.full = n >= 8;
            c.live = c.full ? Set(~0u) : LiveOf(n);
            const Sample sample = SampleOf<kWordU, false>(c, tex);
            c.words[0] = Add(c.words[0], stepU);
            c.words[1] = Add(c.words[1], stepV);
            const V8 kept = A ? _mm256_cmpgt_epi32(Set(9), sample.alpha) : _mm256_setzero_si256();
            if (A && _mm256_testc_si256(kept, c.live))
                continue;
            const V8 x = C ? ModulatePacked(sample.color, Set(uint32_t(k.r)), Set(uint32_t(k.g)), Set(uint32_t(k.b)))
                           : sample.color;
            V8 result = Pack16<F>(x);
            if constexpr (A || C) {
                const V8 sa = A && !C ? sample.alpha : Shr<8>(Mul(alphaFactor, A ? sample.alpha : Set(255)));
                const V8 opaque = Above(sa, 239);
                // Chunks of opaque texels alone, the common case, need not read the destination.
                if (!_mm256_testc_si256(_mm256_andnot_si256(kept, opaque), c.live)) {
                    const V8 d = Load16(out, n);
                    const V8 blended = Add(Pack16<F>(ScalePacked(x, sa)), ScaleFields16<F>(d, Shr<3>(Sub(Set(255), sa))));
                    result = Select(kept, d, Select(opaque, result, blended));
                }
            }
            Store16(out, n, result);
        }
    }
}

// The spans of an untextured (Gouraud) filler into a 32-bit destination, eight pixels at a time.
template <SWTri_Format F>
SWTRI_AVX2 void UntexturedSpans(Span* spans, int count, const int32_t* dq)
{
    const V8 lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    V8 laneOffset[4], step[4];
    for (int w = 0; w < 4; ++w) {
        laneOffset[w] = Mul(lane, Set(uint32_t(dq[kWordA + w])));
        step[w] = Set(uint32_t(dq[kWordA + w]) * 8);
    }
    const V8 zero = _mm256_setzero_si256(), most = Set(0xFFFFFF);
    for (const Span* span = spans; span != spans + count; ++span) {
        V8 words[4];
        for (int w = 0; w < 4; ++w)
            words[w] = Add(Set(span->q[kWordA + w]), laneOffset[w]);
        int* pixels = reinterpret_cast<int*>(span->pixel);
        for (int32_t n = span->n; n > 0; n -= 8, pixels += 8) {
            const bool full = n >= 8;
            const V8 live = full ? Set(~0u) : LiveOf(n);
            V8 c[4];
            for (int w = 0; w < 4; ++w) {
                c[w] = _mm256_min_epi32(_mm256_max_epi32(words[w], zero), most);
                words[w] = Add(words[w], step[w]);
            }
            const V8 a = c[0], r = c[1], g = c[2], b = c[3];
            const V8 opaque = Above(a, 0xF00000), drawn = Above(a, 0x80000);
            if (_mm256_testz_si256(drawn, live))
                continue;
            V8 out = Or(Set(0xFF000000u), Or(Shl<16>(Shr<16>(r)), Or(Shl<8>(Shr<16>(g)), Shr<16>(b))));
            if (!_mm256_testz_si256(_mm256_andnot_si256(opaque, live), live)) {
                const V8 d = full ? _mm256_loadu_si256(reinterpret_cast<const V8*>(pixels)) : _mm256_maskload_epi32(pixels, live);
                const V8 as = Shr<16>(a);
                V8 s;
                if constexpr (F == SWTri_Format::ARGB8888)
                    s = Or(Shl<16>(Shr<24>(Mul(r, as))), Or(Shl<8>(Shr<16>(Mul(Shr<8>(g), as))), Shr<8>(Mul(Shr<16>(b), as))));
                else
                    s = ScalePacked(And(out, most), as);
                out = Select(opaque, out, Select(drawn, BlendWith<F>(d, s, as), d));
            }
            if (full)
                _mm256_storeu_si256(reinterpret_cast<V8*>(pixels), out);
            else
                _mm256_maskstore_epi32(pixels, live, out);
        }
    }
}

} // namespace Nubra::swtri::avx2

#endif
