/*
 * Checks the pak file calls on both of their paths. With no archive interface set, a data name
 * written with backslashes and in any case opens the loose file under a temporary root for this
 * process, and read, seek, tell, eof and wide reads act on that file. With an IPakFiles object set
 * through SetPakInterface, every call goes to that object instead and the disk is not used. SetUp
 * writes the two fixture files before each test, and TearDown deletes the whole root after it.
 */
#include "framework/data/PakFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

using namespace Nubra;
namespace fs = std::filesystem;

namespace {

class PakFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root_ / "CFG");
        std::ofstream(root_ / "CFG" / "A.xml", std::ios::binary) << "0123456789";
        // Six bytes: 'A', a carriage return and 'B', each stored as two little-endian bytes.
        std::ofstream(root_ / "wide.txt", std::ios::binary).write("\x41\x00\x0D\x00\x42\x00", 6);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Joins the parts with a backslash, as data names are written. The tests then check that such
    // a name opens the file on this disk.
    std::string Name(const std::string& winName) const { return root_.string() + "\\" + winName; }

    // The process id in the folder name keeps test processes that run at the same time apart.
    fs::path root_ = fs::temp_directory_path() / ("nubra_pak_test_" + std::to_string(getpid()));
};

TEST_F(PakFileTest, WithoutArchivesDataNamesOpenLooseFilesIgnoringCase)
{
    PFILE* file = PakFileOpen(Name("cfg\\a.xml").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[12] = {};
    // The ten bytes hold only two whole 4-byte elements, so 8 bytes land in the buffer and the
    // count is 2.
    EXPECT_EQ(PakFileRead(buffer, 4, 3, file), 2u); // whole elements only
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    // Origin 0 counts from the start of the file and origin 2 from its end. Eof is already true
    // right after seeking to the end, before any read.
    EXPECT_EQ(PakFileSeek(file, 3, 0), 0);
    EXPECT_EQ(PakFileTell(file), 3);
    EXPECT_FALSE(PakFileEof(file));
    EXPECT_EQ(PakFileSeek(file, 0, 2), 0);
    EXPECT_TRUE(PakFileEof(file));
    PakFileClose(file);

    EXPECT_EQ(PakFileOpen(Name("cfg\\missing.xml").c_str(), "rb"), nullptr);
}

TEST_F(PakFileTest, DiskWideReadsAreLittleEndianAndSkipCarriageReturns)
{
    PFILE* file = PakFileOpen(Name("WIDE.TXT").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PakFileGetWC(file), unsigned('A'));
    EXPECT_EQ(PakFileGetWC(file), unsigned('B'));
    // After 'B' no bytes are left, and the wide read gives 0xFFFF.
    EXPECT_EQ(PakFileGetWC(file), 0xFFFFu);
    PakFileClose(file);
}

// Answers every call itself and records it, so a test sees the disk is never touched.
class FakeArchive : public IPakFiles {
public:
    PFILE* FOpen(const char* name, const char*) override
    {
        calls += std::string("open:") + name + ";";
        return &handle;
    }
    // The comma operator records the call, then returns the value after it; the other overrides
    // below work the same way.
    int FClose(PFILE*) override { return calls += "close;", 0; }
    int FSeek(PFILE*, long offset, int origin) override
    {
        calls += "seek:" + std::to_string(offset) + "," + std::to_string(origin) + ";";
        return 0;
    }
    long FTell(PFILE*) override { return calls += "tell;", 42; }
    size_t FRead(void*, size_t, size_t count, PFILE*) override { return calls += "read;", count; }
    unsigned FGetWC(PFILE*) override { return calls += "getwc;", 'W'; }
    bool FEof(PFILE*) override { return calls += "eof;", true; }

    PFILE handle;
    std::string calls;
};

TEST_F(PakFileTest, ARegisteredArchiveAnswersEveryCall)
{
    FakeArchive archive;
    SetPakInterface(&archive);
    PFILE* file = PakFileOpen(Name("cfg\\a.xml").c_str(), "rb");
    EXPECT_EQ(file, &archive.handle);
    char byte;
    EXPECT_EQ(PakFileRead(&byte, 1, 7, file), 7u);
    PakFileSeek(file, 5, 1);
    EXPECT_EQ(PakFileTell(file), 42);
    EXPECT_EQ(PakFileGetWC(file), unsigned('W'));
    EXPECT_TRUE(PakFileEof(file));
    PakFileClose(file);
    SetPakInterface(nullptr);
    // Each wrapper reached the archive exactly once and in call order, and the name arrived
    // exactly as it was passed in.
    EXPECT_EQ(archive.calls, "open:" + Name("cfg\\a.xml") + ";read;seek:5,1;tell;getwc;eof;close;");
    EXPECT_EQ(GetPakInterface(), nullptr);
}

} // namespace
