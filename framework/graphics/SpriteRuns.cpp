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
    for (int y = 0; y < height; ++y) {
        opaque_.rowStarts.push_back(uint32_t(opaque_.runs.size()));
        longRuns_.rowStarts.push_back(uint32_t(longRuns_.runs.size()));
        edgeRowStarts_.push_back(uint32_t(edgeX_.size()));
        Encode(native + size_t(y) * size_t(width), width);
    }
    for (Runs* kind : {&opaque_, &longRuns_}) {
        kind->rowStarts.push_back(uint32_t(kind->runs.size()));
        kind->rowStarts.shrink_to_fit();
        kind->runs.shrink_to_fit();
    }
    edgeRowStarts_.push_back(uint32_t(edgeX_.size()));
    opaqueWords_.shrink_to_fit();
    longRunWords_.shrink_to_fit();
    edgeX_.shrink_to_fit();
    edgeWords_.shrink_to_fit();
}

template <typename Pixel> void SpriteRuns<Pixel>::Encode(const uint32_t* row, int width)
{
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
                edgeX_.push_back(uint16_t(i));
            edgeWords_.insert(edgeWords_.end(), row + x, row + end);
        }
        x = end;
    }
}

template <typename Pixel> size_t SpriteRuns<Pixel>::Bytes() const
{
    size_t bytes = opaqueWords_.size() * sizeof(Pixel) + longRunWords_.size() * sizeof(uint32_t)
                   + edgeRowStarts_.size() * sizeof(uint32_t) + edgeX_.size() * sizeof(uint16_t)
                   + edgeWords_.size() * sizeof(uint32_t);
    for (const Runs* kind : {&opaque_, &longRuns_})
        bytes += kind->rowStarts.size() * sizeof(uint32_t) + kind->runs.size() * sizeof(Run);
    return bytes;
}

template class SpriteRuns<uint32_t>;
template class SpriteRuns<uint16_t>;

} // namespace Nubra
