/*
 * Takes a snapshot of the display's 3-D mode, the card's memory and the texture use of every
 * registered image, then turns it into report text. Of holds the display's lock while it reads the
 * mode, the test verdict and the card memory, and while it passes each image to AddImage, which
 * adds to the totals. Report only formats those totals. Textures in a format outside the four
 * reported ones still count toward textureMemory.
 */
#include "framework/app/VideoStats.h"

#include <algorithm>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/TextureData.h"
#include "framework/util/StringUtils.h"
#include "platform/Gpu.h"

namespace Nubra {
namespace {

// The order here sets the index into formats. AddImage finds a format's index by its position in
// this list, and Report names each index by the same position.
constexpr int32_t kReportFormats[] = {kTextureA8R8G8B8, kTextureA4R4G4B4, kTextureR5G6B5, kTexturePalettised};

// Rounds down to whole kilobytes: 1536 bytes gives 1.
std::wstring Kilobytes(int64_t bytes) { return CommaSeparate(bytes / 1024); }

} // namespace

const wchar_t* D3DSupport(const D3DTester* tester)
{
    // A missing tester, or any failure reason, gives "Unsupported" before warnings are looked at.
    if (!tester || !tester->GetFailureReason().empty())
        return L"Unsupported";
    return tester->GetWarning().empty() ? L"Recommended" : L"Supported";
}

VideoStats VideoStats::Of(DDInterface& display)
{
    VideoStats stats;
    AutoCrit lock(display.critSect);
    stats.accelerated = display.is3D;
    stats.support = D3DSupport(display.d3dTester.get());
    // With no D3D interface or no GPU, both video-memory fields stay 0.
    if (plat::Gpu* gpu = display.d3dInterface ? display.d3dInterface->gpu : nullptr)
        stats.SetVideoMemory(gpu->Memory());
    for (const DDImage* image : display.ddImageSet)
        stats.AddImage(*image);
    return stats;
}

void VideoStats::AddImage(const MemoryImage& image)
{
    ++images;
    // An image with no texture data adds to the image count only.
    if (!image.d3dData)
        return;
    const TextureData& textures = *image.d3dData;
    textureMemory += textures.textureMemory;
    const int32_t* format = std::find(std::begin(kReportFormats), std::end(kReportFormats), textures.format);
    if (format == std::end(kReportFormats))
        return;
    // For example, R5G6B5 is third in kReportFormats, so it lands in formats[2].
    FormatUse& use = formats[size_t(format - std::begin(kReportFormats))];
    ++use.count;
    use.bytes += textures.textureMemory;
}

void VideoStats::SetVideoMemory(const std::optional<plat::GpuMemory>& memory)
{
    // An absent or zero total leaves both fields at 0.
    if (!memory || !memory->total)
        return;
    videoMemoryTotal = *memory->total;
    // Free memory is capped at the total so the subtraction cannot wrap: total 512 and free 600
    // give a used figure of 0.
    videoMemoryUsed = videoMemoryTotal - std::min(memory->free, videoMemoryTotal);
}

std::wstring VideoStats::Report() const
{
    std::wstring text = StrFormatW(L"3D-Mode is %ls (3D is %ls on this system)\r\n\r\n", accelerated ? L"On" : L"Off",
                                   support);
    text += StrFormatW(L"Num Images: %d\r\n", images);
    text += StrFormatW(L"Video Memory: %ls/%ls KB\r\n", Kilobytes(int64_t(videoMemoryUsed)).c_str(),
                       Kilobytes(int64_t(videoMemoryTotal)).c_str());
    text += StrFormatW(L"Texture Memory: %ls KB\r\n", Kilobytes(textureMemory).c_str());
    for (size_t i = 0; i < formats.size(); ++i)
        text += StrFormatW(L"%s: %d - %ls KB\r\n", TextureFormatName(kReportFormats[i]), formats[i].count,
                           Kilobytes(formats[i].bytes).c_str());
    return text;
}

} // namespace Nubra
