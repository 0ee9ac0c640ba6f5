/*
 * Checks the platform file helpers on a real scratch folder. They resolve paths written with
 * backslashes or in the wrong case to the names on disk, read little-endian units, and decide
 * which opens readers and writers get. They also remove trees, find XDG user folders, list by
 * suffix, and replace files atomically with a backup and cleanup of leftover temporaries. SetUp
 * builds a fresh folder per test, holding the mixed-case tree the resolving tests depend on, and
 * TearDown removes it, so no test sees another's files.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pid keeps test processes running at once apart, and remove_all clears whatever an
        // earlier run with the same pid left behind.
        root_ = fs::temp_directory_path() / ("nubra_files_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "CFG" / "Sub");
        std::ofstream(root_ / "CFG" / "Sub" / "Ui.XML") << "x";
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Root() const { return root_.string(); }

    fs::path root_;
};

TEST_F(FilesTest, ResolvesBackslashesAndCaseComponentByComponent)
{
    // Resolution goes a component at a time: cfg finds CFG, then sub finds Sub inside it, then
    // ui.xml finds Ui.XML; a path already spelt as on disk comes back unchanged.
    EXPECT_EQ(plat::ResolvePath(Root() + "\\cfg\\sub\\ui.xml"), Root() + "/CFG/Sub/Ui.XML");
    EXPECT_EQ(plat::ResolvePath(Root() + "/CFG/Sub/Ui.XML"), Root() + "/CFG/Sub/Ui.XML");
}

TEST_F(FilesTest, KeepsMissingComponentsAsWrittenForNewFiles)
{
    // cfg still matches CFG, but nothing matches new, so it and every later component keep the
    // case they were written in.
    EXPECT_EQ(plat::ResolvePath(Root() + "\\cfg\\new\\file.txt"), Root() + "/CFG/new/file.txt");
}

TEST_F(FilesTest, SeesFilesAddedAfterAFolderWasListed)
{
    // The first call lists CFG/Sub; the file made after it must still be found, so no listing kept
    // between calls may hide later additions.
    EXPECT_EQ(plat::ResolvePath(Root() + "/cfg/sub/ui.xml"), Root() + "/CFG/Sub/Ui.XML");
    std::ofstream(root_ / "CFG" / "Sub" / "Later.Txt") << "y";
    EXPECT_EQ(plat::ResolvePath(Root() + "/cfg/sub/later.txt"), Root() + "/CFG/Sub/Later.Txt");
}

TEST_F(FilesTest, ReadsLittleEndianUnitsUntilTheEnd)
{
    // Pairs are read low byte first: 41 00 gives 0x41 and 42 01 gives 0x142, leaving the fifth
    // byte alone.
    std::ofstream(root_ / "w.bin", std::ios::binary).write("\x41\x00\x42\x01\x07", 5);
    FILE* file = plat::OpenFile(Root() + "/W.BIN", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(plat::ReadU16LE(file), 0x41u);
    EXPECT_EQ(plat::ReadU16LE(file), 0x142u);
    EXPECT_EQ(plat::ReadU16LE(file), 0xFFFFu); // a lone last byte is no unit
    std::fclose(file);
}

// A reader must neither take a folder's size for a file's nor wait for a FIFO's writer; writers
// still create files as before.
TEST_F(FilesTest, ReadersOpenRegularFilesOnlyAndSayWhyNot)
{
    fs::create_directories(root_ / "folder.xml");
    ASSERT_EQ(::mkfifo((root_ / "pipe.xml").c_str(), 0600), 0);
    // Each case gives a path under the root, whether a read open should succeed, and the exact
    // reason WhyUnreadable should give, empty for the readable file.
    struct Case {
        const char* name;
        bool opens;
        const char* why;
    } cases[] = {{"/cfg/sub/ui.xml", true, ""},
                 {"/folder.xml", false, "not a regular file"},
                 {"/pipe.xml", false, "not a regular file"},
                 {"/absent.xml", false, "missing"}};
    for (const Case& c : cases) {
        FILE* file = plat::OpenFile(Root() + c.name, "rb");
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        if (file)
            std::fclose(file);
        EXPECT_EQ(plat::WhyUnreadable(Root() + c.name), c.why) << c.name;
    }
    FILE* written = plat::OpenFile(Root() + "/new.txt", "wb");
    ASSERT_NE(written, nullptr);
    std::fclose(written);
}

TEST_F(FilesTest, RemoveTreeDoesNotFollowSymbolicLinks)
{
    fs::create_directories(root_ / "keep");
    std::ofstream(root_ / "keep" / "precious") << "z";
    fs::create_directories(root_ / "doomed" / "inner");
    // The link in doomed points at keep; a removal that followed it would delete precious along
    // with the tree.
    fs::create_directory_symlink(root_ / "keep", root_ / "doomed" / "link");
    EXPECT_TRUE(plat::RemoveTree(Root() + "\\doomed"));
    EXPECT_FALSE(fs::exists(root_ / "doomed"));
    EXPECT_TRUE(fs::exists(root_ / "keep" / "precious"));
    EXPECT_FALSE(plat::RemoveTree(Root() + "/doomed"));
}

TEST_F(FilesTest, UserFoldersFollowTheXdgVariables)
{
    setenv("XDG_DATA_HOME", (Root() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Root() + "/config").c_str(), 1);
    EXPECT_EQ(plat::UserDataDir("Maker", "Game"), Root() + "/data/Maker/Game/");
    EXPECT_EQ(plat::UserConfigDir("Maker", "Game"), Root() + "/config/Maker/Game/");
    EXPECT_TRUE(fs::is_directory(root_ / "data" / "Maker" / "Game"));
}

TEST_F(FilesTest, ListsRegularFilesBySuffix)
{
    std::ofstream(root_ / "2.dmo") << "";
    std::ofstream(root_ / "1.dmo") << "";
    std::ofstream(root_ / "1.txt") << "";
    EXPECT_EQ(plat::ListDir(Root(), ".dmo"), (std::vector<std::string>{"1.dmo", "2.dmo"}));
}

TEST_F(FilesTest, AReplacementCanKeepThePreviousFileAsABackup)
{
    const std::string file = Root() + "/pref.dat";
    ASSERT_TRUE(plat::ReplaceFileAtomically(file, "first", true));
    EXPECT_FALSE(fs::exists(file + ".bak")) << "nothing was replaced";
    ASSERT_TRUE(plat::ReplaceFileAtomically(file, "second", true));
    ASSERT_TRUE(plat::ReplaceFileAtomically(file, "third", true));
    auto contents = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each replacement moves the old contents to .bak: the second write put first there, and the
    // third replaced it with second.
    EXPECT_EQ(contents(file), "third");
    EXPECT_EQ(contents(file + ".bak"), "second");
    EXPECT_EQ(plat::ListDir(Root(), ".tmp"), std::vector<std::string>{});

    fs::remove(file);
    ASSERT_TRUE(plat::ReplaceFileAtomically(file, "fourth", true));
    EXPECT_EQ(contents(file + ".bak"), "second") << "a missing file leaves the backup as it was";
    // Without a backup asked for, .bak is left as it was although fourth was replaced.
    ASSERT_TRUE(plat::ReplaceFileAtomically(file, "fifth", false));
    EXPECT_EQ(contents(file + ".bak"), "second");
}

TEST_F(FilesTest, OnlyTheTemporariesOfWritersThatAreGoneAreRemoved)
{
    const std::string file = Root() + "/pref.dat";
    const std::string mine = std::to_string(::getpid());
    // A pid far above any the kernel hands out here.
    const std::string gone = "2147483000";
    // Only temporaries of this file, under the file's or its backup's name with a pid no longer
    // running, may go; this process's own, those with an empty or no pid, and another file's must
    // stay.
    for (const std::string& name : {"pref.dat." + gone + ".tmp", "pref.dat.bak." + gone + ".tmp", "pref.dat." + mine + ".tmp",
                                    "pref.dat.bak." + mine + ".tmp", std::string("pref.dat..tmp"), std::string("pref.dat.tmp"),
                                    "other." + gone + ".tmp"})
        std::ofstream(root_ / name) << "";
    plat::RemoveStaleTemporaries(file);
    std::vector<std::string> kept = {"pref.dat." + mine + ".tmp", "pref.dat.bak." + mine + ".tmp", "pref.dat..tmp",
                                      "pref.dat.tmp", "other." + gone + ".tmp"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(plat::ListDir(Root(), ".tmp"), kept);
}

} // namespace
