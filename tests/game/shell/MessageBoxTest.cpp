/*
 * Checks the modal question boxes. ShowMessageBox2 and ShowMessageBox1 block and return an answer
 * code while the lambdas queued in game.actions act on the open box. Afterwards the tests expect
 * the box, its dialog background and the focus to be back as they were. They also cover how quit
 * requests behave while a box is open, during loading and the splash, and after a system quit. One
 * test checks the single notice shown when the players' file was restored from its backup.
 */
#include "game/shell/TCMessageBox.h"

#include "ShippedGame.h"

namespace {

using fixtures::Game;

using MessageBoxes = fixtures::ShippedContent;

TEST_F(MessageBoxes, AnswersReachTheQuestionAndTheScreenGetsItsFocusBack)
{
    // Each case pairs a way of ending the box with the code that ShowMessageBox2 must return.
    struct Case {
        const char* what;
        std::function<void(Game&)> act;
        int result;
    } cases[] = {
        {"yes", [](Game& game) { game.ClickYes(); }, kMessageBoxYes},
        {"no", [](Game& game) { game.ClickNo(); }, kMessageBoxNo},
        {"a click beside the buttons, then the loop ends", [](Game& game) { game.Click(5, 5); }, kMessageBoxNoAnswer},
        {"a terminal's quit", [](Game& game) {
             // With quitBySystem set, Shutdown quits without asking, as the last test shows, and
             // the open question returns kMessageBoxNoAnswer.
             game.quitBySystem = true;
             game.Shutdown();
         }, kMessageBoxNoAnswer},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh Game, so a shutdown in one case cannot affect the next.
        Game game;
        ASSERT_NE(gConfirm2, nullptr);
        Nubra::Widget* screen = game.Screen();
        // Focus is placed on the screen beforehand so the test can check that the box hands it
        // back.
        game.widgetManager->SetFocus(screen);
        ASSERT_EQ(game.widgetManager->focusWidget, screen);
        std::wstring asked;
        // This starts at 1.0, so if the answering action never ran, the check that alpha is below
        // 1 fails.
        float alphaWhenAnswered = 1.0f;
        game.actions = {[&] { asked = game.Question(); },
                        [&] {
                            alphaWhenAnswered = gConfirm2->GetAlpha();
                            c.act(game);
                        }};
        EXPECT_EQ(ShowMessageBox2("delprof"), c.result) << c.what;
        EXPECT_EQ(asked, L"Delete this player?") << c.what;
        EXPECT_LT(alphaWhenAnswered, 1.0f) << c.what << ": answered while it still fades in";
        EXPECT_FALSE(IsMessageBoxOpen()) << c.what;
        // An answered box goes at once: one fading out would still hold the screen's next click.
        if (c.result != kMessageBoxNoAnswer) {
            EXPECT_FALSE(gConfirm2->visible) << c.what;
        }
        // After a shutdown, focus is not compared.
        if (!game.shutDown) {
            EXPECT_EQ(game.widgetManager->focusWidget, screen) << c.what;
        }
        EXPECT_FALSE(gBgDialog->visible) << c.what;
    }
}

TEST_F(MessageBoxes, TheOneButtonBoxAnswersYes)
{
    Game game;
    ASSERT_NE(gConfirm1, nullptr);
    game.actions = {[&] { game.Click(312 + 120 + 80, 264 + 188); }};
    EXPECT_EQ(ShowMessageBox1("upgrade"), kMessageBoxYes);
}

TEST_F(MessageBoxes, APlayersFileRestoredFromItsBackupIsToldOnceOverTheMainMenu)
{
    const std::string path = TheProfileStore().Path();
    ASSERT_TRUE(TheProfileStore().CreateProfile(L"Ada"));
    // The file is backed up and then its last byte is cut off, so the main file no longer reads
    // whole and the store has its backup to restore from.
    std::filesystem::copy_file(path, path + ".bak", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    TheProfileStore().Load();

    Game game;
    std::wstring told;
    bool updated = false;
    // The first action reads the one-button box's text and the second dismisses it.
    game.actions = {[&] { told = gConfirm1->FindChild("text1")->AsText()->GetLabel(); }, [&] { game.ClickOk(); }};
    game.UpdateAppStep(updated);
    EXPECT_EQ(told, L"Your players are back");
    EXPECT_EQ(NameText(TheProfileStore().CurrentProfile().name), L"Ada");
    EXPECT_FALSE(IsMessageBoxOpen());

    // If the notice were shown again, this action would run. Instead the next step must leave
    // every box closed.
    game.actions = {[&] { told.clear(); }};
    game.UpdateAppStep(updated);
    EXPECT_FALSE(IsMessageBoxOpen()) << "told once";
    // Cleanup removes the profile and the side files the store may have left next to the path.
    TheProfileStore().DeleteProfile(0);
    for (const char* suffix : {".bak", ".bad"})
        std::filesystem::remove(path + suffix);
}

TEST_F(MessageBoxes, AQuitAskedWhileABoxIsOpenWaitsForThatAnswer)
{
    Game game;
    std::wstring askedAfterClose;
    // Shutdown is requested while the delete question is open. The next action still sees that
    // question, and yes answers it rather than the quit.
    game.actions = {[&] { game.Shutdown(); }, [&] { askedAfterClose = game.Question(); }, [&] { game.ClickYes(); }};
    EXPECT_EQ(ShowMessageBox2("delprof"), kMessageBoxYes) << "the profile question keeps its own answer";
    EXPECT_EQ(askedAfterClose, L"Delete this player?");
    EXPECT_FALSE(game.shutDown);

    // The next step asks to quit; declining changes nothing and writes nothing.
    std::wstring asked;
    bool updated = false;
    game.actions = {[&] { asked = game.Question(); }, [&] { game.ClickNo(); }};
    // The quit that was held back is asked on the next application step.
    game.UpdateAppStep(updated);
    EXPECT_EQ(asked, L"Leave the cafe?");
    EXPECT_FALSE(game.shutDown);
    EXPECT_FALSE(PrefWritten());

    // While the quit question is open nothing has been written yet. The preferences are saved only
    // after yes.
    game.actions = {[&] { EXPECT_FALSE(PrefWritten()); }, [&] { game.ClickYes(); }};
    game.Shutdown();
    EXPECT_TRUE(game.shutDown);
    EXPECT_TRUE(PrefWritten()) << "saved on the way out";
}

TEST_F(MessageBoxes, CloseRequestsWaitForLoadingAndTheSplashButATerminalsQuitDoesNot)
{
    Game game;
    // While loading is not complete, and then while the splash is visible, Shutdown neither asks
    // nor quits.
    game.completionHandled = false;
    game.Shutdown();
    game.completionHandled = true;
    game.GetSplash()->SetVisible(true);
    game.Shutdown();
    EXPECT_EQ(game.steps, 0) << "nothing was asked";
    EXPECT_FALSE(game.shutDown);

    game.completionHandled = false;
    // A system quit skips the question even during loading, and still writes the preferences.
    game.quitBySystem = true;
    game.Shutdown();
    EXPECT_EQ(game.steps, 0);
    EXPECT_TRUE(game.shutDown);
    EXPECT_TRUE(PrefWritten());
}

} // namespace
