#pragma once
// A sprite encoded for drawing onto surfaces of one pixel size (uint32_t or uint16_t): per row,
// its opaque runs as display words ready to copy, and its partly transparent pixels as the
// premultiplied display-format words with their alpha; transparent pixels are left out, so that
// drawing reads only what it writes. Made from an image's display-format words, it goes with
// them (MemoryImage::GetSpriteRuns).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Nubra {

template <typename Pixel> class SpriteRuns {
public:
    // The widest row encoded: positions are 16-bit.
    static constexpr int kMaxWidth = 0xFFFF;
    // Partly transparent runs this long are blended many pixels at a time; shorter ones, mostly
    // the edges of a shape, a pixel at a time.
    static constexpr int kLongRun = 16;

    // From width x height premultiplied display-format words, alpha in the top byte.
    SpriteRuns(const uint32_t* native, int width, int height);

    // Draws columns [from, from + count) of row y onto out[0 .. count), or onto out[count - 1]
    // leftward when Mirrored: opaque runs copied, the other pixels through over(word, d) one by
    // one and over.Run(dest, words, n, Mirrored) along long runs (dest[i] taking word n - 1 - i
    // when mirrored). Each kind goes in a loop of its own, since none overlaps another: a loop
    // over one kind keeps its branches foreseeable.
    template <bool Mirrored, typename Over>
    void DrawRow(int y, int from, int count, Pixel* out, const Over& over) const
    {
        EachRunIn<Mirrored>(opaque_, y, from, count, out, [this](Pixel* dest, uint32_t at, int n) {
            if constexpr (Mirrored)
                std::reverse_copy(opaqueWords_.data() + at, opaqueWords_.data() + at + n, dest);
            else
                std::memcpy(dest, opaqueWords_.data() + at, size_t(n) * sizeof(Pixel));
        });
        EachRunIn<Mirrored>(longRuns_, y, from, count, out, [&](Pixel* dest, uint32_t at, int n) {
            over.Run(dest, longRunWords_.data() + at, n, Mirrored);
        });
        const int end = from + count;
        const Over blend = over; // a copy of its own, which the stores below cannot touch
        const uint16_t* x = edgeX_.data() + edgeRowStarts_[size_t(y)];
        const uint16_t* last = edgeX_.data() + edgeRowStarts_[size_t(y) + 1];
        if (from > 0)
            x = std::lower_bound(x, last, from);
        for (const uint32_t* word = edgeWords_.data() + (x - edgeX_.data()); x != last && *x < end; ++x, ++word) {
            Pixel& d = out[Mirrored ? end - 1 - *x : *x - from];
            d = blend(*word, d);
        }
    }

    size_t Bytes() const;

private:
    struct Run {
        uint16_t x, length;
        uint32_t at; // the first word's index among the words of its kind
    };
    // One kind of run: each row's first in runs, and the end of the last row's.
    struct Runs {
        std::vector<uint32_t> rowStarts;
        std::vector<Run> runs;
    };

    void Encode(const uint32_t* row, int width);

    template <bool Mirrored, typename Draw>
    static void EachRunIn(const Runs& kind, int y, int from, int count, Pixel* out, const Draw& draw)
    {
        const int end = from + count;
        const Run* run = kind.runs.data() + kind.rowStarts[size_t(y)];
        const Run* last = kind.runs.data() + kind.rowStarts[size_t(y) + 1];
        if (from > 0)
            run = std::partition_point(run, last, [from](const Run& r) { return r.x + r.length <= from; });
        for (; run != last && run->x < end; ++run) {
            const int left = std::max<int>(run->x, from), right = std::min(run->x + run->length, end);
            draw(Mirrored ? out + (end - right) : out + (left - from), run->at + uint32_t(left - run->x), right - left);
        }
    }

    Runs opaque_, longRuns_;
    std::vector<Pixel> opaqueWords_;
    std::vector<uint32_t> longRunWords_;
    // The partly transparent pixels of shorter runs: each row's first, their columns and words.
    std::vector<uint32_t> edgeRowStarts_;
    std::vector<uint16_t> edgeX_;
    std::vector<uint32_t> edgeWords_;
};

extern template class SpriteRuns<uint32_t>;
extern template class SpriteRuns<uint16_t>;

} // namespace Nubra
