/*
 * Runs each logger mode against a scratch log file named per process. With developer mode off,
 * only lines starting "ERROR:" or "!!!" reach standard error, and no file is made. With it on,
 * each line is appended to the file and long lines are cut. Timed lines count from a settable base
 * and reach standard error only while developer mode is on.
 */
#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Clock.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test binaries running side by side from sharing one log
        // file.
        path_ = std::filesystem::temp_directory_path() / ("log_test_" + std::to_string(::getpid()) + ".log");
        std::filesystem::remove(path_);
        SetLogFile(path_.string());
    }
    void TearDown() override
    {
        // Developer mode and the log path are process-wide, so they go back to their defaults
        // before the next test runs.
        SetDeveloperMode(false);
        SetLogFile("tarrow.log");
        std::filesystem::remove(path_);
    }
    std::string Contents() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path path_;
};

TEST_F(LogTest, OffKeepsOnlyErrorsAndOnlyOnStandardErrorWithNoFile)
{
    testing::internal::CaptureStderr();
    WriteLog("WARNING: %s", "ignored");
    WriteLog("Loaded %s", "cfg.xml");
    WriteLog("ERROR: No worker record for '%s'", "anna");
    WriteLog("!!!Critical Error: %d", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: No worker record for 'anna'\n!!!Critical Error: 3\n");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(LogTest, OnAppendsOneLineEachAndCutsLongLines)
{
    SetDeveloperMode(true);
    WriteLog("WARNING: missing %d", 7);
    // The 2000-character message does not fit a log line and is cut short.
    WriteLog("ERROR: %s", std::string(2000, 'x').c_str());
    const std::string text = Contents();
    EXPECT_EQ(text.substr(0, 19), "WARNING: missing 7\n");
    // 19 bytes for the first line, then the cut line: 1023 characters plus its newline.
    EXPECT_EQ(text.size(), 19u + 1023u + 1u);
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(LogTest, AnUnopenableFileIsIgnored)
{
    SetDeveloperMode(true);
    // A path under a folder that does not exist cannot be opened; the write must simply not crash.
    SetLogFile((path_ / "no" / "such" / "folder.log").string());
    WriteLog("ERROR: lost");
    SUCCEED();
}

TEST_F(LogTest, TimedLinesCountFromTheBaseAndGoToTheDebuggerOnly)
{
    SetDeveloperMode(true);
    // The base is set 1 h, 2 min and 5.25 s in the past, so the stamp should read 01:02:05.250.
    SetLogTimeBase(plat::NowMs() - (3600000 + 2 * 60000 + 5250));
    testing::internal::CaptureStderr();
    DebugLogTimed("Play2(%d): %s", 4, "snd/click.wav");
    SetDeveloperMode(false);
    // With developer mode off again, this line is dropped, so the captured text holds one line
    // only.
    DebugLogTimed("dormant");
    const std::string out = testing::internal::GetCapturedStderr();
    // A millisecond or two may pass before the line is stamped.
    EXPECT_THAT(out, testing::StartsWith("[01:02:05.25"));
    EXPECT_THAT(out, testing::EndsWith("] Play2(4): snd/click.wav\n"));
    // The length check pins the fraction to three digits even though the last digit may drift.
    EXPECT_EQ(out.size(), std::string("[01:02:05.250] Play2(4): snd/click.wav\n").size());
    EXPECT_FALSE(std::filesystem::exists(path_));
}

} // namespace
