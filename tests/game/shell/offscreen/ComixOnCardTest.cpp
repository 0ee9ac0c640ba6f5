// A masked comic picture drawn by the graphics card, off screen, and read back: the path players
// whose card passes the start-up test see the strips through.
#include "framework/graphics/AcceleratedFixtures.h"
#include "framework/graphics/Graphics.h"
#include "game/shell/TCComix.h"
#include "platform/ProbeGpu.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace NubraTest;

constexpr int kWidth = 48, kHeight = 32;
constexpr uint32_t kRed = 0xFF0000;

class ComixOnCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!probe_.Open())
            GTEST_SKIP() << "no renderer to draw with the card: " << probe_.Error();
        plat::Gpu& gpu = *probe_.GetGpu();
        if (!gpu.Info().targetTextures || !gpu.SupportsBlend(plat::GpuBlend::MultiplyDestAlpha))
            GTEST_SKIP() << "the renderer '" << gpu.Info().name << "' cannot draw through a mask";
        screen_ = std::make_unique<AcceleratedDisplay>(&gpu, kWidth, kHeight);
        screen_->display->is3D = true;
        ASSERT_EQ(screen_->display->Init(nullptr, true), RESULT_OK) << screen_->display->errorText;
        ASSERT_TRUE(screen_->display->is3D) << "the display fell back to drawing in memory";
        // A 16 x 8 red picture; the mask's left half is opaque, its right half clear.
        comix_.imageLoader = [](const std::string& file) {
            auto image = std::make_unique<Nubra::MemoryImage>();
            image->Create(16, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    image->GetBits()[y * 16 + x] = file == "mask.png" ? (x < 8 ? 0xFFFFFFFFu : 0x00FFFFFFu) : 0xFFFF0000u;
            image->BitsChanged();
            return image;
        };
    }
    void TearDown() override
    {
        comix_.Clear(); // the pictures' textures go before the card's display
        screen_.reset();
    }

    std::vector<uint32_t> Draw(const std::string& objects)
    {
        EXPECT_TRUE(document_.load_string(("<comix><objects>" + objects + "</objects></comix>").c_str()));
        comix_.LoadScene(document_.child("comix"));
        comix_.SetVisible(true);
        Nubra::Graphics g(screen_->display->GetScreenImage());
        comix_.Draw(&g);
        return ReadFrame(screen_->d3d());
    }
    static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y * kWidth + x)] & 0xFFFFFF; }

    plat::ProbeGpu probe_;
    std::unique_ptr<AcceleratedDisplay> screen_;
    pugi::xml_document document_;
    TCComix comix_{nullptr, nullptr};
};

TEST_F(ComixOnCard, AMaskedPictureShowsOnlyUnderTheOpaquePartOfItsMask)
{
    // The picture lies at (10, 4)-(26, 12); its mask moves with it.
    const std::vector<uint32_t> frame = Draw("<object type='pic' name='a' file='a.png' mask='mask.png' pos='10;4'/>");
    for (auto [x, y] : {std::pair{10, 4}, {17, 11}, {13, 8}})
        EXPECT_EQ(At(frame, x, y), kRed) << x << "," << y;
    for (auto [x, y] : {std::pair{18, 4}, {25, 11}, {9, 8}, {13, 12}})
        EXPECT_EQ(At(frame, x, y), 0u) << x << "," << y;
}

TEST_F(ComixOnCard, AStaticMaskStaysWhereItIsPutWhileThePictureMoves)
{
    // The mask's opaque half covers (20, 4)-(28, 12); the picture (10, 4)-(26, 12) shows only there.
    const std::vector<uint32_t> frame =
        Draw("<object type='pic' name='a' file='a.png' mask='mask.png' pos='10;4' staticMask='1' maskStaticPos='20;4'/>");
    for (auto [x, y] : {std::pair{20, 4}, {25, 11}})
        EXPECT_EQ(At(frame, x, y), kRed) << x << "," << y;
    for (auto [x, y] : {std::pair{10, 4}, {19, 8}, {27, 8}})
        EXPECT_EQ(At(frame, x, y), 0u) << x << "," << y;
}

} // namespace
