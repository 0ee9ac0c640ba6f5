#pragma once
#include "platform/Surface.h"

#include <cstdint>
#include <vector>

namespace plat {

// What a frame changed since it was last looked at: a picture of it as it was, compared row by
// row, the changes gathered into one rectangle per band of rows. The picture is a copy of its
// own, or one the caller keeps as the frame was last shown (a window's buffer), which then needs
// no copy beside it.
class FrameChanges {
public:
    static constexpr int kBandRows = 16;

    // The changed rectangles of a frame of width x height pixels, top to bottom; the whole frame
    // the first time, after Forget, when its size or depth changed or when it is compared with
    // another picture than last time. The picture takes them in.
    const std::vector<PixelRect>& Update(const uint8_t* frame, int pitch, int width, int height, int bytesPerPixel);
    // The same against the caller's picture of the frame, `keptPitch` bytes a row.
    const std::vector<PixelRect>& Update(const uint8_t* frame, int pitch, int width, int height, int bytesPerPixel,
                                         uint8_t* kept, int keptPitch);
    // What the last Update reported.
    const std::vector<PixelRect>& Changed() const { return changed_; }
    // The next Update reports the whole frame.
    void Forget() { valid_ = false; }

private:
    std::vector<uint8_t> copy_;
    std::vector<PixelRect> changed_;
    const uint8_t* keptAt_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 0;
    bool valid_ = false;
};

} // namespace plat
