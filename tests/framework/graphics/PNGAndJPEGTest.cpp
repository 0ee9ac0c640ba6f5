/*
 * Tests ImageLib's PNG and JPEG readers and writers on files written to a temporary folder, built
 * in memory, or served through the fixture's archive. CodecTest adds a TempFolder and RoundTrip,
 * which writes a picture and decodes the written bytes; the PNG and JPEG suites are aliases of it.
 * PNG cases demand exact ARGB output across colour types, bit depths and interlacing, and refusal
 * of damaged, truncated or oversized files, whose chunks Chunk builds by hand. JPEG cases compare
 * lossy output within tolerances, and the last test checks how the writers handle paths.
 */
#include "ImageFixtures.h"

#include "framework/graphics/ImageLib.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace fixtures;

namespace {

class CodecTest : public ImageReaderTest {
protected:
    using Writer = bool (*)(const std::string&, const ImageLib::Image&);

    // Written to a file, read back through the archive; null when either step fails.
    ImageLib::ImagePtr RoundTrip(Writer writer, Reader reader, const Picture& picture)
    {
        // Both steps use the one name "round-trip", so a second call in the same test overwrites
        // the first file.
        if (!writer(folder.Path("round-trip"), *ImageFrom(picture)))
            return nullptr;
        return Read(reader, folder.Read("round-trip"));
    }

    // Holds every file the writers produce in these tests; paths passed to the writers come from
    // folder.Path.
    TempFolder folder;
};

// ---- PNG ----

using PNGTest = CodecTest;

TEST_F(PNGTest, WhatIsWrittenReadsBackIdentically)
{
    Picture picture = Gradient(37, 11);
    ImageLib::ImagePtr image = RoundTrip(ImageLib::WritePNGImage, ImageLib::GetPNGImage, picture);
    // PNG is lossless, so the pixels below must match exactly, not within a tolerance.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 37);
    EXPECT_EQ(PictureOf(*image).pixels, picture.pixels);
}

TEST_F(PNGTest, EveryKindOfFileBecomesARGB)
{
    // Two pixels a file, in the file's own layout.
    struct Case {
        const char* what;
        // Each case decodes to two ARGB pixels with alpha in the top byte. In "16-bit RGBA" only
        // each sample's high byte survives: 0x12 0x99 gives 0x12, and the alpha bytes 0x78 0x99
        // give 0x78. In "grey 2-bit" the samples 01 and 11 scale to 0x55 and 0xFF, and the low
        // four bits are padding.
        PNGSpec spec;
        Bytes row;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"grey", {PNG_COLOR_TYPE_GRAY}, {0x00, 0xC8}, {0xFF000000, 0xFFC8C8C8}},
        {"grey 2-bit", {PNG_COLOR_TYPE_GRAY, 2}, {0b01110000}, {0xFF555555, 0xFFFFFFFF}},
        {"grey and alpha", {PNG_COLOR_TYPE_GRAY_ALPHA}, {0x10, 0x80, 0x20, 0xFF}, {0x80101010, 0xFF202020}},
        {"RGB", {PNG_COLOR_TYPE_RGB}, {1, 2, 3, 4, 5, 6}, {0xFF010203, 0xFF040506}},
        {"palette with transparency",
         {PNG_COLOR_TYPE_PALETTE, 8, false, {0xAABBCC, 0x112233}, {0x40}},
         {0, 1},
         {0x40AABBCC, 0xFF112233}},
        {"16-bit RGBA",
         {PNG_COLOR_TYPE_RGB_ALPHA, 16},
         {0x12, 0x99, 0x34, 0x99, 0x56, 0x99, 0x78, 0x99, 0xAB, 0, 0xCD, 0, 0xEF, 0, 0xFF, 0xFF},
         {0x78123456, 0xFFABCDEF}},
        {"16-bit grey", {PNG_COLOR_TYPE_GRAY, 16}, {0x7F, 0xFF, 0x01, 0x00}, {0xFF7F7F7F, 0xFF010101}},
    };
    for (const Case& c : cases) {
        // Each case is a 2 x 1 file with the one row given in that case.
        ImageLib::ImagePtr image = Read(ImageLib::GetPNGImage, MakePNG(2, 1, {c.row}, c.spec));
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(PictureOf(*image).pixels, c.expected) << c.what;
    }
}

TEST_F(PNGTest, InterlacedFilesComeOutInPictureOrder)
{
    Picture picture = Gradient(13, 9);
    std::vector<Bytes> rows;
    for (int y = 0; y < picture.height; ++y) {
        Bytes row;
        for (int x = 0; x < picture.width; ++x) {
            uint32_t pixel = picture.pixels[size_t(y * picture.width + x)];
            // The picture holds ARGB words, and the file wants bytes in R, G, B, A order, so the
            // shifts take red first and alpha last.
            for (int shift : {16, 8, 0, 24})
                row.push_back(uint8_t(pixel >> shift));
        }
        rows.push_back(row);
    }
    // The spec's third field is set here but false in the palette case; the test expects pixels
    // back in row order even though an interlaced file stores them in passes.
    ImageLib::ImagePtr image = Read(ImageLib::GetPNGImage, MakePNG(13, 9, rows, {PNG_COLOR_TYPE_RGB_ALPHA, 8, true}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PictureOf(*image).pixels, picture.pixels);
}

TEST_F(PNGTest, DamagedFilesFailCleanly)
{
    ASSERT_TRUE(ImageLib::WritePNGImage(folder.Path("out.png"), *ImageFrom(Gradient(64, 64))));
    Bytes good = folder.Read("out.png");
    Bytes flipped = good;
    // XOR with a nonzero value always changes the byte, so the middle of the stored data is
    // certain to differ from what its checks expect.
    flipped[good.size() / 2] ^= 0x55;
    ExpectRefused(ImageLib::GetPNGImage, {
        {"cut in the pixel data", Bytes(good.begin(), good.begin() + long(good.size() / 2))},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20)},
        {"a damaged byte", flipped},
        {"not a PNG", Bytes(300, 0x5A)},
        {"empty", {}},
    });
    // A name that is in neither the archive nor the folder also gives null.
    EXPECT_EQ(ImageLib::GetPNGImage(folder.Path("missing.png")), nullptr);
}

// A chunk as stored: length, type, data, and the CRC of type and data.
Bytes Chunk(const char* type, const Bytes& data, uint32_t declared)
{
    // The length field is `declared`, not data.size(), so a chunk can claim more bytes than it
    // carries. For example, Chunk("IDAT", 16 zero bytes, 16) is 4 + 4 + 16 + 4 = 28 bytes.
    Bytes chunk;
    auto bigEndian = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(uint8_t(value >> shift));
    };
    bigEndian(declared);
    for (int i = 0; i < 4; ++i)
        chunk.push_back(uint8_t(type[i]));
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC starts at offset 4, after the length, so it covers the type and data only. crc32(0,
    // nullptr, 0) is zlib's starting value.
    bigEndian(uint32_t(crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4))));
    return chunk;
}

// The broken picture is named, so a player's report says which file to replace.
TEST_F(PNGTest, AReadErrorNamesTheFile)
{
    ASSERT_TRUE(ImageLib::WritePNGImage(folder.Path("out.png"), *ImageFrom(Gradient(64, 64))));
    const Bytes good = folder.Read("out.png");
    // The file exists only in the archive, cut in half, so the reader hits the end of its data.
    archive.Add("gfx\\ui\\panel.png", Bytes(good.begin(), good.begin() + long(good.size() / 2)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ImageLib::GetPNGImage("gfx\\ui\\panel.png"), nullptr);
    // The whole stderr text is compared, so the prefix, the name as given with its backslashes,
    // and the trailing newline must all match.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PNG: gfx\\ui\\panel.png: the file ends early\n");
}

// The library would allocate what a text, profile or private chunk declares before reading it:
// such chunks are skipped unread. A file of a few bytes that declares a gigabyte is refused at
// its end, and a picture with a large chunk of that kind still reads.
TEST_F(PNGTest, ChunksThePictureDoesNotUseAreSkippedUnread)
{
    ASSERT_TRUE(ImageLib::WritePNGImage(folder.Path("out.png"), *ImageFrom(Gradient(4, 4))));
    const Bytes good = folder.Read("out.png");
    // The 33 bytes are the 8-byte signature plus IHDR: 4 length, 4 type, 13 data and 4 CRC.
    const Bytes head(good.begin(), good.begin() + 33), rest(good.begin() + 33, good.end()); // signature and IHDR
    for (const char* type : {"zTXt", "iTXt", "iCCP", "tEXt", "sPLT", "prVt"}) {
        Bytes huge = head;
        const Bytes declared = Chunk(type, Bytes(16, 'x'), 0x7FFFFFF0);
        // Only the length, the type and 16 of the declared bytes are kept, and the CRC is dropped,
        // so the file ends long before the declared length.
        huge.insert(huge.end(), declared.begin(), declared.begin() + 8 + 16);
        EXPECT_EQ(Read(ImageLib::GetPNGImage, huge), nullptr) << type;

        Bytes large = head;
        // 3 << 20 is 3,145,728 bytes, and here the data really holds that many, placed between
        // IHDR and the rest of the picture.
        const Bytes whole = Chunk(type, Bytes(3 << 20, 'x'), 3 << 20);
        large.insert(large.end(), whole.begin(), whole.end());
        large.insert(large.end(), rest.begin(), rest.end());
        ImageLib::ImagePtr image = Read(ImageLib::GetPNGImage, large);
        ASSERT_NE(image, nullptr) << type;
        EXPECT_EQ(PictureOf(*image).pixels, Gradient(4, 4).pixels) << type;
    }
}

// A few bytes that declare the largest picture the reader takes are refused before the picture's
// gigabyte is allocated.
TEST_F(PNGTest, ASmallFileCannotClaimAHugePicture)
{
    ASSERT_TRUE(ImageLib::WritePNGImage(folder.Path("out.png"), *ImageFrom(Gradient(4, 4))));
    Bytes header = folder.Read("out.png");
    header.resize(8); // the signature
    Bytes size;
    // 16384 x 16384 pixels at 4 bytes each is 1,073,741,824 bytes, the gigabyte named above.
    for (uint32_t side : {16384u, 16384u})
        for (int shift = 24; shift >= 0; shift -= 8)
            size.push_back(uint8_t(side >> shift));
    // Together with the eight size bytes these five make IHDR's 13 data bytes: bit depth 8, colour
    // type 6, then compression, filter and interlace, all 0.
    size.insert(size.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, not interlaced
    const Bytes ihdr = Chunk("IHDR", size, 13);
    header.insert(header.end(), ihdr.begin(), ihdr.end());
    // Sixteen bytes of image data are far short of what the declared size needs; the check below
    // reads the refusal from the message.
    const Bytes idat = Chunk("IDAT", Bytes(16, 0), 16);
    header.insert(header.end(), idat.begin(), idat.end());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read(ImageLib::GetPNGImage, header), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("declares 16384 x 16384 pixels"), std::string::npos) << said;
}

// ---- JPEG ----

using JPEGTest = CodecTest;

TEST_F(JPEGTest, AQuality80RoundTripKeepsTheSizeAndStaysClose)
{
    Picture picture = Gradient(48, 40);
    ImageLib::ImagePtr image = RoundTrip(ImageLib::WriteJPEGImage, ImageLib::GetJPEGImage, picture);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 48);
    ASSERT_EQ(image->GetHeight(), 40);
    Picture read = PictureOf(*image);
    long total = 0;
    for (size_t i = 0; i < read.pixels.size(); ++i) {
        // JPEG carries no alpha, so every decoded pixel must be opaque.
        EXPECT_EQ(read.pixels[i] >> 24, 0xFFu);
        for (int shift : {0, 8, 16}) {
            int difference = std::abs(int(read.pixels[i] >> shift & 0xFF) - int(picture.pixels[i] >> shift & 0xFF));
            EXPECT_LE(difference, 24) << "pixel " << i;
            total += difference;
        }
    }
    // Besides the limit of 24 per channel, the mean absolute difference over all 48 * 40 * 3 =
    // 5760 samples must stay under 3.
    EXPECT_LT(double(total) / double(read.pixels.size() * 3), 3.0);
}

TEST_F(JPEGTest, GreyFilesGiveEqualChannels)
{
    Bytes samples(16 * 8);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i % 16 < 8 ? 0x30 : 0xD0);
    ImageLib::ImagePtr image = Read(ImageLib::GetJPEGImage, MakeJPEG(16, 8, 1, samples, 100));
    ASSERT_NE(image, nullptr);
    for (uint32_t pixel : PictureOf(*image).pixels) {
        uint32_t grey = pixel & 0xFF;
        EXPECT_EQ(pixel, 0xFF000000 | grey << 16 | grey << 8 | grey);
        EXPECT_TRUE(std::abs(int(grey) - 0x30) <= 2 || std::abs(int(grey) - 0xD0) <= 2) << grey;
    }
}

TEST_F(JPEGTest, ATruncatedFileStillGivesAPicture)
{
    Bytes samples(64 * 64 * 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i * 2654435761u >> 13); // noise, so the scan data outweigh the tables
    Bytes file = MakeJPEG(64, 64, 3, samples);
    // Keeping two thirds of the file cuts it inside the scan data; the test still expects a
    // picture at the header's full size.
    file.resize(file.size() * 2 / 3);
    ImageLib::ImagePtr image = Read(ImageLib::GetJPEGImage, file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 64);
    EXPECT_EQ(image->GetHeight(), 64);
}

TEST_F(JPEGTest, UnreadableFilesGiveNothing)
{
    // An 8 x 8 uniform picture whose first 30 bytes serve as the "cut in the header" case.
    Bytes good = MakeJPEG(8, 8, 3, Bytes(8 * 8 * 3, 0x40));
    ExpectRefused(ImageLib::GetJPEGImage, {
        {"garbage", Bytes(500, 0xA7)},
        {"empty", {}},
        {"cut in the header", Bytes(good.begin(), good.begin() + 30)},
    });
}

TEST_F(JPEGTest, AYCCKFileMatchesImageMagicksOwnDecode)
{
    ImageLib::ImagePtr image = Read(ImageLib::GetJPEGImage, ReadTestImage("ycck.jpg"));
    ImageLib::ImagePtr reference = Read(ImageLib::GetPNGImage, ReadTestImage("ycck.reference.png"));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(reference, nullptr);
    // The JPEG decode may differ from the reference PNG by at most 1 in any channel.
    EXPECT_LE(LargestChannelDifference(PictureOf(*image), PictureOf(*reference)), 1);
}

// Colours put into inks, stored as CMYK or YCCK, with Adobe's marker (inverted inks) or without.
TEST_F(JPEGTest, InkFilesComeBackAsTheirColours)
{
    const int width = 16, height = 8;
    Picture colours = Gradient(width, height);
    // Decoded JPEG pixels are opaque, so the expected colours are made opaque as well.
    for (uint32_t& pixel : colours.pixels)
        pixel |= 0xFF000000;
    auto inksOf = [&](bool inverted) {
        Bytes samples;
        for (uint32_t pixel : colours.pixels) {
            int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
            // K is 255 minus the brightest channel, and each of C, M and Y is 255 minus that
            // channel scaled to the brightest one. For r, g, b = 200, 100, 50 this gives C 0, M
            // 128, Y 192, K 55. std::max(through, 1) keeps black from dividing by zero; black
            // gives 255 for all four.
            int through = std::max({r, g, b});
            for (int amount : {255 - r * 255 / std::max(through, 1), 255 - g * 255 / std::max(through, 1),
                               255 - b * 255 / std::max(through, 1), 255 - through})
                samples.push_back(uint8_t(inverted ? 255 - amount : amount));
        }
        return samples;
    };
    struct Case {
        const char* what;
        JPEGInks inks;
    };
    // The "plain CMYK" case has no marker, so its inks are stored uninverted.
    for (const Case& c : {Case{"Adobe CMYK", {false, true}}, Case{"Adobe YCCK", {true, true}}, Case{"plain CMYK", {false, false}}}) {
        Bytes file = MakeJPEG(width, height, 4, inksOf(c.inks.adobeMarker), 100, c.inks);
        ImageLib::ImagePtr image = Read(ImageLib::GetJPEGImage, file);
        ASSERT_NE(image, nullptr) << c.what;
        // A tolerance of 6 allows for the integer division in inksOf, which loses precision on top
        // of the codec's own loss.
        EXPECT_LE(LargestChannelDifference(PictureOf(*image), colours), 6) << c.what;
    }
}

// ---- writers ----

TEST_F(CodecTest, WritersResolveDataNamesAndReportFailure)
{
    // The folder is created as "Dump" but written to as "dump\\"; the reads through "Dump/" show
    // the writers map the backslash and the different case onto the existing folder.
    std::filesystem::create_directories(folder.Path("Dump"));
    ImageLib::ImagePtr image = ImageFrom(Gradient(4, 4));
    EXPECT_TRUE(ImageLib::WritePNGImage(folder.Path("dump\\a.png"), *image));
    EXPECT_TRUE(ImageLib::WriteJPEGImage(folder.Path("dump\\b.jpg"), *image));
    EXPECT_FALSE(folder.Read("Dump/a.png").empty());
    EXPECT_FALSE(folder.Read("Dump/b.jpg").empty());

    // Writers do not create missing folders: writing into a nonexistent path returns false.
    EXPECT_FALSE(ImageLib::WritePNGImage(folder.Path("no/such/folder/a.png"), *image));
    EXPECT_FALSE(ImageLib::WriteJPEGImage(folder.Path("no/such/folder/b.jpg"), *image));
}

} // namespace
