/*
 * Checks the id-based lookups for images, fonts and sounds, and the window-shown query, against a
 * live TolmAppBase. The fixture moves the current folder into a temporary one, writes a 2 by 2 PNG
 * and a manifest of two groups, installs a sound manager that records each call as a string,
 * parses the manifest and loads only the Early group. TearDown puts the folder back. The tests
 * compare the free lookup functions with the app's resource manager and with the recorded strings.
 * They also unload a group or switch sound off to see that the lookups follow.
 */
#include "resources/ResourceLookups.h"

#include "app/TolmAppBase.h"
#include "graphics/MemoryImage.h"
#include "platform/FileSystem.h"
#include "resources/ResourceManager.h"
#include "support/NullSound.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>
#include <set>

using namespace Tolm;

namespace {

// Records every playing it is asked for.
class PlayingSoundManager : public NullSoundManager
{
public:
    // Each instance logs its pan and play calls, tagged with its sound id, into its owning
    // manager's list.
    struct Playing : NullSoundInstance
    {
        explicit Playing(PlayingSoundManager& owner, int soundId) : manager(owner), id(soundId) {}
        void SetPan(int pan) override
        {
            manager.played.push_back("pan " + std::to_string(id) + " " + std::to_string(pan));
        }
        bool Play(bool looping, bool autoRelease) override
        {
            manager.played.push_back("play " + std::to_string(id) + (looping ? " looping" : "") +
                                     (autoRelease ? " released" : ""));
            return true;
        }
        PlayingSoundManager& manager;
        int id;
    };

    // insert's second member is false for an id already loaded, so loading the same id twice
    // fails.
    bool LoadSound(int id, const std::string&) override { return used.insert(id).second; }
    void ReleaseSound(int id) override { used.erase(id); }
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    // Returns the lowest id not in use: with 0, 1 and 3 loaded it gives 2, and the first sound
    // loaded gets 0.
    int GetFreeSoundId() override
    {
        int id = 0;
        while (used.count(id)) {
            ++id;
        }
        return id;
    }
    // Ids never loaded, or already released, get no instance. The manager owns every instance it
    // makes, so the pointers stay valid as long as the manager lives.
    SoundInstance* NewInstance(int id) override
    {
        if (!used.count(id)) {
            return nullptr;
        }
        instances.push_back(std::make_unique<Playing>(*this, id));
        return instances.back().get();
    }

    std::set<int> used;
    std::vector<std::unique_ptr<Playing>> instances;
    std::vector<std::string> played;
};

class ResourceLookupsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previousFolder = Platform::CurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(temp.Path()));
        const uint32_t pixels[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
        temp.Write("gfx/pic.png", "");
        ASSERT_TRUE(PngFile::Write(temp.Path() + "gfx/pic.png", 2, 2, pixels));
        temp.Write("m.xml", "<ResourceManifest>\n"
                            "<Resources id=\"Early\">\n"
                            "<Image path=\"gfx/pic.png\" id=\"IMAGE_PIC\"/>\n"
                            "<Font path=\"!sys:DejaVu Sans\" size=\"10\" id=\"FONT_SMALL\"/>\n"
                            "<Sound path=\"sfx/click\" id=\"SOUND_CLICK\"/>\n"
                            "</Resources>\n"
                            "<Resources id=\"Late\">\n"
                            "<Image path=\"gfx/pic.png\" id=\"IMAGE_LATE\" variant=\"late\"/>\n"
                            "<Sound path=\"sfx/boom\" id=\"SOUND_LATE\"/>\n"
                            "</Resources>\n"
                            "</ResourceManifest>\n");
        // The manager goes in before the group loads, since NewInstance only serves ids loaded
        // through it; playing keeps a raw pointer that is valid while the app owns the manager.
        auto sounds = std::make_unique<PlayingSoundManager>();
        playing = sounds.get();
        app.soundManager = std::move(sounds);
        ASSERT_TRUE(app.resourceManager->ParseResourcesFile("m.xml"));
        ASSERT_TRUE(app.resourceManager->LoadGroup("Early")) << app.resourceManager->GetErrorText();
    }
    void TearDown() override { Platform::SetCurrentFolder(previousFolder); }

    // Declared before app, so the app is destroyed before the temporary folder is.
    TempFolder temp;
    std::string previousFolder;
    TolmAppBase app;
    PlayingSoundManager* playing = nullptr;
};

} // namespace

TEST_F(ResourceLookupsTest, ImagesAndFontsOfLoadedGroupsOnly)
{
    MemoryImage* image = GetImageById("IMAGE_PIC");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image, app.resourceManager->GetImage("IMAGE_PIC").GetImage()) << "the record keeps the image";
    EXPECT_EQ(GetImageById("IMAGE_LATE"), nullptr) << "its group is not loaded yet";
    EXPECT_EQ(GetImageById("IMAGE_NONE"), nullptr);
    EXPECT_EQ(GetImageById("FONT_SMALL"), nullptr) << "a font is no image";

    EXPECT_EQ(GetFontById("FONT_SMALL"), app.resourceManager->GetFont("FONT_SMALL"));
    EXPECT_NE(GetFontById("FONT_SMALL"), nullptr);
    EXPECT_EQ(GetFontById("IMAGE_PIC"), nullptr);

    app.resourceManager->UnloadGroup("Early");
    EXPECT_EQ(GetImageById("IMAGE_PIC"), nullptr);
    EXPECT_EQ(GetFontById("FONT_SMALL"), nullptr);
}

TEST_F(ResourceLookupsTest, SoundsPlayOnceWhenLoadedAndSoundIsOn)
{
    PlaySoundById("SOUND_CLICK");
    PlaySoundById("SOUND_LATE");
    PlaySoundById("SOUND_NONE");
    // Of the three, only SOUND_CLICK from the loaded group plays, once, not looping and
    // auto-released; the late and unknown ids record nothing.
    EXPECT_EQ(playing->played, std::vector<std::string>{"play 0 released"});

    // With noSound set the click is not played again, so the log stays at one entry.
    app.noSound = true;
    PlaySoundById("SOUND_CLICK");
    EXPECT_EQ(playing->played.size(), 1u);

    app.noSound = false;
    // A panned sample sets the pan on its instance before playing it.
    app.PlaySampleWithPan(0, -2500);
    EXPECT_EQ(playing->played, (std::vector<std::string>{"play 0 released", "pan 0 -2500", "play 0 released"}));
}

TEST_F(ResourceLookupsTest, WithoutASoundManagerNothingPlays)
{
    // There are no expectations: the test passes if the lookup and the sample calls return without
    // a sound manager.
    app.soundManager.reset();
    PlaySoundById("SOUND_CLICK");
    app.PlaySample(0);
    app.PlaySampleWithPan(0, 100);
}

TEST_F(ResourceLookupsTest, AWindowIsShownWhileTheWidgetManagerHoldsIt)
{
    Widget window;
    Widget inner;
    EXPECT_FALSE(IsWindowShown(&window));
    // The window counts as shown only between the widget manager's AddWidget and RemoveWidget.
    app.widgetManager->AddWidget(&window);
    window.AddWidget(&inner);
    EXPECT_TRUE(IsWindowShown(&window));
    EXPECT_FALSE(IsWindowShown(&inner)) << "only the manager's own children count";
    window.RemoveWidget(&inner);
    app.widgetManager->RemoveWidget(&window);
    EXPECT_FALSE(IsWindowShown(&window));
}
