/*
 * Builds a keyed picture's copy data from display-format words, row by row: before each row its
 * first span index goes into rowSpans_, then plat::FindShownSpans appends that row's spans to
 * spans_ and its shown words to a shared buffer. The 32-bit form keeps that buffer as packed_, and
 * the 16-bit form keeps each word's low half. Copy hands a rectangle's rows to
 * plat::CopyShownSpans.
 */
#include "framework/graphics/ShownPixels.h"

#include "framework/graphics/SurfaceRows.h"

#include <utility>

namespace Nubra {

template <typename Pixel> ShownPixels<Pixel>::ShownPixels(const uint32_t* native, int width, int height)
{
    // Shown is told by the alpha, which only the whole words hold: a 16-bit picture keeps their low halves.
    std::vector<uint32_t> words;
    for (int y = 0; y < height; ++y) {
        rowSpans_.push_back(spans_.size());
        plat::FindShownSpans(native + size_t(y) * size_t(width), width, 0xFF000000u, 0u, spans_, words);
    }
    // The closing entry lets row y's spans always be read as rowSpans_[y] up to rowSpans_[y + 1],
    // the last row included; with height 0 this is the only entry.
    rowSpans_.push_back(spans_.size());
    spans_.shrink_to_fit();
    if constexpr (sizeof(Pixel) == 4) {
        words.shrink_to_fit();
        packed_ = std::move(words);
    } else {
        packed_.resize(words.size());
        SurfaceRows::LowHalves(packed_.data(), words.data(), int(words.size()));
    }
}

template <typename Pixel> void ShownPixels<Pixel>::Copy(Pixel* dest, size_t destPitch, const Rect& src) const
{
    // Offsetting rowSpans_ by src.y makes entry 0 the cut's first row, so src must lie inside the
    // picture.
    plat::CopyShownSpans(dest, destPitch, packed_.data(), spans_.data(), rowSpans_.data() + src.y, src.height, src.x,
                         src.width);
}

template <typename Pixel> size_t ShownPixels<Pixel>::Bytes() const
{
    return spans_.size() * sizeof(plat::ShownSpan) + rowSpans_.size() * sizeof(size_t)
           + packed_.size() * sizeof(Pixel);
}

template class ShownPixels<uint32_t>;
template class ShownPixels<uint16_t>;

} // namespace Nubra
