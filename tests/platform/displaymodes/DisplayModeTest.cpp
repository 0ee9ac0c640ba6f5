// Full screen in a display mode of the frame's size, on an X server that has display modes: Xorg
// with its dummy driver, started here (Xvfb offers only its own size). Without it the tests skip.
#include "platform/Process.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "platform/WindowPresenter.h"

#include "XScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kXorg = "/usr/lib/xorg/Xorg";
constexpr const char* kDummyDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";
// The desktop size is the first mode in the config and its virtual size, and the frame's size is
// the second mode, so switching modes moves what ScreenOf reports between exactly these two sizes.
constexpr int kDesktopWidth = 1280, kDesktopHeight = 1024;
constexpr int kFrameWidth = 1024, kFrameHeight = 768;

// The Modes line lists 1280x1024 first, so the server starts in the desktop's size and 1024x768 is
// the only other mode a client can switch to.
constexpr const char* kConfig = R"(Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 64000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1280x1024" "1024x768"
        Virtual 1280 1024
    EndSubSection
EndSection
)";

// Xorg on the first free display from :70, for the whole test program.
class XorgServer {
public:
    XorgServer()
    {
        // Starting Xorg needs root and both files; without them why_ holds the reason and display_
        // stays empty, which makes every test skip.
        if (geteuid() != 0 || !fs::exists(kXorg) || !fs::exists(kDummyDriver)) {
            why_ = "no Xorg with its dummy driver that this user may start";
            return;
        }
        // The folder is named after this process's id, so test programs running at once write
        // separate configs and logs.
        folder_ = fs::temp_directory_path() / ("display-modes-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "xorg.conf") << kConfig;
        // A number is taken only when neither its socket nor its lock file exists; if :70 to :99
        // are all in use, display_ stays empty.
        for (int number = 70; number < 100 && display_.empty(); ++number)
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number))
                && !fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                display_ = ":" + std::to_string(number);
        // A failed start clears display_ so that the tests skip; Start has then left the log's
        // tail in why_.
        if (display_.empty() || !Start())
            display_.clear();
    }
    ~XorgServer()
    {
        // pid_ stays positive only while the started server has not been reaped, so it is stopped
        // and waited for at most once.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const std::string& Display() const { return display_; }
    const std::string& WhyNot() const { return why_; }

private:
    bool Start()
    {
        const std::string config = (folder_ / "xorg.conf").string(), log = (folder_ / "xorg.log").string();
        pid_ = fork();
        // In the child, execl returns only on failure, and _exit then ends the child without
        // running the parent's destructors or test teardown.
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL); // no server outlives a test program that died
            execl(kXorg, kXorg, display_.c_str(), "-noreset", "-nolisten", "tcp", "-config", config.c_str(),
                  "-logfile", log.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The server counts as ready once a new client can open the display and sees a non-zero
        // root size; a server that exits early is reaped and the wait stops.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (ScreenOf(display_).width > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::ostringstream tail;
        tail << std::ifstream(log).rdbuf();
        // Only the last 2000 characters of the log are kept; a 5000-character log yields
        // characters 3000 to 4999.
        why_ = "Xorg did not start: " + tail.str().substr(tail.str().size() > 2000 ? tail.str().size() - 2000 : 0);
        return false;
    }

    fs::path folder_;
    std::string display_;
    std::string why_;
    pid_t pid_ = -1;
};

// The function-local static starts the server at the first test that asks and stops it when the
// program exits, so all tests share one server.
XorgServer& Server()
{
    static XorgServer server;
    return server;
}

class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Server().Display().empty())
            GTEST_SKIP() << Server().WhyNot();
        // Set before any window is made, so SDL's X11 driver connects to this server rather than
        // to a display the environment had.
        setenv("DISPLAY", Server().Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
};

// Four coloured quarters, so that where the frame lands on the screen shows.
void PaintQuarters(plat::Surface& frame)
{
    plat::SurfaceLock lock;
    frame.Lock(&lock);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const uint32_t colour = y < kFrameHeight / 2 ? (x < kFrameWidth / 2 ? 0xFF0000 : 0x00FF00)
                                                         : (x < kFrameWidth / 2 ? 0x0000FF : 0xFFFFFF);
            // Rows start pitch bytes apart, which may be more than width times four, so each row's
            // address comes from pitch before the 32-bit pixels are indexed.
            reinterpret_cast<uint32_t*>(lock.pixels + size_t(y) * size_t(lock.pitch))[x] = colour;
        }
    frame.Unlock();
}

void PumpEvents()
{
    // About 200 ms of pumping gives the window system time to answer the mode switch before the
    // screen is measured.
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
}

TEST_F(DisplayModeTest, FullScreenShowsTheFrameWholeInItsModeAndLeavingBringsTheDesktopBack)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        plat::Window window;
        ASSERT_TRUE(window.Open("modes", kFrameWidth, kFrameHeight));
        window.Show();
        window.SetFullScreen(true); // as the game's window starts: full screen on the desktop first
        plat::WindowPresenter presenter(window.Handle());
        presenter.PreferAcceleration(false);
        ASSERT_TRUE(presenter.SetDisplayMode(kFrameWidth, kFrameHeight)) << presenter.Error();
        EXPECT_TRUE(presenter.SetDisplayMode(kFrameWidth, kFrameHeight)) << "asked again, it stays";
        PumpEvents(); // as the game's loop would, taking in what the window system made of the window
        const ScreenSize inMode = ScreenOf(Server().Display());
        EXPECT_EQ(inMode.width, kFrameWidth);
        EXPECT_EQ(inMode.height, kFrameHeight);

        ASSERT_TRUE(presenter.Start(kFrameWidth, kFrameHeight, plat::PixelFormat::XRGB8888(), kFrameWidth, kFrameHeight))
            << presenter.Error();
        plat::Surface frame(kFrameWidth, kFrameHeight, plat::PixelFormat::XRGB8888());
        PaintQuarters(frame);
        const plat::PixelRect whole{0, 0, kFrameWidth, kFrameHeight};
        ASSERT_TRUE(presenter.Present(frame, whole, whole)) << presenter.Error();
        SDL_Delay(200);
        // Each screen corner must show its own quarter's colour, so a frame drawn shifted or only
        // partly on screen fails.
        const struct {
            int x, y;
            uint32_t colour;
        } corners[] = {{0, 0, 0xFF0000}, {kFrameWidth - 1, 0, 0x00FF00}, {0, kFrameHeight - 1, 0x0000FF},
                       {kFrameWidth - 1, kFrameHeight - 1, 0xFFFFFF}};
        for (const auto& corner : corners)
            EXPECT_EQ(ScreenPixel(Server().Display(), corner.x, corner.y), corner.colour)
                << corner.x << "," << corner.y;

        ASSERT_TRUE(presenter.SetFullScreen(false)) << presenter.Error();
        const ScreenSize desktop = ScreenOf(Server().Display());
        EXPECT_EQ(desktop.width, kDesktopWidth);
        EXPECT_EQ(desktop.height, kDesktopHeight);

        // 1000 x 700 is in no modeline of the config, so the switch must fail and its error must
        // name that size.
        EXPECT_FALSE(presenter.SetDisplayMode(1000, 700)) << "a mode the display does not have";
        EXPECT_NE(presenter.Error().find("1000 x 700"), std::string::npos) << presenter.Error();
    }
    // The window and presenter are destroyed at the closing brace above, before the video
    // subsystem is shut down.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A process that ends without taking its window down leaves the mode it set to the X server.
TEST_F(DisplayModeTest, AQuickExitInTheFramesModeGivesTheDesktopItsModeBack)
{
    // The child sets the mode and then ends through ExitNow with its window still open; its exit
    // code names the step that failed: 2 init, 3 window, 4 mode.
    const pid_t child = fork();
    if (child == 0) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            _exit(2);
        plat::Window window;
        if (!window.Open("modes", kFrameWidth, kFrameHeight))
            _exit(3);
        window.Show();
        plat::WindowPresenter presenter(window.Handle());
        if (!presenter.SetDisplayMode(kFrameWidth, kFrameHeight) || ScreenOf(Server().Display()).width != kFrameWidth)
            _exit(4);
        plat::ExitNow(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 0 means the child did reach the frame's size, so the size read next shows whether the
    // mode was handed back after the child ended.
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not take the frame's mode";
    const ScreenSize after = ScreenOf(Server().Display());
    EXPECT_EQ(after.width, kDesktopWidth);
    EXPECT_EQ(after.height, kDesktopHeight);
}

} // namespace
