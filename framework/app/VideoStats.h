#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plat {
struct GpuMemory;
}

namespace Nubra {

class D3DTester;
class DDInterface;
class MemoryImage;

// The developer's video report: whether the card draws, the display's live images, the card's
// memory and the textures the images hold, by format.
struct VideoStats {
    struct FormatUse {
        int count = 0;
        int64_t bytes = 0;
    };

    bool accelerated = false;
    const wchar_t* support = L"Unsupported";
    int images = 0;
    // Both 0 where the card's driver does not tell.
    uint64_t videoMemoryUsed = 0;
    uint64_t videoMemoryTotal = 0;
    int64_t textureMemory = 0;
    // In the report's order: A8R8G8B8, A4R4G4B4, R5G6B5, Palette8.
    std::array<FormatUse, 4> formats{};

    // The display's mode, card and live images, under the display lock.
    static VideoStats Of(DDInterface& display);
    // One more live image; its textures count under their format.
    void AddImage(const MemoryImage& image);
    void SetVideoMemory(const std::optional<plat::GpuMemory>& memory);
    // The lines of the box titled "Video Stats".
    std::wstring Report() const;
};

// What the card's test made of 3-D: "Recommended" when it passed without a doubt, "Supported"
// with one, "Unsupported" when it failed or has not run.
const wchar_t* D3DSupport(const D3DTester* tester);

} // namespace Nubra
