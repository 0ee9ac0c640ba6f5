#include "platform/FrameScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FRAME_SCALER_AVX2 1
#define AVX2_TARGET __attribute__((target("avx2")))
#endif

namespace plat {

namespace {

// Both passes keep 8 bits a channel; weights of 256 keep every product within 16 bits.
uint8_t Blend(unsigned a, unsigned b, unsigned right) { return uint8_t((a * (256 - right) + b * right + 128) >> 8); }

void BlendRowsPlain(const uint8_t* upper, const uint8_t* lower, unsigned right, uint8_t* out, int from, int to)
{
    for (int i = from; i < to; ++i)
        out[i] = Blend(upper[i], lower[i], right);
}

void BlendColumnsPlain(const uint32_t* row, const int32_t* first, const uint16_t* right, uint8_t* out, int from, int to)
{
    for (int x = from; x < to; ++x) {
        uint8_t left[4], next[4];
        std::memcpy(left, row + first[x], 4);
        std::memcpy(next, row + first[x] + 1, 4);
        for (int c = 0; c < 4; ++c)
            out[size_t(x) * 4 + size_t(c)] = Blend(left[c], next[c], right[x]);
    }
}

#ifdef FRAME_SCALER_AVX2
bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

AVX2_TARGET __m256i BlendLanes(__m256i a, __m256i b, __m256i right)
{
    const __m256i left = _mm256_sub_epi16(_mm256_set1_epi16(256), right);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, left), _mm256_mullo_epi16(b, right));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

AVX2_TARGET int BlendRowsAvx2(const uint8_t* upper, const uint8_t* lower, unsigned right, uint8_t* out, int from, int to)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weight = _mm256_set1_epi16(short(right));
    int i = from;
    for (; i + 32 <= to; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
        const __m256i low = BlendLanes(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), weight);
        const __m256i high = BlendLanes(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), weight);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    return i;
}

// Four output pixels: each one's two neighbouring source pixels (one 8-byte load), their
// channels interleaved and multiplied by the pair of weights, summed in 32-bit lanes.
long long PixelPair(const uint32_t* row, int32_t column)
{
    long long both;
    std::memcpy(&both, row + column, 8);
    return both;
}

// The weights of output pixels a (low half) and b (high half).
AVX2_TARGET __m256i WeightsOf(const FrameScaler::PairWeights& a, const FrameScaler::PairWeights& b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(a.lanes))),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(b.lanes)), 1);
}

AVX2_TARGET __m256i BlendFour(const uint32_t* row, const int32_t* first, const FrameScaler::PairWeights* weights)
{
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                                3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i pairs = _mm256_shuffle_epi8(
        _mm256_set_epi64x(PixelPair(row, first[3]), PixelPair(row, first[2]), PixelPair(row, first[1]),
                          PixelPair(row, first[0])),
        interleave);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i even = _mm256_madd_epi16(_mm256_unpacklo_epi8(pairs, zero), WeightsOf(weights[0], weights[2])); // pixels 0 and 2
    const __m256i odd = _mm256_madd_epi16(_mm256_unpackhi_epi8(pairs, zero), WeightsOf(weights[1], weights[3]));  // pixels 1 and 3
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(even, half), 8),
                              _mm256_srli_epi32(_mm256_add_epi32(odd, half), 8));
}

// Output pixels from..to of a blended row, eight at a time; returns where it stopped.
AVX2_TARGET int BlendColumnsAvx2(const uint32_t* row, const int32_t* first, const FrameScaler::PairWeights* weights,
                                 uint8_t* out, int from, int to)
{
    int x = from;
    for (; x + 8 <= to; x += 8) {
        const __m256i low = BlendFour(row, first + x, weights + x);
        const __m256i high = BlendFour(row, first + x + 4, weights + x + 4);
        // Packing works within 128-bit halves: pixels 0 1 4 5 2 3 6 7 back into order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t(x) * 4), packed);
    }
    return x;
}
#endif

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

void FrameScaler::PrepareColumns(int sourceWidth, int outWidth)
{
    if (columnsFor_[0] == sourceWidth && columnsFor_[1] == outWidth)
        return;
    columnsFor_[0] = sourceWidth;
    columnsFor_[1] = outWidth;
    firstColumn_.resize(size_t(outWidth));
    rightWeight_.resize(size_t(outWidth));
    pairWeights_.resize(size_t(outWidth));
    for (int x = 0; x < outWidth; ++x) {
        const Tap tap = TapAt(x, sourceWidth, outWidth);
        firstColumn_[size_t(x)] = tap.first;
        rightWeight_[size_t(x)] = tap.right;
        for (int c = 0; c < 4; ++c) {
            pairWeights_[size_t(x)].lanes[2 * c] = int16_t(256 - tap.right);
            pairWeights_[size_t(x)].lanes[2 * c + 1] = int16_t(tap.right);
        }
    }
}

void FrameScaler::Scale(const PixelRows& source, uint8_t* out, int outPitch, int outWidth, int outHeight,
                        const PixelRect& area)
{
    if (area.width <= 0 || area.height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    PrepareColumns(source.width, outWidth);
    blended_.resize(size_t(source.width) + 1);
    auto* blended = reinterpret_cast<uint8_t*>(blended_.data());
    const int firstUsed = firstColumn_[size_t(area.x)];
    const int lastUsed = std::min(firstColumn_[size_t(area.x + area.width - 1)] + 1, source.width - 1);
#ifdef FRAME_SCALER_AVX2
    const bool avx2 = HasAvx2();
#endif
    for (int y = 0; y < area.height; ++y) {
        const Tap tap = TapAt(area.y + y, source.height, outHeight);
        const uint8_t* upper = source.pixels + size_t(tap.first) * size_t(source.pitch);
        const uint8_t* lower = source.pixels + size_t(std::min(tap.first + 1, source.height - 1)) * size_t(source.pitch);
        int done = firstUsed * 4;
#ifdef FRAME_SCALER_AVX2
        if (avx2)
            done = BlendRowsAvx2(upper, lower, tap.right, blended, done, (lastUsed + 1) * 4);
#endif
        BlendRowsPlain(upper, lower, tap.right, blended, done, (lastUsed + 1) * 4);
        // The last column's neighbour is itself.
        blended_[size_t(source.width)] = blended_[size_t(source.width) - 1];

        uint8_t* row = out + size_t(area.y + y) * size_t(outPitch);
        int x = area.x;
#ifdef FRAME_SCALER_AVX2
        if (avx2)
            x = BlendColumnsAvx2(blended_.data(), firstColumn_.data(), pairWeights_.data(), row, x, area.x + area.width);
#endif
        BlendColumnsPlain(blended_.data(), firstColumn_.data(), rightWeight_.data(), row, x, area.x + area.width);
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
