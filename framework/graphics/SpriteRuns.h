#pragma once
// A sprite encoded for drawing onto surfaces of one pixel size (uint32_t or uint16_t): per row,
// the partly transparent pixels of its short runs (its edges) in groups of eight, held as that
// size's blend takes them, each group taking the other drawn pixels under it too; of the rest,
// its opaque runs as display words ready to copy and its long partly transparent runs as the
// premultiplied display-format words with their alpha. Transparent pixels are left out. Made
// from an image's display-format words, it goes with them (MemoryImage::GetSpriteRuns).
#include "framework/graphics/EdgeGroup.h"
#include "framework/graphics/InlineCopy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Nubra {

template <typename Pixel> class SpriteRuns {
public:
    // The widest row encoded: positions are 16-bit.
    static constexpr int kMaxWidth = 0xFFFF;
    // Partly transparent runs this long are blended along the run; shorter ones, mostly the
    // edges of a shape, in groups.
    static constexpr int kLongRun = 16;

    // From width x height premultiplied display-format words, alpha in the top byte.
    SpriteRuns(const uint32_t* native, int width, int height);

    // Draws columns [from, from + count) of row y onto out[0 .. count), or onto out[count - 1]
    // leftward when Mirrored: opaque runs copied, long runs through over.Run(dest, words, n,
    // Mirrored) (dest[i] taking word n - 1 - i when mirrored), and edge groups through
    // over.Groups, or over.Lane one pixel at a time where the cut goes through a group. Each kind
    // goes in a loop of its own, since none overlaps another: a loop over one kind keeps its
    // branches foreseeable.
    template <bool Mirrored, typename Over>
    void DrawRow(int y, int from, int count, Pixel* out, const Over& over) const
    {
        if (from == 0 && count == width_ && width_ >= kEdgeGroupWidth)
            DrawRowPart<Mirrored, true>(y, from, count, out, over);
        else
            DrawRowPart<Mirrored, false>(y, from, count, out, over);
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

    using Group = EdgeGroupFor<Pixel>;

    // DrawRow, Whole when the cut is the whole row of a sprite no narrower than a group (a
    // narrower one's groups pass its end): then nothing is cut and no run needs looking for.
    template <bool Mirrored, bool Whole, typename Over>
    void DrawRowPart(int y, int from, int count, Pixel* out, const Over& over) const
    {
        EachRunIn<Mirrored, Whole>(opaque_, y, from, count, out, [this](Pixel* dest, uint32_t at, int n) {
            if constexpr (Mirrored)
                std::reverse_copy(opaqueWords_.data() + at, opaqueWords_.data() + at + n, dest);
            else
                CopyInline(dest, opaqueWords_.data() + at, size_t(n) * sizeof(Pixel));
        });
        EachRunIn<Mirrored, Whole>(longRuns_, y, from, count, out, [&](Pixel* dest, uint32_t at, int n) {
            over.Run(dest, longRunWords_.data() + at, n, Mirrored);
        });
        DrawGroups<Mirrored, Whole>(y, from, count, out, over);
    }

    // What a pixel is drawn as: an edge pixel (of a partly transparent run shorter than kLongRun)
    // or a pixel that a group has taken, the others by their alpha.
    enum class Kind : uint8_t { Clear, Opaque, Long, Edge, Grouped };

    void Encode(const uint32_t* row, int width, std::vector<Kind>& kinds);
    static void Classify(const uint32_t* row, int width, std::vector<Kind>& kinds);
    void EncodeGroups(const uint32_t* row, int width, std::vector<Kind>& kinds);

    // The groups wholly inside the cut together, the few it goes through a lane at a time.
    template <bool Mirrored, bool Whole, typename Over>
    void DrawGroups(int y, int from, int count, Pixel* out, const Over& over) const
    {
        const int end = from + count;
        const uint16_t* first = groupX_.data() + groupRowStarts_[size_t(y)];
        const uint16_t* last = groupX_.data() + groupRowStarts_[size_t(y) + 1];
        if constexpr (Whole) {
            over.Groups(out, groups_.data() + (first - groupX_.data()),
                        GroupPlaces{first, int(last - first), Mirrored ? end - kEdgeGroupWidth : 0, Mirrored});
            return;
        }
        if (from > 0)
            first = std::lower_bound(first, last, from - (kEdgeGroupWidth - 1));
        while (last != first && last[-1] >= end)
            --last;
        const uint16_t* inside = first;
        while (inside != last && *inside < from)
            ++inside;
        const uint16_t* beyond = last;
        while (beyond != inside && beyond[-1] + kEdgeGroupWidth > end)
            --beyond;
        over.Groups(out, groups_.data() + (inside - groupX_.data()),
                    GroupPlaces{inside, int(beyond - inside), Mirrored ? end - kEdgeGroupWidth : -from, Mirrored});
        DrawCutGroups<Mirrored>(first, inside, from, end, out, over);
        DrawCutGroups<Mirrored>(beyond, last, from, end, out, over);
    }

    template <bool Mirrored, typename Over>
    void DrawCutGroups(const uint16_t* x, const uint16_t* stop, int from, int end, Pixel* out, const Over& over) const
    {
        for (; x != stop; ++x) {
            const Group& group = groups_[size_t(x - groupX_.data())];
            for (int lane = 0; lane < kEdgeGroupWidth; ++lane) {
                const int column = *x + lane;
                if (column >= from && column < end) {
                    Pixel& d = out[Mirrored ? end - 1 - column : column - from];
                    d = over.Lane(group, lane, d);
                }
            }
        }
    }

    template <bool Mirrored, bool Whole, typename Draw>
    static void EachRunIn(const Runs& kind, int y, int from, int count, Pixel* out, const Draw& draw)
    {
        const int end = from + count;
        const Run* run = kind.runs.data() + kind.rowStarts[size_t(y)];
        const Run* last = kind.runs.data() + kind.rowStarts[size_t(y) + 1];
        if constexpr (Whole) {
            for (; run != last; ++run)
                draw(Mirrored ? out + (end - run->x - run->length) : out + run->x, run->at, run->length);
            return;
        }
        if (from > 0)
            run = std::partition_point(run, last, [from](const Run& r) { return r.x + r.length <= from; });
        for (; run != last && run->x < end; ++run) {
            const int left = std::max<int>(run->x, from), right = std::min(run->x + run->length, end);
            draw(Mirrored ? out + (end - right) : out + (left - from), run->at + uint32_t(left - run->x), right - left);
        }
    }

    int width_;
    Runs opaque_, longRuns_;
    std::vector<Pixel> opaqueWords_;
    std::vector<uint32_t> longRunWords_;
    // The edge groups: each row's first, their first columns (rising along a row) and lanes.
    std::vector<uint32_t> groupRowStarts_;
    std::vector<uint16_t> groupX_;
    std::vector<Group> groups_;
};

extern template class SpriteRuns<uint32_t>;
extern template class SpriteRuns<uint16_t>;

} // namespace Nubra
