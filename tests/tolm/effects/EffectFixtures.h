// What the effect tests draw with and on: a destination that writes down every blit it is sent, a font
// that writes down its lines, and small grid images.
#pragma once

#include "app/TolmAppBase.h"
#include "core/Matrix.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/FileSystem.h"
#include "resources/ResourceManager.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace EffectFixtures {

// For example a rectangle at (1, 2), 3 wide and 4 high reads "1,2 3x4".
inline std::string Describe(const Tolm::Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Only the additive mode adds " add"; every other mode adds nothing, so those modes read alike.
inline std::string Describe(const Tolm::Color& c, int drawMode)
{
    return "rgba " + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha) + (drawMode == Tolm::DrawModeAdditive ? " add" : "");
}

// Every blit as "kind source-name position-or-rectangle from source-rectangle colour".
class DrawRecorder : public Tolm::Image
{
public:
    // Only a fixed size is set; each blit is written down as a string instead of being drawn.
    DrawRecorder()
    {
        width = 800;
        height = 600;
    }

    void Blit(Image* source, int x, int y, const Tolm::Rect& sourceRect, const Tolm::Color& color,
              int drawMode) override
    {
        // The source's name is part of the line, so sources need names; GridImage gives them one.
        draws.push_back("blit " + source->name + " " + std::to_string(x) + "," + std::to_string(y) + " from " +
                        Describe(sourceRect) + " " + Describe(color, drawMode));
    }
    // The unnamed clip rectangle and flag are not written down, so stretches that differ only in
    // them read the same.
    void StretchBlit(Image* source, const Tolm::Rect& destRect, const Tolm::Rect& sourceRect, const Tolm::Rect&,
                     const Tolm::Color& color, int drawMode, bool) override
    {
        draws.push_back("stretch " + source->name + " " + Describe(destRect) + " from " + Describe(sourceRect) + " " +
                        Describe(color, drawMode));
    }
    void BlitMatrix(Image* source, float x, float y, const Tolm::Matrix3& m, const Tolm::Rect&,
                    const Tolm::Color& color, int drawMode, const Tolm::Rect& sourceRect, bool) override
    {
        // Matrices are kept in the order of the matrix blits alone, so matrices[i] matches the
        // i-th "matrix" line, not draws[i], once other kinds are mixed in.
        matrices.push_back(m);
        // The float position is cut toward zero by int(), so 3.9 reads as 3.
        draws.push_back("matrix " + source->name + " " + std::to_string(int(x)) + "," + std::to_string(int(y)) +
                        " from " + Describe(sourceRect) + " " + Describe(color, drawMode));
    }

    std::vector<std::string> draws;
    std::vector<Tolm::Matrix3> matrices;
};

// Ten pixels a character; each line drawn as "text at x,y rgba".
class RecordingFont : public Tolm::Font
{
public:
    // Width counts bytes of the string: "abc" is 30.
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    void DrawString(Tolm::Graphics& g, int x, int y, const std::string& text, const Tolm::Color& color,
                    const Tolm::Rect&) override
    {
        // The position includes the graphics' translation, and the mode comes from the graphics,
        // not from an argument.
        lines.push_back(text + " at " + std::to_string(int(g.transX) + x) + "," + std::to_string(int(g.transY) + y) +
                        " " + Describe(color, g.drawMode));
    }
    // A clone is a new font with its own empty lines, so text drawn through it is not written down
    // here.
    std::unique_ptr<Font> Clone() override { return std::make_unique<RecordingFont>(); }

    std::vector<std::string> lines;
};

// A named image of columns x rows frames of the given size.
inline std::unique_ptr<Tolm::MemoryImage> GridImage(const std::string& name, int frameWidth, int frameHeight,
                                                    int columns, int rows)
{
    // For example ("x", 10, 20, 3, 2) gives a cleared 30 x 40 image of six frames.
    auto image = std::make_unique<Tolm::MemoryImage>();
    image->Create(frameWidth * columns, frameHeight * rows);
    image->Clear();
    image->name = name;
    image->numCols = columns;
    image->numRows = rows;
    image->numFrames = columns * rows;
    return image;
}

} // namespace EffectFixtures
