// Game screens as states: the fade-in on entering, the fade-out before leaving and the one leave
// callback it runs.
#include "app/BaseScreen.h"

#include "app/GameStateManager.h"
#include "support/CountedCallback.h"
#include "support/SteppedApp.h"
#include "widgets/FullscreenFadder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Logs its enter and leave to the shared trace. "enter, shown" records that the widget manager
// already held the screen when OnEnter ran.
class TestScreen : public BaseScreen
{
public:
    TestScreen(Trace& trace, std::string name) : trace(trace), name(std::move(name)) {}

    void OnEnter() override
    {
        trace.push_back(name + (Tolm::gTolmApp->widgetManager->HasWidget(this) ? " enter, shown" : " enter"));
    }
    void OnLeave() override
    {
        trace.push_back(name + " leave");
        // The base leave still runs after the log entry, so the screen is taken out as a plain
        // BaseScreen would be.
        BaseScreen::OnLeave();
    }

    Trace& trace;
    std::string name;
};

class BaseScreenTest : public testing::Test
{
protected:
    BaseScreenTest()
    {
        // Both screens are registered under names, and each reports to the state manager as its
        // listener.
        states->Register("MenuScreen", menu);
        states->Register("GameScreen", game);
        menu->listener = states.get();
        game->listener = states.get();
    }
    ~BaseScreenTest() override
    {
        // The state manager goes first, so its screens are left top-first before any widgets still
        // on the manager are removed.
        states.reset();
        // Faders that a test left running.
        app.widgetManager->RemoveAllWidgets(true, false);
    }

    FullscreenFadder* TopFader()
    {
        const auto& children = app.widgetManager->GetChildren();
        // A fader is looked for only as the last child, the one drawn on top; any other last child
        // gives null.
        return children.empty() ? nullptr : dynamic_cast<FullscreenFadder*>(children.back());
    }

    SteppedApp app;
    Trace trace;
    std::unique_ptr<GameStateManager> states = std::make_unique<GameStateManager>();
    TestScreen* menu = new TestScreen(trace, "menu");
    TestScreen* game = new TestScreen(trace, "game");
};

} // namespace

TEST_F(BaseScreenTest, ScreenCoversTheApplicationAndIsRedrawnOnEveryPass)
{
    EXPECT_EQ(menu->GetRect(), Tolm::Rect(0, 0, 800, 600));
    EXPECT_EQ(menu->flagsChange.add & Tolm::WidgetFlagMarkDirty, Tolm::WidgetFlagMarkDirty);
}

TEST_F(BaseScreenTest, EnteringShowsTheScreenBehindAFadeInOfTwentyUpdates)
{
    states->Switch(menu);
    EXPECT_EQ(trace, Trace{"menu enter, shown"});
    FullscreenFadder* fader = TopFader();
    ASSERT_NE(fader, nullptr) << "the fade lies above the screen";
    EXPECT_EQ(fader->alpha, 1.0f);
    // After 19 frames the fader is still there and still partly opaque; the 20th frame removes it,
    // giving twenty updates in all.
    app.Frames(19);
    ASSERT_EQ(TopFader(), fader);
    EXPECT_GT(fader->alpha, 0.0f);
    app.Frame();
    EXPECT_EQ(TopFader(), nullptr) << "the fader has gone";
    EXPECT_EQ(app.widgetManager->GetChildren().size(), 1u);
}

TEST_F(BaseScreenTest, LeaveCallbackRunsOnceWhenTheFadeOutEndsAndIsDeleted)
{
    states->Switch(menu);
    app.Frames(20);
    int invoked = 0;
    int deleted = 0;
    // CountedCallback counts both its runs and its deletion. This one switches to the game screen
    // when the fade-out ends.
    menu->LeaveWithCallback(std::make_unique<CountedCallback>(invoked, deleted, [&] { states->Switch(game); }));
    FullscreenFadder* fader = TopFader();
    ASSERT_NE(fader, nullptr);
    // The fade-out starts fully clear at alpha 0, the reverse of the fade-in.
    EXPECT_EQ(fader->alpha, 0.0f);
    app.Frames(19);
    EXPECT_EQ(invoked, 0);
    EXPECT_TRUE(app.widgetManager->HasWidget(menu)) << "the screen stays while it fades out";
    app.Frame();
    EXPECT_EQ(invoked, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(app.widgetManager->HasWidget(menu));
    EXPECT_TRUE(app.widgetManager->HasWidget(game));
    EXPECT_TRUE(menu->hasLeft);
    EXPECT_FALSE(menu->leaving);
    EXPECT_EQ(trace, (Trace{"menu enter, shown", "menu leave", "game enter, shown"}));
    // Forty more frames check that the callback never runs a second time.
    app.Frames(40);
    EXPECT_EQ(invoked, 1);
}

TEST_F(BaseScreenTest, SecondLeaveCallbackDuringAFadeOutIsDeletedWithoutRunning)
{
    states->Switch(menu);
    int firstInvoked = 0;
    int firstDeleted = 0;
    int secondInvoked = 0;
    int secondDeleted = 0;
    menu->LeaveWithCallback(
        std::make_unique<CountedCallback>(firstInvoked, firstDeleted, [&] { states->Switch(game); }));
    // While a fade-out is running, a second callback is deleted at once and the first one stays in
    // place.
    menu->LeaveWithCallback(std::make_unique<CountedCallback>(secondInvoked, secondDeleted));
    EXPECT_EQ(secondDeleted, 1);
    app.Frames(25);
    EXPECT_EQ(firstInvoked, 1);
    EXPECT_EQ(firstDeleted, 1);
    EXPECT_EQ(secondInvoked, 0);
    EXPECT_EQ(secondDeleted, 1);
}

TEST_F(BaseScreenTest, LeaveCallbackWhileShuttingDownIsDeletedAndNoFadeStarts)
{
    states->Switch(menu);
    app.Frames(20);
    // Setting shutDown directly, with no Shutdown call, is enough to make LeaveWithCallback refuse
    // to fade.
    app.shutDown = true;
    int invoked = 0;
    int deleted = 0;
    menu->LeaveWithCallback(std::make_unique<CountedCallback>(invoked, deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(TopFader(), nullptr);
    EXPECT_FALSE(menu->leaving);
}

TEST_F(BaseScreenTest, LeaveCallbackThatLeavesNoStateStillTakesTheScreenOut)
{
    states->Switch(menu);
    int invoked = 0;
    int deleted = 0;
    menu->LeaveWithCallback(std::make_unique<CountedCallback>(invoked, deleted));
    app.Frames(20);
    EXPECT_EQ(invoked, 1);
    EXPECT_FALSE(app.widgetManager->HasWidget(menu));
    EXPECT_EQ(trace, (Trace{"menu enter, shown", "menu leave"}));
}

TEST_F(BaseScreenTest, ScreenDeletedDuringItsFadeOutDeletesItsLeaveCallbackUnrun)
{
    int invoked = 0;
    int deleted = 0;
    auto lone = std::make_unique<TestScreen>(trace, "lone");
    lone->LeaveWithCallback(std::make_unique<CountedCallback>(invoked, deleted));
    ASSERT_TRUE(lone->leaving);
    // Deleting the screen while it is still leaving deletes its pending callback without running
    // it.
    lone.reset();
    EXPECT_EQ(invoked, 0);
    EXPECT_EQ(deleted, 1);
    // Its fader would call the deleted screen back when it ends.
    app.widgetManager->RemoveAllWidgets(true, false);
}

TEST_F(BaseScreenTest, StatesAreLeftFromTheTopWhenTheMachineGoes)
{
    class PausingScreen : public TestScreen
    {
    public:
        using TestScreen::TestScreen;
        bool Pause() override { return true; }
    };
    auto* paused = new PausingScreen(trace, "paused");
    states->Register("Paused", paused);
    states->Switch(paused);
    states->Push(game);
    app.Frames(20);
    trace.clear();
    // Resetting the state manager leaves the stack top-first: game, which was pushed, then the
    // pausing screen beneath it.
    states.reset();
    EXPECT_EQ(trace, (Trace{"game leave", "paused leave"}));
    EXPECT_TRUE(app.widgetManager->GetChildren().empty());
}
