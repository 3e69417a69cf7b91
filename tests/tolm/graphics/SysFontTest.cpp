// System fonts: the pixel size asked for a point size, metrics, copies without shadow and bold, the
// combination of the renderings over white and over black, and where and how the text is drawn.
#include "graphics/SysFont.h"

#include "app/TolmAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/FontFace.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace Tolm;

namespace {

TEST(SysFontTest, PointSizeBecomesTheCharacterHeightAtNinetySixDotsPerInch)
{
    struct Case
    {
        int points;
        int pixels;
    } cases[] = {
        // 10 x 96 / 72 = 13.33 and 8 x 96 / 72 = 10.67, to the nearest pixel.
        {10, 13}, {8, 11}, {9, 12}, {12, 16}, {14, 19},
    };
    // 12 x 96 / 72 = 16 exactly, and 14 x 96 / 72 = 18.67 rounds to 19.
    for (const Case& c : cases) {
        SysFont font("DejaVu Sans", c.points, false, false, false);
        ASSERT_NE(font.fontHandle, nullptr);
        EXPECT_EQ(font.fontHandle->GetRequest().pixelHeight, c.pixels) << c.points;
        // SysFontForApp with no application must reach the same pixel height as the constructor.
        std::unique_ptr<SysFont> forApp =
            SysFont::SysFontForApp(nullptr, "DejaVu Sans", c.points, 0, false, false, false);
        EXPECT_EQ(forApp->fontHandle->GetRequest().pixelHeight, c.pixels) << c.points;
    }
}

TEST(SysFontTest, MetricsAreTheFacesAscentAndCell)
{
    // These are DejaVu Sans at 13 pixels: height 15 is ascent 12 plus descent 3, and line spacing
    // equals the height.
    SysFont font("DejaVu Sans", 10, false, false, false);
    EXPECT_EQ(font.GetAscent(), 12);
    EXPECT_EQ(font.GetHeight(), 15);
    EXPECT_EQ(font.GetDescent(), 3);
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.GetLineSpacing(), 15);
    EXPECT_FALSE(font.shadow);
    EXPECT_FALSE(font.simulatedBold);
}

TEST(SysFontTest, CopyDrawsWithoutShadowOrSimulatedBold)
{
    // The first flag is true here, and the copy's request still reads bold. shadow and
    // simulatedBold, set by hand below, are not carried over.
    SysFont font("DejaVu Sans", 14, true, false, false);
    font.shadow = true;
    font.simulatedBold = true;
    std::unique_ptr<Font> clone = font.Clone();
    auto* copy = dynamic_cast<SysFont*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->shadow);
    EXPECT_FALSE(copy->simulatedBold);
    EXPECT_EQ(copy->GetAscent(), font.GetAscent());
    EXPECT_EQ(copy->GetHeight(), font.GetHeight());
    ASSERT_NE(copy->fontHandle, nullptr);
    // The copy opens a handle of its own rather than sharing the original's.
    EXPECT_NE(copy->fontHandle.get(), font.fontHandle.get());
    EXPECT_TRUE(copy->fontHandle->GetRequest().bold);
    EXPECT_EQ(copy->StringWidth("Copy"), font.StringWidth("Copy"));
}

TEST(SysFontTest, WidthIsTheSumOfTheCharacters)
{
    SysFont font("DejaVu Sans", 10, false, false, false);
    // Empty text measures 0.
    EXPECT_EQ(font.StringWidth(""), 0);
    EXPECT_EQ(font.StringWidth("ab"), font.CharWidth('a') + font.CharWidth('b'));
    EXPECT_GT(font.CharWidth('W'), font.CharWidth('i'));
    // Bytes 0x80 and 0xE9, above ASCII, still have a width.
    EXPECT_GT(font.CharWidth('\x80'), 0);
    EXPECT_GT(font.CharWidth('\xE9'), 0);
    // V followed by A measures as V alone, so no kerning pair is added.
    EXPECT_EQ(font.CharWidthKerned('V', 'A'), font.CharWidth('V'));
}

TEST(SysFontTest, FontThatCannotBeMadeMeasuresAndDrawsNothing)
{
    // At 0 points no handle is made; measuring, drawing and cloning must then all give nothing.
    SysFont font("DejaVu Sans", 0, false, false, false);
    EXPECT_EQ(font.fontHandle, nullptr);
    EXPECT_EQ(font.StringWidth("text"), 0);
    MemoryImage canvas;
    canvas.Create(10, 10);
    canvas.GetBits();
    Graphics g(&canvas);
    font.DrawString(g, 0, 5, "text", Color::White, g.clipRect);
    EXPECT_EQ(font.Clone()->StringWidth("text"), 0);
}

// An application whose error log is kept in memory, a line an entry.
class LoggingApp : public TolmAppBase
{
public:
    // Each call adds one entry.
    void WriteErrorLog(const std::string& text) override { errorLog.push_back(text); }

    std::vector<std::string> errorLog;
};

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size check comes first because text.size() - end.size() would wrap around as an unsigned
    // value when text is the shorter.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A colour emoji font holds pictures, no outlines: no text can be drawn in it, and the error log says so
// instead of the text going missing without a word. A font that opens says nothing.
TEST(SysFontTest, AFontWithoutOutlinesIsNamedInTheErrorLog)
{
    LoggingApp app;
    std::unique_ptr<SysFont> emoji = SysFont::SysFontForApp(&app, "Noto Color Emoji", 10, 0, false, false, false);
    EXPECT_EQ(emoji->fontHandle, nullptr);
    EXPECT_EQ(emoji->StringWidth("text"), 0);
    ASSERT_EQ(app.errorLog.size(), 1u);
    const std::string& line = app.errorLog[0];
    // rfind from position 0 can match only at the start, so this tests a prefix. The 13 pixels are
    // the 10 points asked for, and the directory between prefix and file name is left unchecked.
    EXPECT_EQ(line.rfind("Font \"Noto Color Emoji\" at 13 pixels: /", 0), 0u) << line;
    EXPECT_TRUE(EndsWith(line, "/NotoColorEmoji.ttf has no outlines, only colour bitmaps, so no text is drawn in it"))
        << line;

    // A font that opens and a font of size 0 each add no line.
    EXPECT_NE(SysFont::SysFontForApp(&app, "DejaVu Sans", 10, 0, false, false, false)->fontHandle, nullptr);
    EXPECT_EQ(SysFont::SysFontForApp(&app, "DejaVu Sans", 0, 0, false, false, false)->fontHandle, nullptr);
    EXPECT_EQ(app.errorLog.size(), 1u) << "a font that opens, or one of no size, is not logged";
}

TEST(SysFontTest, RenderingsOverWhiteAndBlackGiveColourAndAlpha)
{
    struct Case
    {
        const char* name;
        uint32_t overWhite;
        uint32_t overBlack;
        uint32_t combined;
    } cases[] = {
        {"SameOverBothIsOpaque", 0x123456, 0x123456, 0xFF123456},
        {"UntouchedIsClear", 0xFFFFFF, 0x000000, 0x00000000},
        {"FullyCoveredRed", 0xFF0000, 0xFF0000, 0xFFFF0000},
        {"HalfCoveredBlack", 0x808080, 0x000000, 0x7F000000},
        {"HalfCoveredRed", 0xFF7F7F, 0x800000, 0x80FF0000},
        {"SmallestChannelAlphaWins", 0xFFC080, 0x804000, 0x7FFF8000},
        {"TopByteIsIgnored", 0xABFFFFFF, 0xCD000000, 0x00000000},
    };
    // Each case's alpha is 255 minus the largest gap between the two renderings in any channel. In
    // HalfCoveredRed every gap is 127, giving 128. In SmallestChannelAlphaWins the gaps are 127,
    // 128 and 128, giving 127. Untouched has gaps of 255, giving alpha 0.
    for (const Case& c : cases) {
        EXPECT_EQ(SysFont::CombineRenderings(c.overWhite, c.overBlack), c.combined) << c.name;
    }
}

// Each test draws on a fresh 160 x 50 canvas, with the 14-point font set and the clip reset.
class SysFontDrawTest : public ::testing::Test
{
protected:
    SysFont font{"DejaVu Sans", 14, false, false, false};
    MemoryImage canvas;
    Graphics g{&canvas};

    void SetUp() override
    {
        canvas.Create(160, 50);
        canvas.GetBits();
        g.ResetClip();
        g.SetFont(&font);
    }

    // Rows are 160 pixels wide, matching the canvas made in SetUp.
    uint32_t Pixel(int x, int y) { return canvas.GetBits()[y * 160 + x]; }

    // The box holding every drawn pixel: left, top, right and bottom, inclusive; left > right when empty.
    Rect DrawnBox()
    {
        // These start values leave left 160 above right -1 when nothing is drawn, which
        // EmptyTextAndNullImageDrawNothing relies on.
        int left = 160, top = 50, right = -1, bottom = -1;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 160; ++x) {
                // Any pixel whose alpha is not zero counts as drawn.
                if (Pixel(x, y) >> 24 != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // The Rect's width and height fields carry the right and bottom edges, not sizes.
        return Rect(left, top, right, bottom);
    }
};

TEST_F(SysFontDrawTest, TextSitsOnTheBaselineInsideItsCell)
{
    // Text goes at x 10 with baseline 30. The right edge must stay before 10 plus the measured
    // width, and the lowest drawn row must be 28 or 29.
    g.SetColor(Color(200, 30, 0));
    g.DrawString("Hello", 10, 30);
    Rect box = DrawnBox();
    int width = font.StringWidth("Hello");
    EXPECT_GE(box.x, 10);
    EXPECT_LT(box.width, 10 + width);
    EXPECT_GE(box.y, 30 - font.GetAscent());
    // No descender in "Hello": nothing below the baseline.
    EXPECT_LT(box.height, 30);
    EXPECT_GE(box.height, 28);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 160; ++x) {
            uint32_t pixel = Pixel(x, y);
            // The blit onto the canvas may take one level off a channel.
            if (pixel >> 24 == 0xFF) {
                EXPECT_NEAR(int(pixel >> 16 & 0xFF), 200, 1) << x << "," << y;
                EXPECT_NEAR(int(pixel >> 8 & 0xFF), 30, 1) << x << "," << y;
                EXPECT_EQ(pixel & 0xFF, 0u) << x << "," << y;
            }
        }
    }
}

TEST_F(SysFontDrawTest, TranslationMovesTheText)
{
    g.DrawString("Hg", 10, 30);
    Rect first = DrawnBox();
    // Creating the canvas again gives the second drawing an empty canvas, so the box holds only
    // the moved text.
    canvas.Create(160, 50);
    canvas.GetBits();
    g.Translate(7, -4);
    g.DrawString("Hg", 10, 30);
    Rect moved = DrawnBox();
    // The right and bottom edges, kept in width and height, move by the same 7 and -4 as the left
    // and top.
    EXPECT_EQ(moved, Rect(first.x + 7, first.y - 4, first.width + 7, first.height - 4));
}

TEST_F(SysFontDrawTest, ColourAlphaIsIgnored)
{
    g.SetColor(Color(0, 0, 255, 0));
    g.DrawString("Blue", 5, 30);
    // Alpha 0 in the colour still draws: the box reaches at least column 5.
    EXPECT_GE(DrawnBox().width, 5);
}

TEST_F(SysFontDrawTest, ShadowIsBlackOnePixelDownRight)
{
    font.shadow = true;
    g.SetColor(Color(255, 255, 255));
    g.DrawString("I", 20, 30);
    // Looks for an opaque black pixel whose upper-left neighbour is opaque and near white, each
    // channel at least 0xF0. Both loops start at 1 so that neighbour is inside the canvas.
    bool blackBelowRight = false;
    for (int y = 1; y < 50; ++y) {
        for (int x = 1; x < 160; ++x) {
            uint32_t pixel = Pixel(x, y);
            uint32_t aboveLeft = Pixel(x - 1, y - 1);
            bool black = pixel >> 24 == 0xFF && (pixel & 0xFFFFFF) == 0;
            bool white = aboveLeft >> 24 == 0xFF && (aboveLeft & 0xF0F0F0) == 0xF0F0F0;
            if (black && white) {
                blackBelowRight = true;
            }
        }
    }
    EXPECT_TRUE(blackBelowRight);
}

TEST_F(SysFontDrawTest, UnderlineRunsUnderTheWholeText)
{
    SysFont underlined("DejaVu Sans", 14, false, false, true);
    g.SetFont(&underlined);
    g.SetColor(Color(0, 0, 0));
    g.DrawString("a b", 10, 30);
    int width = underlined.StringWidth("a b");
    bool fullRow = false;
    // Drawing in opaque black makes underline pixels exactly 0xFF000000. Rows are scanned from the
    // baseline down, stopping at the first row that is black across the whole measured width.
    for (int y = 30; y < 50 && !fullRow; ++y) {
        fullRow = true;
        for (int x = 10; x < 10 + width; ++x) {
            fullRow = fullRow && Pixel(x, y) == 0xFF000000;
        }
    }
    EXPECT_TRUE(fullRow);
}

TEST_F(SysFontDrawTest, EmptyTextAndNullImageDrawNothing)
{
    g.DrawString("", 10, 30);
    // Left greater than right, kept in x and width, means nothing was drawn.
    EXPECT_GT(DrawnBox().x, DrawnBox().width);
    // A Graphics with no image is given a font and asked to draw, with nothing to check
    // afterwards.
    Graphics nowhere;
    nowhere.SetFont(&font);
    nowhere.DrawString("text", 0, 10);
}

} // namespace

namespace {

// Fonts are made on the loading thread while the main thread draws with others.
TEST(SysFontThreadTest, FontsAreMadeOnOneThreadWhileAnotherDraws)
{
    // The drawing font and its width are made before the loader thread starts.
    SysFont drawing("DejaVu Sans", 12, false, false, false);
    int width = drawing.StringWidth("Loading");
    // The loader makes fonts from 6 to 29 points, setting the first flag on every even size.
    std::thread loader([] {
        for (int points = 6; points < 30; ++points) {
            SysFont made("DejaVu Sans", points, points % 2 == 0, false, false);
            EXPECT_GT(made.StringWidth("Loading"), 0);
        }
    });
    MemoryImage canvas;
    canvas.Create(100, 30);
    Graphics g(&canvas);
    g.SetFont(&drawing);
    for (int i = 0; i < 50; ++i) {
        g.DrawString("Loading", 0, 20);
        // Clone makes a new handle on this thread while the loader makes its own.
        EXPECT_EQ(drawing.Clone()->StringWidth("Loading"), width);
    }
    // The join must come before the thread object is destroyed, since destroying a joinable
    // std::thread calls std::terminate.
    loader.join();
}

} // namespace
