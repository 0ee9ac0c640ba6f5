/*
 * Encodes a sprite one row at a time. For each row, Classify labels each pixel by its alpha,
 * EncodeGroups gathers the short partly transparent runs into groups and marks every pixel they
 * take, and Encode cuts what is left into opaque and long runs and stores their words. Every
 * per-row start array gets one closing entry after the last row, so that DrawRow can bound row y
 * by entries y and y + 1.
 */
#include "framework/graphics/SpriteRuns.h"

namespace Nubra {

template <typename Pixel> SpriteRuns<Pixel>::SpriteRuns(const uint32_t* native, int width, int height) : width_(width)
{
    // Reused for every row; Classify reassigns it to the row's width, so no row sees the labels of
    // the row before.
    std::vector<Kind> kinds;
    for (int y = 0; y < height; ++y) {
        opaque_.rowStarts.push_back(uint32_t(opaque_.runs.size()));
        longRuns_.rowStarts.push_back(uint32_t(longRuns_.runs.size()));
        groupRowStarts_.push_back(uint32_t(groupX_.size()));
        Encode(native + size_t(y) * size_t(width), width, kinds);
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

template <typename Pixel> void SpriteRuns<Pixel>::Encode(const uint32_t* row, int width, std::vector<Kind>& kinds)
{
    Classify(row, width, kinds);
    EncodeGroups(row, width, kinds);
    for (int x = 0; x < width;) {
        const Kind kind = kinds[size_t(x)];
        int end = x + 1;
        while (end < width && kinds[size_t(end)] == kind)
            ++end;
        // Positions and lengths fit these 16 bits only for rows up to kMaxWidth wide.
        const uint16_t at = uint16_t(x), length = uint16_t(end - x);
        // Clear and Grouped runs store nothing: clear pixels are never drawn, and grouped ones are
        // held in groups_.
        if (kind == Kind::Opaque) {
            opaque_.runs.push_back({at, length, uint32_t(opaqueWords_.size())});
            // For uint16_t, each word converts to its low 16 bits.
            opaqueWords_.insert(opaqueWords_.end(), row + x, row + end); // cut to Pixel
        } else if (kind == Kind::Long) {
            longRuns_.runs.push_back({at, length, uint32_t(longRunWords_.size())});
            // Long runs keep whole 32-bit words, alpha included, for over.Run to blend.
            longRunWords_.insert(longRunWords_.end(), row + x, row + end);
        }
        x = end;
    }
}

template <typename Pixel> void SpriteRuns<Pixel>::Classify(const uint32_t* row, int width, std::vector<Kind>& kinds)
{
    auto coverage = [row](int x) {
        const uint32_t alpha = row[x] >> 24;
        return alpha == 0 ? Kind::Clear : alpha == 255 ? Kind::Opaque : Kind::Edge;
    };
    kinds.assign(size_t(width), Kind::Clear);
    for (int x = 0; x < width;) {
        const Kind kind = coverage(x);
        int end = x + 1;
        while (end < width && coverage(end) == kind)
            ++end;
        // Example: alphas 0, then 20 of 128, then 255 give Clear, 20 Long (20 >= kLongRun) and
        // Opaque; with only 5 of 128, those five would be Edge.
        std::fill(kinds.begin() + x, kinds.begin() + end, kind == Kind::Edge && end - x >= kLongRun ? Kind::Long : kind);
        x = end;
    }
}

// Each group starts at the first edge pixel no group has taken, or ends at the row's end when it
// would pass it, so that a whole row's groups lie inside it. It takes every pixel under it that is
// drawn and not yet taken, so that no run writes where a group reads.
template <typename Pixel> void SpriteRuns<Pixel>::EncodeGroups(const uint32_t* row, int width, std::vector<Kind>& kinds)
{
    for (int x = 0; x < width; ++x) {
        if (kinds[size_t(x)] != Kind::Edge)
            continue;
        // An edge near the row's end starts its group at width - kEdgeGroupWidth, so the group
        // ends at the row's end; in a row narrower than a group it starts at 0, and the lane loop
        // stops at width.
        const int start = std::max(0, std::min(x, width - kEdgeGroupWidth));
        Group group;
        for (int lane = 0; lane < kEdgeGroupWidth && start + lane < width; ++lane) {
            Kind& kind = kinds[size_t(start + lane)];
            // Opaque and long pixels under the group are taken too, so Encode makes no run of
            // them.
            if (kind != Kind::Clear && kind != Kind::Grouped) {
                group.Set(lane, row[start + lane]);
                kind = Kind::Grouped;
            }
        }
        // x only rises, so along a row the starts never fall, which the lower_bound in DrawGroups
        // needs.
        groupX_.push_back(uint16_t(start));
        groups_.push_back(group);
    }
}

template <typename Pixel> size_t SpriteRuns<Pixel>::Bytes() const
{
    // Long-run words count at 32 bits whatever Pixel is.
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
