/*
 * Finds and plays chains on the live board. BestChain runs a depth-first Search from every idle
 * brick, with Usable and Links deciding which neighbour may extend a chain and Worth ranking the
 * chains found. PlayLevel repeats find, Drag and Pause until the timer panel's bar is full, and
 * falls back on UseTool when no chain of three exists. PlayLevelWithRetry wraps that with seeding,
 * a level start and one wait-and-replay after a loss. Mouse input and frame updates reach the game
 * as script text handed to Run.
 */
#include "BoardBotFixture.h"

#include "board/BonusButtonBase.h"
#include "board/BonusPanel.h"
#include "board/FieldLive.h"
#include "core/Random.h"
#include "hud/TimerPanel.h"

#include <functional>
#include <string>

namespace {

// More than any level should need.
constexpr int kMaxChains = 400;
constexpr int kLongestFast = 10;
constexpr int kLongestHuman = 5;
// Updates between chains: the fast bot's, and the least and the spread of the human-paced bot's.
constexpr int kFastPause = 5;
constexpr int kHumanThinking = 100;
constexpr int kHumanThinkingSpread = 100;
// Calls of Search allowed per starting brick. BestChain gives every start a fresh budget, but
// within one start all branches share it, and a search that runs out keeps whatever best it
// already holds.
constexpr int kSearchBudget = 4000;
// A chain of four over one locked cell scores 4 + 6 = 10, so it beats a plain chain of nine.
constexpr int kLockedWorth = 6;
// Cap on any single wait through UpdateWhile, so a board that never goes idle cannot stall the
// test.
constexpr int kMaxSettleUpdates = 1000;
// The bonus panel's buttons.
constexpr int kHamerButton = 0;
constexpr int kBombButton = 1;
constexpr int kLightningButton = 2;
constexpr int kMixerButton = 3;
constexpr int kDestroyButton = 4;

} // namespace

// A candidate links when it shares the last brick's type or either is a live bonus; otherwise the
// chain is walked back and the candidate links to a type met earlier, unless a live bonus comes
// first. After types 1, 2 a 1 may follow; after 1, bonus, 2 it may not. The chain must not be
// empty.
bool BoardBotFixture::Links(const std::vector<FieldPosition>& chain, int x, int y) const
{
    const int type = field->GetBrickType(x, y);
    const int last = field->GetBrickType(chain.back().x, chain.back().y);
    if (type == kBrickEmpty) {
        return false;
    }
    if (type == last || type == kBrickLiveBonus || last == kBrickLiveBonus) {
        return true;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int before = field->GetBrickType(it->x, it->y);
        if (before == kBrickLiveBonus) {
            return false;
        }
        if (before == type) {
            return true;
        }
    }
    return false;
}

// With an empty chain this only asks for an idle brick; otherwise it also stops a chain from
// revisiting a slot.
bool BoardBotFixture::Usable(int x, int y, const std::vector<FieldPosition>& chain) const
{
    if (!field->HasBrick(x, y) || field->IsSlotBusy(x, y)) {
        return false;
    }
    for (const FieldPosition& at : chain) {
        if (at.x == x && at.y == y) {
            return false;
        }
    }
    return true;
}

int BoardBotFixture::Worth(const std::vector<FieldPosition>& chain) const
{
    int worth = int(chain.size());
    for (const FieldPosition& at : chain) {
        worth += field->IsCellLocked(at.x, at.y) ? kLockedWorth : 0;
    }
    return worth;
}

// Extends chain in place and pops each step back, so the caller's chain is unchanged on return. A
// chain is recorded only at three bricks or more and when it beats best strictly, so among equals
// the first found stays; an empty best is worth 0.
void BoardBotFixture::Search(std::vector<FieldPosition>& chain, std::vector<FieldPosition>& best, int& budget) const
{
    if (--budget < 0) {
        return;
    }
    if (chain.size() >= 3 && Worth(chain) > Worth(best)) {
        best = chain;
    }
    if (int(chain.size()) >= LongestChain()) {
        return;
    }
    static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kSteps) {
        const int x = chain.back().x + step[0];
        const int y = chain.back().y + step[1];
        if (Usable(x, y, chain) && Links(chain, x, y)) {
            chain.emplace_back(x, y);
            Search(chain, best, budget);
            chain.pop_back();
        }
    }
}

std::vector<FieldPosition> BoardBotFixture::BestChain() const
{
    std::vector<FieldPosition> best;
    // best carries across starts, so the result is the best chain on the whole board, or empty
    // when no start reaches three linked bricks.
    for (int i = 0; i < kFieldSlots; ++i) {
        const int x = i % kFieldWidth;
        const int y = i / kFieldWidth;
        std::vector<FieldPosition> chain;
        if (Usable(x, y, chain)) {
            chain.emplace_back(x, y);
            int budget = kSearchBudget;
            Search(chain, best, budget);
        }
    }
    return best;
}

// For (2,3),(2,4),(3,4) the script reads "press 2 3", "drag 2 3 2 4 3 4", "release 3 4". The chain
// must not be empty.
void BoardBotFixture::Drag(const std::vector<FieldPosition>& chain)
{
    std::string script = "press " + std::to_string(chain[0].x) + ' ' + std::to_string(chain[0].y) + "\ndrag";
    for (const FieldPosition& at : chain) {
        script += ' ' + std::to_string(at.x) + ' ' + std::to_string(at.y);
    }
    script += "\nrelease " + std::to_string(chain.back().x) + ' ' + std::to_string(chain.back().y);
    Run(script);
}

bool BoardBotFixture::UseTool()
{
    constexpr int kToolsInTurn[] = {kLightningButton, kMixerButton, kBombButton, kHamerButton, kDestroyButton};
    BonusPanel* panel = BonusPanel::Instance();
    for (int id : kToolsInTurn) {
        if (panel->GetButton(id)->GetCharge() < 1) {
            continue;
        }
        panel->ButtonPressed(id);
        // Clicks each non-empty idle slot in turn until the panel's armed id changes; true is
        // returned once a button was pressed, whether or not a click disarmed it.
        for (int i = 0; panel->armed == id && i < kFieldSlots; ++i) {
            const int x = i % kFieldWidth;
            const int y = i / kFieldWidth;
            if (field->GetBrickType(x, y) != kBrickEmpty && !field->IsSlotBusy(x, y)) {
                const std::string cell = std::to_string(x) + ' ' + std::to_string(y);
                Run("move " + cell + "\npress " + cell + "\nrelease " + cell);
            }
        }
        return true;
    }
    return false;
}

int BoardBotFixture::PlayLevel()
{
    int chains = 0;
    while (TimerPanel::Instance()->GetProgressFraction() < 1.0f) {
        if (field->failed || field->hidden || chains >= kMaxChains) {
            return -1;
        }
        const std::vector<FieldPosition> chain = BestChain();
        // No chain found: ten updates pass without counting a chain, so the loop goes on until the
        // bar fills or the field fails or hides.
        if (chain.empty()) {
            UseTool();
            Run("update 10");
            continue;
        }
        Drag(chain);
        ++chains;
        Pause(chains);
    }
    return chains;
}

int BoardBotFixture::LongestChain() const
{
    return pace == BotPace::Fast ? kLongestFast : kLongestHuman;
}

void BoardBotFixture::Pause(int chains)
{
    if (pace == BotPace::Fast) {
        Run("update " + std::to_string(kFastPause));
        return;
    }
    // A spread that does not repeat from chain to chain, without drawing from the game's generator.
    const int thinking = kHumanThinking + chains * 37 % kHumanThinkingSpread;
    // Waiting stops with a full bar, before the game screen closes the level and moves on.
    auto waiting = [] { return TimerPanel::Instance()->GetProgressFraction() < 1.0f; };
    // Both waits stop on a full bar. Settling counts toward the thinking time: with chains = 1 the
    // wait is 100 + 37 = 137 updates, and 40 of settling leave 97. Settling longer than the
    // thinking time gives a negative count, for which UpdateWhile runs nothing.
    const int settling = UpdateWhile(kMaxSettleUpdates, [&] { return waiting() && Busy(); });
    UpdateWhile(thinking - settling, waiting);
}

bool BoardBotFixture::Busy() const
{
    return !field->busy.IsEmpty() || field->IsBusy();
}

int BoardBotFixture::UpdateWhile(int most, const std::function<bool()>& going)
{
    int updates = 0;
    for (; updates < most && going(); ++updates) {
        Run("update 1");
    }
    return updates;
}

// The game starts a level only once the board is idle (it hides first): a tool's strikes and swaps land
// before the bricks they hold are replaced.
void BoardBotFixture::Settle()
{
    UpdateWhile(kMaxSettleUpdates, [this] { return Busy(); });
}

// A level the profile lacks returns -1 with retried false. After a loss, the replay waits up to
// kMaxSettleUpdates for the field to stop being hidden or failed; if it is still either, the
// second PlayLevel returns -1 at once.
int BoardBotFixture::PlayLevelWithRetry(unsigned seed, bool& retried)
{
    Settle();
    SeedRandom(seed);
    field->StartLevel(false, false);
    retried = false;
    if (field->levelMissing) {
        return -1;
    }
    const int chains = PlayLevel();
    if (chains >= 0) {
        return chains;
    }
    retried = true;
    // The game screen replays a failed level itself, once the board has disappeared.
    UpdateWhile(kMaxSettleUpdates, [this] { return field->hidden || field->failed; });
    return PlayLevel();
}
