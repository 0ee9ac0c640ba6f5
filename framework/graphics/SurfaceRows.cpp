#include "framework/graphics/SurfaceRows.h"

#include "platform/CpuFeatures.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SURFACE_ROWS_AVX2 1
#include <immintrin.h>
#else
#define SURFACE_ROWS_AVX2 0
#endif

namespace Nubra::SurfaceRows {

namespace {

uint32_t Byte(uint32_t v, int i) { return v >> (8 * i) & 0xFF; }

uint32_t Saturate(uint32_t v) { return v > 255 ? 255 : v; }

// Each colour byte of d plus f(byte of s, its index), saturated; the top byte 0.
template <typename F> uint32_t AddBytes(uint32_t d, uint32_t s, F f)
{
    return Saturate(Byte(d, 0) + f(Byte(s, 0), 0)) | Saturate(Byte(d, 1) + f(Byte(s, 1), 1)) << 8
           | Saturate(Byte(d, 2) + f(Byte(s, 2), 2)) << 16;
}

uint32_t Same(uint32_t v, int) { return v; }

#if defined(__SSE2__)
__m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m128i ColourOf(__m128i v) { return _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF)); }

// Each byte times its lane's factor (16-bit lanes, one pixel's three factors per half) >> 8.
__m128i ScaleBytes(__m128i v, __m128i factors)
{
    const __m128i zero = _mm_setzero_si128();
    auto half = [&factors](__m128i lanes) { return _mm_srli_epi16(_mm_mullo_epi16(lanes, factors), 8); };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(v, zero)), half(_mm_unpackhi_epi8(v, zero)));
}

__m128i Load16(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store16(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The field of d under mask plus that of add, held to mask; eight 16-bit lanes. The sum is
// saturated at 0xFFFF first, so a top field cannot wrap, and min(x, m) = x - max(x - m, 0).
__m128i AddField16(__m128i d, __m128i add, __m128i mask)
{
    const __m128i sum = _mm_adds_epu16(_mm_and_si128(d, mask), _mm_and_si128(add, mask));
    return _mm_sub_epi16(sum, _mm_subs_epu16(sum, mask));
}

// Each word's low 16 bits sign-extended, so that a signed pack gives them back unchanged.
__m128i SignedLow(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

__m128i Factors(uint32_t k0, uint32_t k1, uint32_t k2)
{
    return _mm_set_epi16(0, short(k2), short(k1), short(k0), 0, short(k2), short(k1), short(k0));
}

// OverPixel on four pixels: where s is clear, d as it is.
__m128i OverFour(__m128i d, __m128i s)
{
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    // Two pixels of s in 16-bit lanes give the weights of the same two of d: 256 - the pixel's
    // alpha in its colour lanes, 0 in its alpha lane, which leaves that byte of d out.
    auto keep = [&](__m128i sourceLanes) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sourceLanes, 0xFF), 0xFF);
        return _mm_and_si128(_mm_sub_epi16(full, alpha), colourLanes);
    };
    auto scale = [](__m128i lanes, __m128i weights) { return _mm_srli_epi16(_mm_mullo_epi16(lanes, weights), 8); };
    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero);
    const __m128i scaled = _mm_packus_epi16(scale(_mm_unpacklo_epi8(d, zero), keep(_mm_unpacklo_epi8(s, zero))),
                                            scale(_mm_unpackhi_epi8(d, zero), keep(_mm_unpackhi_epi8(s, zero))));
    return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, _mm_add_epi32(scaled, s)));
}

// Four 32-bit lanes in reverse order.
__m128i Reversed32(__m128i v) { return _mm_shuffle_epi32(v, 0x1B); }
#endif

#if SURFACE_ROWS_AVX2
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// OverPixel on eight pixels: where s is clear, d as it is.
AVX2_INLINE __m256i OverEight(__m256i d, __m256i s)
{
    using V = __m256i;
    const V zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
    const V colourLanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFF);
    // Each pixel's alpha byte into its four 16-bit lanes: the low and the high two pixels of
    // each 128-bit half, as the byte unpacks take them.
    const V lowAlpha = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3, -1, 3,
                                        -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const V highAlpha = _mm256_add_epi8(lowAlpha, _mm256_set1_epi16(8));
    auto scale = [&](V lanes, V alpha) __attribute__((target("avx2"))) {
        const V keep = _mm256_and_si256(_mm256_sub_epi16(full, alpha), colourLanes);
        return _mm256_srli_epi16(_mm256_mullo_epi16(lanes, keep), 8);
    };
    const V clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), zero);
    const V scaled = _mm256_packus_epi16(scale(_mm256_unpacklo_epi8(d, zero), _mm256_shuffle_epi8(s, lowAlpha)),
                                         scale(_mm256_unpackhi_epi8(d, zero), _mm256_shuffle_epi8(s, highAlpha)));
    return _mm256_blendv_epi8(_mm256_add_epi32(scaled, s), d, clear);
}

// OverPremultiplied eight pixels at a time, for processors with AVX2; how many it did. With the
// source's runs, eight clear pixels skip the rest of their run unread.
__attribute__((target("avx2"))) int OverPremultipliedAvx2(uint32_t* dest, const uint32_t* src, int count,
                                                          const uint8_t* runs = nullptr)
{
    using V = __m256i;
    const V zero = _mm256_setzero_si256(), alphaBytes = _mm256_set1_epi32(int(0xFF000000));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const V s = _mm256_loadu_si256(reinterpret_cast<const V*>(src + i)), alpha = _mm256_and_si256(s, alphaBytes);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) {
            if (runs)
                i += std::min<int>(runs[i], count - i) - 8;
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaBytes)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<V*>(dest + i), s);
            continue;
        }
        V* out = reinterpret_cast<V*>(dest + i);
        _mm256_storeu_si256(out, OverEight(_mm256_loadu_si256(out), s));
    }
    return i;
}

__attribute__((target("avx2"))) void OverGroupsAvx2(uint32_t* dest, const EdgeGroup32* groups, const GroupPlaces& places)
{
    using V = __m256i;
    const V reversed = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    for (int g = 0; g < places.count; ++g) {
        V s = _mm256_loadu_si256(reinterpret_cast<const V*>(groups[g].words));
        if (places.mirrored)
            s = _mm256_permutevar8x32_epi32(s, reversed);
        V* at = reinterpret_cast<V*>(dest + places.At(g));
        _mm256_storeu_si256(at, OverEight(_mm256_loadu_si256(at), s));
    }
}

// Asked once: the additive rows run once per run of a sprite and the edge groups once per row,
// too often for a call each time.
const bool gAvx2 = plat::ProcessorHasAvx2();

// Each colour byte of d plus that of amount(i), saturated, eight pixels at a time, for processors
// with AVX2; the top byte 0. How many it did: the whole row when it has eight, the last group then
// overlapping the one before and keeping the pixels done as they are.
template <typename Amount>
__attribute__((target("avx2"))) int AddBytesAvx2(uint32_t* dest, int count, Amount amount)
{
    using V = __m256i;
    const V colour = _mm256_set1_epi32(0x00FFFFFF);
    auto sum = [&](int at, V d) __attribute__((target("avx2"))) {
        return _mm256_adds_epu8(_mm256_and_si256(d, colour), _mm256_and_si256(amount(at), colour));
    };
    auto at = [dest](int i) { return reinterpret_cast<V*>(dest + i); };
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(at(i), sum(i, _mm256_loadu_si256(at(i))));
    if (i == count || count < 8)
        return i;
    const int last = count - 8;
    const V done = _mm256_cmpgt_epi32(_mm256_set1_epi32(i - last), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const V d = _mm256_loadu_si256(at(last));
    _mm256_storeu_si256(at(last), _mm256_blendv_epi8(sum(last, d), d, done));
    return count;
}

// Sixteen words (below 2^16) as 16-bit lanes in their order: the packs work within 128-bit halves.
__attribute__((target("avx2"))) __m256i PackWords(__m256i first, __m256i second)
{
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
}

// OverPremultiplied16 sixteen pixels at a time, for processors with AVX2; how many it did: the
// whole row when it has sixteen, the last group then overlapping the one before and leaving the
// pixels done alone. With the source's runs, sixteen clear pixels skip the rest of their run unread.
__attribute__((target("avx2"))) int OverPremultiplied16Avx2(uint16_t* dest, const uint32_t* src, int count,
                                                            const Fields16& fields, const uint8_t* runs = nullptr)
{
    using V = __m256i;
    const V low16 = _mm256_set1_epi32(0xFFFF), full = _mm256_set1_epi16(256);
    const V zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi16(255);
    const __m128i weightShift = _mm_cvtsi32_si128(8 - fields.weightBits);
    const __m128i keptShift = _mm_cvtsi32_si128(fields.weightBits);
    V masks[3];
    __m128i shifts[3];
    for (size_t f = 0; f < 3; ++f) {
        masks[f] = _mm256_set1_epi16(short(fields.masks[f]));
        shifts[f] = _mm_cvtsi32_si128(__builtin_ctz(fields.masks[f]));
    }
    // d's fields each times k, floored in its own place, as Fields16::Kept.
    auto kept = [&](V d, V k) __attribute__((target("avx2"))) {
        V sum = zero;
        for (size_t f = 0; f < 3; ++f) {
            const V field = _mm256_srl_epi16(_mm256_and_si256(d, masks[f]), shifts[f]);
            const V product = _mm256_srl_epi16(_mm256_mullo_epi16(field, k), keptShift);
            sum = _mm256_or_si256(sum, _mm256_sll_epi16(product, shifts[f]));
        }
        return sum;
    };
    auto alphaAt = [&](int at) __attribute__((target("avx2"))) {
        const V s0 = _mm256_loadu_si256(reinterpret_cast<const V*>(src + at));
        const V s1 = _mm256_loadu_si256(reinterpret_cast<const V*>(src + at + 8));
        return PackWords(_mm256_srli_epi32(s0, 24), _mm256_srli_epi32(s1, 24));
    };
    // The group at `at`, the lanes of `left` (and the clear ones) as they are.
    auto group = [&](int at, V alpha, V left) __attribute__((target("avx2"))) {
        const V clear = _mm256_or_si256(_mm256_cmpeq_epi16(alpha, zero), left);
        const V solid = _mm256_or_si256(_mm256_cmpeq_epi16(alpha, opaque), clear);
        const V s = PackWords(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const V*>(src + at)), low16),
                              _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const V*>(src + at + 8)), low16));
        auto* out = reinterpret_cast<V*>(dest + at);
        const int clearMask = _mm256_movemask_epi8(clear);
        if (clearMask == 0 && _mm256_movemask_epi8(solid) == -1) {
            _mm256_storeu_si256(out, s);
            return;
        }
        const V d = _mm256_loadu_si256(out);
        if (_mm256_movemask_epi8(solid) == -1) { // copies and clear pixels only
            _mm256_storeu_si256(out, _mm256_blendv_epi8(s, d, clear));
            return;
        }
        const V k = _mm256_srl_epi16(_mm256_sub_epi16(full, alpha), weightShift);
        const V blended = _mm256_add_epi16(kept(d, k), s);
        _mm256_storeu_si256(out, clearMask ? _mm256_blendv_epi8(blended, d, clear) : blended);
    };
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const V alpha = alphaAt(i);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(alpha, zero)) != -1)
            group(i, alpha, zero);
        else if (runs)
            i += std::min<int>(runs[i], count - i) - 16; // the rest of a clear run, unread
    }
    if (i == count || count < 16)
        return i;
    const int last = count - 16;
    const V done = _mm256_cmpgt_epi16(_mm256_set1_epi16(short(i - last)),
                                      _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    group(last, alphaAt(last), done);
    return count;
}
#endif

// over(dest, row, n) with the source row read from its end, a piece at a time turned on the stack.
template <typename Pixel, typename Over> void Turned(Pixel* dest, const uint32_t* src, int count, Over over)
{
    constexpr int kPiece = 256;
    uint32_t turned[kPiece];
    for (int done = 0; done < count; done += kPiece) {
        const int n = std::min(kPiece, count - done);
        std::reverse_copy(src + (count - done - n), src + (count - done), turned);
        over(dest + done, turned, n);
    }
}

} // namespace

void AddSaturated(uint32_t* dest, const uint32_t* src, int count)
{
    int i = 0;
#if SURFACE_ROWS_AVX2
    if (gAvx2)
        i = AddBytesAvx2(dest, count, [src](int at) __attribute__((target("avx2"))) {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
        });
#endif
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        Store(dest + i, _mm_adds_epu8(ColourOf(Load(dest + i)), ColourOf(Load(src + i))));
#endif
    for (; i < count; ++i)
        dest[i] = AddBytes(dest[i], src[i], Same);
}

void AddScaled(uint32_t* dest, const uint32_t* src, int count, const std::array<uint32_t, 3>& k)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i factors = Factors(k[0], k[1], k[2]);
    for (; i + 4 <= count; i += 4)
        Store(dest + i, _mm_adds_epu8(ColourOf(Load(dest + i)), ScaleBytes(ColourOf(Load(src + i)), factors)));
#endif
    for (; i < count; ++i)
        dest[i] = AddBytes(dest[i], src[i], [&k](uint32_t v, int b) { return (v * k[size_t(b)]) >> 8; });
}

void AddConstant(uint32_t* dest, int count, uint32_t add)
{
    int i = 0;
#if SURFACE_ROWS_AVX2
    if (gAvx2)
        i = AddBytesAvx2(dest, count,
                         [add](int) __attribute__((target("avx2"))) { return _mm256_set1_epi32(int(add)); });
#endif
#if defined(__SSE2__)
    const __m128i amount = ColourOf(_mm_set1_epi32(int(add)));
    for (; i + 4 <= count; i += 4)
        Store(dest + i, _mm_adds_epu8(ColourOf(Load(dest + i)), amount));
#endif
    for (; i < count; ++i)
        dest[i] = AddBytes(dest[i], add, Same);
}

void KeepAndAdd(uint32_t* dest, int count, uint32_t keep, uint32_t add)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i weights = Factors(keep, keep, keep), amount = _mm_set1_epi32(int(add));
    for (; i + 4 <= count; i += 4)
        Store(dest + i, _mm_add_epi32(ScaleBytes(ColourOf(Load(dest + i)), weights), amount));
#endif
    for (; i < count; ++i) {
        const uint32_t d = dest[i];
        dest[i] = add + ((Byte(d, 0) * keep) >> 8 | ((Byte(d, 1) * keep) >> 8) << 8 | ((Byte(d, 2) * keep) >> 8) << 16);
    }
}

void OverPremultiplied(uint32_t* dest, const uint32_t* src, int count)
{
    int i = 0;
#if SURFACE_ROWS_AVX2
    if (plat::ProcessorHasAvx2())
        i = OverPremultipliedAvx2(dest, src, count);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alphaBytes = _mm_set1_epi32(int(0xFF000000));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(src + i), alpha = _mm_and_si128(s, alphaBytes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF)
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBytes)) == 0xFFFF) {
            Store(dest + i, s);
            continue;
        }
        Store(dest + i, OverFour(Load(dest + i), s));
    }
#endif
    for (; i < count; ++i)
        dest[i] = OverPixel(src[i], dest[i]);
}

void OverAlongRuns(uint32_t* dest, const uint32_t* src, const uint8_t* runs, int count)
{
    // A long transparent run is skipped without reading it; the rest goes many pixels at a time.
    // Eight at a time, a clear chunk finds its run; walking every run would cost more.
#if SURFACE_ROWS_AVX2
    if (plat::ProcessorHasAvx2()) {
        const int done = OverPremultipliedAvx2(dest, src, count, runs);
        OverPremultiplied(dest + done, src + done, count - done);
        return;
    }
#endif
    constexpr int kSkipped = 32;
    int from = 0;
    for (int i = 0; i < count;) {
        const int run = std::min<int>(runs[i], count - i);
        if (src[i] >> 24 == 0 && run >= kSkipped) {
            OverPremultiplied(dest + from, src + from, i - from);
            from = i + run;
        }
        i += run;
    }
    OverPremultiplied(dest + from, src + from, count - from);
}

void OverPremultiplied16(uint16_t* dest, const uint32_t* src, int count, const Fields16& fields)
{
    int i = 0;
#if SURFACE_ROWS_AVX2
    if (plat::ProcessorHasAvx2())
        i = OverPremultiplied16Avx2(dest, src, count, fields);
#endif
    for (; i < count; ++i)
        dest[i] = fields.Over(src[i], dest[i]);
}

void OverAlongRuns16(uint16_t* dest, const uint32_t* src, const uint8_t* runs, int count, const Fields16& fields)
{
    int i = 0;
#if SURFACE_ROWS_AVX2
    if (plat::ProcessorHasAvx2())
        i = OverPremultiplied16Avx2(dest, src, count, fields, runs);
#endif
    while (i < count) {
        const int run = std::min<int>(runs[i], count - i);
        if (src[i] >> 24 == 0) {
            i += run;
            continue;
        }
        for (const int end = i + run; i < end; ++i)
            dest[i] = fields.Over(src[i], dest[i]);
    }
}

void OverPremultipliedMirrored(uint32_t* dest, const uint32_t* src, int count)
{
    Turned(dest, src, count, [](uint32_t* d, const uint32_t* s, int n) { OverPremultiplied(d, s, n); });
}

void OverPremultiplied16Mirrored(uint16_t* dest, const uint32_t* src, int count, const Fields16& fields)
{
    Turned(dest, src, count, [&fields](uint16_t* d, const uint32_t* s, int n) { OverPremultiplied16(d, s, n, fields); });
}

void AddFields16(uint16_t* dest, int count, const std::array<uint16_t, 3>& masks, uint16_t add)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i amount = _mm_set1_epi16(short(add));
    const __m128i m0 = _mm_set1_epi16(short(masks[0])), m1 = _mm_set1_epi16(short(masks[1])),
                  m2 = _mm_set1_epi16(short(masks[2]));
    for (; i + 8 <= count; i += 8) {
        const __m128i d = Load16(dest + i);
        Store16(dest + i, _mm_or_si128(_mm_or_si128(AddField16(d, amount, m0), AddField16(d, amount, m1)),
                                       AddField16(d, amount, m2)));
    }
#endif
    for (; i < count; ++i) {
        uint32_t out = 0;
        for (uint32_t m : masks)
            out |= std::min<uint32_t>((dest[i] & m) + (add & m), m);
        dest[i] = uint16_t(out);
    }
}

void LowHalves(uint16_t* dest, const uint32_t* src, int count)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8)
        Store16(dest + i, _mm_packs_epi32(SignedLow(Load(src + i)), SignedLow(Load(src + i + 4))));
#endif
    for (; i < count; ++i)
        dest[i] = uint16_t(src[i]);
}

void OverGroups(uint32_t* dest, const EdgeGroup32* groups, const GroupPlaces& places, int vectorBits)
{
#if SURFACE_ROWS_AVX2
    if (vectorBits >= 256 && gAvx2)
        return OverGroupsAvx2(dest, groups, places);
#endif
#if defined(__SSE2__)
    if (vectorBits >= 128) {
        for (int g = 0; g < places.count; ++g) {
            __m128i first = Load(groups[g].words), second = Load(groups[g].words + 4);
            if (places.mirrored) {
                const __m128i turned = Reversed32(first);
                first = Reversed32(second);
                second = turned;
            }
            uint32_t* at = dest + places.At(g);
            Store(at, OverFour(Load(at), first));
            Store(at + 4, OverFour(Load(at + 4), second));
        }
        return;
    }
#endif
    GroupsLaneByLane(dest, groups, places, [](const EdgeGroup32& g, int i, uint32_t d) { return Over32{}.Lane(g, i, d); });
}

} // namespace Nubra::SurfaceRows
