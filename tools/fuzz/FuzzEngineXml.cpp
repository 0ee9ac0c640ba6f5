// libFuzzer harness for the engine's document loading and its readers of configuration: each
// input is a data file, loaded with its byte-order mark and walked the way the loaders walk
// configuration, then read as the music and texture tables read "cfg.xml" and "ui.xml", and as
// the effect file: every effect it describes is created and run for a few steps.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/EffectFile.h"
#include "engine/core/TCEffect.h"
#include "engine/core/TCMusic.h"
#include "engine/core/TCTextureTable.h"
#include "engine/core/XmlHelpers.h"
#include "tools/fuzz/FuzzInput.h"

namespace {

constexpr int kEffectSteps = 8;
constexpr float kEffectStep = 0.1f;

void WalkAsConfiguration(pugi::xml_node root)
{
    ForEachNode(root, ".//*", [](pugi::xml_node node) {
        std::string text;
        GetNodeText(node, XmlTextKind::Text, text);
        float real;
        Nubra::Color colour;
        Nubra::NubraVector2 point;
        XmlGetFloat(node, "x", real);
        XmlGetColorA(node, "color", colour);
        XmlGetPointA(node, "pos", point);
        return true;
    });
    TCMusic music;
    music.LoadMusic(root);
    TCTextureTable textures([](const std::string&) { return Nubra::SharedImageRef(); });
    textures.Load(root);
}

// The input as "cfg/effect.xml" of a folder of this process.
void RunAsEffectFile(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("nubra-fuzz-effects-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "cfg");
        std::filesystem::current_path(path);
        return path;
    }();
    if (!fuzz::WriteInput("cfg/effect.xml", data, size) || !LoadEffects())
        return;
    LoadEffectConstants();
    LoadCallbackParamTable();
    pugi::xml_document document;
    if (LoadXmlBuffer(data, size, document))
        for (pugi::xml_node node : document.child("effects").children("effect"))
            if (std::unique_ptr<TCEffect> effect = CreateEffect(node.attribute("name").value())) {
                for (pugi::xml_node message : node.child("messages").children("message"))
                    effect->RunEvent(message.attribute("name").value());
                for (int step = 0; step < kEffectSteps; ++step)
                    effect->UpdateTimers(kEffectStep);
            }
    ReleaseEffects();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    if (!LoadXmlBuffer(data, size, document))
        return 0;
    pugi::xml_node root = XmlSelectNode(document, "root");
    WalkAsConfiguration(root ? root : document.document_element());
    RunAsEffectFile(data, size);
    return 0;
}
