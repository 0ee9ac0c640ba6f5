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

    // An output pixel's weights for its left and right source pixels, side by side for each
    // of the four channels, as the vector code multiplies and adds them.
    struct alignas(16) PairWeights {
        int16_t lanes[8];
    };

private:
    struct Tap {
        int first;      // the left or upper of the two source pixels
        uint16_t right; // the weight of the other one, of 256
    };
    static Tap TapAt(int outIndex, int sourceSize, int outSize);
    void PrepareColumns(int sourceWidth, int outWidth);

    std::vector<uint32_t> blended_; // a source row pair blended, one spare pixel past the end
    // Per output column, for the sizes last scaled between.
    int columnsFor_[2] = {0, 0};
    std::vector<int32_t> firstColumn_;
    std::vector<uint16_t> rightWeight_;
    std::vector<PairWeights> pairWeights_;
};

// The output pixels that a changed rectangle of a picture of sourceWidth x sourceHeight touches
// once it is scaled bilinearly to outWidth x outHeight.
PixelRect ScaledArea(const PixelRect& changed, int sourceWidth, int sourceHeight, int outWidth, int outHeight);

} // namespace plat
