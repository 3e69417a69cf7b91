// What the game's exit leaves behind of its one-of-a-kind objects: nothing, whichever were made, and a
// later start makes its own.
#include "GameFixture.h"
#include "board/ArrowHelper.h"
#include "board/BonusManHelper.h"
#include "board/BonusPanel.h"
#include "board/BonusPanelFront.h"
#include "board/FieldLive.h"
#include "board/Level.h"
#include "board/PathStorage.h"
#include "board/Solver.h"
#include "bricks/BrickHelper.h"
#include "effects/GlobalParticles.h"
#include "effects/ParticleConfigManager.h"
#include "gamewidgets/BaseCursor.h"
#include "gamewidgets/CursorPointer.h"
#include "gamewidgets/CustomCursor.h"
#include "hud/TimerPanel.h"
#include "hud/TopPanel.h"
#include "sound/MusicManager.h"
#include "town/BuildingsFactory.h"
#include "town/Town.h"
#include "town/TownManFactory.h"
#include "widgets/WidgetManager.h"
#include "windows/ConfirmWindow.h"
#include "windows/ContinueWindow.h"
#include "windows/FieldHints.h"
#include "windows/HelpWindow.h"
#include "windows/LevelCompleteWindow.h"
#include "windows/OptionsWindow.h"
#include "windows/PauseWindow.h"
#include "windows/PeopleBonusWindow.h"
#include "windows/ProfileWindows.h"

#include <gtest/gtest.h>

namespace {

template <typename... Listed>
int CountRegistered()
{
    return (int(Listed::RegisteredInstance() != nullptr) + ...);
}

// Every one of the game's singletons, written out here rather than taken from the game.
int RegisteredSingletons()
{
    return CountRegistered<ConfirmWindow, ContinueWindow, NewProfileWindow, ProfileWindow, OptionsWindow, HelpWindow,
                           PauseWindow, LevelCompleteWindow, PeopleBonusWindow, FieldHints, BonusManHelper, FieldLive,
                           Solver, PathStorage, BonusPanel, BonusPanelFront, BonusPanelLights, CursorHamer, CursorBomb,
                           CursorDestroy, TopPanel, TimerPanel, Level, ArrowHelper, BrickHelper, Town, BuildingsFactory,
                           TownManFactory, UserProfile, CursorPointer, CustomCursor, GlobalParticles,
                           ParticleConfigManager, MusicManager>();
}

class GameExitTest : public GameFixture
{
protected:
    // Through the loading; a new player makes a profile first, a returning one finds theirs.
    HereGameApp& StartToTheTitle(bool newPlayer)
    {
        app = std::make_unique<HereGameApp>();
        app->windowed = true;
        app->Init();
        if (newPlayer) {
            OpenProfile();
        }
        app->StartLoadingThread();
        app->WaitForLoadingThread();
        EXPECT_TRUE(app->RunUpdate());
        EXPECT_TRUE(app->loadingCompleted);
        return *app;
    }
};

} // namespace

TEST_F(GameExitTest, TheExitDeletesEverySingletonLeftWhicheverWereMade)
{
    WriteStartableData();
    StartToTheTitle(true);
    // The start made the profile, the town with its two factories, the cursor widget with its pointer, the
    // particle layer with its configurations, and for the game screen the bonus bar with its front and the
    // two panels: twelve. Five more that only a level makes (the arrow, with its picture, asks the brick
    // helper for the cell's size):
    Level::Instance();
    FieldHints::Instance();
    MusicManager::Instance();
    ArrowHelper::Instance();
    EXPECT_EQ(RegisteredSingletons(), 17);

    app.reset();

    EXPECT_EQ(RegisteredSingletons(), 0);
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(GameExitTest, AStartAfterAnExitMakesItsOwnObjects)
{
    WriteStartableData();
    StartToTheTitle(true);
    Level::Instance();
    app.reset();

    HereGameApp& again = StartToTheTitle(false);
    ASSERT_TRUE(CustomCursor::RegisteredInstance());
    EXPECT_TRUE(again.widgetManager->HasWidget(CustomCursor::RegisteredInstance()))
        << "the cursor of the second start lives in the second start's widgets";
    EXPECT_EQ(Level::RegisteredInstance(), nullptr) << "nothing of the first start's level is left";
    ASSERT_TRUE(UserProfile::RegisteredInstance());
    EXPECT_EQ(UserProfile::RegisteredInstance()->GetActiveSlotName(), "PLAYER")
        << "the profile saved at the first exit";
    app.reset();
    EXPECT_EQ(RegisteredSingletons(), 0);
}
