/*
 * Finds which parts of a frame changed since the previous call by keeping a copy of the previous
 * frame and comparing it row by row. Update returns pixel rectangles, at most one per band of
 * kBandRows rows, each bounding that band's changed pixels. Only the changed spans of the kept
 * copy are refreshed. The first call, or any change of size, bytes per pixel or kept buffer,
 * copies the whole frame and reports it whole. The first overload keeps its own copy, and the
 * second writes into a buffer the caller supplies.
 */
#include "platform/FrameChanges.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Byte range [first, last] in which two rows differ; false when they are the same.
bool DifferingBytes(const uint8_t* a, const uint8_t* b, size_t size, size_t* first, size_t* last)
{
    if (std::memcmp(a, b, size) == 0)
        return false;
    size_t from = 0;
    while (from + 8 <= size && std::memcmp(a + from, b + from, 8) == 0)
        from += 8;
    // The full memcmp already found a difference, so both byte loops stop inside the row; the
    // 8-byte steps only skip equal blocks.
    while (a[from] == b[from])
        ++from;
    size_t to = size;
    while (to >= from + 8 && std::memcmp(a + to - 8, b + to - 8, 8) == 0)
        to -= 8;
    // to ends one past the last differing byte, hence the -1 below.
    while (a[to - 1] == b[to - 1])
        --to;
    *first = from;
    *last = to - 1;
    return true;
}

} // namespace

const std::vector<PixelRect>& FrameChanges::Update(const uint8_t* frame, int pitch, int width, int height,
                                                   int bytesPerPixel)
{
    const size_t rowBytes = size_t(std::max(width, 0)) * size_t(bytesPerPixel);
    // If the resize moves the buffer, its new address differs from keptAt_ and forces a full copy.
    copy_.resize(rowBytes * size_t(std::max(height, 0)));
    return Update(frame, pitch, width, height, bytesPerPixel, copy_.data(), int(rowBytes));
}

const std::vector<PixelRect>& FrameChanges::Update(const uint8_t* frame, int pitch, int width, int height,
                                                   int bytesPerPixel, uint8_t* kept, int keptPitch)
{
    changed_.clear();
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    auto keptRow = [&](int y) { return kept + size_t(y) * size_t(keptPitch); };
    if (!valid_ || width != width_ || height != height_ || bytesPerPixel != bytesPerPixel_ || kept != keptAt_) {
        width_ = width;
        height_ = height;
        bytesPerPixel_ = bytesPerPixel;
        keptAt_ = kept;
        for (int y = 0; y < height; ++y)
            std::memcpy(keptRow(y), frame + size_t(y) * size_t(pitch), rowBytes);
        valid_ = true;
        if (width > 0 && height > 0)
            changed_.push_back({0, 0, width, height});
        return changed_;
    }
    for (int band = 0; band < height; band += kBandRows) {
        const int rows = std::min(kBandRows, height - band);
        int left = width, right = -1, top = -1, bottom = -1;
        for (int y = band; y < band + rows; ++y) {
            const uint8_t* row = frame + size_t(y) * size_t(pitch);
            uint8_t* was = keptRow(y);
            size_t first = 0, last = 0;
            if (!DifferingBytes(row, was, rowBytes, &first, &last))
                continue;
            // Byte offsets become pixel columns. At 4 bytes per pixel, differing bytes 9 to 18
            // give pixels 2 to 4, and those whole pixels are copied.
            const int from = int(first / size_t(bytesPerPixel)), to = int(last / size_t(bytesPerPixel));
            std::memcpy(was + size_t(from) * size_t(bytesPerPixel), row + size_t(from) * size_t(bytesPerPixel),
                        size_t(to - from + 1) * size_t(bytesPerPixel));
            left = std::min(left, from);
            right = std::max(right, to);
            if (top < 0)
                top = y;
            bottom = y;
        }
        if (top >= 0)
            changed_.push_back({left, top, right - left + 1, bottom - top + 1});
    }
    return changed_;
}

} // namespace plat
