#include "platform/FrameScaler.h"

#include "platform/CpuFeatures.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FRAME_SCALER_AVX2 1
#define AVX2_TARGET __attribute__((target("avx2")))
#define AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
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

// Where a column's (left, right) byte pair of channel c goes in a block's weights: the byte
// multiply-adds pair pixels 0 1 4 5 .. in the low half of each 16-byte lane, 2 3 6 7 .. in the
// high one, so that packing the two halves back puts the pixels in order.
struct PairPlace {
    int half;
    int offset;
};
PairPlace PlaceOf(int pixel, int channel)
{
    return {(pixel >> 1) & 1, (pixel >> 2) * 16 + (pixel & 1) * 8 + channel * 2};
}

#ifdef FRAME_SCALER_AVX2
// Rounds the multiply-added words of a low and a high half back to bytes: the rounding multiply
// by 2^(15 - kWeightBits) adds the half and shifts in one step.
AVX2_TARGET __m256i RoundToBytes(__m256i low, __m256i high)
{
    const __m256i round = _mm256_set1_epi16(1 << (15 - kWeightBits));
    return _mm256_packus_epi16(_mm256_mulhrs_epi16(low, round), _mm256_mulhrs_epi16(high, round));
}

// Bytes of a and b side by side times their signed weight pairs, rounded back to bytes.
AVX2_TARGET __m256i BlendBytes(__m256i a, __m256i b, __m256i lowWeights, __m256i highWeights)
{
    return RoundToBytes(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), lowWeights),
                        _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), highWeights));
}

AVX2_TARGET __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// Eight pixels from p, the ones past the first `readable` left unread as zero.
AVX2_TARGET __m256i LoadRun(const uint32_t* p, int readable)
{
    if (readable >= 8)
        return Load(p);
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(readable), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), inside);
}

// The output goes past the cache when it can: the window system reads it, not us.
AVX2_TARGET void Store(uint8_t* out, __m256i pixels)
{
    if (reinterpret_cast<uintptr_t>(out) % 32 == 0)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), pixels);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
}

// Output columns from `from` (a multiple of 8) on, eight at a time while the blocks allow;
// returns where it stopped.
template <class Rows, class Block>
AVX2_TARGET int BlendBlocksAvx2(const Rows& rows, const Block* blocks, uint8_t* out, int from, int to)
{
    const __m256i vertical = _mm256_set1_epi16(short(rows.tap.rightWeight << 8 | rows.tap.leftWeight));
    int x = from;
    for (const Block* block = blocks + x / 8; x + 8 <= to && block->run.usable; x += 8, ++block) {
        const __m256i upper = LoadRun(rows.upper + block->run.first, block->run.readable);
        const __m256i lower = LoadRun(rows.lower + block->run.first, block->run.readable);
        const __m256i run = BlendBytes(upper, lower, vertical, vertical);
        const __m256i lefts = _mm256_permutevar8x32_epi32(run, Load(block->left));
        const __m256i rights = _mm256_permutevar8x32_epi32(run, Load(block->right));
        Store(out + size_t(x) * 4, BlendBytes(lefts, rights, Load(block->weights[0]), Load(block->weights[1])));
    }
    return x;
}

AVX512_TARGET __m512i Load512(const void* p) { return _mm512_loadu_si512(p); }

// As LoadRun, sixteen pixels. The masked load is the slower one: only the row's last runs take it.
AVX512_TARGET __m512i LoadRun512(const uint32_t* p, int readable)
{
    if (readable >= 16)
        return Load512(p);
    return _mm512_maskz_loadu_epi32(__mmask16((1u << readable) - 1), p);
}

// The bytes of `bytes` at the positions `places` names. The unmasked form trips GCC 12's
// uninitialised-value warning inside its own header.
AVX512_TARGET __m512i PickBytes(const uint8_t* places, __m512i bytes)
{
    return _mm512_maskz_permutexvar_epi8(~__mmask64(0), Load512(places), bytes);
}

AVX512_TARGET __m512i RoundToBytes512(__m512i low, __m512i high)
{
    const __m512i round = _mm512_set1_epi16(1 << (15 - kWeightBits));
    return _mm512_packus_epi16(_mm512_mulhrs_epi16(low, round), _mm512_mulhrs_epi16(high, round));
}

// Sixteen columns at a time from `from` (a multiple of 16), as BlendBlocksAvx2: the two rows'
// runs blended, then each column's byte pairs picked out of that in one byte permute.
template <class Rows, class Block>
AVX512_TARGET int BlendBlocksAvx512(const Rows& rows, const Block* blocks, uint8_t* out, int from, int to)
{
    const __m512i vertical = _mm512_set1_epi16(short(rows.tap.rightWeight << 8 | rows.tap.leftWeight));
    const uint32_t* upperRow = rows.upper;
    const uint32_t* lowerRow = rows.lower;
    auto* target = reinterpret_cast<__m512i*>(out) + from / 16;
    const bool aligned = reinterpret_cast<uintptr_t>(out) % 64 == 0;
    int x = from;
    for (const Block* block = blocks + x / 16; x + 16 <= to && block->run.usable; x += 16, ++block, ++target) {
        const __m512i upper = LoadRun512(upperRow + block->run.first, block->run.readable);
        const __m512i lower = LoadRun512(lowerRow + block->run.first, block->run.readable);
        const __m512i run = RoundToBytes512(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(upper, lower), vertical),
                                            _mm512_maddubs_epi16(_mm512_unpackhi_epi8(upper, lower), vertical));
        const __m512i low = _mm512_maddubs_epi16(PickBytes(block->pairs[0], run), Load512(block->weights[0]));
        const __m512i high = _mm512_maddubs_epi16(PickBytes(block->pairs[1], run), Load512(block->weights[1]));
        if (aligned)
            _mm512_stream_si512(target, RoundToBytes512(low, high));
        else
            _mm512_storeu_si512(target, RoundToBytes512(low, high));
    }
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

// Each block's run and weights from the columns' taps; Block8 keeps its pixels' places in the
// run, Block16 the places of their bytes.
template <class Block>
void FrameScaler::PrepareBlocks(std::vector<Block>& blocks, int sourceWidth) const
{
    constexpr int kColumns = int(sizeof(Block::weights[0]) / 4);
    blocks.resize(columns_.size() / kColumns);
    for (size_t k = 0; k < blocks.size(); ++k) {
        Block& block = blocks[k];
        const Tap* taps = &columns_[k * kColumns];
        block.run.first = taps[0].left;
        block.run.readable = std::min(kColumns, sourceWidth - block.run.first);
        block.run.usable = taps[kColumns - 1].right - block.run.first < kColumns;
        for (int i = 0; i < kColumns; ++i) {
            const int left = taps[i].left - block.run.first, right = taps[i].right - block.run.first;
            for (int c = 0; c < 4; ++c) {
                const PairPlace place = PlaceOf(i, c);
                block.weights[place.half][place.offset] = int8_t(taps[i].leftWeight);
                block.weights[place.half][place.offset + 1] = int8_t(taps[i].rightWeight);
                if constexpr (requires { block.pairs; }) {
                    block.pairs[place.half][place.offset] = uint8_t(left * 4 + c);
                    block.pairs[place.half][place.offset + 1] = uint8_t(right * 4 + c);
                }
            }
            if constexpr (requires { block.left; }) {
                block.left[i] = left;
                block.right[i] = right;
            }
        }
    }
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
    PrepareBlocks(blocks8_, sourceWidth);
    PrepareBlocks(blocks16_, sourceWidth);
}

void FrameScaler::BlendPixel(const RowPair& rows, uint8_t* out, int x) const
{
    const Tap& tap = columns_[size_t(x)];
    uint8_t upperLeft[4], lowerLeft[4], upperRight[4], lowerRight[4];
    std::memcpy(upperLeft, rows.upper + tap.left, 4);
    std::memcpy(lowerLeft, rows.lower + tap.left, 4);
    std::memcpy(upperRight, rows.upper + tap.right, 4);
    std::memcpy(lowerRight, rows.lower + tap.right, 4);
    for (int c = 0; c < 4; ++c) {
        const uint8_t left = Blend(upperLeft[c], lowerLeft[c], rows.tap.leftWeight, rows.tap.rightWeight);
        const uint8_t right = Blend(upperRight[c], lowerRight[c], rows.tap.leftWeight, rows.tap.rightWeight);
        out[size_t(x) * 4 + size_t(c)] = Blend(left, right, tap.leftWeight, tap.rightWeight);
    }
}

// The vector blocks from x on, the widest first; returns where they stopped.
int FrameScaler::BlendBlocks(const RowPair& rows, uint8_t* out, int x, int to) const
{
#ifdef FRAME_SCALER_AVX2
    if (vectorBits_ >= 512 && x % 16 == 0 && ProcessorHasAvx512())
        x = BlendBlocksAvx512(rows, blocks16_.data(), out, x, to);
    if (vectorBits_ >= 256 && x % 8 == 0 && ProcessorHasAvx2())
        x = BlendBlocksAvx2(rows, blocks8_.data(), out, x, to);
#else
    (void)rows;
    (void)out;
    (void)to;
#endif
    return x;
}

// Output columns from..to of one output row.
void FrameScaler::BlendRow(const RowPair& rows, uint8_t* out, int from, int to) const
{
    for (int x = from; x < to;) {
        const int blocked = BlendBlocks(rows, out, x, to);
        if (blocked == x)
            BlendPixel(rows, out, x++);
        else
            x = blocked;
    }
}

void FrameScaler::Scale(const PixelRows& source, uint8_t* out, int outPitch, int outWidth, int outHeight,
                        const PixelRect& area)
{
    if (area.width <= 0 || area.height <= 0 || source.width <= 0 || source.height <= 0)
        return;
    PrepareColumns(source.width, outWidth);
    auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(source.pixels + size_t(y) * size_t(source.pitch)); };
    for (int y = area.y; y < area.y + area.height; ++y) {
        // A row that falls on a source row blends it with itself at 64 and 64, which leaves it as it is.
        const Tap tap = TapAt(y, source.height, outHeight);
        BlendRow({row(tap.left), row(tap.right), tap}, out + size_t(y) * size_t(outPitch), area.x, area.x + area.width);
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
