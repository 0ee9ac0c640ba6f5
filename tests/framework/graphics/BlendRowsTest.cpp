// The blend rows give the bits of the per-pixel arithmetic, whatever the row's
// length and whichever of their eight-, four- and one-pixel forms a pixel falls
// to.
#include "framework/graphics/BlendRows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Nubra;

namespace {

using Pixels = std::vector<uint32_t>;

// A fixed seed gives the same rows on every run, so a failing round can be repeated.
struct BlendRowsTest : ::testing::Test {
    std::mt19937 random{2024};

    // Alphas 0, 255 and between, with runs of opaque destination pixels so that
    // whole groups of four take the four-pixel form and mixed groups the other.
    uint32_t Pixel(bool mostlyOpaque)
    {
        // roll < 2 gives alpha 0 (2 chances in 8), roll < 5 gives 255 (3 in 8), and the rest a
        // random alpha.
        const uint32_t roll = random() % 8;
        uint32_t alpha = roll < 2 ? 0 : roll < 5 ? 255 : random() % 256;
        // With mostlyOpaque set, 5 draws in 6 are forced to alpha 255, which makes runs of opaque
        // pixels.
        if (mostlyOpaque && random() % 6 != 0)
            alpha = 255;
        // Alpha goes in the top byte; the low 24 bits are a random colour.
        return alpha << 24 | (random() & 0xFFFFFF);
    }
    Pixels Row(int count, bool mostlyOpaque)
    {
        Pixels row;
        for (int i = 0; i < count; ++i)
            row.push_back(Pixel(mostlyOpaque));
        return row;
    }

    // Turns the eight-pixel form back on even when a test stops in the middle of its loop, so
    // later tests start with it.
    void TearDown() override { SetWideBlendRows(true); }

    // Runs a row and its per-pixel reference over many rows, with and without the
    // eight-pixel form; every length up to 45.
    template <typename RowFn, typename OneFn>
    void ExpectSameBits(RowFn row, OneFn one)
    {
        for (int round = 0; round < 920; ++round) {
            // Rounds 0 to 45 of each block of 92 use the eight-pixel form, and rounds 46 to 91 do
            // not. count = round % 46 covers lengths 0 to 45 in each half, and the 920 rounds
            // repeat this ten times.
            SetWideBlendRows(round % 92 < 46);
            const int count = round % 46;
            const Pixels src = Row(count, false);
            // Even rounds draw onto mostly opaque destinations. The expected row starts as an
            // exact copy of the actual one.
            Pixels actual = Row(count, round % 2 == 0), expected = actual;
            row(actual.data(), src.data(), count);
            for (int i = 0; i < count; ++i)
                expected[size_t(i)] = one(expected[size_t(i)], src[size_t(i)]);
            ASSERT_EQ(actual, expected) << "round " << round;
        }
    }
};

} // namespace

TEST_F(BlendRowsTest, MixingIntoAnOpaqueRow)
{
    // The reference mixes RGB by the source's alpha and forces the result's alpha to 255.
    ExpectSameBits(MixRowOpaque, [](uint32_t d, uint32_t s) { return 0xFF000000 | MixRGBSplitBlue(d, s, s >> 24); });
}

TEST_F(BlendRowsTest, Compositing)
{
    ExpectSameBits(CompositeRow, [](uint32_t d, uint32_t s) {
        // A source pixel with alpha 0 leaves the destination as it was.
        return s >> 24 ? CompositeOnto<BlueRounding::Split>(d, s, s >> 24) : d;
    });
}

TEST_F(BlendRowsTest, CompositingTinted)
{
    for (const Color& color : {Color(255, 255, 255, 128), Color(10, 200, 99, 255), Color(0, 0, 0, 0),
                               Color(128, 128, 128, 1), Color(255, 0, 255, 254)}) {
        const Tint tint(color);
        // The colours include alpha 0, where nothing is drawn, and alpha 1 and 254 near both ends
        // of the range.
        ExpectSameBits([&](uint32_t* d, const uint32_t* s, int n) { CompositeTintedRow(d, s, n, tint); },
                       [&](uint32_t d, uint32_t s) {
                           // Alpha is scaled by /255 and each colour channel by /256. For example,
                           // colour red 200 with source red 255 gives 255 * 200 / 256 = 199.
                           const uint32_t sa = AlphaOf(s) * uint32_t(color.alpha) / 255;
                           const uint32_t tinted = PackARGB(0, RedOf(s) * uint32_t(color.red) / 256,
                                                            GreenOf(s) * uint32_t(color.green) / 256,
                                                            BlueOf(s) * uint32_t(color.blue) / 256);
                           return sa ? CompositeOnto<BlueRounding::Split>(d, tinted, sa) : d;
                       });
    }
}

TEST_F(BlendRowsTest, AddingWithSaturation)
{
    struct Factors {
        uint32_t r, g, b;
    };
    for (bool tinted : {false, true})
        for (bool weighted : {false, true})
            for (const Factors& f : {Factors{255, 100, 3}, Factors{256, 256, 256}, Factors{0, 1, 128}}) {
                // A factor of 256 leaves a channel unchanged, and 0 removes it.
                AddFactors factors;
                factors.tinted = tinted;
                factors.weighted = weighted;
                factors.r = f.r;
                factors.g = f.g;
                factors.b = f.b;
                ExpectSameBits([&](uint32_t* d, const uint32_t* s, int n) { AddRow(d, s, n, factors); },
                               [&](uint32_t d, uint32_t s) {
                                   uint32_t add[3] = {RedOf(s), GreenOf(s), BlueOf(s)};
                                   const uint32_t f[3] = {factors.r, factors.g, factors.b};
                                   for (int c = 0; c < 3; ++c) {
                                       // The tint is applied before the weight, and each step is
                                       // cut to a whole number. A channel of 200 with factor 100
                                       // gives 78, and weighting that by alpha 255 then gives 77.
                                       if (tinted)
                                           add[c] = add[c] * f[c] / 256;
                                       if (weighted)
                                           add[c] = add[c] * AlphaOf(s) / 256;
                                   }
                                   // Sums above 255 are not clamped here; the reference leaves
                                   // that to AddSaturated, which the row must match.
                                   return AddSaturated(d, add[0], add[1], add[2]);
                               });
            }
}
