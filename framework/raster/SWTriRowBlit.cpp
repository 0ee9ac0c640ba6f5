#include "framework/raster/SWTriRowBlit.h"

#include "framework/raster/SWTriPixel.h"

#include <cstring>
#if SWTRI_AVX2_SPANS
#include <immintrin.h>
#endif

namespace Nubra {
namespace {

using swtri::kWordU;
using swtri::kWordV;
using swtri::Span;

constexpr uint32_t kOpaque = 0xFF000000u;

// The texels a span reads when pixel j takes texel first + j, as the filler's stepping of u and
// v (16.16, wrapping at 32 bits) and its bounds test would have it; null when it reads otherwise.
// With one step of u for all pixels, the ends of the walk decide: n - 1 whole texels apart means
// one texel a pixel throughout, and v, monotonic, stays in its row if its ends do.
const uint32_t* TexelsSideBySide(const Span& span, const int32_t* dq, const SWTri_TextureInfo& tex)
{
    constexpr int64_t kWrap = int64_t(1) << 32;
    const int64_t steps = span.n - 1;
    const int64_t u0 = span.q[kWordU], v0 = span.q[kWordV];
    const int64_t u1 = u0 + steps * dq[kWordU], v1 = v0 + steps * dq[kWordV];
    if (u1 < 0 || u1 >= kWrap || v1 < 0 || v1 >= kWrap || (u1 >> 16) - (u0 >> 16) != steps || (v1 >> 16) != (v0 >> 16))
        return nullptr;
    const uint32_t first = uint32_t(v0 >> 16) * uint32_t(tex.width) + uint32_t(u0 >> 16);
    if (int64_t(first) + steps >= tex.size)
        return nullptr;
    return tex.bits + first;
}

uint32_t LoadWord(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

void StoreWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// Red and blue, then green, each times f >> 8: exact, as no product leaves its field.
constexpr uint32_t ScaleChannels(uint32_t c, uint32_t f)
{
    return (((c & 0xFF00FF) * f >> 8) & 0xFF00FF) | (((c & 0xFF00) * f >> 8) & 0xFF00);
}

// One texel of alpha over an opaque pixel, as the texture-alpha filler does it: nearly clear
// texels leave the pixel, nearly opaque ones replace it, the rest keep 255 - alpha of it.
uint32_t OverOpaque(uint32_t texel, uint32_t pixel)
{
    const uint32_t sa = texel >> 24;
    if (sa <= 8)
        return pixel;
    if (sa >= 240)
        return kOpaque | texel;
    return kOpaque | (ScaleChannels(pixel, 255 - sa) + ScaleChannels(texel, sa));
}

void CopyOpaque(uint8_t* pixel, const uint32_t* texels, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        StoreWord(pixel + 4 * i, kOpaque | texels[i]);
}

void BlendOverOpaque(uint8_t* pixel, const uint32_t* texels, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        StoreWord(pixel + 4 * i, OverOpaque(texels[i], LoadWord(pixel + 4 * i)));
}

#if SWTRI_AVX2_SPANS
namespace avx2 {

#define ROWBLIT_AVX2 __attribute__((target("avx2")))

using V8 = __m256i;

ROWBLIT_AVX2 inline V8 Load8(const void* p) { return _mm256_loadu_si256(static_cast<const V8*>(p)); }
ROWBLIT_AVX2 inline void Store8(void* p, V8 v) { _mm256_storeu_si256(static_cast<V8*>(p), v); }
ROWBLIT_AVX2 inline V8 Splat(uint32_t x) { return _mm256_set1_epi32(int(x)); }
ROWBLIT_AVX2 inline bool AllSet(V8 mask) { return _mm256_testc_si256(mask, Splat(~0u)); }

// ScaleChannels on eight colours.
ROWBLIT_AVX2 inline V8 ScaleChannels(V8 c, V8 f)
{
    const V8 redBlue = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(c, Splat(0xFF00FF)), f), 8);
    const V8 green = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(c, Splat(0xFF00)), f), 8);
    return _mm256_or_si256(_mm256_and_si256(redBlue, Splat(0xFF00FF)), _mm256_and_si256(green, Splat(0xFF00)));
}

// The lanes below n, for the last pixels of a row.
ROWBLIT_AVX2 inline V8 FirstLanes(int32_t n)
{
    return _mm256_cmpgt_epi32(Splat(uint32_t(n)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

ROWBLIT_AVX2 void CopyOpaque(uint8_t* pixel, const uint32_t* texels, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        Store8(pixel + 4 * i, _mm256_or_si256(Load8(texels + i), Splat(kOpaque)));
    if (i < n) {
        const V8 live = FirstLanes(n - i);
        const V8 t = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + i), live);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(pixel + 4 * i), live, _mm256_or_si256(t, Splat(kOpaque)));
    }
}

// OverOpaque on eight pixels.
ROWBLIT_AVX2 inline V8 OverOpaque(V8 t, V8 d)
{
    const V8 sa = _mm256_srli_epi32(t, 24);
    const V8 clear = _mm256_cmpgt_epi32(Splat(9), sa), solid = _mm256_cmpgt_epi32(sa, Splat(239));
    const V8 sum = _mm256_add_epi32(ScaleChannels(d, _mm256_sub_epi32(Splat(255), sa)), ScaleChannels(t, sa));
    const V8 blended = _mm256_blendv_epi8(_mm256_or_si256(sum, Splat(kOpaque)), _mm256_or_si256(t, Splat(kOpaque)), solid);
    return _mm256_blendv_epi8(blended, d, clear);
}

// Eight wholly clear or wholly nearly opaque texels need not read the pixels or sum.
ROWBLIT_AVX2 void BlendOverOpaque(uint8_t* pixel, const uint32_t* texels, int32_t n)
{
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const V8 t = Load8(texels + i);
        const V8 sa = _mm256_srli_epi32(t, 24);
        if (AllSet(_mm256_cmpgt_epi32(Splat(9), sa)))
            continue;
        if (AllSet(_mm256_cmpgt_epi32(sa, Splat(239))))
            Store8(pixel + 4 * i, _mm256_or_si256(t, Splat(kOpaque)));
        else
            Store8(pixel + 4 * i, OverOpaque(t, Load8(pixel + 4 * i)));
    }
    if (i < n) {
        const V8 live = FirstLanes(n - i);
        const V8 t = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + i), live);
        int* at = reinterpret_cast<int*>(pixel + 4 * i);
        _mm256_maskstore_epi32(at, live, OverOpaque(t, _mm256_maskload_epi32(at, live)));
    }
}

#undef ROWBLIT_AVX2

} // namespace avx2
#endif

template <bool A>
void BlitRow(uint8_t* pixel, const uint32_t* texels, int32_t n)
{
#if SWTRI_AVX2_SPANS
    if (SWTri_VectorisedSpans()) {
        A ? avx2::BlendOverOpaque(pixel, texels, n) : avx2::CopyOpaque(pixel, texels, n);
        return;
    }
#endif
    A ? BlendOverOpaque(pixel, texels, n) : CopyOpaque(pixel, texels, n);
}

// The plain filler's pixel work, with the spans that read a texture row side by side done here.
// A is set only for an opaque destination.
template <SWTri_Format F, bool A>
class RowBlitOp {
public:
    using Plain = swtri::PixelOp<F, true, A, false, false, false>;
    static constexpr int kFirstWord = Plain::kFirstWord;
    static constexpr int kLastWord = Plain::kLastWord;
    static constexpr int kPixelSize = Plain::kPixelSize;
    static constexpr int32_t kUVBias = Plain::kUVBias;
    static_assert(kPixelSize == 4 && kUVBias == 0);

    RowBlitOp(const SWTri_TextureInfo* texture, const SWTri_ConstColor* color) : plain_(texture, color), tex_(*texture) {}

    void Spans(Span* spans, int count, const int32_t* dq) const
    {
        Span others[swtri::kSpanBatch];
        int left = 0;
        for (Span* span = spans; span != spans + count; ++span) {
            if (const uint32_t* texels = TexelsSideBySide(*span, dq, tex_))
                BlitRow<A>(span->pixel, texels, span->n);
            else
                others[left++] = *span;
        }
        if (left > 0)
            plain_.Spans(others, left, dq);
    }

private:
    Plain plain_;
    SWTri_TextureInfo tex_;
};

template <SWTri_Format F, bool A>
void RowBlitFill(const SWTri_FixedVertex* vertices, uint8_t* dest, int32_t pitch, const SWTri_TextureInfo* texture,
                 const SWTri_ConstColor* color)
{
    SWTri_RunFrame(vertices, dest, pitch, RowBlitOp<F, A>(texture, color));
}

SWTri_FillerTable MakeTable()
{
    SWTri_FillerTable table = SWTri_Fillers();
    auto put = [&](SWTri_Format format, bool A, SWTri_FillerFn filler) {
        table[size_t(SWTri_FillerIndex(format, true, A, false, false, false))] = filler;
    };
    // The opaque copy writes both 32-bit formats alike.
    put(SWTri_Format::ARGB8888, false, &RowBlitFill<SWTri_Format::ARGB8888, false>);
    put(SWTri_Format::RGB888, false, &RowBlitFill<SWTri_Format::ARGB8888, false>);
    put(SWTri_Format::RGB888, true, &RowBlitFill<SWTri_Format::RGB888, true>);
    return table;
}

} // namespace

const SWTri_FillerTable& SWTri_RowBlitFillers()
{
    static const SWTri_FillerTable table = MakeTable();
    return table;
}

} // namespace Nubra
