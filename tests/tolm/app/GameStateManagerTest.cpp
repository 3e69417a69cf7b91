/*
 * Tests that the game-state manager calls its states' Enter, Leave, Pause and Resume hooks in
 * order on Switch, Push and Pop, that it asks to quit when its stack runs empty, and that it
 * deletes each registered state once when it is destroyed. RecordingState adds a line to a shared
 * Trace for each hook and for its own destruction. Take empties that trace, so each check sees
 * only the calls made since the last one. Lookups match the exact name, and one state may be
 * registered under several names.
 */
#include "app/GameStateManager.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Pause returns the constructor's pauses flag, and the manager's Push result follows it: a state
// whose Pause returns false refuses the push.
class RecordingState : public GameState
{
public:
    RecordingState(Trace& trace, std::string name, bool pauses = false)
        : trace(trace), name(std::move(name)), pauses(pauses)
    {}
    ~RecordingState() override { trace.push_back(name + " deleted"); }

    void Enter() override { trace.push_back(name + " enter"); }
    void Leave() override { trace.push_back(name + " leave"); }
    bool Pause() override
    {
        trace.push_back(name + " pause");
        return pauses;
    }
    void Resume() override { trace.push_back(name + " resume"); }

    // A reference, so the Trace must outlive every state, including the destructor calls made when
    // the manager goes.
    Trace& trace;
    std::string name;
    bool pauses;
};

Trace Take(Trace& trace)
{
    // Swaps in an empty trace and returns the old contents.
    return std::exchange(trace, Trace());
}

} // namespace

TEST(GameStateManagerTest, SwitchPushAndPopEnterLeavePauseAndResumeInOrder)
{
    // Declared outside the inner block, so the entries written by the destructors are still
    // readable after the manager is gone.
    Trace trace;
    {
        GameStateManager manager;
        auto* menu = new RecordingState(trace, "menu");
        auto* game = new RecordingState(trace, "game", true);
        auto* town = new RecordingState(trace, "town");
        manager.Register("MenuScreen", menu);
        manager.Register("GameScreen", game);
        manager.Register("TownScreen", town);
        EXPECT_TRUE(manager.Switch(manager.Find("MenuScreen")));
        // The menu's Pause is still called, but it returns false, so town is never entered and the
        // stack keeps only the menu.
        EXPECT_FALSE(manager.Push(town)) << "the menu does not pause";
        EXPECT_TRUE(manager.Switch(game));
        EXPECT_TRUE(manager.Push(town));
        manager.Pop();
        EXPECT_EQ(Take(trace), (Trace{"menu enter", "menu pause", "menu leave", "game enter", "game pause",
                                      "town enter", "town leave", "game resume"}));
        EXPECT_FALSE(manager.quitRequested);
        // Leaves game and town both active, so the destructor's leave order can be checked; Take
        // drops the push's own entries.
        manager.Push(town);
        Take(trace);
    }
    EXPECT_EQ(trace, (Trace{"town leave", "game leave", "town deleted", "game deleted", "menu deleted"}))
        << "the active states are left from the top, then all are deleted from the last registered";
}

TEST(GameStateManagerTest, PoppingTheLastStateRequestsQuittingInsteadOfResuming)
{
    Trace trace;
    GameStateManager manager;
    auto* menu = new RecordingState(trace, "menu");
    manager.Register("MenuScreen", menu);
    manager.Switch(menu);
    // Popping the only state leaves it, and no state is resumed.
    manager.Pop();
    EXPECT_TRUE(manager.quitRequested);
    EXPECT_TRUE(manager.stack.empty());
    // A second Pop on the empty stack adds nothing to the trace.
    manager.Pop();
    EXPECT_EQ(Take(trace), (Trace{"menu enter", "menu leave"}));
}

TEST(GameStateManagerTest, UnknownNamesAndNullStatesChangeNothing)
{
    Trace trace;
    GameStateManager manager;
    auto* first = new RecordingState(trace, "first");
    auto* second = new RecordingState(trace, "second");
    manager.Register("Screen", first);
    // A second registration of a taken name does not replace the first, and "Again" registers the
    // same state under another name.
    manager.Register("Screen", second);
    manager.Register("Again", first);
    EXPECT_EQ(manager.Find("Screen"), first) << "the first registration of a name is found";
    EXPECT_EQ(manager.Find("screen"), nullptr);
    EXPECT_EQ(manager.Find("Scree"), nullptr);
    manager.Switch(first);
    // Find returns null for an unknown name; Switch turns the null down and leaves the stack as it
    // was.
    EXPECT_FALSE(manager.Switch(manager.Find("TownUpgradeScreen")));
    EXPECT_EQ(manager.stack, std::vector<GameState*>{first});
}

TEST(GameStateManagerTest, StateRegisteredTwiceIsDeletedOnce)
{
    Trace trace;
    {
        GameStateManager manager;
        auto* state = new RecordingState(trace, "menu");
        manager.Register("MenuScreen", state);
        manager.Register("MainMenu", state);
    }
    EXPECT_EQ(trace, Trace{"menu deleted"});
}
