#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/PakFormat.h"

// The fuzzing script runs this with NUBRA_FUZZ_SEEDS set to make the pak directories' seed corpus.
TEST(FuzzSeeds, WriteThePakCorpus)
{
    const char* root = std::getenv("NUBRA_FUZZ_SEEDS");
    if (!root)
        GTEST_SKIP() << "NUBRA_FUZZ_SEEDS is not set";
    std::filesystem::path folder = std::filesystem::path(root) / "pak";
    std::filesystem::create_directories(folder);
    const std::vector<PakSource> seeds[] = {
        {},
        {{"cfg\\a.xml", 0x01D5C03669050000, "abc"}},
        {{"cfg\\ui.xml", 1, "<ui/>"}, {"gfx\\ui\\panel.png", 2, std::string(40, '\x3c')}, {"empty", 3, ""},
         {"CFG/UI.XML", 4, "later"}},
    };
    int index = 0;
    for (const auto& files : seeds) {
        const std::vector<uint8_t> bytes = BuildPak(files);
        std::ofstream(folder / ("seed" + std::to_string(index++)), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

// The content's own files seed the engine's XML readers, the level target and the strip target.
TEST(FuzzSeeds, WriteTheContentCorpora)
{
    const char* root = std::getenv("NUBRA_FUZZ_SEEDS");
    if (!root)
        GTEST_SKIP() << "NUBRA_FUZZ_SEEDS is not set";
    const std::filesystem::path content = std::filesystem::path(std::getenv("NUBRA_TEST_DATA")) / ".." / "data" / "cfg";
    for (const char* target : {"engine_xml", "level", "comix"})
        std::filesystem::create_directories(std::filesystem::path(root) / target);
    for (const auto& entry : std::filesystem::directory_iterator(content)) {
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(std::filesystem::path(root) / "engine_xml" / name, std::ios::binary) << text;
        if (name == "comix.xml")
            std::ofstream(std::filesystem::path(root) / "comix" / name, std::ios::binary) << text;
        // The level target's first byte chooses the file replaced: 0 a level, 1 a scene, 2 cfg.xml.
        const int choice = name.starts_with("scene") ? 1 : name == "cfg.xml" ? 2 : name.starts_with("l0") ? 0 : -1;
        if (choice >= 0)
            std::ofstream(std::filesystem::path(root) / "level" / name, std::ios::binary) << char(choice) << text;
    }
}
