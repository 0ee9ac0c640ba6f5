// libFuzzer harness for a day as the game reads it: the shipped configuration and a level file,
// its scene or the configuration itself replaced by the input, loaded into the cafe board and
// played for a few seconds with nobody clicking. The first byte chooses the file replaced.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/EffectFile.h"
#include "game/sim/TCBoardHost.h"
#include "game/sim/TCBoard_Game3.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSteps = 300;
constexpr int kLevel = 99;
// The level names this scene; the scene is the shipped first cafe's until an input replaces it.
constexpr const char* kLevelHead = R"(<level doc="cfg\scene99.xml">)";

// A copy of the content's configuration in a folder of this process, entered once.
struct Pack {
    Pack()
    {
        const fs::path folder = fs::temp_directory_path() / ("nubra-fuzz-level-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(fs::path(FUZZ_CONTENT) / "cfg", folder / "cfg", fs::copy_options::recursive);
        fs::current_path(folder);
        fs::copy_file("cfg/scene03.xml", "cfg/scene99.xml");
        fs::copy_file("cfg/cfg.xml", "cfg/cfg.original");
        LoadEffects();
        board.LoadBoardConfig();
    }

    TCHeadlessBoardHost host;
    TCBoard_Game3 board{host};
};

void Write(const char* path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Pack pack;
    if (size == 0)
        return 0;
    const uint8_t choice = data[0] % 3;
    ++data;
    --size;
    if (choice == 0) {
        Write("cfg/l099.xml", data, size);
    } else {
        std::ifstream first("cfg/l001.xml", std::ios::binary);
        std::string level((std::istreambuf_iterator<char>(first)), {});
        const size_t head = level.find("<level");
        level.replace(head, level.find('>', head) + 1 - head, kLevelHead);
        std::ofstream("cfg/l099.xml", std::ios::binary) << level;
        Write(choice == 1 ? "cfg/scene99.xml" : "cfg/cfg.xml", data, size);
    }
    if (choice == 2)
        pack.board.LoadBoardConfig();
    pack.board.StartLevelLoad(kLevel, false);
    for (int step = 0; step < kSteps && pack.board.IsRunning(); ++step)
        pack.board.Update();
    pack.board.AbortLevel();
    if (choice == 2) {
        fs::copy_file("cfg/cfg.original", "cfg/cfg.xml", fs::copy_options::overwrite_existing);
        pack.board.LoadBoardConfig();
    }
    if (choice == 1)
        fs::copy_file("cfg/scene03.xml", "cfg/scene99.xml", fs::copy_options::overwrite_existing);
    return 0;
}
