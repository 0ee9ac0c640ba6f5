/*
 * Copies rows of pixels past a colour key, and copies precomputed spans of shown pixels. Each
 * public copy tries the AVX2 form when WideKeyedRows allows it. That form returns how many pixels
 * it did, either all or none, and a plain loop does the rest, so short rows and other processors
 * take the plain path. FindShownSpans records each row's shown runs and packs their pixels.
 * CopyShownSpans later walks those spans, clipped to a column range, and copies from the packed
 * store without testing any pixel.
 */
#include "platform/KeyedRows.h"

#include "platform/CpuFeatures.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The wide forms need x86-64 and the GCC or Clang target attribute; elsewhere only the plain loops
// are built.
#define KEYED_ROWS_AVX2 1
#include <immintrin.h>
#else
#define KEYED_ROWS_AVX2 0
#endif

namespace plat {

namespace {

std::atomic<bool> gWideRows{true};

template <typename Word> void CopyUnkeyedPlain(Word* dest, const Word* src, int count, Word mask, Word key)
{
    for (int i = 0; i < count; ++i)
        if ((src[i] & mask) != key)
            dest[i] = src[i];
}

template <typename Word>
void FindSpans(const Word* row, int count, Word mask, Word key, std::vector<ShownSpan>& out, std::vector<Word>& packed)
{
    // Example: words K a b K c, where K is keyed, give spans {1, 2, 0} and {4, 1, 2} and append a
    // b c to packed.
    for (int i = 0; i < count;) {
        if ((row[i] & mask) == key) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < count && (row[i] & mask) != key)
            ++i;
        // packedAt is taken before the insert, so it stays right when packed already holds earlier
        // rows' pixels.
        out.push_back({start, i - start, packed.size()});
        packed.insert(packed.end(), row + start, row + i);
    }
}

// Calls copy(out, first, n) for the part of each span within from..from + count - 1 of each row:
// `out` the destination word, `first` the packed index. Inlined always, so that the vector form's
// copy is inlined into it.
template <typename Word, typename Copy>
__attribute__((always_inline)) inline void EachSpanPart(Word* dest, size_t destPitch, const ShownSpan* spans,
                                                        const size_t* rowSpans, int rows, int from, int count,
                                                        Copy copy)
{
    const int end = from + count;
    for (int r = 0; r < rows; ++r) {
        // Moved back by `from` so that a source column indexes it directly: with from 10, column
        // 12 lands on dest[2].
        Word* row = reinterpret_cast<Word*>(reinterpret_cast<uint8_t*>(dest) + destPitch * size_t(r)) - from;
        // Spans are sorted, so the first one that starts at or past the end ends the row.
        for (size_t k = rowSpans[r]; k < rowSpans[r + 1] && spans[k].start < end; ++k) {
            // Clipping example: a span at 5 of length 10, with from 8 and count 4, gives first 8
            // and last 12, so four words are copied from packedAt + 3.
            const int first = std::max(spans[k].start, from), last = std::min(spans[k].start + spans[k].length, end);
            if (last > first)
                copy(row + first, spans[k].packedAt + size_t(first - spans[k].start), last - first);
        }
    }
}

template <typename Word>
void CopySpans(Word* dest, size_t destPitch, const Word* packed, const ShownSpan* spans, const size_t* rowSpans,
               int rows, int from, int count);

#if KEYED_ROWS_AVX2
using V = __m256i;

__attribute__((target("avx2"))) V Load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }

// One group's pixels copied where `hidden` is clear.
__attribute__((target("avx2"))) void CopyGroup(void* dest, V s, V hidden)
{
    // One bit per byte. -1 means every pixel is keyed, so nothing is stored. 0 means none is, so
    // the source is stored without reading the destination.
    const int hiddenBytes = _mm256_movemask_epi8(hidden);
    if (hiddenBytes == -1)
        return;
    V* out = static_cast<V*>(dest);
    _mm256_storeu_si256(out, hiddenBytes ? _mm256_blendv_epi8(s, _mm256_loadu_si256(out), hidden) : s);
}

// Runs `group` on each whole group of `width` pixels, then once more on the row's last `width`
// (done twice over in part, which copies the same words again); how many pixels it did: all of
// them when the row has a group.
template <typename Group> __attribute__((target("avx2"))) int EachGroup(int count, int width, Group group)
{
    // Zero lets the caller's plain loop do the whole short row.
    if (count < width)
        return 0;
    for (int i = 0; i + width <= count; i += width)
        group(i);
    // Example: 20 pixels in groups of 8 run at 0, 8 and 12; pixels 12 to 15 are tested and written
    // again with the same result.
    if (count % width)
        group(count - width);
    return count;
}

// n words, in 32- and 16-byte pieces, the last piece overlapping the one before.
template <typename Word> __attribute__((target("avx2"))) void CopyRun(Word* dest, const Word* src, int n)
{
    // kWide is 8 words of 32 bits or 16 words of 16 bits.
    constexpr int kWide = int(32 / sizeof(Word)), kNarrow = kWide / 2;
    if (n >= kWide) {
        for (int k = 0; k + kWide <= n; k += kWide)
            _mm256_storeu_si256(reinterpret_cast<V*>(dest + k), Load(src + k));
        // The last full store ends on word n - 1, overlapping the one before: n = 20 words of 32
        // bits stores at 0, 8 and 12.
        _mm256_storeu_si256(reinterpret_cast<V*>(dest + n - kWide), Load(src + n - kWide));
    } else if (n >= kNarrow) {
        auto copy = [&](int at) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at)));
        };
        // Two 16-byte copies cover any n from kNarrow to kWide - 1: six 32-bit words take 0 to 3
        // and 2 to 5.
        copy(0);
        copy(n - kNarrow);
    } else {
        for (int k = 0; k < n; ++k)
            dest[k] = src[k];
    }
}

// The runs whose first pixel shows copied whole, a run at a time: the edges of a sprite fall
// anywhere, and a run costs one test where groups cost a test and often a blend.
template <typename Word, typename Shows>
__attribute__((target("avx2"))) int CopyAlongRuns(Word* dest, const Word* src, const uint8_t* runs, int count,
                                                  Shows shows)
{
    for (int i = 0; i < count;) {
        // Clamped to the words left, so a run length read near the row's end never carries past
        // count.
        const int run = std::min<int>(runs[i], count - i);
        // Only the run's first pixel is tested; runs[] must say the rest are alike.
        if (shows(i))
            CopyRun(dest + i, src + i, run);
        i += run;
    }
    // All done, so the plain loop after it does nothing.
    return count;
}

__attribute__((target("avx2"))) int CopyUnkeyed32Avx2(uint32_t* dest, const uint32_t* src, int count, uint32_t mask,
                                                      uint32_t key, const uint8_t* runs)
{
    if (runs)
        return CopyAlongRuns(dest, src, runs, count, [&](int i) { return (src[i] & mask) != key; });
    // Lanes whose masked bits equal the key compare to all ones, which CopyGroup treats as hidden.
    const V m = _mm256_set1_epi32(int(mask)), k = _mm256_set1_epi32(int(key));
    return EachGroup(count, 8, [&](int at) __attribute__((target("avx2"))) {
        const V s = Load(src + at);
        CopyGroup(dest + at, s, _mm256_cmpeq_epi32(_mm256_and_si256(s, m), k));
    });
}

__attribute__((target("avx2"))) int CopyUnkeyed16Avx2(uint16_t* dest, const uint16_t* src, int count, uint16_t mask,
                                                      uint16_t key, const uint8_t* runs)
{
    if (runs)
        return CopyAlongRuns(dest, src, runs, count, [&](int i) { return (src[i] & mask) != key; });
    const V m = _mm256_set1_epi16(short(mask)), k = _mm256_set1_epi16(short(key));
    return EachGroup(count, 16, [&](int at) __attribute__((target("avx2"))) {
        const V s = Load(src + at);
        CopyGroup(dest + at, s, _mm256_cmpeq_epi16(_mm256_and_si256(s, m), k));
    });
}

__attribute__((target("avx2"))) int CopyShowing16Avx2(uint16_t* dest, const uint16_t* src, const uint32_t* alpha,
                                                      int count, const uint8_t* runs)
{
    if (runs)
        return CopyAlongRuns(dest, src, runs, count, [&](int i) { return alpha[i] >> 24 != 0; });
    const V zero = _mm256_setzero_si256();
    auto clear = [&zero](const uint32_t* words) __attribute__((target("avx2"))) {
        // All ones in a 32-bit lane where alpha's top byte is 0.
        return _mm256_cmpeq_epi32(_mm256_srli_epi32(Load(words), 24), zero);
    };
    return EachGroup(count, 16, [&](int at) __attribute__((target("avx2"))) {
        // The packs work within 128-bit halves: the permute puts the sixteen lanes in order.
        const V hidden = _mm256_permute4x64_epi64(_mm256_packs_epi32(clear(alpha + at), clear(alpha + at + 8)), 0xD8);
        CopyGroup(dest + at, Load(src + at), hidden);
    });
}

template <typename Word>
__attribute__((target("avx2"))) void CopySpansAvx2(Word* dest, size_t destPitch, const Word* packed,
                                                   const ShownSpan* spans, const size_t* rowSpans, int rows, int from,
                                                   int count)
{
    // Spans hold only shown pixels, so each part is copied whole with no test.
    EachSpanPart(dest, destPitch, spans, rowSpans, rows, from, count,
                 [&](Word* out, size_t first, int n)
                     __attribute__((target("avx2"))) { CopyRun(out, packed + first, n); });
}
#endif

template <typename Word>
void CopySpans(Word* dest, size_t destPitch, const Word* packed, const ShownSpan* spans, const size_t* rowSpans,
               int rows, int from, int count)
{
#if KEYED_ROWS_AVX2
    // Decided at each call, so SetWideKeyedRows takes effect on the next copy.
    if (WideKeyedRows()) {
        CopySpansAvx2(dest, destPitch, packed, spans, rowSpans, rows, from, count);
        return;
    }
#endif
    EachSpanPart(dest, destPitch, spans, rowSpans, rows, from, count,
                 [&](Word* out, size_t first, int n) { std::copy_n(packed + first, n, out); });
}

} // namespace

void FindShownSpans(const uint32_t* row, int count, uint32_t mask, uint32_t key, std::vector<ShownSpan>& out,
                    std::vector<uint32_t>& packed)
{
    FindSpans(row, count, mask, key, out, packed);
}

void FindShownSpans(const uint16_t* row, int count, uint16_t mask, uint16_t key, std::vector<ShownSpan>& out,
                    std::vector<uint16_t>& packed)
{
    FindSpans(row, count, mask, key, out, packed);
}

void CopyShownSpans(uint32_t* dest, size_t destPitch, const uint32_t* packed, const ShownSpan* spans,
                    const size_t* rowSpans, int rows, int from, int count)
{
    CopySpans(dest, destPitch, packed, spans, rowSpans, rows, from, count);
}

void CopyShownSpans(uint16_t* dest, size_t destPitch, const uint16_t* packed, const ShownSpan* spans,
                    const size_t* rowSpans, int rows, int from, int count)
{
    CopySpans(dest, destPitch, packed, spans, rowSpans, rows, from, count);
}

bool WideKeyedRows() { return gWideRows.load(std::memory_order_relaxed) && ProcessorHasAvx2(); }

void SetWideKeyedRows(bool enabled) { gWideRows.store(enabled, std::memory_order_relaxed); }

void CopyUnkeyed32(uint32_t* dest, const uint32_t* src, int count, uint32_t mask, uint32_t key, const uint8_t* runs)
{
    int done = 0;
#if KEYED_ROWS_AVX2
    if (WideKeyedRows())
        done = CopyUnkeyed32Avx2(dest, src, count, mask, key, runs);
#endif
    // done is 0 or count, so this finishes a row the wide form skipped.
    CopyUnkeyedPlain(dest + done, src + done, count - done, mask, key);
}

void CopyUnkeyed16(uint16_t* dest, const uint16_t* src, int count, uint16_t mask, uint16_t key, const uint8_t* runs)
{
    int done = 0;
#if KEYED_ROWS_AVX2
    if (WideKeyedRows())
        done = CopyUnkeyed16Avx2(dest, src, count, mask, key, runs);
#endif
    CopyUnkeyedPlain(dest + done, src + done, count - done, mask, key);
}

void CopyShowing16(uint16_t* dest, const uint16_t* src, const uint32_t* alpha, int count, const uint8_t* runs)
{
    int done = 0;
#if KEYED_ROWS_AVX2
    if (WideKeyedRows())
        done = CopyShowing16Avx2(dest, src, alpha, count, runs);
#endif
    // Same test as the wide form's: a pixel shows where alpha's top byte is not 0.
    for (int i = done; i < count; ++i)
        if (alpha[i] >> 24 != 0)
            dest[i] = src[i];
}

} // namespace plat
