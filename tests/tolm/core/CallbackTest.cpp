/*
 * Checks CB_Callback and its one- and two-argument forms, which bind an object pointer, a member
 * function and stored argument values so that a later Invoke calls that member. Board reaches its
 * members through Actions and a virtual Base, so the bound member pointers have to work across
 * that layout. Invoke returns the member's result as an integer, 0 for a void member. Clone
 * through the baseCallback interface must give a callback that outlives its source and stays bound
 * to the same object.
 */
#include "core/Callback.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// A two-field struct passed by value, to check that stored arguments of a class type are copied
// too.
struct Position
{
    int column;
    int row;
};

class Base
{
public:
    virtual ~Base() = default;
    void Mark() { log += "base;"; }
    std::string log;
};

// The board's action class reaches its base through a virtual base, as the board does.
class Actions : public virtual Base
{
public:
    // Pre-increments, so successive calls return 1, 2 and so on.
    int Count() { return ++count; }
    bool Flag(bool value)
    {
        log += value ? "flag on;" : "flag off;";
        return value;
    }
    void Place(Position position, bool flag)
    {
        log += std::to_string(position.column) + "," + std::to_string(position.row) + (flag ? " on;" : " off;");
    }
    int count = 0;
};

// Adds nothing, so every member bound below is inherited from Actions or, through the virtual
// base, from Base.
class Board : public Actions
{};

} // namespace

TEST(CallbackTest, InvokeRunsTheMemberOperationAndReturnsItsResult)
{
    Board board;
    CB_Callback<Board> count(&board, &Actions::Count);
    EXPECT_EQ(count.Invoke(), 1);
    EXPECT_EQ(count.Invoke(), 2);
    CB_Callback<Board> mark(&board, &Base::Mark);
    EXPECT_EQ(mark.Invoke(), 0) << "an operation without a result gives 0";
    EXPECT_EQ(board.log, "base;") << "reached through the virtual base";
}

TEST(CallbackTest, StoredArgumentsAreCopiesTakenAtConstruction)
{
    Board board;
    bool flag = true;
    // flag changes after construction, yet the callback must still pass true; Invoke reports the
    // bool result as 1.
    CB_Callback_P1<Board, bool> one(&board, &Actions::Flag, flag);
    flag = false;
    EXPECT_EQ(one.Invoke(), 1);
    Position position{3, 4};
    CB_Callback_P2<Board, Position, bool> two(&board, &Actions::Place, position, false);
    position.column = 9;
    two.Invoke();
    EXPECT_EQ(board.log, "flag on;3,4 off;");
}

TEST(CallbackTest, CloneBindsTheSameObjectOperationAndValues)
{
    Board board;
    Board other;
    std::unique_ptr<baseCallback> original =
        std::make_unique<CB_Callback_P2<Board, Position, bool>>(&board, &Actions::Place, Position{1, 2}, true);
    // The original is destroyed before the copy runs, so the copy must not depend on anything the
    // original holds.
    std::unique_ptr<baseCallback> copy(original->Clone());
    original.reset();
    copy->Invoke();
    EXPECT_EQ(board.log, "1,2 on;");
    EXPECT_EQ(other.log, "");
    std::unique_ptr<baseCallback> counter = std::make_unique<CB_Callback<Board>>(&board, &Actions::Count);
    // The clone shares board with counter, so one call through each gives counts 1 and then 2.
    std::unique_ptr<baseCallback> counterCopy(counter->Clone());
    counter->Invoke();
    EXPECT_EQ(counterCopy->Invoke(), 2) << "the copy works on the same object";
}
