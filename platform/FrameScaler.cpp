#include "platform/FrameScaler.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace plat {

namespace {

// Both passes keep 8 bits a channel: weights of 256 keep every product within 16 bits.
uint16_t Blend(unsigned a, unsigned b, unsigned right) { return uint16_t((a * (256 - right) + b * right + 128) >> 8); }

// Channels from byte `from` to byte `to` of two source rows, blended into 16-bit lanes.
void BlendRows(const uint8_t* upper, const uint8_t* lower, unsigned right, uint16_t* out, int from, int to)
{
    int i = from;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperWeight = _mm_set1_epi16(short(256 - right));
    const __m128i lowerWeight = _mm_set1_epi16(short(right));
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 8 <= to; i += 8) {
        __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + i)), zero);
        __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + i)), zero);
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, upperWeight), _mm_mullo_epi16(b, lowerWeight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_srli_epi16(_mm_add_epi16(sum, half), 8));
    }
#endif
    for (; i < to; ++i)
        out[i] = Blend(upper[i], lower[i], right);
}

// One output pixel from two neighbouring blended pixels and their weights.
void BlendPair(const uint16_t* pair, const uint16_t* weights, uint8_t* out)
{
#ifdef __SSE2__
    __m128i products = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pair)),
                                       _mm_load_si128(reinterpret_cast<const __m128i*>(weights)));
    __m128i sum = _mm_add_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), _mm_set1_epi16(128));
    __m128i pixel = _mm_srli_epi16(sum, 8);
    const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel));
    std::memcpy(out, &packed, 4);
#else
    for (int c = 0; c < 4; ++c)
        out[c] = uint8_t((pair[c] * weights[c] + pair[c + 4] * weights[c + 4] + 128) >> 8);
#endif
}

} // namespace

FrameScaler::Tap FrameScaler::TapAt(int outIndex, int sourceSize, int outSize)
{
    // The output pixel's centre in source pixels, less half a pixel, in 1/256ths.
    const int64_t position = (int64_t(2 * outIndex + 1) * sourceSize * 256) / (2 * int64_t(outSize)) - 128;
    if (position <= 0)
        return {0, 0};
    const int first = int(position >> 8);
    if (first >= sourceSize - 1)
        return {sourceSize - 1, 0};
    return {first, uint16_t(position & 255)};
}

void FrameScaler::Scale(const PixelRows& source, uint8_t* out, int outPitch, int outWidth, int outHeight,
                        const PixelRect& area)
{
    if (area.width <= 0 || area.height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    // One spare pixel past the row: the last column's neighbour is itself.
    blended_.resize(size_t(source.width + 1) * 4 + 8);
    weights_.resize(size_t(area.width));
    firstColumn_.resize(size_t(area.width));
    for (int x = 0; x < area.width; ++x) {
        const Tap tap = TapAt(area.x + x, source.width, outWidth);
        firstColumn_[size_t(x)] = tap.first;
        std::fill_n(weights_[size_t(x)].lanes, 4, uint16_t(256 - tap.right));
        std::fill_n(weights_[size_t(x)].lanes + 4, 4, tap.right);
    }
    const int firstUsed = firstColumn_.front();
    const int lastUsed = std::min(firstColumn_.back() + 1, source.width - 1);
    for (int y = 0; y < area.height; ++y) {
        const Tap tap = TapAt(area.y + y, source.height, outHeight);
        const uint8_t* upper = source.pixels + size_t(tap.first) * size_t(source.pitch);
        const uint8_t* lower = source.pixels + size_t(std::min(tap.first + 1, source.height - 1)) * size_t(source.pitch);
        BlendRows(upper, lower, tap.right, blended_.data(), firstUsed * 4, (lastUsed + 1) * 4);
        if (lastUsed == source.width - 1)
            std::copy_n(blended_.data() + size_t(lastUsed) * 4, 4, blended_.data() + size_t(lastUsed + 1) * 4);
        uint8_t* row = out + size_t(area.y + y) * size_t(outPitch) + size_t(area.x) * 4;
        for (int x = 0; x < area.width; ++x)
            BlendPair(blended_.data() + size_t(firstColumn_[size_t(x)]) * 4, weights_[size_t(x)].lanes, row + size_t(x) * 4);
    }
}

PixelRect ScaledArea(const PixelRect& changed, int sourceWidth, int sourceHeight, int outWidth, int outHeight)
{
    // Each output pixel reads its source pixel and the next: one pixel more on either side.
    auto span = [](int start, int length, int sourceSize, int outSize, int* from, int* to) {
        *from = std::max(int(int64_t(start - 1) * outSize / sourceSize), 0);
        *to = std::min(int((int64_t(start + length + 1) * outSize + sourceSize - 1) / sourceSize), outSize);
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    span(changed.x, changed.width, sourceWidth, outWidth, &left, &right);
    span(changed.y, changed.height, sourceHeight, outHeight, &top, &bottom);
    return {left, top, right - left, bottom - top};
}

} // namespace plat
