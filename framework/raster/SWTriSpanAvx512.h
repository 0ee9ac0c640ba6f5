#pragma once
#include "framework/raster/SWTriFrame.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

// The texture-alpha filler over an opaque 0x888 destination, sixteen pixels at a time with
// AVX-512: the filler that draws translucent and scaled pictures into the screen. Each lane does
// the arithmetic of the plain pixel work (SWTriPixel.h), as the AVX2 form does, so all three
// write the same pixels. Masks pick the lanes that are drawn and the ones whose destination is
// read, and the stores write the drawn lanes alone.
#define SWTRI_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))
#define SWTRI_AVX512_INLINE __attribute__((target("avx2,avx512f,avx512bw"), always_inline)) inline

// GCC 12 takes the undefined first operands inside its AVX-512 intrinsics for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace Nubra::swtri::avx512 {

using V16 = __m512i;

SWTRI_AVX512_INLINE V16 Set(uint32_t x) { return _mm512_set1_epi32(int(x)); }

// Texels t over opaque pixels d: lanes in `opaque` take the texel's colour, the others keep
// 255 - alpha of the pixel and add alpha of the texel, each product truncated on its own. Each
// 16-bit half of a lane scales one channel held in its high byte: red and blue in one product,
// green in another; the sums stay below 256, so no half carries.
SWTRI_AVX512_INLINE V16 OverOpaque(V16 d, V16 t, __mmask16 opaque)
{
    // The texel's alpha into both halves of its lane.
    const V16 alphaTwice = _mm512_broadcast_i32x4(
        _mm_setr_epi32(int(0x80038003u), int(0x80078007u), int(0x800B800Bu), int(0x800F800Fu)));
    const V16 take = _mm512_shuffle_epi8(t, alphaTwice);
    const V16 keep = _mm512_sub_epi16(Set(0x00FF00FF), take);
    const V16 green = Set(0xFF00);
    const V16 redBlue = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_slli_epi16(d, 8), keep),
                                         _mm512_mulhi_epu16(_mm512_slli_epi16(t, 8), take));
    const V16 greens = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(d, green), keep),
                                        _mm512_mulhi_epu16(_mm512_and_si512(t, green), take));
    const V16 alpha = Set(0xFF000000u);
    const V16 blended = _mm512_ternarylogic_epi32(redBlue, _mm512_slli_epi16(greens, 8), alpha, 0xFE); // a | b | c
    return _mm512_mask_or_epi32(blended, opaque, t, alpha);
}

// One span of SWTri_Fill888_TA whose texels lie in one texture row: side by side from `texels`,
// or else in `row`, u stepping by du (0 to one texel) from u0, and the sixteen texels from the
// last pixel's inside the texture.
SWTRI_AVX512 inline void TextureAlphaOverOpaque(int* pixels, int32_t n, uint32_t u0, int32_t du, const int* texels,
                                                const int* row)
{
    V16 u = _mm512_add_epi32(
        Set(u0), _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                    Set(uint32_t(du))));
    const V16 step = Set(uint32_t(du) * 16);
    for (; n > 0; n -= 16, pixels += 16, u = _mm512_add_epi32(u, step)) {
        const __mmask16 live = n >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << n) - 1);
        V16 t;
        if (texels) {
            t = _mm512_maskz_loadu_epi32(live, texels);
            texels += n >= 16 ? 16 : 0;
        } else {
            // One load from lane 0's texel, each lane taking its own among the sixteen.
            const V16 column = _mm512_srli_epi32(u, 16);
            const int first = _mm_cvtsi128_si32(_mm512_castsi512_si128(column));
            t = _mm512_permutexvar_epi32(_mm512_sub_epi32(column, Set(uint32_t(first))), _mm512_loadu_si512(row + first));
        }
        const V16 alpha = _mm512_srli_epi32(t, 24);
        const __mmask16 drawn = _mm512_mask_cmpgt_epu32_mask(live, alpha, Set(8));
        if (!drawn)
            continue;
        const __mmask16 opaque = _mm512_mask_cmpgt_epu32_mask(drawn, alpha, Set(239));
        // Chunks of opaque texels alone need not read the destination.
        const V16 d = opaque == drawn ? t : _mm512_maskz_loadu_epi32(__mmask16(drawn & ~opaque), pixels);
        _mm512_mask_storeu_epi32(pixels, drawn, OverOpaque(d, t, opaque));
    }
}

} // namespace Nubra::swtri::avx512

#pragma GCC diagnostic pop

#endif
