// The effect list's pass: starts and first updates together, deletion on -1 and on a refused start,
// holding with -2, ticks for started effects only, draws for all, effects added and the list cleared
// from inside a pass.
#include "effects/GfxManager.h"

#include "graphics/Graphics.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Writes every call it gets into the journal. Its updates return the given results in turn, the last
// one again and again; the hook runs inside its first update.
class ScriptedEffect : public gfxBase
{
public:
    // Update reads results[next] with no bounds check, so updateResults needs at least one entry;
    // the hook defaults to empty and then never runs.
    ScriptedEffect(Journal& journal, std::string name, bool startResult, std::vector<int> updateResults,
                   std::function<void()> firstUpdateHook = {})
        : journal(journal), name(std::move(name)), startResult(startResult), results(std::move(updateResults)),
          hook(std::move(firstUpdateHook))
    {}
    // The deletion entry shows when the list destroys an effect relative to the other calls; it is
    // also how the tests see that a refused start or a -1 ends the effect.
    ~ScriptedEffect() override { journal.push_back(name + " deleted"); }

    // Nothing in the list's pass is recorded before this entry, so "start" marks the point where
    // the list first reaches the effect.
    bool Start() override
    {
        journal.push_back(name + " start");
        return startResult;
    }
    int Update() override
    {
        journal.push_back(name + " update");
        // The hook is moved into a local and the member is cleared before the call, so it runs on
        // the first update only. The callable stays alive in the local while it adds effects to
        // the list or clears it.
        if (hook) {
            std::function<void()> once = std::move(hook);
            hook = nullptr;
            once();
        }
        // Results are returned in turn and the index is clamped to the last one, so the last
        // result repeats. For example, {-2, -2, -1} gives -2, -2, -1, -1 and so on.
        const int result = results[next];
        next = std::min(next + 1, results.size() - 1);
        return result;
    }
    // Tick and Draw only record the call, so the journal shows which effects each list method
    // reaches and in what order.
    void Tick(float) override { journal.push_back(name + " tick"); }
    void Draw(Tolm::Graphics&) override { journal.push_back(name + " draw"); }

private:
    // A reference, so the journal must outlive the effect; the test declares the journal before
    // the list, so deletions made when the list is destroyed still land in a live vector.
    Journal& journal;
    std::string name;
    bool startResult;
    std::vector<int> results;
    std::size_t next = 0;
    std::function<void()> hook;
};

// A scripted effect for a list to own.
std::unique_ptr<ScriptedEffect> Scripted(Journal& journal, std::string name, bool startResult,
                                         std::vector<int> updateResults, std::function<void()> firstUpdateHook = {})
{
    // Returns the derived type in a unique_ptr, which converts to whatever owning pointer
    // AddEffect takes.
    return std::make_unique<ScriptedEffect>(journal, std::move(name), startResult, std::move(updateResults),
                                            std::move(firstUpdateHook));
}

// The base effect as it stands, reporting only its deletion.
class BareEffect : public gfxBase
{
public:
    // Only the destructor is overridden, so Start, Update, Tick and Draw are gfxBase's own; the
    // first case shows that these alone get the effect deleted in its first pass.
    explicit BareEffect(Journal& journal) : journal(journal) {}
    ~BareEffect() override { journal.push_back("bare deleted"); }

    // Bound at construction and written only by the destructor.
    Journal& journal;
};

// Runs the steps one letter each: U a pass, T a tick, D a draw, E whether the list is empty; each is
// written into the journal before what it causes.
std::string Play(GfxManager& list, Journal& journal, const std::string& steps)
{
    Tolm::Graphics g;
    // Letters other than U, T, D and E fall through the switch and do nothing.
    for (char step : steps) {
        switch (step) {
        case 'U':
            journal.push_back("|pass");
            list.UpdateEffects();
            break;
        case 'T':
            journal.push_back("|tick");
            list.TickEffects(1.0f);
            break;
        case 'D':
            journal.push_back("|draw");
            list.DrawEffects(g);
            break;
        case 'E':
            // E asks the list without calling into any effect, so it adds exactly one entry.
            journal.push_back(list.IsEmpty() ? "|empty" : "|not empty");
            break;
        }
    }
    // The journal already holds whatever setUp wrote before any step, such as the start and update
    // of an effect passed through UpdateEffects there; the join puts single spaces between
    // entries, matching the expected strings.
    std::string text;
    for (const std::string& line : journal) {
        text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

// setUp receives a fresh list and the case's journal before the steps run; expected is the whole
// joined journal, setUp's entries included.
struct ListCase
{
    const char* name;
    std::function<void(GfxManager&, Journal&)> setUp;
    const char* steps;
    const char* expected;
};

} // namespace

TEST(GfxManagerTest, PassStartsStepsHoldsAndDeletes)
{
    // Each case is a setUp, a string of Play letters and the full journal that must result.
    const ListCase cases[] = {
        {"a bare effect is gone after one pass",
         [](GfxManager& list, Journal& j) { list.AddEffect(std::make_unique<BareEffect>(j), false); }, "EUE",
         "|not empty |pass bare deleted |empty"},
        {"a refused start deletes the effect before any update, tick or draw",
         [](GfxManager& list, Journal& j) { list.AddEffect(Scripted(j, "A", false, {0}), false); }, "DUTDU",
         "|draw A draw |pass A start A deleted |tick |draw |pass"},
        {"an effect returning -2 holds the one behind it, which is still drawn, until it finishes",
         [](GfxManager& list, Journal& j) {
             // A is before B, so A keeps being updated while B returns -2. C is behind B and is
             // not started or ticked until the pass in which B returns -1 and is deleted; C is
             // then started and updated in that same pass, yet drawn from the first draw on.
             list.AddEffect(Scripted(j, "A", true, {0}), false);
             list.AddEffect(Scripted(j, "B", true, {-2, -2, -1}), false);
             list.AddEffect(Scripted(j, "C", true, {0}), false);
         },
         "UTDUUT",
         "|pass A start A update B start B update |tick A tick B tick |draw A draw B draw C draw "
         "|pass A update B update |pass A update B update B deleted C start C update |tick A tick C tick"},
        {"a started effect held behind a new front effect is ticked but not updated",
         [](GfxManager& list, Journal& j) {
             // This update starts A before Play, so "A start A update" precede "|pass". F is put
             // in front and returns -2, so from then on A is only ticked, after F in list order.
             list.AddEffect(Scripted(j, "A", true, {0}), false);
             list.UpdateEffects();
             list.AddEffect(Scripted(j, "F", true, {-2}), true);
         },
         "UT", "A start A update |pass F start F update |tick F tick A tick"},
        {"an effect appended during a pass is reached in it, one put in front in the next",
         [](GfxManager& list, Journal& j) {
             // The hook fires inside A's first update. Back, appended, is started and updated
             // later in that same pass; Front, put in front, is first reached in the next pass,
             // ahead of A.
             list.AddEffect(Scripted(j, "A", true, {0},
                                     [&list, &j] {
                                         list.AddEffect(Scripted(j, "Back", true, {0}), false);
                                         list.AddEffect(Scripted(j, "Front", true, {0}), true);
                                     }),
                            false);
         },
         "UU", "|pass A start A update Back start Back update |pass Front start Front update A update Back update"},
        {"the list is empty only after the pass that deletes its last effect",
         [](GfxManager& list, Journal& j) {
             // The first update returns 0 and the second -1; IsEmpty only turns true after the
             // pass that deletes A.
             list.AddEffect(Scripted(j, "A", true, {0, -1}), false);
         },
         "UEUE", "|pass A start A update |not empty |pass A update A deleted |empty"},
        {"clearing from inside a pass deletes every effect once that update has returned",
         [](GfxManager& list, Journal& j) {
             // B's hook clears the list, and "cleared" is journalled before any deletion, so the
             // clear waits until B's update returns. A, B and the unstarted C are then deleted in
             // list order. N, added after the clear, survives and is started and updated in that
             // same pass.
             list.AddEffect(Scripted(j, "A", true, {0}), false);
             list.AddEffect(Scripted(j, "B", true, {0},
                                     [&list, &j] {
                                         list.Clear();
                                         j.push_back("cleared");
                                         list.AddEffect(Scripted(j, "N", true, {0}), false);
                                     }),
                            false);
             list.AddEffect(Scripted(j, "C", true, {0}), false);
         },
         "UEDU",
         "|pass A start A update B start B update cleared A deleted B deleted C deleted N start N update "
         "|not empty |draw N draw |pass N update"},
    };
    // SCOPED_TRACE tags any failure with the case name. The list lives in an inner block, so
    // effects still in it are deleted into a live journal when it ends; those entries are not
    // compared.
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        {
            GfxManager list;
            c.setUp(list, journal);
            EXPECT_EQ(Play(list, journal, c.steps), c.expected);
        }
        journal.clear();
    }
}

TEST(GfxManagerTest, ClearDeletesEveryEffectAndTheListTakesNewOnes)
{
    Journal journal;
    GfxManager list;
    // Clearing an empty list is allowed and leaves it empty.
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    list.AddEffect(Scripted(journal, "A", true, {0}), false);
    list.AddEffect(Scripted(journal, "B", true, {0}), true);
    // A null effect is accepted too; after the clear the journal holds only the two real deletions
    // and the list reports empty.
    list.AddEffect(nullptr, false);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(journal, (Journal{"B deleted", "A deleted"}));
    // After a clear the list takes new effects. C returns -1 from its first update, so start,
    // update and deletion all happen in one pass.
    list.AddEffect(Scripted(journal, "C", true, {-1}), false);
    EXPECT_FALSE(list.IsEmpty());
    list.UpdateEffects();
    EXPECT_EQ(journal, (Journal{"B deleted", "A deleted", "C start", "C update", "C deleted"}));
}
