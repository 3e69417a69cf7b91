// The drawing context's image draws: for each draw and each state that matters (translation, scale, clip,
// tint, draw mode, stretch and filter switches), the destination operation it reaches and its arguments.
#include "core/Matrix.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/MemoryImageDisplay.h"
#include "graphics/MemoryImageRegistry.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace Tolm;

namespace {

// Formats with the stream's default six significant digits, so whole values print bare ("3", not
// "3.0") and 4.75 prints as "4.75", which is the form the expected strings use.
std::string Num(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Prints a rectangle as "x,y,width,height", the form every expected string uses for source,
// destination and clip rectangles.
std::string Describe(const Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// The leading "c" keeps the four colour channels apart from the neighbouring numbers, as in the
// White and Tinted constants below.
std::string Describe(const Color& c)
{
    return "c" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

// A null source is recorded as "none", which the triangle row with a null image expects to see.
std::string NameOf(const Image* image)
{
    return image ? image->name : "none";
}

// A destination that records the image operations the context sends it. It is a memory image, so that the
// display can be asked whether it draws on it in 3D.
class RecordingImage : public MemoryImage
{
public:
    // Each override appends one line, and every test compares the whole vector, so both the number
    // and the order of the calls are checked.
    std::vector<std::string> calls;

    // The 100 x 80 size becomes the context's starting clip, which is the clip the Whole constant
    // spells out.
    explicit RecordingImage(MemoryImageRegistry& registry) : MemoryImage(registry)
    {
        width = 100;
        height = 80;
    }

    // The integer blit takes no clip rectangle, so the context must cut the source rectangle
    // itself before calling; the expected source rectangles show that cut.
    void Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override
    {
        calls.push_back("Blit " + NameOf(source) + " at " + std::to_string(x) + "," + std::to_string(y) + " from " +
                        Describe(sourceRect) + " " + Describe(color) + " m" + std::to_string(drawMode));
    }
    void BlitMirror(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override
    {
        calls.push_back("BlitMirror " + NameOf(source) + " at " + std::to_string(x) + "," + std::to_string(y) +
                        " from " + Describe(sourceRect) + " " + Describe(color) + " m" + std::to_string(drawMode));
    }
    // Fractional draws pass the clip along instead of cutting the source, so their source
    // rectangles arrive whole.
    void BlitF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect, const Color& color,
               int drawMode) override
    {
        calls.push_back("BlitF " + NameOf(source) + " at " + Num(x) + "," + Num(y) + " from " + Describe(sourceRect) +
                        " clip " + Describe(clipRect) + " " + Describe(color) + " m" + std::to_string(drawMode));
    }
    void BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect, const Color& color,
                     int drawMode, double angle, float centerX, float centerY) override
    {
        calls.push_back("BlitRotated " + NameOf(source) + " at " + Num(x) + "," + Num(y) + " from " +
                        Describe(sourceRect) + " clip " + Describe(clipRect) + " " + Describe(color) + " m" +
                        std::to_string(drawMode) + " angle " + Num(angle) + " about " + Num(centerX) + "," +
                        Num(centerY));
    }
    void StretchBlit(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                     const Color& color, int drawMode, bool fast) override
    {
        calls.push_back("StretchBlit " + NameOf(source) + " to " + Describe(destRect) + " from " +
                        Describe(sourceRect) + " clip " + Describe(clipRect) + " " + Describe(color) + " m" +
                        std::to_string(drawMode) + (fast ? " fast" : " smooth"));
    }
    void StretchBlitMirror(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                           const Color& color, int drawMode, bool fast) override
    {
        calls.push_back("StretchBlitMirror " + NameOf(source) + " to " + Describe(destRect) + " from " +
                        Describe(sourceRect) + " clip " + Describe(clipRect) + " " + Describe(color) + " m" +
                        std::to_string(drawMode) + (fast ? " fast" : " smooth"));
    }
    // The matrix is printed fixed to four decimals so rotated entries compare as strings: 2 cos
    // 0.5 = 1.75517 prints as 1.7552 and 2 sin 0.5 = 0.95885 as 0.9589.
    void BlitMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clipRect, const Color& color,
                    int drawMode, const Rect& sourceRect, bool bilinear) override
    {
        std::ostringstream matrix;
        matrix << std::fixed << std::setprecision(4) << m.m00 << "," << m.m01 << "," << m.m02 << ";" << m.m10 << ","
               << m.m11 << "," << m.m12 << ";" << m.m20 << "," << m.m21 << "," << m.m22;
        calls.push_back("BlitMatrix " + NameOf(source) + " at " + Num(x) + "," + Num(y) + " [" + matrix.str() +
                        "] clip " + Describe(clipRect) + " " + Describe(color) + " m" + std::to_string(drawMode) +
                        " from " + Describe(sourceRect) + (bilinear ? " bilinear" : " nearest"));
    }
    // Only the first vertex's position and the last vertex's x are recorded; the last is
    // vertices[3 * triangleCount - 1], so two triangles read vertices[5].x = 6.
    void BlitTexturedTriangles(Image* source, const TexVertex* vertices, int triangleCount, const Rect& clipRect,
                               const Color& color, int drawMode, float offsetX, float offsetY, bool bilinear) override
    {
        std::string first = vertices ? Num(vertices[0].x) + "," + Num(vertices[0].y) : "-";
        std::string last = vertices && triangleCount > 0 ? Num(vertices[3 * triangleCount - 1].x) : "-";
        calls.push_back("BlitTexturedTriangles " + NameOf(source) + " x" + std::to_string(triangleCount) + " from " +
                        first + " to " + last + " clip " + Describe(clipRect) + " " + Describe(color) + " m" +
                        std::to_string(drawMode) + " offset " + Num(offsetX) + "," + Num(offsetY) +
                        (bilinear ? " bilinear" : " nearest"));
    }
};

// A display that draws in 3D onto one chosen image.
class Display3D : public MemoryImageDisplay
{
public:
    // IsCurrent3DDrawSurface compares addresses, so setting this to null leaves the display in 3D
    // mode while the destination stops being its surface.
    const MemoryImage* drawSurface = nullptr;

    bool Is3DMode() const override { return true; }
    bool IsCurrent3DDrawSurface(const MemoryImage& image) const override { return &image == drawSurface; }
    PixelFormat GetPixelFormat() const override { return PixelFormat::Argb8888(); }
    void RemoveImageTextures(MemoryImage&) override {}
    bool ReadBackTextures(MemoryImage&) override { return false; }
};

// Each test gets a fresh fixture, so the recorded calls never carry over from another test.
class GraphicsImageDrawTest : public testing::Test
{
protected:
    // The registry is declared before dest because dest's constructor takes it, and members are
    // built in declaration order.
    MemoryImageRegistry registry;
    RecordingImage dest{registry};
    // 20 x 10 in a grid of 4 columns and 2 rows: frames of 5 x 5.
    Image img;
    // The box has no grid; the tiled box tests cut its 30 x 30 into 10-pixel thirds.
    Image box;

    // The names set here are the ones NameOf writes into every recorded call.
    void SetUp() override
    {
        img.name = "img";
        img.width = 20;
        img.height = 10;
        img.numCols = 4;
        img.numRows = 2;
        box.name = "box";
        box.width = 30;
        box.height = 30;
    }
};

using Setup = std::function<void(Graphics&)>;
using Draw = std::function<void(Graphics&, Image& img)>;

// One table case. A null setup is skipped, draw runs on the fixture image, expected lists the
// recorded calls in order, and name labels a failure.
struct DispatchRow
{
    const char* name;
    Setup setup;
    Draw draw;
    std::vector<std::string> expected;
};

// Translation (3.5, 2.25), colour (10, 20, 30, 40) not applied to images, normal mode, clip the whole image.
void Shifted(Graphics& g)
{
    // The fractional translation separates the forms: integer draws truncate the translated
    // position, while float draws keep 3.5 and 2.25.
    g.TranslateF(3.5f, 2.25f);
    // Without tinting, images ignore this colour and carry opaque white, as the White constant
    // shows.
    g.SetColor(Color(10, 20, 30, 40));
}

// Tinting makes the context colour reach image draws, and the additive mode shows up as m1 in the
// Tinted constant.
void ShiftedTintedAdditive(Graphics& g)
{
    Shifted(g);
    g.SetTintImages(true);
    g.SetDrawMode(DrawModeAdditive);
}

const std::string White = "c255,255,255,255 m0";
const std::string Tinted = "c10,20,30,40 m1";
const std::string Whole = "clip 0,0,100,80";

Transform Translated(float x, float y)
{
    Transform t;
    t.Translate(x, y);
    return t;
}

Transform Turned(float tx, float ty, float radians, float px, float py)
{
    Transform t;
    t.Translate(tx, ty);
    t.Rotate(radians);
    t.Translate(px, py);
    return t;
}

Transform Scaled(float sx, float sy)
{
    Transform t;
    t.Scale(sx, sy);
    return t;
}

// Each row starts from a new context on the shared destination, so a row sees only the state its
// own setup builds.
const std::vector<DispatchRow> DispatchRows = {
    // Plain draws: (int)(-5 + 3.5) = -1 and (int)(-5 + 2.25) = -2; the clip (5, 4, 50, 50) cuts 6 and 6 away.
    {"imageUnscaledIsClippedToABlit",
     [](Graphics& g) {
         Shifted(g);
         // Assigning the clip directly replaces the default whole-image clip.
         g.clipRect = Rect(5, 4, 50, 50);
     },
     [](Graphics& g, Image& i) { g.DrawImage(&i, -5, -5); },
     {"Blit img at 5,4 from 6,6,14,4 " + White}},
    {"imageScaledIsStretchedDownwardsInPlaceAndUpwardsInSize",
     [](Graphics& g) {
         ShiftedTintedAdditive(g);
         g.SetFastStretch(true);
         // A scale of 0.5 turns the plain draw into a stretch, and the 20 x 10 image becomes 10 x
         // 5.
         g.SetScale(0.5f, 0.5f, 0, 0);
     },
     // tx = 6.5: floor((6 - 3.5) x 0.5) + 3.5 = 4.5; ty = 4.25: floor((4 - 2.25) x 0.5) + 2.25 = 2.25.
     [](Graphics& g, Image& i) { g.DrawImage(&i, 3, 2); },
     {"StretchBlit img to 4,2,10,5 from 0,0,20,10 " + Whole + " " + Tinted + " fast"}},
    {"partScaledByHalfAboutTheCornerTakesItsWidthUpwards",
     [](Graphics& g) { g.SetScale(0.5f, 0.5f, 0, 0); },
     [](Graphics& g, Image& i) { g.DrawImagePart(&i, 3, 0, Rect(0, 0, 3, 3)); },
     {"StretchBlit img to 1,0,2,2 from 0,0,3,3 " + Whole + " " + White + " smooth"}},
    {"partTintedAdditiveKeepsColourAndMode",
     ShiftedTintedAdditive,
     [](Graphics& g, Image& i) { g.DrawImagePart(&i, 0, 0, Rect(2, 3, 4, 5)); },
     {"Blit img at 3,2 from 2,3,4,5 " + Tinted}},
    {"partReachingPastTheImageOrBeforeItDrawsNothing",
     Shifted,
     [](Graphics& g, Image& i) {
         // The source (1, 0, 20, 10) ends at column 21 of a 20-wide image, so the part is refused
         // instead of cut; (0, 1, 5, 10) reaches row 11 of 10 the same way.
         g.DrawImagePart(&i, 0, 0, Rect(1, 0, 20, 10));
         g.DrawImagePart(&i, 0, 0, Rect(0, 1, 5, 10));
         // Negative source origins are refused as well.
         g.DrawImagePart(&i, 0, 0, Rect(-1, 0, 5, 5));
         g.DrawImagePart(&i, 0, 0, Rect(0, -1, 5, 5));
         // The mirrored form checks the same bound: 16 + 5 = 21 is past the 20 columns.
         g.DrawImagePartMirror(&i, 0, 0, Rect(16, 0, 5, 5), true);
     },
     {}},
    {"partOutsideTheClipDrawsNothing",
     Shifted,
     [](Graphics& g, Image& i) {
         // Column 200 plus the translation is beyond the 100-wide clip.
         g.DrawImage(&i, 200, 0);
         // The part spans rows -30 + 2.25 to about -23, entirely above the clip.
         g.DrawImagePartMirror(&i, 0, -30, Rect(0, 0, 5, 5), true);
     },
     {}},
    {"floatDrawsAddTheTranslationAndPassTheClip",
     ShiftedTintedAdditive,
     [](Graphics& g, Image& i) {
         // 1.25 + 3.5 = 4.75 and 2.5 + 2.25 = 4.75, with no truncation.
         g.DrawImageF(&i, 1.25f, 2.5f);
         // A part drawn at 0, 0 lands exactly on the translation, 3.5, 2.25.
         g.DrawImagePartF(&i, 0, 0, Rect(2, 3, 4, 5));
     },
     {"BlitF img at 4.75,4.75 from 0,0,20,10 " + Whole + " " + Tinted,
      "BlitF img at 3.5,2.25 from 2,3,4,5 " + Whole + " " + Tinted}},
    {"floatDrawsIgnoreTheScale",
     [](Graphics& g) { g.SetScale(2, 2, 0, 0); },
     [](Graphics& g, Image& i) { g.DrawImageF(&i, 1, 2); },
     {"BlitF img at 1,2 from 0,0,20,10 " + Whole + " " + White}},
    // The mirrored part of width 10 at -3: the right 3 source columns are cut, columns 0 to 6 land at 0.
    {"mirroredPartCutOnTheLeftLosesSourceColumnsOnTheRight",
     nullptr,
     [](Graphics& g, Image& i) { g.DrawImagePartMirror(&i, -3, 0, Rect(0, 0, 10, 5), true); },
     {"BlitMirror img at 0,0 from 0,0,7,5 " + White}},
    {"mirroredPartCutOnTheRightLosesSourceColumnsOnTheLeft",
     [](Graphics& g) {
         ShiftedTintedAdditive(g);
         g.clipRect = Rect(0, 0, 10, 80);
     },
     // At (int) 5.5 = 5 a 10-wide part keeps destination columns 5 to 9, which show source columns 11 down to 7.
     [](Graphics& g, Image& i) { g.DrawImagePartMirror(&i, 2, 1, Rect(2, 1, 10, 5), true); },
     {"BlitMirror img at 5,3 from 7,1,5,5 " + Tinted}},
    {"unmirroredPartIsAPlainPart",
     [](Graphics& g) { g.SetScale(2, 2, 0, 0); },
     [](Graphics& g, Image& i) { g.DrawImagePartMirror(&i, 1, 1, Rect(0, 0, 4, 4), false); },
     {"StretchBlit img to 2,2,8,8 from 0,0,4,4 " + Whole + " " + White + " smooth"}},
    {"stretchedDrawsAreTranslatedOnlyAndKeepTheFastSwitch",
     [](Graphics& g) {
         ShiftedTintedAdditive(g);
         g.SetFastStretch(true);
         // Stretched draws ignore the scale of 3 and only truncate the translation: (int)(10 +
         // 3.5) = 13 and (int)(20 + 2.25) = 22.
         g.SetScale(3, 3, 0, 0);
     },
     [](Graphics& g, Image& i) {
         // The plain stretch and the unmirrored stretched part reach the same StretchBlit.
         g.DrawImageStretched(&i, Rect(10, 20, 30, 40), Rect(1, 2, 3, 4));
         g.DrawImageStretchedPart(&i, Rect(10, 20, 30, 40), Rect(1, 2, 3, 4), false);
         g.DrawImageStretchedPart(&i, Rect(10, 20, 30, 40), Rect(1, 2, 3, 4), true);
     },
     {"StretchBlit img to 13,22,30,40 from 1,2,3,4 " + Whole + " " + Tinted + " fast",
      "StretchBlit img to 13,22,30,40 from 1,2,3,4 " + Whole + " " + Tinted + " fast",
      "StretchBlitMirror img to 13,22,30,40 from 1,2,3,4 " + Whole + " " + Tinted + " fast"}},
    {"rotatedDrawsTurnAboutTheGivenOrTheIntegerMiddle",
     ShiftedTintedAdditive,
     [](Graphics& g, Image& i) {
         // An explicit centre (3, 4) passes through unchanged; the position becomes 1 + 3.5 = 4.5
         // and 2 + 2.25 = 4.25.
         g.DrawImageRotatedF(&i, 1, 2, 0.5, 3, 4);
         Rect odd(0, 0, 11, 7);
         // Without a centre the 11 x 7 source turns about its integer middle, 11 / 2 = 5 and 7 / 2
         // = 3.
         g.DrawImageRotated(&i, 1, 2, 0.5, &odd);
         // The whole 20 x 10 image turns about 10, 5.
         g.DrawImageRotated(&i, 1, 2, -1);
         // The At form passes both its own centre (7, 8) and its source rectangle through
         // unchanged.
         g.DrawImageRotatedAt(&i, 1, 2, 0.5, 7, 8, Rect(1, 1, 5, 5));
     },
     {"BlitRotated img at 4.5,4.25 from 0,0,20,10 " + Whole + " " + Tinted + " angle 0.5 about 3,4",
      "BlitRotated img at 4.5,4.25 from 0,0,11,7 " + Whole + " " + Tinted + " angle 0.5 about 5,3",
      "BlitRotated img at 4.5,4.25 from 0,0,20,10 " + Whole + " " + Tinted + " angle -1 about 10,5",
      "BlitRotated img at 4.5,4.25 from 1,1,5,5 " + Whole + " " + Tinted + " angle 0.5 about 7,8"}},
    {"gridFramesOutsideTheGridDrawNothing",
     Shifted,
     [](Graphics& g, Image& i) {
         // The grid gives frames of 20 / 4 = 5 by 10 / 2 = 5, so cell (3, 1) reads source 15, 5,
         // and the position truncates to 3, 2.
         g.DrawImageGridFrame(&i, 0, 0, 3, 1);
         // Column 4 is past the four columns 0 to 3, so nothing is drawn.
         g.DrawImageGridFrame(&i, 0, 0, 4, 0);
         g.DrawImageGridFrame(&i, 0, 0, 0, 2);
         // A negative column is refused.
         g.DrawImageGridFrame(&i, 0, 0, -1, 0);
         // The stretched cell (1, 1) reads source 5, 5, and its destination moves by the truncated
         // translation to 3, 2.
         g.StretchImageGridFrame(&i, Rect(0, 0, 10, 10), 1, 1);
         // A negative row draws nothing here either.
         g.StretchImageGridFrame(&i, Rect(0, 0, 10, 10), 0, -1);
     },
     {"Blit img at 3,2 from 15,5,5,5 " + White,
      "StretchBlit img to 3,2,10,10 from 5,5,5,5 " + Whole + " " + White + " smooth"}},
    // Frame 5 of 4 columns is column 1 of row 1; frame 8 = rows x columns is past the grid.
    {"framesCountAlongTheRows",
     Shifted,
     [](Graphics& g, Image& i) {
         // Frame 5 gives column 5 % 4 = 1 and row 5 / 4 = 1, hence source 5, 5.
         g.DrawImageFrame(&i, 0, 0, 5);
         // Frame 8 would be row 2, past the two rows.
         g.DrawImageFrame(&i, 0, 0, 8);
         g.DrawImageFrame(&i, 0, 0, -1);
         // Frame 6 gives column 2 and row 1, hence source 10, 5.
         g.StretchImageFrame(&i, Rect(0, 0, 10, 10), 6);
     },
     {"Blit img at 3,2 from 5,5,5,5 " + White,
      "StretchBlit img to 3,2,10,10 from 10,5,5,5 " + Whole + " " + White + " smooth"}},
    {"scaledFramesStretch",
     [](Graphics& g) { g.SetScale(2, 2, 0, 0); },
     [](Graphics& g, Image& i) { g.DrawImageFrame(&i, 1, 1, 1); },
     {"StretchBlit img to 2,2,10,10 from 5,0,5,5 " + Whole + " " + White + " smooth"}},
    {"matrixAndTrianglesPassTheBilinearSwitch",
     [](Graphics& g) {
         ShiftedTintedAdditive(g);
         g.SetBilinear(true);
         // This clip is not the default, so the expectations show it handed unchanged to the
         // matrix and triangle operations.
         g.clipRect = Rect(1, 2, 30, 40);
     },
     [](Graphics& g, Image& i) {
         Matrix3 m;
         m.m02 = 7;
         // The default matrix prints as the identity, and m02 stays 7, so the context does not
         // fold its translation into the matrix; it moves the position instead: 5 + 3.5 = 8.5 and
         // 6 + 2.25 = 8.25.
         g.DrawImageMatrix(&i, m, Rect(1, 2, 3, 4), 5, 6);
         // Three vertices make one triangle; the last vertex's x is 3.
         g.DrawTexturedTriangles(&i, TexVertex{1, 2, 0, 0, 0}, TexVertex{5, 2, 1, 0, 0}, TexVertex{3, 9, 0, 1, 0});
         const TexVertex two[6] = {{0, 0}, {1, 0}, {0, 1}, {4, 4}, {5, 4}, {6, 5}};
         // The vertices keep their own coordinates, and the translation arrives separately as the
         // offset 3.5, 2.25.
         g.DrawTexturedTriangles(&i, two, 2);
         // The null image still reaches the destination, where it is recorded as "none".
         g.DrawTexturedTriangles(nullptr, two, 1);
     },
     {"BlitMatrix img at 8.5,8.25 [1.0000,0.0000,7.0000;0.0000,1.0000,0.0000;0.0000,0.0000,1.0000] clip 1,2,30,40 " +
          Tinted + " from 1,2,3,4 bilinear",
      "BlitTexturedTriangles img x1 from 1,2 to 3 clip 1,2,30,40 " + Tinted + " offset 3.5,2.25 bilinear",
      "BlitTexturedTriangles img x2 from 0,0 to 6 clip 1,2,30,40 " + Tinted + " offset 3.5,2.25 bilinear",
      "BlitTexturedTriangles none x1 from 0,0 to 0 clip 1,2,30,40 " + Tinted + " offset 3.5,2.25 bilinear"}},
    // The middle of the 20 x 10 image lands on the transformed point; the + 0.5 rounds the integer forms.
    {"translatedTransformIsAPart",
     Shifted,
     [](Graphics& g, Image& i) {
         // x = (int)(10 + 2 - 10 + 0.5) = 2, which the translation takes to (int)(2 + 3.5) = 5; y
         // = (int)(20 + 1 - 5 + 0.5) = 16, then (int)(16 + 2.25) = 18.
         g.DrawImageTransform(&i, Translated(2, 1), 10, 20);
         // The float form keeps the fractions: 2.5 + 3.5 = 6 and 16.5 + 2.25 = 18.75.
         g.DrawImageTransformF(&i, Translated(2, 1), 10, 20);
         // The middle of the 4 x 6 part is 2, 3: (int)(10 - 2 + 0.5) = 8 becomes 11, and (int)(20
         // - 3 + 0.5) = 17 becomes 19.
         g.DrawImagePartTransform(&i, Translated(0, 0), Rect(0, 0, 4, 6), 10, 20);
         g.DrawImagePartTransformF(&i, Translated(0, 0), Rect(0, 0, 4, 6), 10, 20);
     },
     {"Blit img at 5,18 from 0,0,20,10 " + White, "BlitF img at 6,18.75 from 0,0,20,10 " + Whole + " " + White,
      "Blit img at 11,19 from 0,0,4,6 " + White, "BlitF img at 12,19.75 from 0,0,4,6 " + Whole + " " + White}},
    // Rotated about (10 - 2, 5 - 3); drawn at x + 1 - 8 + 0.5 and y + 1 - 2 + 0.5.
    {"rotatedTransformTurnsAboutTheShiftedMiddle",
     Shifted,
     [](Graphics& g, Image& i) {
         // The integer form truncates 3.5 to 3 and 19.5 to 19 before the translation adds 3.5 and
         // 2.25, which gives 6.5 and 21.25.
         g.DrawImageTransform(&i, Turned(2, 3, 0.25f, 1, 1), 10, 20);
         // The float form keeps the halves: 3.5 + 3.5 = 7 and 19.5 + 2.25 = 21.75.
         g.DrawImageTransformF(&i, Turned(2, 3, 0.25f, 1, 1), 10, 20);
     },
     {"BlitRotated img at 6.5,21.25 from 0,0,20,10 " + Whole + " " + White + " angle 0.25 about 8,2",
      "BlitRotated img at 7,21.75 from 0,0,20,10 " + Whole + " " + White + " angle 0.25 about 8,2"}},
    {"mirroringTransformIsAMirroredPart",
     Shifted,
     [](Graphics& g, Image& i) {
         // A scale of (-1, 1) needs no stretch: the middle (10, 5) gives (int)(0.5) = 0 and
         // (int)(15.5) = 15, which the translation moves to 3 and 17.
         g.DrawImageTransform(&i, Scaled(-1, 1), 10, 20);
         // The float form also ends in the integer mirrored blit, so its column lands on 4.
         g.DrawImageTransformF(&i, Scaled(-1, 1), 10.75f, 20);
     },
     {"BlitMirror img at 3,17 from 0,0,20,10 " + White, "BlitMirror img at 4,17 from 0,0,20,10 " + White}},
    {"scalingTransformStretchesAboutThePoint",
     Shifted,
     [](Graphics& g, Image& i) { g.DrawImageTransformF(&i, Scaled(2, 3), 30, 40); },
     {"StretchBlit img to 13,27,40,30 from 0,0,20,10 " + Whole + " " + White + " smooth"}},
    // A translation after the scale is not scaled: the 40 x 30 stretch about (30 + 5, 40 - 4) starts at
    // (35 - 20, 36 - 15) and the context's (3.5, 2.25) moves it to (18, 23).
    {"translationAfterAScaleMovesTheStretchUnscaled",
     Shifted,
     [](Graphics& g, Image& i) {
         Transform t = Scaled(2, 3);
         t.Translate(5, -4);
         g.DrawImageTransformF(&i, t, 30, 40);
     },
     {"StretchBlit img to 18,23,40,30 from 0,0,20,10 " + Whole + " " + White + " smooth"}},
    // Mirrored and stretched: the rectangle keeps a positive width, so that the stretch is drawn at all.
    {"mirroringAndScalingTransformIsAMirroredStretch",
     Shifted,
     [](Graphics& g, Image& i) {
         Transform t = Scaled(-1, 1);
         t.Scale(2, 1);
         // The combined scale (-2, 1) gives a 40 x 10 rectangle centred on (30, 40); its corner
         // (10, 35) moves by the translation to 13, 37.
         g.DrawImageTransform(&i, t, 30, 40);
     },
     {"StretchBlitMirror img to 13,37,40,10 from 0,0,20,10 " + Whole + " " + White + " smooth"}},
    {"complexTransformIsAMatrixDraw",
     Shifted,
     [](Graphics& g, Image& i) {
         Transform t;
         t.Rotate(0.5f);
         t.Scale(2, 2);
         // Rotating then scaling fits no simpler operation, so the draw goes to BlitMatrix;
         // bilinear is off, hence nearest, and the position keeps its fractions: 33.5, 42.25.
         g.DrawImageTransform(&i, t, 30, 40);
     },
     {"BlitMatrix img at 33.5,42.25 [1.7552,0.9589,0.0000;-0.9589,1.7552,0.0000;0.0000,0.0000,1.0000] " + Whole + " " +
      White + " from 0,0,20,10 nearest"}},
    {"nullImageDrawsNothing",
     Shifted,
     [](Graphics& g, Image&) {
         // Each of these null-source draws ends before reaching the destination, so nothing is
         // recorded.
         g.DrawImage(nullptr, 0, 0);
         g.DrawImageF(nullptr, 0, 0);
         g.DrawImagePart(nullptr, 0, 0, Rect(0, 0, 1, 1));
         g.DrawImagePartMirror(nullptr, 0, 0, Rect(0, 0, 1, 1), true);
         g.DrawImageStretchedPart(nullptr, Rect(0, 0, 4, 4), Rect(0, 0, 1, 1), true);
         g.DrawImageRotated(nullptr, 0, 0, 1);
         g.DrawImageFrame(nullptr, 0, 0, 0);
         g.DrawImageMatrix(nullptr, Matrix3(), Rect(0, 0, 1, 1), 0, 0);
         g.DrawImageTransform(nullptr, Transform(), 0, 0);
         g.DrawTiledBox(Rect(0, 0, 50, 50), nullptr);
     },
     {}},
};

TEST_F(GraphicsImageDrawTest, EachDrawReachesItsBlitWithTheContextsArguments)
{
    for (const DispatchRow& row : DispatchRows) {
        // Clearing before each row lets the comparison see only that row's calls.
        dest.calls.clear();
        Graphics g(&dest);
        if (row.setup) {
            row.setup(g);
        }
        row.draw(g, img);
        EXPECT_EQ(dest.calls, row.expected) << row.name;
    }
}

TEST_F(GraphicsImageDrawTest, SubPixelTransformsOnThe3DScreenGoThroughTheMatrix)
{
    Display3D display;
    display.drawSurface = &dest;
    // The destination is the 3D display's current surface, so the fractional transform goes
    // through BlitMatrix with (2, 1) in the matrix and an untranslated position.
    registry.SetDisplay(&display);
    Graphics g(&dest);
    g.DrawImageTransformF(&img, Translated(2, 1), 10, 20);
    // The integer form is unaffected by 3D mode and stays a plain blit at 2, 16.
    g.DrawImageTransform(&img, Translated(2, 1), 10, 20);
    // Once the destination is no longer the current surface, the float form falls back to BlitF at
    // 2.5, 16.5.
    display.drawSurface = nullptr;
    g.DrawImageTransformF(&img, Translated(2, 1), 10, 20);
    // The display is a local, so the registry is detached from it before it goes out of scope.
    registry.SetDisplay(nullptr);
    EXPECT_EQ(dest.calls,
              (std::vector<std::string>{
                  "BlitMatrix img at 10,20 [1.0000,0.0000,2.0000;0.0000,1.0000,1.0000;0.0000,0.0000,1.0000] " + Whole +
                      " " + White + " from 0,0,20,10 nearest",
                  "Blit img at 2,16 from 0,0,20,10 " + White,
                  "BlitF img at 2.5,16.5 from 0,0,20,10 " + Whole + " " + White}));
}

// The 30 x 30 box source cut into thirds: corners and edges 10 wide, drawn into 105 x 40 at (0, 0): 9
// middle columns for 85 pixels, the last cut by 5 through the narrowed clip, and 2 middle rows.
TEST_F(GraphicsImageDrawTest, TiledBoxRepeatsTheMiddleAndEdgesAndPlacesTheCornersOnce)
{
    Graphics g(&dest);
    // The clip covers all 105 x 40 pixels, so the cut on the last middle column comes from a clip
    // narrowed inside the draw.
    g.clipRect = Rect(0, 0, 120, 60);
    g.DrawTiledBox(Rect(0, 0, 105, 40), &box);
    auto blit = [](int x, int y, Rect from) {
        return "Blit box at " + std::to_string(x) + "," + std::to_string(y) + " from " + Describe(from) + " " + White;
    };
    std::vector<std::string> expected;
    // The middle runs from 10 to 105 - 10 = 95, which is 85 pixels: eight full tiles, and a ninth
    // cut to 5.
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 2; ++j) {
            expected.push_back(blit(10 + 10 * i, 10 + 10 * j, Rect(10, 10, i == 8 ? 5 : 10, 10)));
        }
    }
    // The left edge sits at 0 and the right edge at 105 - 10 = 95.
    for (int j = 0; j < 2; ++j) {
        expected.push_back(blit(0, 10 + 10 * j, Rect(0, 10, 10, 10)));
        expected.push_back(blit(95, 10 + 10 * j, Rect(20, 10, 10, 10)));
    }
    // The bottom edge sits at 40 - 10 = 30, and it is cut at the last column like the middle.
    for (int i = 0; i < 9; ++i) {
        expected.push_back(blit(10 + 10 * i, 0, Rect(10, 0, i == 8 ? 5 : 10, 10)));
        expected.push_back(blit(10 + 10 * i, 30, Rect(10, 20, i == 8 ? 5 : 10, 10)));
    }
    expected.push_back(blit(0, 0, Rect(0, 0, 10, 10)));
    expected.push_back(blit(95, 0, Rect(20, 0, 10, 10)));
    expected.push_back(blit(0, 30, Rect(0, 20, 10, 10)));
    expected.push_back(blit(95, 30, Rect(20, 20, 10, 10)));
    EXPECT_EQ(dest.calls, expected);
    // The clip narrowed for the tiles is put back afterwards.
    EXPECT_EQ(g.clipRect, Rect(0, 0, 120, 60));
}

TEST_F(GraphicsImageDrawTest, ScaledTiledBoxKeepsTheContextsClipForEveryTile)
{
    Graphics g(&dest);
    g.SetScale(0.5f, 1, 0, 0);
    // Each third of the 3-pixel source is 1 pixel wide, so the 5-wide box has 5 - 2 = 3 middle
    // columns.
    g.DrawTiledBoxPart(Rect(0, 0, 3, 3), Rect(0, 0, 5, 3), &box);
    // Source 3 x 3 into 5 x 3: 3 middle columns of width 1, one middle row; positions halved, sizes ceil(0.5).
    std::vector<std::string> expected;
    auto stretch = [](int x, int y, int h, Rect from) {
        return "StretchBlit box to " + std::to_string(x) + "," + std::to_string(y) + ",1," + std::to_string(h) +
               " from " + Describe(from) + " " + Whole + " " + White + " smooth";
    };
    for (int i = 0; i < 3; ++i) {
        // The middle columns at x 1, 2 and 3 halve under integer division to 0, 1 and 1.
        expected.push_back(stretch((1 + i) / 2, 1, 1, Rect(1, 1, 1, 1)));
    }
    expected.push_back(stretch(0, 1, 1, Rect(0, 1, 1, 1)));
    // The right column at 5 - 1 = 4 halves to 2.
    expected.push_back(stretch(2, 1, 1, Rect(2, 1, 1, 1)));
    for (int i = 0; i < 3; ++i) {
        expected.push_back(stretch((1 + i) / 2, 0, 1, Rect(1, 0, 1, 1)));
        expected.push_back(stretch((1 + i) / 2, 2, 1, Rect(1, 2, 1, 1)));
    }
    expected.push_back(stretch(0, 0, 1, Rect(0, 0, 1, 1)));
    expected.push_back(stretch(2, 0, 1, Rect(2, 0, 1, 1)));
    expected.push_back(stretch(0, 2, 1, Rect(0, 2, 1, 1)));
    expected.push_back(stretch(2, 2, 1, Rect(2, 2, 1, 1)));
    EXPECT_EQ(dest.calls, expected);
}

TEST_F(GraphicsImageDrawTest, HugeTiledBoxVisitsOnlyTheTilesThatCanShow)
{
    Graphics g(&dest);
    g.TranslateF(-1000000, -500000);
    // Two billion tiles each way, of which the 100 x 80 middle ones under the image reach it.
    g.DrawTiledBoxPart(Rect(0, 0, 3, 3), Rect(0, 0, 2000000000, 2000000000), &box);
    // One 1 x 1 middle tile per destination pixel is visited, not two billion squared.
    EXPECT_EQ(dest.calls.size(), 100u * 80u);
    // The middle tile at box column 1000000 lands on destination column 0.
    EXPECT_EQ(dest.calls.front(), "Blit box at 0,0 from 1,1,1,1 " + White);
    dest.calls.clear();
    // Here x + width overflows int, and the draw is still expected to record nothing.
    g.DrawTiledBoxPart(Rect(0, 0, 3, 3), Rect(INT_MAX - 10, INT_MIN + 10, INT_MAX, INT_MAX), &box);
    EXPECT_TRUE(dest.calls.empty());
}

} // namespace
