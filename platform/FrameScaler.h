#pragma once
#include "platform/Surface.h"

#include <cstdint>
#include <vector>

namespace plat {

// 32-bit pixels of four byte channels, from the first pixel on.
struct PixelRows {
    const uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Bilinear scaling of a whole picture of 32-bit pixels to another size, channel by channel, with
// pixel centres at +0.5 and the edge pixels repeated outside. Only the part `area` of the output
// is written, so a changed part of the picture is scaled without the rest. The output's first
// byte is output pixel (0, 0).
class FrameScaler {
public:
    void Scale(const PixelRows& source, uint8_t* out, int outPitch, int outWidth, int outHeight, const PixelRect& area);

private:
    // An output pixel's two source pixels and their weights, of 128. A pixel that falls on a
    // source pixel takes it twice at 64, so that no weight needs the eighth bit.
    struct Tap {
        int left;
        int right;
        uint8_t leftWeight;
        uint8_t rightWeight;
    };
    // Eight output columns from one run of eight source pixels, as the vector code takes them.
    struct alignas(32) Block {
        int32_t left[8];
        int32_t right[8];
        int8_t weights[2][32]; // (left, right) per channel: pixels 0 1 4 5, then 2 3 6 7
        int32_t first;
        bool usable;           // the eight read no source pixel past first + 7
    };
    static Tap TapAt(int outIndex, int sourceSize, int outSize);
    void PrepareColumns(int sourceWidth, int outWidth);
    void BlendColumns(const uint32_t* row, uint8_t* out, int from, int to) const;

    std::vector<uint32_t> blended_; // a source row pair blended, spare pixels past the end
    // Per output column, for the sizes last scaled between.
    int columnsFor_[2] = {0, 0};
    std::vector<Tap> columns_;
    std::vector<Block> blocks_; // columns 8k .. 8k + 7
};

// The output pixels that a changed rectangle of a picture of sourceWidth x sourceHeight touches
// once it is scaled bilinearly to outWidth x outHeight.
PixelRect ScaledArea(const PixelRect& changed, int sourceWidth, int sourceHeight, int outWidth, int outHeight);

} // namespace plat
