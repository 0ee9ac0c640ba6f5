// The keyed rows copy exactly the pixels a per-pixel test would, whatever the row's length,
// wherever the keyed pixels fall, with or without runs and with the wide form on or off.
#include "platform/KeyedRows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct KeyedRowsTest : ::testing::TestWithParam<bool> {
    std::mt19937 random{11};

    void SetUp() override { plat::SetWideKeyedRows(GetParam()); }
    void TearDown() override { plat::SetWideKeyedRows(true); }

    // Runs of 1 to 40 pixels, each run shown or hidden, so groups fall whole and mixed.
    std::vector<bool> Shown(int count)
    {
        std::vector<bool> shown;
        while (int(shown.size()) < count) {
            const bool show = random() % 2 == 0;
            for (int n = 1 + int(random() % 40); n > 0 && int(shown.size()) < count; --n)
                shown.push_back(show);
        }
        return shown;
    }
};

// How many pixels from each on are alike, at most 255.
std::vector<uint8_t> Runs(const std::vector<bool>& shown)
{
    std::vector<uint8_t> runs(shown.size());
    for (size_t i = shown.size(); i-- > 0;)
        runs[i] = uint8_t(i + 1 < shown.size() && shown[i + 1] == shown[i] && runs[i + 1] < 255 ? runs[i + 1] + 1 : 1);
    return runs;
}

const int kCounts[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 24, 31, 33, 40, 255, 256, 300};

} // namespace

TEST_P(KeyedRowsTest, CopyTheUnkeyedWordsOnly)
{
    constexpr uint32_t kMask32 = 0xFFFFFF, kKey32 = 0xFF00FF;
    constexpr uint16_t kMask16 = 0x7FFF, kKey16 = 0x7C1F;
    for (int count : kCounts)
        for (bool withRuns : {false, true}) {
            const std::vector<bool> shown = Shown(count);
            const std::vector<uint8_t> runs = Runs(shown);
            std::vector<uint32_t> src32, dest32;
            std::vector<uint16_t> src16, dest16;
            for (bool show : shown) {
                // Bits outside the mask differ from the key's: the test looks under the mask only.
                const uint32_t top = random() & 0xFF000000;
                src32.push_back(show ? random() % kKey32 | top : kKey32 | top);
                src16.push_back(uint16_t(show ? random() % kKey16 : kKey16 | (random() & 0x8000)));
                dest32.push_back(random());
                dest16.push_back(uint16_t(random()));
            }
            std::vector<uint32_t> expected32 = dest32;
            std::vector<uint16_t> expected16 = dest16;
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i]) {
                    expected32[i] = src32[i];
                    expected16[i] = src16[i];
                }
            const uint8_t* along = withRuns ? runs.data() : nullptr;
            plat::CopyUnkeyed32(dest32.data(), src32.data(), count, kMask32, kKey32, along);
            plat::CopyUnkeyed16(dest16.data(), src16.data(), count, kMask16, kKey16, along);
            ASSERT_EQ(dest32, expected32) << count << " pixels, runs " << withRuns;
            ASSERT_EQ(dest16, expected16) << count << " pixels, runs " << withRuns;
        }
}

TEST_P(KeyedRowsTest, CopyTheHalvesWhoseWordsShow)
{
    for (int count : kCounts)
        for (bool withRuns : {false, true}) {
            const std::vector<bool> shown = Shown(count);
            const std::vector<uint8_t> runs = Runs(shown);
            std::vector<uint32_t> alpha;
            std::vector<uint16_t> src, dest;
            for (bool show : shown) {
                alpha.push_back((show ? 1 + random() % 255 : 0) << 24 | (random() & 0xFFFFFF));
                src.push_back(uint16_t(random()));
                dest.push_back(uint16_t(random()));
            }
            std::vector<uint16_t> expected = dest;
            for (size_t i = 0; i < shown.size(); ++i)
                if (shown[i])
                    expected[i] = src[i];
            plat::CopyShowing16(dest.data(), src.data(), alpha.data(), count, withRuns ? runs.data() : nullptr);
            ASSERT_EQ(dest, expected) << count << " pixels, runs " << withRuns;
        }
}

INSTANTIATE_TEST_SUITE_P(WideAndPlain, KeyedRowsTest, ::testing::Bool());
