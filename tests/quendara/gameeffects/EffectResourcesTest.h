// An application whose resource manager holds small stand-ins for the board effects' pictures and their
// fly-score font, drawing on a destination that writes down every blit it is sent.
#pragma once

#include "app/TolmAppBase.h"
#include "bricks/BrickHelper.h"
#include "graphics/Graphics.h"
#include "platform/FileSystem.h"
#include "resources/ResourceManager.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"
#include "tolm/effects/EffectFixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace EffectFixtures {

// Single lock plate: four 11 x 9 frames played once, two updates each. Double lock plate: one frame.
// Flare: 8 x 8. Light ball: three 12 x 12 frames. The first gold brick: two 36 x 36 frames; no other
// brick has a picture.
class EffectResourcesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previousFolder = Platform::CurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(temp.Path()));
        WritePicture("gfx/cell1.png", 44, 9);
        WritePicture("gfx/cell2.png", 7, 7);
        WritePicture("gfx/flare.png", 8, 8);
        WritePicture("gfx/ball.png", 36, 12);
        WritePicture("gfx/brick.png", 72, 36);
        temp.Write(
            "effects.xml",
            "<ResourceManifest><Resources id=\"Effects\">\n"
            "<Image path=\"gfx/cell1.png\" id=\"FIELD_CELL1_EXPLODE\" cols=\"4\" anim=\"once\" framedelay=\"2\"/>\n"
            "<Image path=\"gfx/cell2.png\" id=\"FIELD_CELL2_EXPLODE\"/>\n"
            "<Image path=\"gfx/flare.png\" id=\"GFX_FLARE\"/>\n"
            "<Image path=\"gfx/ball.png\" id=\"GFX_LIGHT_BALL\" cols=\"3\"/>\n"
            "<Image path=\"gfx/brick.png\" id=\"BRICK_GOLD1\" cols=\"2\"/>\n"
            "<Font path=\"!sys:DejaVu Sans\" size=\"10\" id=\"FONT_FLY_SCORE\"/>\n"
            "</Resources></ResourceManifest>\n");
        ASSERT_TRUE(app.resourceManager->ParseResourcesFile("effects.xml"));
        ASSERT_TRUE(app.resourceManager->LoadGroup("Effects")) << app.resourceManager->GetErrorText();
    }
    void TearDown() override
    {
        delete BrickHelper::RegisteredInstance();
        Platform::SetCurrentFolder(previousFolder);
    }

    void WritePicture(const std::string& path, int width, int height)
    {
        const std::vector<uint32_t> pixels(std::size_t(width * height), 0x80FFFFFF);
        temp.Write(path, "");
        ASSERT_TRUE(PngFile::Write(temp.Path() + path, width, height, pixels.data()));
    }

    TempFolder temp;
    std::string previousFolder;
    Tolm::TolmAppBase app;
    DrawRecorder screen;
    Tolm::Graphics g{&screen};
};

} // namespace EffectFixtures
