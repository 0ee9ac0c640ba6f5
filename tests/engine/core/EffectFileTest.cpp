// The effect file: effects built from their descriptions, constants and the parameter table.
#include "engine/core/EffectFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeEffectTarget.h"
#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/TCCallBackParams.h"
#include "engine/core/TCEffect.h"

namespace fs = std::filesystem;

namespace {

// Match3PosX is the constant later tests read as 300.5. DlgFadeIn's table has three named
// parameters; the fourth has no name. In the show timer, DlgShow is active, the DlgFadeIn range
// carries steps 7.9, speed 0.5 and loop, and DlgHide is inactive. The hide timer runs backward.
// The odd timer has a type word outside the known ones. Onshow stops hide and starts show, onhide
// does the reverse, and oncreate asks for DlgShow as a call.
const char* const kEffects = R"(<?xml version="1.0" encoding="utf-8"?>
<effects>
  <constants>
    <const name="Match3PosX" val="300.5"/>
    <const name="NotAConstant" val="9"/>
  </constants>
  <callback_params>
    <function name="DlgFadeIn">
      <param name="steps" type="int"/>
      <param name="speed"/>
      <param name="loop" type="bool"/>
      <param type="int"/>
    </function>
  </callback_params>
  <effect name="dlg_fade">
    <timers>
      <timer name="show" type="usual" ftime="0.5" direction="forward">
        <control id="1" type="point" starttime="0" function="DlgShow" active="1"/>
        <control id="2" type="range" starttime="0" endtime="0.5" function="DlgFadeIn" active="1"
                 steps="7.9" speed="0.5" loop="1"/>
        <control id="3" type="point" starttime="0" function="DlgHide"/>
      </timer>
      <timer name="hide" type="usual" ftime="0.5" direction="backward">
        <control id="4" type="range" starttime="0" endtime="0.5" function="DlgFadeIn" active="1"/>
        <control id="5" type="point" starttime="0" function="DlgHide" active="1"/>
      </timer>
      <timer name="odd" type="sideways" ftime="2" direction="backward"/>
    </timers>
    <messages>
      <message name="onshow" timer_id="hide" command="stop"/>
      <message name="onshow" timer_id="show" command="start"/>
      <message name="onhide" timer_id="show" command="stop"/>
      <message name="onhide" timer_id="hide" command="start"/>
      <message name="oncreate" timer_id="DlgShow" command="call"/>
    </messages>
  </effect>
</effects>
)";

// A scratch folder made the working folder, since the file's name is relative to the game's.
class EffectFile : public ::testing::Test {
protected:
    // The working folder changes before the file is written, so the relative cfg/effect.xml lands
    // in the scratch folder. The log goes there too, so Log() sees only this test's lines. Loading
    // must succeed before the parameter table is read.
    void SetUp() override
    {
        home_ = fs::current_path();
        // The process id keeps runs in separate processes from sharing one folder.
        folder_ = home_ / ("effect_file_" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "cfg");
        fs::current_path(folder_);
        Write(kEffects);
        ResetContentFaults();
        SetLogFile((folder_ / "test.log").string());
        SetDeveloperMode(true);
        ASSERT_TRUE(LoadEffects());
        LoadCallbackParamTable();
    }
    // Setup is undone in reverse. The working folder is restored before the scratch folder is
    // removed, so the process is not left standing in a deleted folder.
    void TearDown() override
    {
        SetDeveloperMode(false);
        SetLogFile("tarrow.log");
        ReleaseEffects();
        fs::current_path(home_);
        fs::remove_all(folder_);
    }
    static void Write(const std::string& text) { std::ofstream("cfg/effect.xml", std::ios::binary) << text; }
    // Returns the whole log written so far, for substring checks.
    std::string Log() const
    {
        std::ifstream in(folder_ / "test.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path home_, folder_;
};

TEST_F(EffectFile, AnEffectShowsAndHidesItsTarget)
{
    std::unique_ptr<TCEffect> effect = CreateEffect("dlg_fade");
    ASSERT_TRUE(effect);
    FakeEffectTarget target;
    effect->SetTarget(&target);

    // Onshow stops hide and starts show. The active point control at 0 makes the target visible;
    // the inactive DlgHide at 0 does nothing.
    ASSERT_TRUE(effect->RunEvent("onshow"));
    EXPECT_EQ(target.visibility, std::vector<bool>{true}) << "the inactive control at 0 never fires";
    EXPECT_EQ(target.alpha, 0.0f);
    // 25 steps of 0.01 reach 0.25 of the 0.5-second timer, so the fade is halfway: alpha 0.5.
    for (int step = 0; step < 25; ++step)
        effect->UpdateTimers(0.01f);
    EXPECT_NEAR(target.alpha, 0.5f, 1e-4f);
    // 30 more steps reach 0.55, past the end, so alpha stops at 1 and the timer reports finished.
    for (int step = 0; step < 30; ++step)
        effect->UpdateTimers(0.01f);
    EXPECT_EQ(target.alpha, 1.0f);
    EXPECT_TRUE(effect->GetTimer(0)->IsFinished());

    // Onhide stops show and starts the backward hide timer at its end, 0.5, where the fade gives
    // alpha 1.
    ASSERT_TRUE(effect->RunEvent("onhide"));
    EXPECT_EQ(target.alpha, 1.0f) << "running backward from its end";
    // 60 steps, 0.6 seconds, carry the backward timer past 0.
    for (int step = 0; step < 60; ++step)
        effect->UpdateTimers(0.01f);
    EXPECT_EQ(target.alpha, 0.0f);
    // The point at 0 fires on the start's zero step and again on the first step.
    EXPECT_EQ(target.visibility, (std::vector<bool>{true, true, false}));
    // Onhide stopped the show timer.
    EXPECT_FALSE(effect->GetTimer(0)->IsActive());
}

TEST_F(EffectFile, TimerAttributesAndTypedControlParameters)
{
    std::unique_ptr<TCEffect> effect = CreateEffect("dlg_fade");
    ASSERT_TRUE(effect);
    // Timer 2 is odd: nothing starts it, so it is inactive, and running backward it sits at its
    // end, position 2.
    TCTimer* odd = effect->GetTimer(2);
    TCTimer::Params params;
    params.mask = TCTimer::Params::Duration | TCTimer::Params::Dir | TCTimer::Params::TimerType;
    odd->GetParams(params);
    EXPECT_EQ(params.duration, 2.0f);
    EXPECT_EQ(params.direction, TCTimer::Backward);
    EXPECT_EQ(params.type, TCTimer::Unset) << "an unknown type word";
    EXPECT_EQ(odd->GetPosition(), 2.0);
    EXPECT_FALSE(odd->IsActive());

    // Control index 1 of the show timer is the DlgFadeIn range that carries steps, speed and loop.
    const TCTimerControl& fade = effect->GetTimer(0)->GetControls()[1];
    ASSERT_NE(fade.params, nullptr);
    EXPECT_EQ(fade.effect, effect.get());
    // Read as float, the int parameter shows it was stored as an int.
    float steps = 0.0f, speed = 0.0f;
    bool loop = false;
    EXPECT_TRUE(fade.params->GetParam("steps", steps));
    EXPECT_TRUE(fade.params->GetParam("speed", speed));
    EXPECT_TRUE(fade.params->GetParam("loop", loop));
    // 7.9 was stored as the int 7; reading it back as float gives 7, not 7.9.
    EXPECT_EQ(steps, 7.0f);
    EXPECT_EQ(speed, 0.5f);
    EXPECT_TRUE(loop);
    // The hide timer's DlgFadeIn sets none of the table's parameters, so it gets no parameter
    // object at all.
    EXPECT_EQ(effect->GetTimer(1)->GetControls()[0].params, nullptr) << "none of the attributes given";
    EXPECT_EQ(GetCallbackParamTable()["DlgFadeIn"].size(), 3u) << "a param without a name is skipped";
}

TEST_F(EffectFile, MissingEffectsAndWrongRolesAreReported)
{
    EXPECT_EQ(CreateEffect("no_such_effect"), nullptr);
    std::unique_ptr<TCEffect> effect = CreateEffect("dlg_fade");
    ASSERT_TRUE(effect);
    FakeEffectTarget target;
    effect->SetTarget(&target);
    // RunEvent still reports success for the call message. The target is left alone, and the
    // misuse goes to the log.
    EXPECT_TRUE(effect->RunEvent("oncreate"));
    EXPECT_TRUE(target.visibility.empty()) << "a control function is not called with the effect";
    const std::string log = Log();
    EXPECT_NE(log.find("WARNING: effect.xml: no effect is named 'no_such_effect'"), std::string::npos) << log;
    EXPECT_NE(log.find("WARNING: effect function DlgShow cannot be used as a call message\n"), std::string::npos) << log;
}

// Functions, timers and effects that exist nowhere, and constants no delay or place can take, are
// named when the file is read; the constants keep their values.
TEST_F(EffectFile, NamesAndConstantsTheGameCannotUseAreNamed)
{
    // Effects are released before the file is replaced, so LoadEffects reads the new text rather
    // than keeping the old set.
    ReleaseEffects();
    Write(R"(<effects>
      <constants>
        <const name="DebriefingFirstAchievementDelay" val="nan"/>
        <const name="DebriefingNextAchievementDelay" val="-1"/>
        <const name="Match3EffectFlyTime" val="inf"/>
        <const name="Match3PosX" val="1e9"/>
      </constants>
      <effect name="twice"/>
      <effect name="twice"/>
      <effect name="broken">
        <timers><timer name="t"><control id="1" type="point" starttime="0" function="NoSuchControl"/></timer></timers>
        <messages>
          <message name="onshow" timer_id="ghost" command="start"/>
          <message name="onhide" timer_id="NoSuchCall" command="call"/>
        </messages>
      </effect>
    </effects>)");
    ASSERT_TRUE(LoadEffects());
    // Known values are set first, so the test can see that none of the four unusable constants
    // replaces them.
    gDebriefingFirstAchievementDelay = 2.0f;
    gDebriefingNextAchievementDelay = 1.0f;
    gMatch3EffectFlyTime = 1.0f;
    gMatch3PosX = 512.0f;
    LoadEffectConstants();
    // Asking twice for the same missing effect checks that its warning is not repeated.
    EXPECT_EQ(CreateEffect("nowhere"), nullptr);
    EXPECT_EQ(CreateEffect("nowhere"), nullptr);

    EXPECT_EQ(gDebriefingFirstAchievementDelay, 2.0f);
    EXPECT_EQ(gDebriefingNextAchievementDelay, 1.0f);
    EXPECT_EQ(gMatch3EffectFlyTime, 1.0f);
    EXPECT_EQ(gMatch3PosX, 512.0f);
    const std::string log = Log();
    for (const char* named : {"effect.xml: two effects are named 'twice'",
                              "effect 'broken' calls the function 'NoSuchControl', which the game lacks",
                              "effect 'broken': <message timer_id=\"ghost\">: no timer of the effect has this name",
                              "effect 'broken' calls the function 'NoSuchCall', which the game lacks",
                              "<const val=\"nan\">: not a number; the default 2 stays",
                              "<const val=\"-1\">: not from 0 to 60; the default 1 stays",
                              "<const val=\"inf\">: not a number", "<const val=\"1e9\">: not a number"})
        EXPECT_NE(log.find(named), std::string::npos) << named << "\n" << log;
    const std::string missing = "no effect is named 'nowhere'";
    // The first and last match coincide, so the missing effect is not named twice.
    EXPECT_EQ(log.find(missing), log.rfind(missing)) << "named once";
}

TEST_F(EffectFile, ConstantsAreReadAndReread)
{
    // From kEffects, Match3PosX becomes 300.5. The fly time is absent from the file and keeps the
    // 1 set here.
    gMatch3PosX = 512.0f;
    gMatch3EffectFlyTime = 1.0f;
    LoadEffectConstants();
    EXPECT_EQ(gMatch3PosX, 300.5f);
    EXPECT_EQ(gMatch3EffectFlyTime, 1.0f) << "not in the file";

    Write(R"(<effects><constants><const name="Match3PosX" val="2.25"/></constants></effects>)");
    LoadEffectConstants();
    EXPECT_EQ(gMatch3PosX, 2.25f);

    // With the file gone, the last value read stays.
    fs::remove("cfg/effect.xml");
    LoadEffectConstants();
    EXPECT_EQ(gMatch3PosX, 2.25f);
    // Puts the global back so later tests do not start from 2.25.
    gMatch3PosX = 512.0f;
}

} // namespace
