#pragma once
// Rows of colour-keyed copies: each source word is copied unless its bits under a mask equal the
// key, which leaves the destination's pixel as it was. On processors with AVX2 they take eight
// 32-bit or sixteen 16-bit pixels at a time; both forms write the same pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// Whether the rows take many pixels at a time: by default whenever the processor can. Switching
// the wide form off is for tests and benchmarks.
bool WideKeyedRows();
void SetWideKeyedRows(bool enabled);

// dest[i] = src[i] where (src[i] & mask) != key. With `runs` (runs[i]: how many pixels from i on
// are alike in being keyed or not, at most 255) whole runs are copied or skipped.
void CopyUnkeyed32(uint32_t* dest, const uint32_t* src, int count, uint32_t mask, uint32_t key,
                   const uint8_t* runs = nullptr);
void CopyUnkeyed16(uint16_t* dest, const uint16_t* src, int count, uint16_t mask, uint16_t key,
                   const uint8_t* runs = nullptr);
// dest[i] = src[i] where the top byte of alpha[i] is not 0: a 16-bit picture kept beside the
// 32-bit words whose alpha says which pixels show. `runs` as above, alike in alpha being 0.
void CopyShowing16(uint16_t* dest, const uint16_t* src, const uint32_t* alpha, int count,
                   const uint8_t* runs = nullptr);

// A run of a row's pixels that keyed copies copy: where it starts, how long it is, and where its
// pixels lie among the shown pixels packed one span after another.
struct ShownSpan {
    int start;
    int length;
    size_t packedAt;
};
// Appends the runs of the row's words whose bits under mask differ from key, left to right, and
// their pixels to `packed`.
void FindShownSpans(const uint32_t* row, int count, uint32_t mask, uint32_t key, std::vector<ShownSpan>& out,
                    std::vector<uint32_t>& packed);
void FindShownSpans(const uint16_t* row, int count, uint16_t mask, uint16_t key, std::vector<ShownSpan>& out,
                    std::vector<uint16_t>& packed);
// Copies `rows` rows' shown pixels from..from + count - 1 to dest..dest + count - 1, the next
// row `destPitch` bytes on, reading them from `packed`: a keyed copy that reads only the pixels
// it copies, in one stream, and writes only them. Row r's spans (sorted, apart) are
// spans[rowSpans[r]] up to spans[rowSpans[r + 1]].
void CopyShownSpans(uint32_t* dest, size_t destPitch, const uint32_t* packed, const ShownSpan* spans,
                    const size_t* rowSpans, int rows, int from, int count);
void CopyShownSpans(uint16_t* dest, size_t destPitch, const uint16_t* packed, const ShownSpan* spans,
                    const size_t* rowSpans, int rows, int from, int count);

} // namespace plat
