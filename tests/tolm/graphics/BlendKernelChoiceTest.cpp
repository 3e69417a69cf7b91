// The choice of a kernel per operation by measured times, with the times given by hand: the plain
// version and the SSE2 one, which every x86-64 processor runs, stand for a narrow and a wide set.
#include "graphics/BlendKernelChoice.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace Tolm;

namespace {

const BlendKernelOperation& OperationNamed(const std::string& name)
{
    for (const BlendKernelOperation& operation : BlendKernelOperations()) {
        if (name == operation.name) {
            return operation;
        }
    }
    throw std::invalid_argument(name);
}

class BlendKernelChoiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!Sse2BlendKernels()) {
            GTEST_SKIP() << "no SSE2 kernels on this processor";
        }
        sets = {&ScalarBlendKernels(), Sse2BlendKernels()};
    }

    // Rounds of times per operation for the plain and the SSE2 set; operations not named take 10 and 10.
    struct Times
    {
        std::vector<double> plain;
        std::vector<double> sse2;
    };

    BlendKernels Compose(const std::map<std::string, Times>& times, int rounds)
    {
        std::map<std::string, int> calls;
        return ComposeQuickest(
            sets,
            [&](const BlendKernelOperation& operation, const BlendKernels& set) {
                auto found = times.find(operation.name);
                if (found == times.end()) {
                    return 10.0;
                }
                bool plain = &set == &ScalarBlendKernels();
                const std::vector<double>& list = plain ? found->second.plain : found->second.sse2;
                int& call = calls[std::string(operation.name) + set.name];
                return list[std::size_t(call++) % list.size()];
            },
            rounds);
    }

    std::vector<const BlendKernels*> sets;
};

TEST_F(BlendKernelChoiceTest, EachOperationTakesTheSetWithTheLeastTimeUnlessTheWidestIsWithinATwentieth)
{
    struct Case
    {
        const char* operation;
        Times times;
        const char* chosen;
    };
    const Case cases[] = {
        {"blendWhite", {{10}, {20}}, "scalar"},
        {"blendGrey", {{20}, {10}}, "sse2"},
        {"blitOntoOpaque", {{9.6}, {10}}, "sse2"},
        {"addWhite", {{9.4}, {10}}, "scalar"},
        // The least of the rounds counts, wherever it falls.
        {"overBlend", {{50, 50, 9}, {10, 10, 10}}, "scalar"},
        {"stretchOver", {{9, 9, 9}, {30, 8, 30}}, "sse2"},
        // Any failed timing keeps the widest set.
        {"fillSurface32", {{1, 1, 1}, {10, 0, 10}}, "sse2"},
        {"fillSurface565", {{1, -1, 1}, {10, 10, 10}}, "sse2"},
    };
    std::map<std::string, Times> times;
    for (const Case& c : cases) {
        times[c.operation] = c.times;
    }
    BlendKernels composed = Compose(times, 3);
    EXPECT_STREQ(composed.name, "measured");
    for (const Case& c : cases) {
        EXPECT_STREQ(ChosenSetName(composed, OperationNamed(c.operation)), c.chosen) << c.operation;
    }
    EXPECT_STREQ(ChosenSetName(composed, OperationNamed("addTinted")), "sse2");
}

// Every set is timed once per round, in turn, so that a change of clock falls on all of them alike.
TEST_F(BlendKernelChoiceTest, SetsAreTimedInTurnRoundAfterRound)
{
    std::vector<std::string> order;
    ComposeQuickest(
        sets,
        [&](const BlendKernelOperation& operation, const BlendKernels& set) {
            if (std::string(operation.name) == "blendWhite") {
                order.push_back(set.name);
            }
            return 1.0;
        },
        3);
    EXPECT_EQ(order, (std::vector<std::string>{"scalar", "sse2", "scalar", "sse2", "scalar", "sse2"}));
}

TEST_F(BlendKernelChoiceTest, EveryOperationIsMeasuredAndCopiedFromTheChosenSet)
{
    std::map<std::string, Times> times;
    for (const BlendKernelOperation& operation : BlendKernelOperations()) {
        times[operation.name] = {{1}, {10}};
    }
    BlendKernels composed = Compose(times, 1);
    for (const BlendKernelOperation& operation : BlendKernelOperations()) {
        EXPECT_TRUE(operation.same(composed, ScalarBlendKernels())) << operation.name;
        EXPECT_FALSE(operation.same(composed, *Sse2BlendKernels())) << operation.name;
    }
    // Every field but the name is a kernel, and every kernel is measured.
    EXPECT_EQ(BlendKernelOperations().size(), (sizeof(BlendKernels) - sizeof(const char*)) / sizeof(void (*)()));
}

} // namespace
