#pragma once
// Rows of the surface blitters: 32-bit layouts whose colour fields are whole bytes (XRGB8888,
// XBGR8888), and 16-bit layouts with contiguous fields. Where SSE2 is available they take four
// 32-bit or eight 16-bit pixels at a time; every form gives the bits of the per-pixel
// arithmetic, and each writes 0 in the bits outside the colour fields.
#include "framework/graphics/EdgeGroup.h"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Nubra::SurfaceRows {

// OverPremultiplied for one pixel.
inline uint32_t OverPixel(uint32_t s, uint32_t d)
{
    const uint32_t keep = 256 - (s >> 24);
    if (keep == 256)
        return d;
    return s + ((((d & 0xFF00FF) * keep) >> 8) & 0xFF00FF) + ((((d & 0xFF00) * keep) >> 8) & 0xFF00);
}

// A 16-bit layout with a contiguous field under each mask, and the precision of the weight
// that keeps a destination's fields under the source.
struct Fields16 {
    std::array<uint16_t, 3> masks;
    int weightBits;

    // d's fields each times ((256 - a) >> (8 - weightBits)) >> weightBits, floored in place.
    // Taken in place: a field f at bit b times k, shifted right by 8 and masked, is
    // floor(f x k / 256) at b whatever b, since that is below 2^(field's width); and 256 - a
    // with its low 8 - w bits cleared is the w-bit weight over 256.
    uint16_t Kept(uint16_t d, uint32_t a) const
    {
        const uint32_t k = (256 - a) & (~0u << (8 - weightBits));
        auto field = [d, k](uint32_t mask) { return ((d & mask) * k >> 8) & mask; };
        return uint16_t(field(masks[0]) | field(masks[1]) | field(masks[2]));
    }
    // The low 16 bits of the premultiplied source word plus d kept; d where s's alpha is 0.
    uint16_t Over(uint32_t s, uint16_t d) const { return s >> 24 ? uint16_t(Kept(d, s >> 24) + s) : d; }
};

// Each colour byte of d plus that of s, saturated.
void AddSaturated(uint32_t* dest, const uint32_t* src, int count);
// Each colour byte of d plus (that of s x k) >> 8, saturated; k[i] (0-255) is for byte i.
void AddScaled(uint32_t* dest, const uint32_t* src, int count, const std::array<uint32_t, 3>& k);
// Each colour byte of d plus that of `add`, saturated.
void AddConstant(uint32_t* dest, int count, uint32_t add);
// add + each colour byte of d times keep (0-256) >> 8, summed as one word.
void KeepAndAdd(uint32_t* dest, int count, uint32_t keep, uint32_t add);
// Each field of d (one per mask, each contiguous) plus that of `add`, held to the field's
// largest value.
void AddFields16(uint16_t* dest, int count, const std::array<uint16_t, 3>& masks, uint16_t add);
// The premultiplied source word plus each colour byte of d times (256 - the source's alpha)
// >> 8, summed as one word; d stays as it is where the source's alpha is 0.
void OverPremultiplied(uint32_t* dest, const uint32_t* src, int count);
// The same along the source's alpha runs (runs[i]: how many pixels from i on share its class,
// transparent, opaque or partial; at most 255), skipping long transparent runs unread.
void OverAlongRuns(uint32_t* dest, const uint32_t* src, const uint8_t* runs, int count);
// Fields16::Over along a row.
void OverPremultiplied16(uint16_t* dest, const uint32_t* src, int count, const Fields16& fields);
// The same along the source's alpha runs, as OverAlongRuns.
void OverAlongRuns16(uint16_t* dest, const uint32_t* src, const uint8_t* runs, int count, const Fields16& fields);
// OverPremultiplied and OverPremultiplied16 with the source row read from its end: dest[i]
// takes src[count - 1 - i].
void OverPremultipliedMirrored(uint32_t* dest, const uint32_t* src, int count);
void OverPremultiplied16Mirrored(uint16_t* dest, const uint32_t* src, int count, const Fields16& fields);
// The low 16 bits of each source word.
void LowHalves(uint16_t* dest, const uint32_t* src, int count);

// Edge groups over a row (SpriteRuns::DrawRow), in vectors up to vectorBits wide (0: plain
// code); every width writes the same pixels.
void OverGroups(uint32_t* dest, const EdgeGroup32* groups, const GroupPlaces& places, int vectorBits);

// The blends of a sprite's partly transparent pixels (SpriteRuns::DrawRow), onto 32-bit
// layouts with byte fields and onto 16-bit ones: along a long run through the rows above,
// dest[i] taking src[count - 1 - i] when mirrored, and by edge groups, whole or a lane at a time.
struct Over32 {
    int vectorBits = 256;

    void Run(uint32_t* dest, const uint32_t* src, int count, bool mirrored) const
    {
        if (mirrored)
            OverPremultipliedMirrored(dest, src, count);
        else
            OverPremultiplied(dest, src, count);
    }
    uint32_t Lane(const EdgeGroup32& group, int lane, uint32_t d) const { return OverPixel(group.words[lane], d); }
    void Groups(uint32_t* dest, const EdgeGroup32* groups, const GroupPlaces& places) const
    {
        OverGroups(dest, groups, places, vectorBits);
    }
};

// On 16-bit layouts whatever their weights' precision.
struct Over16 {
    Fields16 fields;
    int vectorBits = 128;

    void Run(uint16_t* dest, const uint32_t* src, int count, bool mirrored) const
    {
        if (mirrored)
            OverPremultiplied16Mirrored(dest, src, count, fields);
        else
            OverPremultiplied16(dest, src, count, fields);
    }
    uint16_t Lane(const EdgeGroup16& group, int lane, uint16_t d) const
    {
        const uint32_t keep = group.keep[lane] >> 8;
        return keep ? uint16_t(fields.Kept(d, 256 - keep) + group.colour[lane]) : d;
    }
    // Written here, where the row loop can keep its constants, as SSE2 comes with every x86-64.
    void Groups(uint16_t* dest, const EdgeGroup16* groups, const GroupPlaces& places) const
    {
#if defined(__SSE2__)
        if (vectorBits >= 128)
            return GroupsInEights(dest, groups, places);
#endif
        GroupsLaneByLane(dest, groups, places, [this](const EdgeGroup16& g, int i, uint16_t d) { return Lane(g, i, d); });
    }

private:
#if defined(__SSE2__)
    static __m128i Reversed(__m128i v)
    {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(v, 0x4E), 0x1B), 0x1B);
    }
    static __m128i Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

    // Fields16::Kept with the weight k in the top bits of a 16-bit lane, as the groups keep it:
    // the high half of a field at bit b times k << 8 is floor(field x k / 256) at b, and what
    // lies below b is cut off by the field's mask.
    void GroupsInEights(uint16_t* dest, const EdgeGroup16* groups, const GroupPlaces& places) const
    {
        const __m128i masks[3] = {_mm_set1_epi16(short(fields.masks[0])), _mm_set1_epi16(short(fields.masks[1])),
                                  _mm_set1_epi16(short(fields.masks[2]))};
        const __m128i weightBits = _mm_set1_epi16(short(0xFF00u << (8 - fields.weightBits)));
        const __m128i zero = _mm_setzero_si128();
        for (int g = 0; g < places.count; ++g) {
            __m128i colour = Load(groups[g].colour), keep = Load(groups[g].keep);
            if (places.mirrored) {
                colour = Reversed(colour);
                keep = Reversed(keep);
            }
            auto* at = reinterpret_cast<__m128i*>(dest + places.At(g));
            const __m128i d = _mm_loadu_si128(at), k = _mm_and_si128(keep, weightBits);
            __m128i kept = zero;
            for (const __m128i& mask : masks)
                kept = _mm_or_si128(kept, _mm_and_si128(_mm_mulhi_epu16(_mm_and_si128(d, mask), k), mask));
            const __m128i left = _mm_cmpeq_epi16(keep, zero);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(left, d), _mm_andnot_si128(left, _mm_add_epi16(kept, colour))));
        }
    }
#endif
};

} // namespace Nubra::SurfaceRows
