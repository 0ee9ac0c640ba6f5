/*
 * Pins down the PathUtils helpers: name and folder splitting, trailing separators and relative
 * joins on plain strings with either separator, folder creation and removal on a real temporary
 * folder, and the app-data folder setter.
 */
#include "framework/util/PathUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

using namespace Nubra;

TEST(PathUtils, NamesAndFolders)
{
    // The name is cut after the last separator of either kind, so "sub/" goes with the folder even
    // though a backslash comes earlier.
    EXPECT_EQ(GetFileName("cfg\\sub/ui.xml"), "ui.xml");
    EXPECT_EQ(GetFileName("cfg\\ui.xml", true), "ui");
    EXPECT_EQ(GetFileName("noslash"), "noslash");
    // Only the file name's extension is dropped; the dot in the folder "a.b" is left alone.
    EXPECT_EQ(GetFileName("a.b\\file", true), "file");
    EXPECT_EQ(GetFileDir("cfg\\sub/ui.xml"), "cfg\\sub");
    EXPECT_EQ(GetFileDir("cfg\\ui.xml", true), "cfg\\");
    EXPECT_EQ(GetFileDir("ui.xml", true), "");
    EXPECT_EQ(AddTrailingSlash(""), "");
    EXPECT_EQ(AddTrailingSlash("a"), "a/");
    EXPECT_EQ(AddTrailingSlash("a", true), "a\\");
    // A path that already ends in either separator keeps it and gets no second one.
    EXPECT_EQ(AddTrailingSlash("a\\"), "a\\");
    EXPECT_EQ(RemoveTrailingSlash("a/b//"), "a/b");
}

TEST(PathUtils, FullPathJoinsAndClimbs)
{
    EXPECT_EQ(GetFullPath("c.txt", "/a/b"), "/a/b/c.txt");
    EXPECT_EQ(GetFullPath("../c.txt", "/a/b/"), "/a/c.txt");
    // Each ".." drops one folder from the base, first z and then y, leaving x.
    EXPECT_EQ(GetFullPath("..\\..\\c.txt", "x\\y\\z"), "x\\c.txt");
    EXPECT_EQ(GetFullPath("d:\\abs.txt", "x"), "d:\\abs.txt");
    EXPECT_EQ(GetFullPath("/abs.txt", "x"), "/abs.txt");
    EXPECT_EQ(GetFullPath("./c", "a"), "a/c");
}

TEST(PathUtils, MkDirAndDeltreeTakeEitherSeparator)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("nubra_paths_test_" + std::to_string(getpid()));
    fs::remove_all(root);
    // MkDir creates both nested folders from a backslash-joined path.
    ASSERT_TRUE(MkDir(root.string() + "\\one\\two"));
    std::ofstream(root / "one" / "two" / "f") << "x";
    EXPECT_TRUE(Deltree(root.string()));
    EXPECT_FALSE(fs::exists(root));
    // Once the folder is gone, Deltree reports failure.
    EXPECT_FALSE(Deltree(root.string()));
}

TEST(PathUtils, AppDataFolderGetsATrailingSeparator)
{
    SetAppDataFolder("/home/someone/data");
    EXPECT_EQ(GetAppDataFolder(), "/home/someone/data/");
    SetAppDataFolder("C:\\data");
    EXPECT_EQ(GetAppDataFolder(), "C:\\data\\");
    // The folder is reset to empty so later tests do not see this one's value.
    SetAppDataFolder("");
}
