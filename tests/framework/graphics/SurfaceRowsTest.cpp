#include "framework/graphics/SurfaceRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

using namespace Nubra;

namespace {

// The blend a pixel at a time, as the rows' comment defines it.
uint32_t Over(uint32_t s, uint32_t d)
{
    const uint32_t keep = 256 - (s >> 24);
    if (keep == 256)
        return d;
    auto byte = [&](int i) { return ((d >> (8 * i) & 0xFF) * keep >> 8) << (8 * i); };
    return s + (byte(0) | byte(1) | byte(2));
}

// Premultiplied source rows whose alpha is drawn from `alphas`, in runs of 1 to 40.
std::vector<uint32_t> Source(std::mt19937& random, const std::vector<uint32_t>& alphas, int count)
{
    std::vector<uint32_t> row;
    while (int(row.size()) < count) {
        const uint32_t a = alphas[random() % alphas.size()];
        for (int n = 1 + int(random() % 40); n > 0 && int(row.size()) < count; --n) {
            auto channel = [&](int shift) { return (random() & 0xFF) * a / 255 << shift; };
            row.push_back(a << 24 | channel(16) | channel(8) | channel(0));
        }
    }
    return row;
}

// How many pixels from each one on share its class: transparent, opaque or partial.
std::vector<uint8_t> Runs(const std::vector<uint32_t>& row)
{
    auto kind = [](uint32_t p) { return p >> 24 == 0 ? 0 : p >> 24 == 255 ? 1 : 2; };
    std::vector<uint8_t> runs(row.size());
    for (size_t i = row.size(); i-- > 0;)
        runs[i] = uint8_t(i + 1 < row.size() && kind(row[i + 1]) == kind(row[i]) && runs[i + 1] < 255 ? runs[i + 1] + 1 : 1);
    return runs;
}

} // namespace

TEST(SurfaceRows, OverGivesEveryPixelItsOwnBlendForwardAndMirrored)
{
    // Rows around the four- and eight-pixel groups and the mirror's pieces, opaque, clear,
    // partial and mixed, from a few offsets, against the blend a pixel at a time.
    const std::vector<std::vector<uint32_t>> alphaSets = {{0}, {255}, {1, 128, 254}, {0, 255, 77}, {0, 9, 255}};
    std::mt19937 random(3);
    for (const auto& alphas : alphaSets)
        for (int count : {0, 1, 5, 7, 8, 9, 15, 16, 17, 31, 33, 40, 63, 64, 70, 255, 256, 257, 600})
            for (int offset : {0, 1, 3}) {
                const std::vector<uint32_t> src = Source(random, alphas, count + offset);
                std::vector<uint32_t> dest(src.size());
                for (uint32_t& d : dest)
                    d = random();
                std::vector<uint32_t> expected = dest, rows = dest, runs = dest, mirrored = dest, expectedMirrored = dest;
                for (size_t i = size_t(offset); i < src.size(); ++i) {
                    expected[i] = Over(src[i], dest[i]);
                    expectedMirrored[i] = Over(src[src.size() - 1 - i + size_t(offset)], dest[i]);
                }
                SurfaceRows::OverPremultiplied(rows.data() + offset, src.data() + offset, count);
                const std::vector<uint8_t> lengths = Runs(src);
                SurfaceRows::OverAlongRuns(runs.data() + offset, src.data() + offset, lengths.data() + offset, count);
                SurfaceRows::OverPremultipliedMirrored(mirrored.data() + offset, src.data() + offset, count);
                EXPECT_EQ(rows, expected) << "row of " << count << " from " << offset;
                EXPECT_EQ(runs, expected) << "runs of " << count << " from " << offset;
                EXPECT_EQ(mirrored, expectedMirrored) << "mirrored row of " << count << " from " << offset;
            }
}

TEST(SurfaceRows, OverOn16BitLayoutsGivesEveryPixelItsOwnBlend)
{
    // Against the blitters' own per-pixel blends: the run blit's 5-bit weights on 5-6-5 and
    // 5-5-5 in their spread form, and the stretch's 8-bit weights through the masks on any
    // layout; clear pixels leave d, and the source's low half is added on. Whole rows, along
    // runs, mirrored, and the sprite runs' pixel blends.
    struct Layout {
        std::array<uint16_t, 3> masks; // red, green, blue
        int weightBits;
    };
    auto spread = [](uint32_t d, uint32_t k, uint32_t green, uint32_t redBlue) {
        const uint32_t t = ((((d & green) << 16 | (d & redBlue)) * k) >> 5) & (green << 16 | redBlue);
        return (t >> 16) | (t & 0xFFFF);
    };
    auto masked = [](uint32_t d, uint32_t w, const std::array<uint16_t, 3>& masks) {
        uint32_t sum = 0;
        for (uint32_t m : masks)
            sum += (((d & m) * w) >> 8) & m;
        return sum;
    };
    const std::vector<std::vector<uint32_t>> alphaSets = {{0}, {255}, {1, 128, 254}, {0, 255, 77}, {0, 9, 255}};
    std::mt19937 random(16);
    for (const Layout& layout : {Layout{{0xF800, 0x7E0, 0x1F}, 5}, Layout{{0x7C00, 0x3E0, 0x1F}, 5},
                                 Layout{{0xF800, 0x7E0, 0x1F}, 8}, Layout{{0x1F, 0x7E0, 0xF800}, 8}}) {
        auto over = [&](uint32_t s, uint16_t d) {
            const uint32_t a = s >> 24, green = layout.masks[1], redBlue = layout.masks[0] | layout.masks[2];
            const uint32_t kept =
                layout.weightBits == 5 ? spread(d, (256 - a) >> 3, green, redBlue) : masked(d, 256 - a, layout.masks);
            return a ? uint16_t(kept + s) : d;
        };
        for (const auto& alphas : alphaSets)
            for (int count : {0, 1, 7, 15, 16, 17, 31, 33, 64, 70, 255, 256, 257, 600})
                for (int offset : {0, 3}) {
                    std::vector<uint32_t> src = Source(random, alphas, count + offset);
                    for (uint32_t& s : src) // any low half: the sum wraps, as 16-bit words do
                        s = (s & 0xFF000000) | (random() & 0xFFFF);
                    std::vector<uint16_t> dest(src.size());
                    for (uint16_t& d : dest)
                        d = uint16_t(random());
                    std::vector<uint16_t> expected = dest, expectedMirrored = dest;
                    for (size_t i = size_t(offset); i < src.size(); ++i) {
                        expected[i] = over(src[i], dest[i]);
                        expectedMirrored[i] = over(src[src.size() - 1 - i + size_t(offset)], dest[i]);
                    }
                    const SurfaceRows::Fields16 fields{layout.masks, layout.weightBits};
                    const std::vector<uint8_t> lengths = Runs(src);
                    std::vector<uint16_t> runs = dest, rows = dest, mirrored = dest, pixels = dest;
                    SurfaceRows::OverAlongRuns16(runs.data() + offset, src.data() + offset, lengths.data() + offset,
                                                 count, fields);
                    SurfaceRows::OverPremultiplied16(rows.data() + offset, src.data() + offset, count, fields);
                    SurfaceRows::OverPremultiplied16Mirrored(mirrored.data() + offset, src.data() + offset, count,
                                                             fields);
                    for (size_t i = size_t(offset); i < src.size(); ++i)
                        pixels[i] = fields.Over(src[i], pixels[i]);
                    const std::string where = "masks " + std::to_string(layout.masks[0]) + ", " +
                                              std::to_string(layout.weightBits) + "-bit, " + std::to_string(count) +
                                              " from " + std::to_string(offset);
                    EXPECT_EQ(runs, expected) << "along runs, " << where;
                    EXPECT_EQ(rows, expected) << "row, " << where;
                    EXPECT_EQ(mirrored, expectedMirrored) << "mirrored, " << where;
                    EXPECT_EQ(pixels, expected) << "pixel by pixel, " << where;
                }
    }
}

TEST(SurfaceRows, AddingGivesEveryPixelItsOwnSaturatedSum)
{
    // Rows about the eight-, four- and one-pixel groups (the last group overlapping the one
    // before), from a few offsets, against each colour byte summed and held to 255, top byte 0.
    auto add = [](uint32_t d, uint32_t s) {
        uint32_t sum = 0;
        for (int shift : {0, 8, 16})
            sum |= std::min<uint32_t>((d >> shift & 0xFF) + (s >> shift & 0xFF), 255) << shift;
        return sum;
    };
    std::mt19937 random(21);
    for (int count : {0, 1, 3, 4, 7, 8, 9, 12, 15, 16, 17, 23, 40, 257})
        for (int offset : {0, 1, 5}) {
            std::vector<uint32_t> src(size_t(count + offset)), dest(src.size());
            for (size_t i = 0; i < src.size(); ++i) {
                src[i] = random() % 2 ? random() : random() & 0x3F3F3F3F; // saturating or not
                dest[i] = random();
            }
            const uint32_t constant = random();
            std::vector<uint32_t> expected = dest, expectedConstant = dest, rows = dest, constantRows = dest;
            for (size_t i = size_t(offset); i < src.size(); ++i) {
                expected[i] = add(dest[i], src[i]);
                expectedConstant[i] = add(dest[i], constant);
            }
            SurfaceRows::AddSaturated(rows.data() + offset, src.data() + offset, count);
            SurfaceRows::AddConstant(constantRows.data() + offset, count, constant);
            EXPECT_EQ(rows, expected) << "row of " << count << " from " << offset;
            EXPECT_EQ(constantRows, expectedConstant) << "constant row of " << count << " from " << offset;
        }
}
