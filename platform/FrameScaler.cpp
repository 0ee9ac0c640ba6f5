#include "platform/FrameScaler.h"

#include "platform/CpuFeatures.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FRAME_SCALER_AVX2 1
#define AVX2_TARGET __attribute__((target("avx2")))
#endif

namespace plat {

namespace {

// Weights of 128, as the byte multiply-adds take them; the rounding matches SDL's linear stretch.
constexpr int kWeightBits = 7;
constexpr unsigned kWhole = 1u << kWeightBits;

uint8_t Blend(unsigned a, unsigned b, unsigned leftWeight, unsigned rightWeight)
{
    return uint8_t((a * leftWeight + b * rightWeight + kWhole / 2) >> kWeightBits);
}

void BlendRowsPlain(const uint8_t* upper, const uint8_t* lower, unsigned right, uint8_t* out, int from, int to)
{
    for (int i = from; i < to; ++i)
        out[i] = Blend(upper[i], lower[i], kWhole - right, right);
}

#ifdef FRAME_SCALER_AVX2
// Bytes of a and b side by side times their signed weight pairs, rounded back to bytes: the
// rounding multiply by 2^(15 - kWeightBits) adds the half and shifts in one step.
AVX2_TARGET __m256i BlendBytes(__m256i a, __m256i b, __m256i lowWeights, __m256i highWeights)
{
    const __m256i round = _mm256_set1_epi16(1 << (15 - kWeightBits));
    const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), lowWeights);
    const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), highWeights);
    return _mm256_packus_epi16(_mm256_mulhrs_epi16(low, round), _mm256_mulhrs_epi16(high, round));
}

AVX2_TARGET __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// right is 1-127: both weights fit a signed byte.
AVX2_TARGET int BlendRowsAvx2(const uint8_t* upper, const uint8_t* lower, unsigned right, uint8_t* out, int from, int to)
{
    const __m256i weights = _mm256_set1_epi16(short(right << 8 | (kWhole - right)));
    int i = from;
    for (; i + 32 <= to; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), BlendBytes(Load(upper + i), Load(lower + i), weights, weights));
    return i;
}

// Eight output pixels from the eight source pixels from the block's first on. The output goes
// past the cache when it can: the window system reads it, not us.
AVX2_TARGET inline void BlendBlock(const uint32_t* row, const int32_t* left, const int32_t* right,
                                   const int8_t (*weights)[32], uint8_t* out)
{
    const __m256i run = Load(row);
    const __m256i lefts = _mm256_permutevar8x32_epi32(run, Load(left));
    const __m256i rights = _mm256_permutevar8x32_epi32(run, Load(right));
    const __m256i pixels = BlendBytes(lefts, rights, Load(weights[0]), Load(weights[1]));
    if (reinterpret_cast<uintptr_t>(out) % 32 == 0)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), pixels);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
}

// Output columns from `from` (a multiple of 8) on, eight at a time while the blocks allow;
// returns where it stopped.
template <class Block>
AVX2_TARGET int BlendBlocksAvx2(const uint32_t* row, const Block* blocks, uint8_t* out, int from, int to)
{
    int x = from;
    for (const Block* block = blocks + x / 8; x + 8 <= to && block->usable; x += 8, ++block)
        BlendBlock(row + block->first, block->left, block->right, block->weights, out + size_t(x) * 4);
    return x;
}
#endif

} // namespace

FrameScaler::Tap FrameScaler::TapAt(int outIndex, int sourceSize, int outSize)
{
    // The output pixel's centre in source pixels, less half a pixel, in 128ths.
    const int64_t position =
        (int64_t(2 * outIndex + 1) * sourceSize * kWhole) / (2 * int64_t(outSize)) - kWhole / 2;
    const int first = position <= 0 ? 0 : int(std::min<int64_t>(position >> kWeightBits, sourceSize - 1));
    const unsigned right = position <= 0 || first == sourceSize - 1 ? 0 : unsigned(position & (kWhole - 1));
    if (right == 0)
        return {first, first, uint8_t(kWhole / 2), uint8_t(kWhole / 2)};
    return {first, first + 1, uint8_t(kWhole - right), uint8_t(right)};
}

void FrameScaler::PrepareColumns(int sourceWidth, int outWidth)
{
    if (columnsFor_[0] == sourceWidth && columnsFor_[1] == outWidth)
        return;
    columnsFor_[0] = sourceWidth;
    columnsFor_[1] = outWidth;
    columns_.resize(size_t(outWidth));
    for (int x = 0; x < outWidth; ++x)
        columns_[size_t(x)] = TapAt(x, sourceWidth, outWidth);
    blocks_.resize(size_t(outWidth / 8));
    for (size_t k = 0; k < blocks_.size(); ++k) {
        Block& block = blocks_[k];
        const Tap* taps = &columns_[k * 8];
        block.first = taps[0].left;
        block.usable = taps[7].right - block.first < 8;
        for (int i = 0; i < 8; ++i) {
            block.left[i] = taps[i].left - block.first;
            block.right[i] = taps[i].right - block.first;
            // Unpacking pairs pixels 0 1 4 5 in the low half and 2 3 6 7 in the high one.
            const int half = (i >> 1) & 1, slot = (i & 1) + ((i >> 2) << 1);
            for (int c = 0; c < 4; ++c) {
                block.weights[half][slot * 8 + c * 2] = int8_t(taps[i].leftWeight);
                block.weights[half][slot * 8 + c * 2 + 1] = int8_t(taps[i].rightWeight);
            }
        }
    }
}

// Output columns from..to of the blended row.
void FrameScaler::BlendColumns(const uint32_t* row, uint8_t* out, int from, int to) const
{
    auto plain = [&](int x) {
        const Tap& tap = columns_[size_t(x)];
        uint8_t left[4], right[4];
        std::memcpy(left, row + tap.left, 4);
        std::memcpy(right, row + tap.right, 4);
        for (int c = 0; c < 4; ++c)
            out[size_t(x) * 4 + size_t(c)] = Blend(left[c], right[c], tap.leftWeight, tap.rightWeight);
    };
    int x = from;
#ifdef FRAME_SCALER_AVX2
    if (ProcessorHasAvx2()) {
        for (; x < to && x % 8 != 0; ++x)
            plain(x);
        while (x + 8 <= to) {
            x = BlendBlocksAvx2(row, blocks_.data(), out, x, to);
            for (const int end = std::min(x + 8, to); x < end; ++x)
                plain(x);
        }
    }
#endif
    for (; x < to; ++x)
        plain(x);
}

void FrameScaler::Scale(const PixelRows& source, uint8_t* out, int outPitch, int outWidth, int outHeight,
                        const PixelRect& area)
{
    if (area.width <= 0 || area.height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    PrepareColumns(source.width, outWidth);
    // A block reads eight source pixels from its first, past the row's end near it.
    blended_.resize(size_t(source.width) + 8);
    auto* blended = reinterpret_cast<uint8_t*>(blended_.data());
    const int firstUsed = columns_[size_t(area.x)].left;
    const int lastUsed = columns_[size_t(area.x + area.width - 1)].right;
#ifdef FRAME_SCALER_AVX2
    const bool avx2 = ProcessorHasAvx2();
#endif
    for (int y = 0; y < area.height; ++y) {
        const Tap tap = TapAt(area.y + y, source.height, outHeight);
        const uint8_t* upper = source.pixels + size_t(tap.left) * size_t(source.pitch);
        const uint8_t* lower = source.pixels + size_t(tap.right) * size_t(source.pitch);
        const int from = firstUsed * 4, to = (lastUsed + 1) * 4;
        if (tap.left == tap.right) {
            std::memcpy(blended + from, upper + from, size_t(to - from));
        } else {
            int done = from;
#ifdef FRAME_SCALER_AVX2
            if (avx2)
                done = BlendRowsAvx2(upper, lower, tap.rightWeight, blended, done, to);
#endif
            BlendRowsPlain(upper, lower, tap.rightWeight, blended, done, to);
        }
        BlendColumns(blended_.data(), out + size_t(area.y + y) * size_t(outPitch), area.x, area.x + area.width);
    }
#ifdef FRAME_SCALER_AVX2
    _mm_sfence(); // the streamed stores land before anyone reads the output
#endif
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
