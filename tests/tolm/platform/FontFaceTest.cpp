// Installed fonts: names resolved to DejaVu (a dependency of the build), metrics from the font's own
// line extents, and glyph coverage plain and outlined. The DejaVu Sans figures (2048 units per em,
// Windows ascent 1901 and descent 483) were read from the font file's OS/2 table by a separate script.
#include "platform/FontFace.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Sets only family, size and weight; every other field keeps FontRequest's defaults.
FontRequest Request(const std::string& family, int pixels, bool bold = false)
{
    FontRequest request;
    request.family = family;
    request.pixelHeight = pixels;
    request.bold = bold;
    return request;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size check comes first, so compare never starts before the beginning of the text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Counts every pixel with any coverage at all, so faint antialiased edges count as well as solid
// ones.
int CoveredPixels(const GlyphBitmap& glyph)
{
    int count = 0;
    for (uint8_t coverage : glyph.coverage) {
        count += coverage != 0;
    }
    return count;
}

// Installed families resolve to their regular or bold file. Families that are not installed, even
// a made-up one, still open some file rather than failing.
TEST(FontFaceTest, FamilyNamesResolveToInstalledFiles)
{
    auto regular = FontFace::Open(Request("DejaVu Sans", 13));
    ASSERT_NE(regular, nullptr);
    EXPECT_TRUE(EndsWith(regular->GetFilePath(), "DejaVuSans.ttf")) << regular->GetFilePath();
    auto bold = FontFace::Open(Request("DejaVu Sans", 13, true));
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(EndsWith(bold->GetFilePath(), "DejaVuSans-Bold.ttf")) << bold->GetFilePath();
    for (const char* family : {"Arial", "Tahoma", "Arial Unicode MS", "No Such Family At All"}) {
        auto font = FontFace::Open(Request(family, 13));
        ASSERT_NE(font, nullptr) << family;
        EXPECT_FALSE(font->GetFilePath().empty());
    }
}

// A size of zero or below opens nothing and sets the reason to empty, since no font was asked for
// rather than one being refused.
TEST(FontFaceTest, NoSizeNoFont)
{
    EXPECT_EQ(FontFace::Open(Request("DejaVu Sans", 0)), nullptr);
    EXPECT_EQ(FontFace::Open(Request("DejaVu Sans", -13)), nullptr);
    std::string whyNot = "(not set)";
    EXPECT_EQ(FontFace::Open(Request("DejaVu Sans", 0), &whyNot), nullptr);
    EXPECT_EQ(whyNot, "") << "no size asks for no font";
}

// The colour emoji font (fonts-noto-color-emoji) holds pictures of fixed sizes and no outlines.
TEST(FontFaceTest, AFontOfBitmapsOnlyIsRefusedWithItsReason)
{
    // The refusal reason starts with the absolute path of the font file, and a later successful
    // open clears it.
    std::string whyNot;
    EXPECT_EQ(FontFace::Open(Request("Noto Color Emoji", 13), &whyNot), nullptr);
    EXPECT_EQ(whyNot.rfind("/", 0), 0u) << whyNot;
    EXPECT_TRUE(EndsWith(whyNot, "/NotoColorEmoji.ttf has no outlines, only colour bitmaps, so no text is drawn in it"))
        << whyNot;
    EXPECT_NE(FontFace::Open(Request("DejaVu Sans", 13), &whyNot), nullptr);
    EXPECT_EQ(whyNot, "");
}

TEST(FontFaceTest, AscentAndDescentAreTheLineExtentsRounded)
{
    struct Case
    {
        int pixels;
        int ascent;
        int descent;
    } cases[] = {
        // 1901 x 11 / 2048 = 10.21, 483 x 11 / 2048 = 2.59; and so on.
        {11, 10, 3},
        {13, 12, 3},
        {19, 18, 4},
        {40, 37, 9},
    };
    // For example, 1901 x 13 / 2048 = 12.07 and 483 x 13 / 2048 = 3.07, rounding to 12 and 3. At
    // 19 pixels the values 17.64 and 4.48 give 18 and 4, and at 40 pixels 37.13 and 9.43 give 37
    // and 9.
    for (const Case& c : cases) {
        auto font = FontFace::Open(Request("DejaVu Sans", c.pixels));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetAscent(), c.ascent) << c.pixels;
        EXPECT_EQ(font->GetDescent(), c.descent) << c.pixels;
        EXPECT_GE(font->GetUnderlinePosition(), 1);
        EXPECT_GE(font->GetUnderlineThickness(), 1);
    }
}

TEST(FontFaceTest, GlyphsCarryCoverageAndAdvance)
{
    auto font = FontFace::Open(Request("DejaVu Sans", 20));
    ASSERT_NE(font, nullptr);
    // At 20 pixels the 'l' has its top 13 to 19 pixels above the baseline. The space advances but
    // covers nothing, and coverage always holds width x height bytes.
    GlyphBitmap letter = font->RenderGlyph(U'l');
    EXPECT_GT(letter.advance, 0);
    EXPECT_GT(CoveredPixels(letter), 0);
    EXPECT_EQ(letter.coverage.size(), std::size_t(letter.width * letter.height));
    // An 'l' stands on the baseline and reaches about the ascender's height.
    EXPECT_GE(letter.top, 13);
    EXPECT_LE(letter.top, 19);
    GlyphBitmap space = font->RenderGlyph(U' ');
    EXPECT_GT(space.advance, 0);
    EXPECT_EQ(CoveredPixels(space), 0);
    GlyphBitmap euro = font->RenderGlyph(U'\u20AC');
    EXPECT_GT(CoveredPixels(euro), 0);
    EXPECT_GT(font->RenderGlyph(U'W').advance, font->RenderGlyph(U'i').advance);
}

TEST(FontFaceTest, OutlineWidensTheGlyphByItsRadius)
{
    // Hinting is off here. A radius of 3 widens the glyph by 5 to 8 pixels in all, raises its top
    // and moves its left edge out by at least 2, yet leaves the advance unchanged so outlined text
    // keeps its spacing.
    FontRequest request = Request("DejaVu Sans", 40);
    request.hinted = false;
    auto font = FontFace::Open(request);
    ASSERT_NE(font, nullptr);
    GlyphBitmap plain = font->RenderGlyph(U'O');
    GlyphBitmap outlined = font->RenderGlyph(U'O', 3);
    EXPECT_GE(outlined.width, plain.width + 5);
    EXPECT_LE(outlined.width, plain.width + 8);
    EXPECT_GE(outlined.top, plain.top + 2);
    EXPECT_LE(outlined.left, plain.left - 2);
    EXPECT_EQ(outlined.advance, plain.advance);
}

TEST(FontFaceTest, PairsKern)
{
    // The pair A, V is pulled together with a negative kerning, while l, l gets none.
    auto font = FontFace::Open(Request("DejaVu Sans", 40));
    ASSERT_NE(font, nullptr);
    EXPECT_LT(font->GetKerning(U'A', U'V'), 0);
    EXPECT_EQ(font->GetKerning(U'l', U'l'), 0);
}

} // namespace
