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
    struct Tap {
        int first;      // the left or upper of the two source pixels
        uint16_t right; // the weight of the other one, of 256
    };
    static Tap TapAt(int outIndex, int sourceSize, int outSize);

    // Per output pixel: the left pixel's weight for each channel, then the right one's.
    struct alignas(16) PairWeights {
        uint16_t lanes[8];
    };

    std::vector<uint16_t> blended_; // a source row pair blended, 16 bits a channel
    std::vector<PairWeights> weights_;
    std::vector<int> firstColumn_;
};

// The output pixels that a changed rectangle of a picture of sourceWidth x sourceHeight touches
// once it is scaled bilinearly to outWidth x outHeight.
PixelRect ScaledArea(const PixelRect& changed, int sourceWidth, int sourceHeight, int outWidth, int outHeight);

} // namespace plat
