#pragma once
// A keyed picture encoded for copying onto surfaces of one pixel size (uint32_t or uint16_t):
// the runs of each row's shown pixels (alpha not 0), and their display words packed one run after
// another, so that a copy reads only the pixels it writes, in one stream, and goes over all rows
// in one call. Made from an image's display-format words, it goes with them
// (MemoryImage::GetShownPixels).
#include "framework/graphics/Rect.h"
#include "platform/KeyedRows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Nubra {

template <typename Pixel> class ShownPixels {
public:
    // From width x height display-format words, alpha in the top byte.
    ShownPixels(const uint32_t* native, int width, int height);

    // Copies the shown pixels of `src` (inside the picture) to dest, its rows `destPitch` bytes apart.
    void Copy(Pixel* dest, size_t destPitch, const Rect& src) const;

    size_t Bytes() const;

private:
    std::vector<plat::ShownSpan> spans_;
    std::vector<size_t> rowSpans_; // each row's first span, and the end of the last row's
    std::vector<Pixel> packed_;
};

extern template class ShownPixels<uint32_t>;
extern template class ShownPixels<uint16_t>;

} // namespace Nubra
