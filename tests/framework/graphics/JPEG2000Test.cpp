/*
 * Tests the JPEG 2000 reader on files written by OpenJPEG and on stored test images, all served
 * through the fixture's archive. The codec is opened before each test and closed after it. Plane
 * builds 12 x 7 planes of 8-bit samples. The tests cover exact decodes of codestreams and JP2
 * files, where alpha comes from, colour conversions against reference PNGs, lookup by name only
 * while the codec is open, and damaged input.
 */
#include "ImageFixtures.h"

#include "framework/graphics/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace fixtures;

namespace {

class JPEG2000Test : public ImageReaderTest {
protected:
    void SetUp() override { ImageLib::InitJPEG2000(); }
    void TearDown() override { ImageLib::CloseJPEG2000(); }

    // Sample i is (i + 1) * seed mod 256, so seed 3 gives 3, 6, 9 and so on; different seeds keep
    // the components apart.
    static std::vector<int> Plane(int seed)
    {
        std::vector<int> plane;
        for (int i = 0; i < kWidth * kHeight; ++i)
            plane.push_back((i * seed + seed) % 256);
        return plane;
    }

    static constexpr int kWidth = 12;
    static constexpr int kHeight = 7;
};

TEST_F(JPEG2000Test, CodestreamsAndJP2FilesDecodeExactly)
{
    std::vector<std::vector<int>> rgb = {Plane(3), Plane(5), Plane(11)};
    // There is no alpha component, so every expected pixel is opaque.
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < rgb[0].size(); ++i)
        expected.push_back(0xFF000000 | uint32_t(rgb[0][i]) << 16 | uint32_t(rgb[1][i]) << 8 | uint32_t(rgb[2][i]));
    for (bool jp2 : {false, true}) {
        ImageLib::ImagePtr image = Read(ImageLib::GetJPEG2000Image, MakeJPEG2000(kWidth, kHeight, rgb, jp2));
        ASSERT_NE(image, nullptr) << "jp2: " << jp2;
        EXPECT_EQ(image->GetWidth(), kWidth);
        EXPECT_EQ(PictureOf(*image).pixels, expected) << "jp2: " << jp2;
    }
}

TEST_F(JPEG2000Test, GreyWithAlpha)
{
    std::vector<std::vector<int>> planes = {Plane(7), Plane(13)};
    ImageLib::ImagePtr image = Read(ImageLib::GetJPEG2000Image, MakeJPEG2000(kWidth, kHeight, planes, true));
    ASSERT_NE(image, nullptr);
    uint32_t grey = uint32_t(planes[0][5]);
    // Two components with none flagged as alpha still give grey from the first and alpha from the
    // second, checked here at pixel 5.
    EXPECT_EQ(image->GetBits()[5], uint32_t(planes[1][5]) << 24 | grey << 16 | grey << 8 | grey);
}

// Subsampled, YCC, L*a*b*, CMYK and five-component files, against the codec's own decoder with
// its upsampling and its conversions to RGB.
TEST_F(JPEG2000Test, LayoutsMatchTheCodecsOwnDecode)
{
    struct Layout {
        const char* file;
        int tolerance;
        bool opaque; // the reference takes a fourth component as alpha where nothing names one
    };
    for (const Layout& layout : {Layout{"ycc420.jp2", 1, false}, Layout{"ycc422-offset.j2k", 1, false},
                                 Layout{"sycc.jp2", 1, false}, Layout{"esycc.jp2", 1, false},
                                 Layout{"lab.jp2", 1, false}, Layout{"cmyk.jp2", 1, false},
                                 Layout{"five.jp2", 0, true}}) {
        ImageLib::ImagePtr image = Read(ImageLib::GetJPEG2000Image, ReadTestImage(layout.file));
        ASSERT_NE(image, nullptr) << layout.file;
        // The stem stops at the last dot, so ycc420.jp2 is compared with ycc420.reference.png.
        std::string stem(layout.file, std::string(layout.file).rfind('.'));
        ImageLib::ImagePtr reference = Read(ImageLib::GetPNGImage, ReadTestImage(stem + ".reference.png"));
        ASSERT_NE(reference, nullptr) << layout.file;
        Picture ours = PictureOf(*image);
        // For the opaque case, alpha is left out of the comparison and checked separately to be
        // 255.
        EXPECT_LE(LargestChannelDifference(ours, PictureOf(*reference), layout.opaque ? 0xFFFFFF : 0xFFFFFFFF),
                  layout.tolerance)
            << layout.file;
        if (layout.opaque) {
            for (uint32_t pixel : ours.pixels)
                ASSERT_EQ(pixel >> 24, 0xFFu) << layout.file;
        }
    }
}

// Chroma is centred at 2^(p-1) of its own precision: a 10-bit file's neutral 512 gives grey, and
// off-neutral chroma converts before any cut to 8 bits.
TEST_F(JPEG2000Test, TenBitYCCConvertsAtItsOwnPrecision)
{
    // Chroma planes have rows of 6 samples. The top 3 rows are a neutral 512 and the lower rows
    // vary across.
    constexpr int kChromaWidth = kWidth / 2;
    std::vector<int> luma, blue, red;
    for (int i = 0; i < kWidth * kHeight; ++i)
        luma.push_back(i * 1023 / (kWidth * kHeight - 1));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kChromaWidth; ++x) {
            const bool neutral = y < kHeight / 2;
            blue.push_back(neutral ? 512 : 300 + x * 90);
            red.push_back(neutral ? 512 : 700 - x * 60);
        }
    ImageLib::ImagePtr image = Read(ImageLib::GetJPEG2000Image,
                                    MakeJPEG2000(kWidth, kHeight, {luma, blue, red}, true, -1, {10, true, 2}));
    ASSERT_NE(image, nullptr);
    // Expected colours: 10-bit values scaled to 8 bits by 255 / 1023, with chroma centred on 512,
    // then the YCbCr to RGB coefficients, rounded and clamped. In a neutral row cb and cr are 0,
    // so all three channels equal the scaled luma.
    auto channel = [](double value) { return uint32_t(std::clamp(std::lround(value), 0L, 255L)); };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double l = luma[size_t(y * kWidth + x)] * 255.0 / 1023.0;
            // Each chroma sample covers two columns, so x / 2 picks it.
            const size_t chroma = size_t(y * kChromaWidth + x / 2);
            const double cb = (blue[chroma] - 512) * 255.0 / 1023.0, cr = (red[chroma] - 512) * 255.0 / 1023.0;
            const uint32_t expected = 0xFF000000u | channel(l + 1.402 * cr) << 16
                                      | channel(l - 0.344136 * cb - 0.714136 * cr) << 8 | channel(l + 1.772 * cb);
            ASSERT_EQ(image->GetBits()[y * kWidth + x], expected) << x << "," << y;
        }
}

TEST_F(JPEG2000Test, BeyondFourComponentsTheChannelDefinitionsNameTheAlpha)
{
    // The fourth plane appears nowhere in the expected pixels; alpha comes from the fifth, named
    // in the channel definitions.
    std::vector<std::vector<int>> planes = {Plane(3), Plane(5), Plane(11), Plane(2), Plane(13)};
    ImageLib::ImagePtr image = Read(ImageLib::GetJPEG2000Image, MakeJPEG2000(kWidth, kHeight, planes, true, 4));
    ASSERT_NE(image, nullptr);
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < planes[0].size(); ++i)
        expected.push_back(uint32_t(planes[4][i]) << 24 | uint32_t(planes[0][i]) << 16 | uint32_t(planes[1][i]) << 8 |
                           uint32_t(planes[2][i]));
    EXPECT_EQ(PictureOf(*image).pixels, expected);
}

TEST_F(JPEG2000Test, ReadsOnlyWhileTheCodecIsOpenAndThroughTheNameLookup)
{
    archive.Add("art/sky.jp2", MakeJPEG2000(kWidth, kHeight, {Plane(3)}, true));
    // GetImage finds the file without its extension through the archive. After CloseJPEG2000, the
    // same lookup returns null.
    EXPECT_NE(ImageLib::GetImage("art/sky", false), nullptr);
    ImageLib::CloseJPEG2000();
    EXPECT_EQ(ImageLib::GetImage("art/sky", false), nullptr);
}

TEST_F(JPEG2000Test, DamagedFilesFailCleanly)
{
    Bytes good = MakeJPEG2000(kWidth, kHeight, {Plane(3), Plane(5), Plane(11)}, false);
    ExpectRefused(ImageLib::GetJPEG2000Image, {{"signature only", Bytes(good.begin(), good.begin() + 4)},
                                               {"cut in the header", Bytes(good.begin(), good.begin() + 40)},
                                               {"garbage", Bytes(400, 0x33)}});
    // Every seventh prefix length, starting at 0, is read only to see that the reader returns; the
    // result is not checked.
    for (size_t length = 0; length < good.size(); length += 7)
        Read(ImageLib::GetJPEG2000Image, Bytes(good.begin(), good.begin() + long(length)));
}

} // namespace
