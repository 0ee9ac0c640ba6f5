// The developer's video report: what it counts of the live images and the card, and the box
// the debug key shows.
#include <gtest/gtest.h>

#include "WindowTestApp.h"
#include "framework/app/VideoStats.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "platform/Gpu.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"

namespace {

using Nubra::VideoStats;

// Gives the stats a MemoryImage whose d3dData points at a texture record of a chosen format and
// byte count. A copy of this struct would still point at the original's textures, so each instance
// is used only where it was made.
struct TexturedImage {
    TexturedImage(int32_t format, int32_t bytes)
    {
        textures.format = format;
        textures.textureMemory = bytes;
        image.d3dData = &textures;
    }
    // Clears the pointer before the image member is destroyed, so that destruction finds no
    // texture data pointing into this struct.
    ~TexturedImage() { image.d3dData = nullptr; }

    Nubra::TextureData textures;
    Nubra::MemoryImage image{nullptr};
};

TEST(VideoStats, CountsEveryLiveImageAndSumsTexturesByFormat)
{
    TexturedImage big(Nubra::kTextureA8R8G8B8, 4 * 1024 * 1024);
    // 16 KB plus 1023 bytes. Together with big, the A8R8G8B8 bytes come to 4,211,711, and
    // 4,211,711 / 1024 = 4112.99 shows as 4,112 KB, so the total is cut to whole kilobytes, not
    // rounded. Adding the 2,048 bytes of R5G6B5 gives 4,213,759, which shows as 4,114.
    TexturedImage small(Nubra::kTextureA8R8G8B8, 16 * 1024 + 1023);
    TexturedImage opaque(Nubra::kTextureR5G6B5, 2048);
    TexturedImage failed(0, 0); // no format could be made: no format's line takes it
    Nubra::MemoryImage untextured(nullptr);

    VideoStats stats;
    // The untextured image counts toward Num Images, 5 here, but toward no format line.
    for (const Nubra::MemoryImage* image : {&big.image, &small.image, &opaque.image, &failed.image, &untextured})
        stats.AddImage(*image);
    stats.accelerated = true;
    stats.support = L"Supported";
    // The report takes the second value as the total and shows the difference as used: 512 MB -
    // 200 MB = 312 MB, which is 319,488 of 524,288 KB.
    stats.SetVideoMemory(plat::GpuMemory{200ull * 1024 * 1024, 512ull * 1024 * 1024});

    EXPECT_EQ(stats.Report(), L"3D-Mode is On (3D is Supported on this system)\r\n\r\n"
                              L"Num Images: 5\r\n"
                              L"Video Memory: 319,488/524,288 KB\r\n"
                              L"Texture Memory: 4,114 KB\r\n"
                              L"A8R8G8B8: 2 - 4,112 KB\r\n"
                              L"A4R4G4B4: 0 - 0 KB\r\n"
                              L"R5G6B5: 1 - 2 KB\r\n"
                              L"Palette8: 0 - 0 KB\r\n");
}

TEST(VideoStats, ACardThatDoesNotTellItsWholeMemoryShowsNone)
{
    // No reading at all, and a reading that gives no total, both leave used and total at zero.
    for (const std::optional<plat::GpuMemory>& memory :
         {std::optional<plat::GpuMemory>(), std::optional<plat::GpuMemory>(plat::GpuMemory{4096, std::nullopt})}) {
        VideoStats stats;
        stats.SetVideoMemory(memory);
        EXPECT_EQ(stats.videoMemoryUsed, 0u);
        EXPECT_EQ(stats.videoMemoryTotal, 0u);
    }
}

TEST(VideoStats, TheCardsTestDecidesWhat3DIsOnTheSystem)
{
    EXPECT_STREQ(Nubra::D3DSupport(nullptr), L"Unsupported") << "no test has run";
    Nubra::D3DTester tester;
    // A tester with neither a warning nor a failure reason gives Recommended. A warning lowers
    // this to Supported, and a failure reason gives Unsupported even while the warning is still
    // set.
    EXPECT_STREQ(Nubra::D3DSupport(&tester), L"Recommended");
    tester.warning = "Low video memory.";
    EXPECT_STREQ(Nubra::D3DSupport(&tester), L"Supported");
    tester.failureReason = "Not enough video memory.";
    EXPECT_STREQ(Nubra::D3DSupport(&tester), L"Unsupported");
}

TEST(VideoStats, TheDebugKeyShowsTheDisplaysLiveImages)
{
    apptest::WindowApp app("VideoStats");
    app.Init();
    ASSERT_FALSE(app.Is3DAccelerated());
    plat::FakeMessageBox box;
    // The fake records each box instead of showing it. It is removed again before any assertion
    // can return early, so later tests get the default service.
    plat::SetMessageBoxService(&box);
    // The eighth function key; the result says whether the key was taken.
    const bool taken = app.DebugKeyDown(plat::kVkF1 + 7);
    plat::SetMessageBoxService(nullptr);
    EXPECT_TRUE(taken);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].title, "Video Stats");
    // The box shows plain line ends.
    const std::string images = "Num Images: " + std::to_string(app.ddInterface->ddImageSet.size()) + "\n";
    // rfind at position 0 only matches at the start, so this checks that the text opens with the
    // 3D line, a blank line and the image count.
    EXPECT_EQ(box.shown[0].text.rfind("3D-Mode is Off (3D is Unsupported on this system)\n\n" + images, 0), 0u)
        << box.shown[0].text;
    // The count is not zero, so the line checked above is not trivially true.
    EXPECT_NE(app.ddInterface->ddImageSet.size(), 0u) << "the display's own images are live";
}

} // namespace
