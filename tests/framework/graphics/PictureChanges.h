#pragma once
// Ways a picture's pixels change after something was made from them, which whatever keeps such
// a thing must notice.
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace fixtures {

struct PictureChange {
    const char* name;
    std::function<void(Nubra::MemoryImage&, const std::vector<uint32_t>& now)> apply;
};

// The picture takes the pixels `now` (width x height): written into its bits and announced, or
// set as new bits. Tests add the changes of their own.
inline std::vector<PictureChange> NewPixels(int width, int height)
{
    return {
        {"pixels written and announced",
         [](Nubra::MemoryImage& m, const std::vector<uint32_t>& now) {
             std::copy(now.begin(), now.end(), m.GetBits());
             m.BitsChanged();
         }},
        {"new bits",
         [width, height](Nubra::MemoryImage& m, const std::vector<uint32_t>& now) {
             m.SetBits(now.data(), width, height, true);
         }},
    };
}

} // namespace fixtures
