/*
 * Tests the game's shell: the engine object's identity and title, how it ends when its boards were
 * not built, and the program entry run as a real child process. Each child-process test forks and
 * sends the child's standard error, or its output, into a pipe. ReadUntil collects that text,
 * while WaitForExit polls for the exit code under a time limit and kills a child that hangs.
 * StartGame children find the shipped data through VELMIRA_DATA_ROOT, which is built from
 * NUBRA_TEST_DATA, so that variable must be set. The in-process engine tests restore the working
 * folder and unset the root afterwards.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/XmlHelpers.h"
#include "game/shell/Entry.h"
#include "game/shell/TCEngine3.h"
#include "game/shell/TCProfileStore.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(TCEngine3, GivesTheProductItsIdentityAndAllowsVSyncTiming)
{
    // Without its files the game would end at Init: it starts on the shipped ones.
    const auto previous = std::filesystem::current_path();
    // std::getenv gives null when NUBRA_TEST_DATA is unset, so these tests need it. The engine
    // joins file names straight onto this root, so the trailing slash is needed.
    setenv("VELMIRA_DATA_ROOT", (std::string(std::getenv("NUBRA_TEST_DATA")) + "/../data/").c_str(), 1);
    {
        // The constructor registers the object as both global engine pointers and sets its
        // identity. The title stays empty until Init.
        TCEngine3 game;
        EXPECT_EQ(gTCEngine3, &game);
        EXPECT_EQ(gTCEngine, &game);
        EXPECT_EQ(game.productName, "Velmira Cafe");
        EXPECT_EQ(game.title, L"");
        EXPECT_EQ(game.productVersion, "1.0");
        EXPECT_EQ(game.registryKey, "Trilvo Games\\Velmira Cafe");
        EXPECT_FALSE(game.vsyncTimingAllowed);
        // vsync timing is only allowed once Init has run.
        game.Init();
        EXPECT_TRUE(game.vsyncTimingAllowed);
    }
    unsetenv("VELMIRA_DATA_ROOT");
    // Restoring the saved working folder keeps any change made during the run from reaching later
    // tests.
    std::filesystem::current_path(previous);
}

TEST(TCEngine3, TakesItsTitleFromTheShippedTexts)
{
    const auto previous = std::filesystem::current_path();
    const std::string data = std::string(std::getenv("NUBRA_TEST_DATA")) + "/../data/";
    setenv("VELMIRA_DATA_ROOT", data.c_str(), 1);
    {
        TCEngine3 game;
        // Each of these files must open from the data root. The failure message names the one that
        // did not.
        for (const char* name : {"cfg\\cfg.xml", "cfg\\ui.xml", "cfg\\effect.xml", "cfg\\loc.xml"})
            EXPECT_TRUE(OpenXmlFile(name)) << name;
        game.Init();
        EXPECT_EQ(game.title, L"Velmira Cafe");
        // The profile store's default rows are texts of the game's table.
        TheProfileStore().ResetHiScores();
        // While the engine lives, a reset fills the first survival row with the text that the
        // game's table gives for its key.
        EXPECT_EQ(NameText(TheProfileStore().GetHiScoreTable(true)[0].name), L"Brannock");
        EXPECT_EQ(TheProfileStore().GetHiScoreTable(true)[0].score, 3000);
    }
    TheProfileStore().ResetHiScores();
    // Once the engine is gone, the same reset leaves the raw key as the row's name.
    EXPECT_EQ(NameText(TheProfileStore().GetHiScoreTable(true)[0].name), L"record_survival_name_01");
    unsetenv("VELMIRA_DATA_ROOT");
    std::filesystem::current_path(previous);
}

// Says each box on standard error, where a death test reads it.
class StderrMessageBox : public plat::IMessageBox {
public:
    plat::MsgBoxResult Show(const std::string& title, const std::string& text, plat::MsgBoxButtons buttons,
                            plat::MsgBoxIcon) override
    {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
        // Returns at once with plat::FirstAnswer of the offered buttons, so a box never waits for
        // input.
        return plat::FirstAnswer(buttons);
    }
};

TEST(TCEngine3DeathTest, BoardsTheLoadingThreadCouldNotBuildEndTheRunWithTheirNames)
{
    // The threadsafe style re-runs the test binary for the death test, which suits code that
    // starts threads. The flag must be set before EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block must end the process with code 2 and print a box naming every board that was not
    // built. The pattern is a regular expression, so brackets and parentheses are escaped, and .*
    // covers the names in between.
    EXPECT_EXIT(
        {
            StderrMessageBox box;
            plat::SetMessageBoxService(&box);
            TCEngine3 game; // its loading thread never ran: no board exists
            game.LoadingThreadCompleted();
        },
        testing::ExitedWithCode(2),
        "\\[Cannot start\\] The game cannot start: there was not enough memory to build its screens \\(game "
        "board, menu background, main menu, .*, load screen\\)");
}

// The program in a child process, as a terminal would start it; with a crash-report viewer, the
// way its entry starts it.
pid_t StartGame(int stderrFd, const char* viewer = nullptr)
{
    // In the child, standard error goes to the given descriptor, and SIGINT is reset to its
    // default action before the program sets up its own handling.
    pid_t pid = fork();
    if (pid == 0) {
        dup2(stderrFd, STDERR_FILENO);
        std::signal(SIGINT, SIG_DFL);
        // The game ends at once without its files.
        setenv("VELMIRA_DATA_ROOT", (std::string(std::getenv("NUBRA_TEST_DATA")) + "/../data/").c_str(), 1);
        char name[] = "velmira-cafe";
        char* argv[] = {name, nullptr};
        // With a viewer, the program runs through RunProgram with a one-argument command line;
        // otherwise it runs through RunGame. _exit keeps the child from running the parent's
        // copied exit handlers and stream buffers.
        _exit(viewer ? RunProgram(1, argv, viewer) : RunGame());
    }
    return pid;
}

// The exit code, or -1 when the process did not end in time (it is then killed).
int WaitForExit(pid_t pid, std::chrono::seconds limit)
{
    auto deadline = Clock::now() + limit;
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child still runs, and the loop checks every 10 ms.
    // A child past its deadline is killed and then reaped, so it leaves no zombie.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10000);
    }
    // A child ended by a signal also yields -1, the same as one that timed out.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // A missing file yields an empty string, since inserting the unopened stream's buffer writes
    // nothing.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Reads from fd until the text has appeared or the time is up.
bool ReadUntil(int fd, const std::string& text, std::string& seen, std::chrono::seconds limit)
{
    auto deadline = Clock::now() + limit;
    // Text already in seen counts, so calls made one after another can share one buffer.
    while (seen.find(text) == std::string::npos) {
        if (Clock::now() > deadline)
            return false;
        pollfd ready{fd, POLLIN, 0};
        // poll waits at most 50 ms, so the deadline is checked even when nothing arrives.
        if (poll(&ready, 1, 50) <= 0)
            continue;
        char chunk[512];
        ssize_t got = read(fd, chunk, sizeof(chunk));
        // read returns 0 once every write end is closed. That, or an error, ends the wait with
        // false, and all output read so far stays in seen.
        if (got <= 0)
            return false;
        seen.append(chunk, size_t(got));
    }
    return true;
}

// The first copy loads and runs. A second copy started meanwhile must exit at once with 0. After
// SIGINT the first copy must also exit with 0 and report how many updates it made.
TEST(Entry, RunsUntilInterruptedWhileASecondCopyStepsAside)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t first = StartGame(output[1]);
    ASSERT_GT(first, 0);
    std::string seen;
    // The loading-time line marks when the game is running, and the measured run time starts from
    // it.
    bool loaded = ReadUntil(output[0], "Resource Loading Time: ", seen, std::chrono::seconds(10));
    auto running = Clock::now();

    FILE* quiet = std::fopen("/dev/null", "w");
    pid_t second = StartGame(fileno(quiet));
    // The parent closes its copy of the null stream right after the fork; the child holds its own.
    std::fclose(quiet);
    EXPECT_EQ(WaitForExit(second, std::chrono::seconds(10)), 0);

    // The pause gives the first copy some run time before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double seconds = std::chrono::duration<double>(Clock::now() - running).count();
    kill(first, SIGINT);
    EXPECT_EQ(WaitForExit(first, std::chrono::seconds(10)), 0);
    // The parent's write end must be closed, or read would never see end of file.
    close(output[1]);
    ReadUntil(output[0], "\x04", seen, std::chrono::seconds(1)); // the rest, up to the end
    close(output[0]);

    ASSERT_TRUE(loaded) << seen;
    size_t count = seen.find("Update Count  = ");
    ASSERT_NE(count, std::string::npos) << seen;
    // 16 is the length of "Update Count  = ", so stoi parses the number that follows it.
    int steps = std::stoi(seen.substr(count + 16));
    // The game must have made at least 50 updates per measured second. For example, 0.5 s measured
    // requires at least 25 updates.
    EXPECT_GE(steps, int(seconds * 50)) << seen;
    EXPECT_NE(seen.find("Seconds       = "), std::string::npos);
}

TEST(Entry, ACrashLeavesItsReportInTheUserFolderAndStartsTheViewer)
{
    // An engine object is built only for its maker and product names, which locate the user data
    // folder that holds the crash report.
    TCEngine3 identity;
    std::filesystem::path folder = plat::UserDataDir(identity.makerName, identity.productName);
    // Reports left from earlier runs are removed, so the checks see only this run's files.
    std::filesystem::remove(folder / "crash.txt");
    std::filesystem::remove(folder / "crash.txt.seen");
    std::filesystem::path viewer = std::filesystem::temp_directory_path() / "velmira-test-viewer.sh";
    {
        std::ofstream script(viewer);
        // The copy appears whole under its final name, so the test never reads it half written.
        script << "#!/bin/sh\n[ \"$1\" = " << kShowCrashReportSwitch
               << " ] && cp \"$2\" \"$2.part\" && mv \"$2.part\" \"$2.seen\"\n";
    }
    // The script must be executable for the game to start it as its viewer.
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);

    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t game = StartGame(output[1], viewer.c_str());
    std::string seen;
    bool loaded = ReadUntil(output[0], "Resource Loading Time: ", seen, std::chrono::seconds(10));
    // Loading must have finished before the signal, so the crash happens in a running game.
    kill(game, SIGSEGV);
    int status = 0;
    waitpid(game, &status, 0);
    close(output[0]);
    close(output[1]);
    std::filesystem::remove(viewer);

    ASSERT_TRUE(loaded) << seen;
    // After writing its report, the game must still end by SIGSEGV and not by a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    std::string report = ReadFile(folder / "crash.txt");
    EXPECT_TRUE(report.starts_with("Exception: Access Violation (code 0xc0000005)")) << report;
    // The viewer is started by the dying game and may still be running.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms for up to 10 s. If the copy never appears, the comparison below fails
    // against an empty string.
    while (!std::filesystem::exists(folder / "crash.txt.seen") && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(folder / "crash.txt.seen"), report);
}

TEST(Entry, TheViewerSwitchShowsTheReportAndRunsNoGame)
{
    std::filesystem::path report = std::filesystem::temp_directory_path() / "velmira-test-crash.txt";
    std::ofstream(report) << "Exception: Access Violation\r\n";
    plat::FakeMessageBox box;
    plat::SetMessageBoxService(&box);
    std::string program = "velmira-cafe", path = report.string();
    // The command line is the program name, the switch, and the report path, so RunProgram gets a
    // count of 3.
    char* argv[] = {program.data(), const_cast<char*>(kShowCrashReportSwitch), path.data(), nullptr};
    int exitCode = RunProgram(3, argv);
    // The box service is unset before any assertion, so a failure cannot leave this local box
    // registered.
    plat::SetMessageBoxService(nullptr);
    std::filesystem::remove(report);

    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].title, "Fatal Error!");
    // The box shows the file's text with its CRLF line end turned into a plain newline.
    EXPECT_EQ(box.shown[0].text, "Exception: Access Violation\n");
    EXPECT_EQ(box.shown[0].buttons, plat::MsgBoxButtons::CloseNow);
}

TEST(Entry, AClosedTerminalOrTheQuitKeyEndsTheRunInOrder)
{
    // Each signal runs a fresh copy. Both copies must exit with 0 and still print the update count
    // written at a normal end.
    for (int signal : {SIGHUP, SIGQUIT}) {
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        pid_t game = StartGame(output[1]);
        std::string seen;
        bool loaded = ReadUntil(output[0], "Resource Loading Time: ", seen, std::chrono::seconds(10));
        kill(game, signal);
        EXPECT_EQ(WaitForExit(game, std::chrono::seconds(10)), 0) << strsignal(signal);
        close(output[1]);
        ReadUntil(output[0], "\x04", seen, std::chrono::seconds(1));
        close(output[0]);
        ASSERT_TRUE(loaded) << seen;
        EXPECT_NE(seen.find("Update Count  = "), std::string::npos) << strsignal(signal) << ": " << seen;
    }
}

TEST(Entry, WithoutADisplayItSaysSoAndFails)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t game = fork();
    if (game == 0) {
        // With no video driver or display variables set, the child finds no display.
        for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
            unsetenv(name);
        dup2(output[1], STDERR_FILENO);
        _exit(RunGame());
    }
    close(output[1]);
    std::string seen;
    ReadUntil(output[0], "\x04", seen, std::chrono::seconds(10));
    close(output[0]);
    EXPECT_NE(WaitForExit(game, std::chrono::seconds(10)), 0);
    EXPECT_NE(seen.find("no display was found"), std::string::npos) << seen;
}

TEST(Entry, TheDeveloperSwitchStartsTheLogBeforeTheEngine)
{
    // The log is looked for in the user data folder named by the product alone, with an empty
    // maker.
    const std::filesystem::path log = std::filesystem::path(plat::UserDataDir("", kProductName)) / "tarrow.log";
    std::filesystem::remove(log);
    pid_t game = fork();
    if (game == 0) {
        // No display, so the run ends as soon as the engine tries to open its window.
        for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
            unsetenv(name);
        // VELMIRA_DEVELOPER turns developer mode on. The data root points nowhere, so the engine's
        // first log line is a warning about the missing settings file.
        setenv("VELMIRA_DEVELOPER", "1", 1);
        setenv("VELMIRA_DATA_ROOT", "/nonexistent/", 1);
        FILE* quiet = std::fopen("/dev/null", "w");
        dup2(fileno(quiet), STDERR_FILENO);
        _exit(RunGame());
    }
    // A result of -1, from a hang or a signal, fails; any exit code passes.
    EXPECT_NE(WaitForExit(game, std::chrono::seconds(10)), -1);
    // Its first line comes before the engine, which then names the files it misses.
    EXPECT_TRUE(ReadFile(log).starts_with("WARNING: no usersettings in \"/nonexistent/usersettings.xml\"\n")) << ReadFile(log);
    std::filesystem::remove(log);
}

TEST(Entry, TheCardTestSwitchOnlyTestsTheCardAndWritesTheOutcome)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t test = fork();
    if (test == 0) {
        // The card test writes its outcome on standard output, so that is what goes into the pipe.
        dup2(output[1], STDOUT_FILENO);
        std::string program = "velmira-cafe", limit = "6", recommended = "14";
        // The two numbers after the switch go to the card test. With the program name and the
        // switch, the count is 4.
        char* argv[] = {program.data(), const_cast<char*>(kTestCardSwitch), limit.data(), recommended.data(), nullptr};
        _exit(RunProgram(4, argv));
    }
    close(output[1]);
    std::string seen;
    ReadUntil(output[0], "\x04", seen, std::chrono::seconds(10));
    close(output[0]);
    EXPECT_EQ(WaitForExit(test, std::chrono::seconds(10)), 0);
    // The dummy driver's software renderer lacks the blend modes the game needs.
    const std::string expected = std::string("Additive blend not supported.") + '\0'
                                 + "Unsupported video card: software" + '\0';
    // The outcome is a series of NUL-terminated messages, compared byte for byte.
    EXPECT_EQ(seen, expected);
}

} // namespace
