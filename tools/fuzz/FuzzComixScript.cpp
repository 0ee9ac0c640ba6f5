// libFuzzer harness for the comic-strip script: each input is a "comix.xml", every strip of it
// read by the player's own parser and played through in steps, pictures stood in for by blanks.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/XmlHelpers.h"
#include "framework/graphics/MemoryImage.h"
#include "game/shell/TCComix.h"

namespace {

constexpr int kSteps = 40;
constexpr float kStep = 0.25f;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    if (!LoadXmlBuffer(data, size, document))
        return 0;
    for (pugi::xml_node node : document.child("comixes").children("comix")) {
        TCComix comix(nullptr, nullptr);
        comix.imageLoader = [](const std::string&) { return std::make_unique<Nubra::MemoryImage>(); };
        comix.LoadScene(node);
        for (int step = 0; step < kSteps; ++step)
            comix.Step(kStep);
    }
    return 0;
}
