// Text through the drawing context: colour codes and justification of one line, word wrap, the height
// a wrapped text takes, and what happens without a font. A fixed-width font records what it is asked
// to draw, so the expected positions follow from the character widths by hand.
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace Tolm;

namespace {

// One recorded DrawString call. The colour is packed with alpha in the top byte, and the defaulted
// == lets whole call lists be compared.
struct DrawCall
{
    int x;
    int y;
    std::string text;
    uint32_t colour;

    bool operator==(const DrawCall&) const = default;
};

// Gives gtest a readable printout of a mismatched call, with the colour in hex.
std::ostream& operator<<(std::ostream& out, const DrawCall& call)
{
    return out << "{" << call.x << ", " << call.y << ", \"" << call.text << "\", 0x" << std::hex << call.colour
               << std::dec << "}";
}

// Every character is 10 pixels wide unless the tables say otherwise. Ascent 10, padding 1, height 14.
class RecordingFont : public Font
{
public:
    // Calls are appended in the order the context asks the font to draw them.
    std::vector<DrawCall> calls;
    std::map<char, int> widths;
    // Added to the second character's width when it follows the first.
    std::map<std::pair<char, char>, int> kerning;

    RecordingFont()
    {
        // With height 14 and ascent 10, the descent is 4. The wrap tests build their expected
        // baselines and heights from these numbers.
        ascent = 10;
        ascentPadding = 1;
        height = 14;
    }

    int CharWidth(char c) override
    {
        auto found = widths.find(c);
        return found == widths.end() ? 10 : found->second;
    }

    // The first character is measured with previous 0 by StringWidth, so it matches no ordinary
    // pair.
    int CharWidthKerned(char c, char previous) override
    {
        auto found = kerning.find({previous, c});
        return CharWidth(c) + (found == kerning.end() ? 0 : found->second);
    }

    int StringWidth(const std::string& text) override
    {
        int sum = 0;
        char previous = 0;
        for (char c : text) {
            sum += CharWidthKerned(c, previous);
            previous = c;
        }
        return sum;
    }

    // Only records the call; the context and clip rectangle passed in are ignored.
    void DrawString(Graphics&, int x, int y, const std::string& text, const Color& color, const Rect&) override
    {
        calls.push_back({x, y, text, color.ToPacked()});
    }

    // The copy carries the recorded calls and both width tables along with the metrics.
    std::unique_ptr<Font> Clone() override { return std::make_unique<RecordingFont>(*this); }
};

// This is the packed value that SetColor(Color(0, 0, 255)) in the fixture produces.
constexpr uint32_t kBlue = 0xFF0000FF;

class TextLayoutTest : public ::testing::Test
{
protected:
    RecordingFont font;
    Image target;
    // Declared after target, so target is constructed before the context that points at it.
    Graphics g{&target};

    void SetUp() override
    {
        // The size is set before ResetClip, and the clip test below intersects with the clip that
        // results.
        target.width = 800;
        target.height = 600;
        g.ResetClip();
        g.SetFont(&font);
        g.SetColor(Color(0, 0, 255));
    }
};

struct LineCase
{
    const char* name;
    std::string text;
    bool colorCodes;
    std::vector<DrawCall> drawn;
    int width;
};

TEST_F(TextLayoutTest, LineInterpretsColourCodes)
{
    // Each character is 10 wide. "a^^b" draws "a^b", 30 wide. "red^FF0000^ text" draws "red" (30),
    // then " text" from x 30, for 80 in all. In "^00FF00Xb" the X after the six digits is not
    // checked, and an empty blue segment still comes first. In "ab^FF" a code too short to
    // complete stops the line after "ab".
    const std::vector<LineCase> cases = {
        {"DoubleCaretIsOneCaret", "a^^b", true, {{0, 50, "a^b", kBlue}}, 30},
        {"CodesOffDrawTheCarets", "a^^b", false, {{0, 50, "a^^b", kBlue}}, 40},
        {"CodeSwitchesColour", "red^FF0000^ text", true, {{0, 50, "red", kBlue}, {30, 50, " text", 0xFFFF0000}}, 80},
        {"LowerCaseDigits", "a^ff8000^b", true, {{0, 50, "a", kBlue}, {10, 50, "b", 0xFFFF8000}}, 20},
        {"OtherCharactersCountAsZero", "a^GG00x0^b", true, {{0, 50, "a", kBlue}, {10, 50, "b", 0xFF000000}}, 20},
        {"EighthCharacterIsNotChecked", "^00FF00Xb", true, {{0, 50, "", kBlue}, {0, 50, "b", 0xFF00FF00}}, 10},
        {"EmptySegmentsAreDrawnToo",
         "a^FF0000^^00FF00^b",
         true,
         {{0, 50, "a", kBlue}, {10, 50, "", 0xFFFF0000}, {10, 50, "b", 0xFF00FF00}},
         20},
        {"CaretOStartsBlack", "a^o12345^b", true, {{0, 50, "a", kBlue}, {10, 50, "b", 0xFF000000}}, 20},
        {"ShortCodeEndsTheLine", "ab^FF", true, {{0, 50, "ab", kBlue}}, 20},
        {"OldColourCodeGoesBack",
         "^FF0000^a^oldclr^b",
         true,
         {{0, 50, "", kBlue}, {0, 50, "a", 0xFFFF0000}, {10, 50, "b", kBlue}},
         20},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        font.calls.clear();
        // The colour is reset for every case because a code leaves its colour on the context.
        g.SetColor(Color(0, 0, 255));
        g.colorCodes = c.colorCodes;
        // The arguments are text, x, baseline y, width and justification; -1 means left. The
        // return value is the width of the characters drawn.
        EXPECT_EQ(g.DrawTextLine(c.text, 0, 50, 500, -1), c.width);
        EXPECT_EQ(font.calls, c.drawn);
    }
}

TEST_F(TextLayoutTest, LineLeavesTheLastCodesColour)
{
    g.DrawTextLine("a^00FF00^b", 0, 0, 100, -1);
    EXPECT_EQ(g.GetColor().ToPacked(), 0xFF00FF00u);
}

TEST_F(TextLayoutTest, MeasuringALineDrawsNothingAndKeepsTheColour)
{
    // With the extra false the line is only measured: 40 is the width of the four visible
    // characters, and the codes add nothing.
    EXPECT_EQ(g.DrawTextLine("ab^FF0000^cd", 0, 0, 100, 0, false), 40);
    EXPECT_TRUE(font.calls.empty());
    EXPECT_EQ(g.GetColor().ToPacked(), kBlue);
}

TEST_F(TextLayoutTest, LineDrawsOnlyItsStartAndLength)
{
    // Start 2 and length 3 give "cde" (30). A length of 99 running past the end is cut to "ef"
    // (20).
    EXPECT_EQ(g.DrawTextLine("abcdef", 5, 7, 100, -1, true, 2, 3), 30);
    EXPECT_EQ(font.calls, (std::vector<DrawCall>{{5, 7, "cde", kBlue}}));
    font.calls.clear();
    EXPECT_EQ(g.DrawTextLine("abcdef", 5, 7, 100, -1, true, 4, 99), 20);
    EXPECT_EQ(font.calls, (std::vector<DrawCall>{{5, 7, "ef", kBlue}}));
}

TEST_F(TextLayoutTest, LineIsJustifiedInItsWidth)
{
    // With 'M' 31 wide in a width of 100, 69 pixels are left over. Centring moves the line by 69 /
    // 2 = 34, and right alignment moves it by the full 69. With width -1, centring moves it left
    // of x by 16.
    font.widths['M'] = 31;
    struct Case
    {
        const char* name;
        int width;
        int justification;
        int x;
    } cases[] = {
        {"CentredMovesRightByHalfTheRest", 100, 0, 10 + 34},
        {"RightAlignedEndsAtTheWidth", 100, 1, 10 + 69},
        {"LeftAlignedStaysPut", 100, -1, 10},
        {"AnyOtherValueIsLeft", 100, 7, 10},
        {"CentredOnXWithWidthMinusOne", -1, 0, 10 - 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        font.calls.clear();
        EXPECT_EQ(g.DrawTextLine("M", 10, 0, c.width, c.justification), 31);
        ASSERT_EQ(font.calls.size(), 1u);
        EXPECT_EQ(font.calls[0].x, c.x);
    }
}

TEST_F(TextLayoutTest, CodeKeepsTheAlphaAndAppliesTheMultiplierAgain)
{
    // The multiplier turns alpha 200 into 100 as the colour is set. The code's red keeps that 100,
    // and the multiplier is applied again, giving 50 = 0x32.
    g.SetAlphaMultiplier(0.5f);
    g.SetColor(Color(0, 0, 255, 200));
    EXPECT_EQ(g.GetColor().alpha, 100);
    g.DrawTextLine("a^FF0000^b", 0, 0, 100, -1);
    EXPECT_EQ(font.calls.back().colour, 0x32FF0000u);
}

struct WrapCase
{
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> lines;
    int height;
    int maxWidth;
    int lastLineWidth;
};

// Lines are 14 apart, the first baseline at ascent - padding = 9 below the rectangle's top; the height
// is the last baseline plus the descent, 4.
TEST_F(TextLayoutTest, WrappedTextBreaksAtSpacesNewlinesAndInsideLongWords)
{
    // Heights follow 9 + 14 * (lines - 1) + 4: one line is 13, two are 27, three are 41. In "aaa
    // bbb ccc" at width 50, "aaa b" is exactly 50 and fits, "aaa bb" would be 60, so the break
    // falls at the space.
    const std::vector<WrapCase> cases = {
        // The widest line counts the characters walked past the break, up to the one that did not fit.
        {"BreaksAtTheLastSpace", "aaa bbb ccc", 50, {"aaa", "bbb", "ccc"}, 41, 60, 30},
        // The line keeps the spaces before the break point; those after it are skipped.
        {"SpacesAfterABreakAreSkipped", "aaa    bb", 50, {"aaa  ", "bb"}, 27, 60, 20},
        {"LongWordIsBrokenInside", "abcdefghijkl", 50, {"abcde", "fghij", "kl"}, 41, 50, 20},
        {"OneCharacterPerLineAtLeast", "abc", 5, {"a", "b", "c"}, 41, 10, 10},
        {"NewlineBreaks", "ab\ncd", 100, {"ab", "cd"}, 27, 111, 20},
        {"TrailingNewlineAddsALine", "ab\n", 100, {"ab"}, 27, 111, 0},
        {"EverythingFits", "ab cd", 100, {"ab cd"}, 13, 50, 50},
        {"CodesTakeNoWidth", "aa^FF0000^aaa", 50, {"aaaaa"}, 13, 50, 50},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        font.calls.clear();
        int maxWidth = -1;
        int lastLineWidth = 0;
        // The rectangle's top-left is (20, 30). The maxWidth and lastLineWidth outputs are checked
        // against the case's numbers.
        EXPECT_EQ(g.DrawWrappedText(Rect(20, 30, c.width, 100), c.text, -1, -1, &maxWidth, -1, &lastLineWidth),
                  c.height);
        EXPECT_EQ(maxWidth, c.maxWidth);
        EXPECT_EQ(lastLineWidth, c.lastLineWidth);
        std::vector<std::string> lines;
        int lineIndex = -1;
        int lastY = -1;
        // Calls at one baseline are colour segments of the same line and are joined. A new
        // baseline starts the next line, which must begin at x 20 and sit 14 below the previous
        // one.
        for (const DrawCall& call : font.calls) {
            if (call.y != lastY) {
                EXPECT_EQ(call.y, 30 + 9 + 14 * ++lineIndex);
                EXPECT_EQ(call.x, 20);
                lines.emplace_back();
                lastY = call.y;
            }
            lines.back() += call.text;
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(TextLayoutTest, WrappedTextMeasuresKernedPairs)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::pair<char, char> pair;
        int kerning;
        std::vector<std::string> lines;
        int maxWidth;
    } cases[] = {
        // 60 without kerning; three A-V pairs closer by 5 leave 45, which fits in 50.
        {"CloserPairsFit", "AVAVAV", {'A', 'V'}, -5, {"AVAVAV"}, 45},
        // 40 without kerning; the V-A pair wider by 15 puts the last V at 55, past 50.
        {"WiderPairsBreak", "AVAV", {'V', 'A'}, 15, {"AVA", "V"}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        font.calls.clear();
        // The kerning table is replaced, not added to, so one case's pair does not carry into the
        // next.
        font.kerning = {{c.pair, c.kerning}};
        int maxWidth = 0;
        g.DrawWrappedText(Rect(0, 0, 50, 100), c.text, -1, -1, &maxWidth);
        std::vector<std::string> lines;
        for (const DrawCall& call : font.calls) {
            lines.push_back(call.text);
        }
        EXPECT_EQ(lines, c.lines);
        // In "AVAV" the first line "AVA" measures 10 + 10 + 25 = 45, which is the widest line
        // reported.
        EXPECT_EQ(maxWidth, c.maxWidth);
    }
}

// A line wholly past the count is still a line: it is drawn empty.
TEST_F(TextLayoutTest, WrappedTextDrawsOnlyTheCountButLaysOutEverything)
{
    // The first five characters are "aaa b", with the space falling at the break, so only "aaa"
    // and "b" are drawn. The third line is still laid out, and the height stays 41.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 50, 100), "aaa bbb ccc", -1, -1, nullptr, 5), 41);
    EXPECT_EQ(font.calls, (std::vector<DrawCall>{{0, 9, "aaa", kBlue}, {0, 23, "b", kBlue}, {0, 37, "", kBlue}}));
}

TEST_F(TextLayoutTest, WrappedTextStartsAtTheGivenLastLineWidth)
{
    int lastLineWidth = 30;
    // The first line starts 30 in, so "ab" ends at 50. " cd" would overrun, so "cd" wraps to x 0
    // on a second line (height 27), and its 20 is written back.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 50, 100), "ab cd", -1, -1, nullptr, -1, &lastLineWidth), 27);
    EXPECT_EQ(font.calls, (std::vector<DrawCall>{{30, 9, "ab", kBlue}, {0, 23, "cd", kBlue}}));
    EXPECT_EQ(lastLineWidth, 20);
}

TEST_F(TextLayoutTest, WrappedLinesAreCentredInTheRectangle)
{
    // "aaa b" is exactly 50 wide in a 50-wide rectangle, so centring leaves x at 0.
    g.DrawWrappedText(Rect(0, 0, 50, 100), "aaa b", -1, 0);
    EXPECT_EQ(font.calls, (std::vector<DrawCall>{{0, 9, "aaa b", kBlue}}));
    font.calls.clear();
    // With line spacing 20 the baselines are 9 and 29. In a width of 40, "aaa" (30) is centred at
    // 5 and "b" (10) at 15.
    g.DrawWrappedText(Rect(0, 0, 40, 100), "aaa b", 20, 0);
    EXPECT_EQ(font.calls, (std::vector<DrawCall>{{5, 9, "aaa", kBlue}, {15, 29, "b", kBlue}}));
}

TEST_F(TextLayoutTest, WrappedLinesOutsideTheClipAreSkipped)
{
    g.IntersectClip(0, 20, 800, 10);
    g.DrawWrappedText(Rect(0, 0, 30, 100), "aa bb cc dd", -1, -1);
    // Baselines 9, 23, 37, 51: a line is drawn while its baseline lies in [20, 20 + 10 + 14).
    EXPECT_EQ(font.calls, (std::vector<DrawCall>{{0, 23, "bb", kBlue}, {0, 37, "cc", kBlue}, {0, 51, "dd", kBlue}}));
}

TEST_F(TextLayoutTest, WrappedTextGoesBackToItsColourAfterCodes)
{
    // The red set on the first line carries into the second line's leading empty segment until
    // ^oldclr^ brings back blue. After the call the context is blue again.
    g.DrawWrappedText(Rect(0, 0, 30, 100), "^FF0000^aa ^oldclr^bb", -1, -1);
    EXPECT_EQ(font.calls,
              (std::vector<DrawCall>{
                  {0, 9, "", kBlue}, {0, 9, "aa", 0xFFFF0000}, {0, 23, "", 0xFFFF0000}, {0, 23, "bb", kBlue}}));
    EXPECT_EQ(g.GetColor().ToPacked(), kBlue);
}

TEST_F(TextLayoutTest, WrappedTextRestoresWithTheMultiplierAppliedAgain)
{
    g.SetAlphaMultiplier(0.5f);
    g.SetColor(Color(0, 0, 255, 200));
    // The restored blue comes back through SetColor with alpha 100, so it is halved again to 0x32,
    // the same as the code's red.
    g.DrawWrappedText(Rect(0, 0, 100, 100), "a^FF0000^b", -1, -1);
    EXPECT_EQ(font.calls.back().colour, 0x32FF0000u);
    EXPECT_EQ(g.GetColor().ToPacked(), 0x320000FFu);
}

TEST_F(TextLayoutTest, MeasuredHeightOfOneLineIsAscentLessPaddingPlusDescent)
{
    EXPECT_EQ(g.MeasureWrappedTextHeight(500, "one line"), 10 - 1 + 4);
    int maxWidth = 0;
    EXPECT_EQ(g.MeasureWrappedTextHeight(50, "aaa bbb ccc", -1, &maxWidth), 41);
    EXPECT_EQ(maxWidth, 60);
    // A line spacing of 20 for three lines gives 9 + 2 * 20 + 4 = 53.
    EXPECT_EQ(g.MeasureWrappedTextHeight(50, "aaa bbb ccc", 20), 9 + 40 + 4);
}

TEST_F(TextLayoutTest, WithoutAFontTextDrawsAndMeasuresNothing)
{
    // With no font set, every call below must draw nothing and return 0.
    g.SetFont(nullptr);
    g.DrawString("text", 0, 0);
    EXPECT_EQ(g.DrawTextLine("text", 0, 0, 100, 0), 0);
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 100, 100), "text"), 0);
    EXPECT_EQ(g.MeasureWrappedTextHeight(100, "text"), 0);
    EXPECT_TRUE(font.calls.empty());
}

TEST_F(TextLayoutTest, DrawStringHandsTheContextsColourAndPositionToTheFont)
{
    g.DrawString("hi", 3, 4);
    EXPECT_EQ(font.calls, (std::vector<DrawCall>{{3, 4, "hi", kBlue}}));
}

TEST(FontTest, MetricsFollowFromTheFourFields)
{
    RecordingFont font;
    font.ascent = 11;
    font.height = 14;
    // The descent is height minus ascent (14 - 11 = 3). The line spacing is the height plus
    // lineSpacingOffset.
    EXPECT_EQ(font.GetDescent(), 3);
    EXPECT_EQ(font.GetLineSpacing(), 14);
    font.lineSpacingOffset = 3;
    EXPECT_EQ(font.GetLineSpacing(), 17);
    EXPECT_EQ(font.GetLineSpacingOffset(), 3);
    // No kerning pairs are set, so the kerned width equals the plain width of 10.
    EXPECT_EQ(font.CharWidthKerned('a', 'b'), 10);
}

} // namespace
