// Developer settings: usersettings.xml, the developer keys and overlay navigation, the step title,
// and the switch that turns developer mode on.
#include "engine/core/TCDebugSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/VirtualKeys.h"

namespace fs = std::filesystem;

namespace {

class DebugSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("debug_settings_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // LoadUserSettings reads nothing outside developer mode, so each test starts with it on.
        SetDeveloperMode(true);
    }
    void TearDown() override
    {
        SetDeveloperMode(false);
        // Developer mode and the log path are global, so they go back to their defaults for later
        // tests.
        SetLogFile("tarrow.log");
        fs::remove_all(folder_);
    }
    std::string WriteSettings(const std::string& attributes) const
    {
        const std::string path = (folder_ / "usersettings.xml").string();
        // The settings are attributes on a usersettings root element.
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<usersettings " << attributes << "/>\n";
        return path;
    }

    fs::path folder_;
    TCDebugSettings settings_;
};

TEST_F(DebugSettingsTest, SwitchesAreNumbersAndMissingOnesKeepTheirValue)
{
    // NoComix is absent from the file, so this preset value must survive the load.
    settings_.NoComix = true;
    // Switches are read as numbers: "true" is not one, so DrawOutlines stays false, while any
    // non-zero number such as "12" turns a switch on.
    const std::string path = WriteSettings(R"(IgnorePaks="1" DrawOutlines="true" NoMainMenu="0" FoodAll="12" )"
                                           R"(DbgScene="7" DbgUpgradeType="Speed")");
    ASSERT_TRUE(settings_.LoadUserSettings(path));
    EXPECT_TRUE(settings_.IgnorePaks);
    EXPECT_FALSE(settings_.DrawOutlines);
    EXPECT_FALSE(settings_.NoMainMenu);
    EXPECT_TRUE(settings_.FoodAll);
    EXPECT_TRUE(settings_.NoComix);
    EXPECT_FALSE(settings_.JoinLog);
    EXPECT_EQ(settings_.DbgScene, 7);
    EXPECT_EQ(settings_.DbgUpgradeType, "Speed");
}

TEST_F(DebugSettingsTest, NothingIsReadOutsideDeveloperModeOrFromABadFile)
{
    const std::string path = WriteSettings(R"(IgnorePaks="1")");
    SetDeveloperMode(false);
    // Outside developer mode the load fails and leaves every value alone.
    EXPECT_FALSE(settings_.LoadUserSettings(path));
    EXPECT_FALSE(settings_.IgnorePaks);
    SetDeveloperMode(true);
    // A document whose root is not usersettings is refused.
    std::ofstream(path) << "<other IgnorePaks=\"1\"/>";
    EXPECT_FALSE(settings_.LoadUserSettings(path));
    EXPECT_FALSE(settings_.LoadUserSettings((folder_ / "absent.xml").string()));
    EXPECT_FALSE(settings_.IgnorePaks);
    // After the failed loads, the defaults are still in place: "None" and scene 1.
    EXPECT_EQ(settings_.DbgUpgradeType, "None");
    EXPECT_EQ(settings_.DbgScene, 1);
}

TEST_F(DebugSettingsTest, OverlayKeysWrapAndToggleTheSelectedOption)
{
    int cursorResets = 0;
    // Counts how many toggles ask for the cursor to be applied again.
    settings_.hooks.reapplyCursor = [&] { ++cursorResets; };
    settings_.OnKeyDown(plat::kVkUp); // overlay hidden: no selection change
    EXPECT_EQ(settings_.selected, 0);
    settings_.OnKeyDown(plat::kVkF1);
    ASSERT_TRUE(settings_.overlayShown);
    settings_.OnKeyDown(plat::kVkUp);
    // Up from the first option wraps to the last, index 8, so there are nine options.
    EXPECT_EQ(settings_.selected, 8);
    EXPECT_STREQ(settings_.options[8].label, "Join Log");
    settings_.OnKeyDown(plat::kVkSpace);
    EXPECT_TRUE(settings_.JoinLog);
    // Toggling Join Log reapplies the cursor exactly once.
    EXPECT_EQ(cursorResets, 1);
    // Down from the last option wraps back to 0.
    settings_.OnKeyDown(plat::kVkDown);
    EXPECT_EQ(settings_.selected, 0);
    settings_.OnKeyDown(plat::kVkSpace);
    // Space flips the selected switch each time it is pressed.
    EXPECT_TRUE(settings_.DrawOutlines);
    settings_.OnKeyDown(plat::kVkSpace);
    EXPECT_FALSE(settings_.DrawOutlines);
    settings_.OnKeyDown(plat::kVkF1);
    EXPECT_FALSE(settings_.overlayShown);
}

TEST_F(DebugSettingsTest, GameKeysNeedDeveloperModeExceptTheLevelKey)
{
    std::vector<std::string> calls;
    bool sceneDisplay = false;
    auto& hooks = settings_.hooks;
    hooks.openAllLevels = [&] { calls.push_back("levels"); };
    hooks.addMiniGamePiece = [&] { calls.push_back("piece"); };
    hooks.resetGoals = [&] { calls.push_back("goals"); };
    hooks.reloadEffects = [&] { calls.push_back("effects"); };
    hooks.sceneDisplayOn = [&] { return sceneDisplay; };
    hooks.selectScene = [&](int scene) { calls.push_back("scene " + std::to_string(scene)); };
    // F2, F3, F4, F7 and numpad plus.
    const int keys[] = {plat::kVkF1 + 1, plat::kVkF1 + 2, plat::kVkF4, plat::kVkF1 + 6, plat::kVkAdd};

    SetDeveloperMode(false);
    settings_.LevelKeySwitch = true;
    for (int key : keys)
        settings_.OnKeyDown(key);
    // With developer mode off, only F2 acts, and only because LevelKeySwitch is set.
    EXPECT_EQ(calls, std::vector<std::string>{"levels"});

    calls.clear();
    SetDeveloperMode(true);
    settings_.LevelKeySwitch = false;
    // In developer mode, F2 does nothing once LevelKeySwitch is off. F3, F4 and F7 act, and plus
    // is ignored while the scene display reports off.
    for (int key : keys)
        settings_.OnKeyDown(key);
    sceneDisplay = true;
    settings_.OnKeyDown(plat::kVkAdd);
    settings_.OnKeyDown(plat::kVkAdd);
    settings_.OnKeyDown(plat::kVkSubtract);
    // With the scene display on, plus moves DbgScene 1→2→3 and minus moves it back to 2, calling
    // selectScene each time.
    EXPECT_EQ(calls, (std::vector<std::string>{"piece", "goals", "effects", "scene 2", "scene 3", "scene 2"}));
    EXPECT_EQ(settings_.DbgScene, 2);
}

TEST_F(DebugSettingsTest, TitleAndGraphs)
{
    TCDebugSettings::SceneInfo scene{"counter", 12, -3};
    settings_.DbgScene = 4;
    // The title is the scene number, the scene's name and coordinates, then the key hint.
    EXPECT_EQ(settings_.StepTitle(&scene), "4. counter (12,-3) KEYS: num-plus, num-minus, space, arrows");
    // Without scene info, only the number is shown.
    EXPECT_EQ(settings_.StepTitle(nullptr), "4");

    Nubra::MemoryImage image;
    // 8 pixels wide and 260 tall, enough for both graphs to be probed at column 1.
    image.Create(8, 260);
    Nubra::Graphics g(&image);
    settings_.AddGraphValue(0, 0.5f);
    settings_.AddGraphValue(0, 0.5f);
    settings_.AddGraphValue(1, 0.0f);
    settings_.AddGraphValue(1, 0.0f);
    const uint32_t* pixels = image.GetBits();
    settings_.DrawOverlay(g);
    EXPECT_EQ(pixels[250 * 8 + 1], 0u) << "no graphs while the overlay is hidden";
    settings_.overlayShown = true;
    settings_.DrawOverlay(g);
    EXPECT_EQ(pixels[50 * 8 + 1], 0xFFFFFFFFu);  // graph one: height 100, half a unit up
    EXPECT_EQ(pixels[250 * 8 + 1], 0xFFFFFFFFu); // graph two at its base
    // Row 100 lies between the two graphs and stays clear.
    EXPECT_EQ(pixels[100 * 8 + 1], 0u);

    SetDeveloperMode(false);
    // Outside developer mode the title is empty.
    EXPECT_EQ(settings_.StepTitle(&scene), "");
}

TEST_F(DebugSettingsTest, AStepLooksUpTheSceneAndTheObjectUnderTheMouse)
{
    // With no lookups set, the step shows only the default scene number 1.
    EXPECT_EQ(settings_.StepWork(), "1"); // nothing to look in yet
    EXPECT_EQ(settings_.CurrentObjectTitle(), "<NONE>");

    std::string hovered = "table_2";
    settings_.lookups.currentObject = [&] { return hovered; };
    // Only scene 3 is known; every other number gives no info.
    settings_.lookups.scene = [](int scene) -> std::optional<TCDebugSettings::SceneInfo> {
        if (scene != 3)
            return std::nullopt;
        return TCDebugSettings::SceneInfo{"clock", 40, 8};
    };
    settings_.DbgScene = 3;
    EXPECT_EQ(settings_.StepWork(), "3. clock (40,8) KEYS: num-plus, num-minus, space, arrows");
    EXPECT_EQ(settings_.CurrentObjectTitle(), "table_2");
    hovered.clear();
    settings_.DbgScene = 9;
    // Scene 9 is unknown, so only the number appears, and an empty hovered name shows "<NONE>".
    EXPECT_EQ(settings_.StepWork(), "9");
    EXPECT_EQ(settings_.CurrentObjectTitle(), "<NONE>");
}

TEST_F(DebugSettingsTest, TheEnvironmentTurnsDeveloperModeOn)
{
    SetDeveloperMode(false);
    WriteSettings(R"(NoTutorial="1")");
    const std::string folder = folder_.string() + "/";
    ::unsetenv("VELMIRA_DEVELOPER");
    // With the variable unset, starting leaves developer mode off.
    StartDeveloperMode(folder, folder);
    EXPECT_FALSE(IsDeveloperMode());
    ::setenv("VELMIRA_DEVELOPER", "1", 1);
    StartDeveloperMode(folder, folder);
    ::unsetenv("VELMIRA_DEVELOPER");
    // The variable is cleared straight after the start, so later tests do not see it. The start
    // still turned developer mode on, read usersettings.xml from the folder, and put the log file
    // there.
    EXPECT_TRUE(IsDeveloperMode());
    EXPECT_TRUE(DebugSettings().NoTutorial);
    WriteLog("WARNING: a line");
    EXPECT_TRUE(fs::exists(folder_ / "tarrow.log"));
    // DebugSettings() is shared by the whole process, so the switch is reset.
    DebugSettings().NoTutorial = false;
}

} // namespace
