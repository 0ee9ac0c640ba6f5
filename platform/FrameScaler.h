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
// pixel centres at +0.5 and the edge pixels repeated outside: each output pixel blends its two
// source rows first, then the two columns of that, rounding after each. Only the part `area` of the output
// is written, so a changed part of the picture is scaled without the rest. The output's first
// byte is output pixel (0, 0).
class FrameScaler {
public:
    void Scale(const PixelRows& source, uint8_t* out, int outPitch, int outWidth, int outHeight, const PixelRect& area);
    // The widest vectors the scale may use, in bits: 512, 256, or 0 for plain code. Every form
    // gives the same bytes; tests hold each to the others. The processor still has the last word.
    void LimitVectors(int bits) { vectorBits_ = bits; }

private:
    // An output pixel's two source pixels and their weights, of 128. A pixel that falls on a
    // source pixel takes it twice at 64, so that no weight needs the eighth bit.
    struct Tap {
        int left;
        int right;
        uint8_t leftWeight;
        uint8_t rightWeight;
    };
    // The two source rows an output row blends.
    struct RowPair {
        const uint32_t* upper;
        const uint32_t* lower;
        Tap tap;
    };
    // Output columns from one run of source pixels, as the vector code takes them: `readable`
    // of the run's pixels lie inside the row, and the block is usable when its columns read no
    // pixel past the run.
    struct BlockRun {
        int32_t first = 0;
        int32_t readable = 0;
        bool usable = false;
    };
    // Eight columns, for AVX2: each column's two pixels within the run.
    struct alignas(32) Block8 {
        int32_t left[8];
        int32_t right[8];
        int8_t weights[2][32]; // (left, right) per channel: pixels 0 1 4 5, then 2 3 6 7
        BlockRun run;
    };
    // Sixteen columns, for AVX-512: the bytes of the run that each column blends, side by side.
    struct alignas(64) Block16 {
        uint8_t pairs[2][64];
        int8_t weights[2][64]; // laid out as in Block8, four pixels a 16-byte lane
        BlockRun run;
    };
    static Tap TapAt(int outIndex, int sourceSize, int outSize);
    template <class Block>
    void PrepareBlocks(std::vector<Block>& blocks, int sourceWidth) const;
    void PrepareColumns(int sourceWidth, int outWidth);
    void BlendRow(const RowPair& rows, uint8_t* out, int from, int to) const;
    int BlendBlocks(const RowPair& rows, uint8_t* out, int from, int to) const;
    void BlendPixel(const RowPair& rows, uint8_t* out, int x) const;

    // Per output column, for the sizes last scaled between.
    int columnsFor_[2] = {0, 0};
    std::vector<Tap> columns_;
    std::vector<Block8> blocks8_;   // columns 8k .. 8k + 7
    std::vector<Block16> blocks16_; // columns 16k .. 16k + 15
    int vectorBits_ = 512;
};

// The output pixels that a changed rectangle of a picture of sourceWidth x sourceHeight touches
// once it is scaled bilinearly to outWidth x outHeight.
PixelRect ScaledArea(const PixelRect& changed, int sourceWidth, int sourceHeight, int outWidth, int outHeight);

} // namespace plat
