#include "framework/graphics/SpriteRuns.h"

namespace Nubra {

namespace {

enum class Coverage { Clear, Opaque, Partial };

Coverage CoverageOf(uint32_t word)
{
    const uint32_t alpha = word >> 24;
    return alpha == 0 ? Coverage::Clear : alpha == 255 ? Coverage::Opaque : Coverage::Partial;
}

} // namespace

template <typename Pixel> SpriteRuns<Pixel>::SpriteRuns(const uint32_t* native, int width, int height)
{
    std::vector<uint16_t> edges;
    for (int y = 0; y < height; ++y) {
        opaque_.rowStarts.push_back(uint32_t(opaque_.runs.size()));
        longRuns_.rowStarts.push_back(uint32_t(longRuns_.runs.size()));
        groupRowStarts_.push_back(uint32_t(groupX_.size()));
        Encode(native + size_t(y) * size_t(width), width, edges);
    }
    for (Runs* kind : {&opaque_, &longRuns_}) {
        kind->rowStarts.push_back(uint32_t(kind->runs.size()));
        kind->rowStarts.shrink_to_fit();
        kind->runs.shrink_to_fit();
    }
    groupRowStarts_.push_back(uint32_t(groupX_.size()));
    opaqueWords_.shrink_to_fit();
    longRunWords_.shrink_to_fit();
    groupX_.shrink_to_fit();
    groups_.shrink_to_fit();
}

template <typename Pixel> void SpriteRuns<Pixel>::Encode(const uint32_t* row, int width, std::vector<uint16_t>& edges)
{
    edges.clear();
    for (int x = 0; x < width;) {
        const Coverage coverage = CoverageOf(row[x]);
        int end = x + 1;
        while (end < width && CoverageOf(row[end]) == coverage)
            ++end;
        const uint16_t at = uint16_t(x), length = uint16_t(end - x);
        if (coverage == Coverage::Opaque) {
            opaque_.runs.push_back({at, length, uint32_t(opaqueWords_.size())});
            opaqueWords_.insert(opaqueWords_.end(), row + x, row + end); // cut to Pixel
        } else if (coverage == Coverage::Partial && length >= kLongRun) {
            longRuns_.runs.push_back({at, length, uint32_t(longRunWords_.size())});
            longRunWords_.insert(longRunWords_.end(), row + x, row + end);
        } else if (coverage == Coverage::Partial) {
            for (int i = x; i < end; ++i)
                edges.push_back(uint16_t(i));
        }
        x = end;
    }
    EncodeGroups(row, width, edges);
}

// Each group starts at the first edge pixel no group has taken, or ends at the row's end when it
// would pass it, so that a whole row's groups lie inside it.
template <typename Pixel>
void SpriteRuns<Pixel>::EncodeGroups(const uint32_t* row, int width, const std::vector<uint16_t>& edges)
{
    for (size_t i = 0; i < edges.size();) {
        const int start = std::max(0, std::min<int>(edges[i], width - kEdgeGroupWidth));
        Group group;
        for (; i < edges.size() && edges[i] < start + kEdgeGroupWidth; ++i)
            group.Set(edges[i] - start, row[edges[i]]);
        groupX_.push_back(uint16_t(start));
        groups_.push_back(group);
    }
}

template <typename Pixel> size_t SpriteRuns<Pixel>::Bytes() const
{
    size_t bytes = opaqueWords_.size() * sizeof(Pixel) + longRunWords_.size() * sizeof(uint32_t)
                   + groupRowStarts_.size() * sizeof(uint32_t) + groupX_.size() * sizeof(uint16_t)
                   + groups_.size() * sizeof(Group);
    for (const Runs* kind : {&opaque_, &longRuns_})
        bytes += kind->rowStarts.size() * sizeof(uint32_t) + kind->runs.size() * sizeof(Run);
    return bytes;
}

template class SpriteRuns<uint32_t>;
template class SpriteRuns<uint16_t>;

} // namespace Nubra
