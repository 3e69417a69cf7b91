/*
 * Builds the game-screen fixture: it loads the resource and font groups, sets the level count,
 * gives the widget manager an image to draw into, registers three recording states as the screen's
 * listener and adds a widget that runs the test's script at every update. The destructor undoes
 * these in reverse. RunUntil drives frames, and the helpers find open hint bubbles, block or
 * unblock the profile's slot file, write level files into the test folder and move the profile to
 * a given level.
 */
#include "GameScreenFixture.h"

#include "app/TolmAppBase.h"
#include "board/FieldLive.h"
#include "platform/FileSystem.h"
#include "profile/UserProfile.h"
#include "resources/ResourceManager.h"
#include "screens/GameScreen.h"
#include "support/HintKeys.h"
#include "widgets/WidgetManager.h"
#include "windows/HintWindow.h"

#include <filesystem>
#include <sstream>

namespace {

// The levels past the archive's 60 come from the test's own folder.
constexpr int kTotalLevels = 200;

} // namespace

ManualClockFirst::ManualClockFirst()
{
    Platform::SetClock(&clock);
}

ManualClockFirst::~ManualClockFirst()
{
    // Bases are destroyed in reverse order, so this runs after LiveBoardFixture has gone and the
    // application no longer reads the clock.
    Platform::SetClock(nullptr);
}

class GameScreenFixture::ScriptWidget : public Tolm::Widget
{
public:
    explicit ScriptWidget(std::function<void()>& script) : script(script) {}
    void Update() override
    {
        Tolm::Widget::Update();
        if (script) {
            script();
        }
    }
    // A reference, so a script assigned after construction is the one that runs.
    std::function<void()>& script;
};

GameScreenFixture::GameScreenFixture()
{
    for (const char* manifest : {"properties\\resources.xml", "properties\\fonts.xml"}) {
        EXPECT_TRUE(app.resourceManager->ParseResourcesFile(manifest)) << app.resourceManager->GetErrorText();
    }
    for (const char* group : {"Common", "Fonts"}) {
        EXPECT_TRUE(app.resourceManager->LoadGroup(group)) << app.resourceManager->GetErrorText();
    }
    app.SetIntProperty("set_total_levels", kTotalLevels);
    // Here the windows wait for their answers.
    app.exitNestedLoops = false;
    screenImage.Create(app.width, app.height);
    // The image is owned by the fixture; the destructor detaches it before the image is destroyed.
    app.widgetManager->screenImage = &screenImage;
    for (const char* name : {"MenuScreen", "TownUpgradeScreen", "TownScreen"}) {
        states.Register(name, new NotedState(notes, name));
    }
    screen->listener = &states;
    scriptWidget = std::make_unique<ScriptWidget>(script);
    app.widgetManager->AddWidget(scriptWidget.get());
}

GameScreenFixture::~GameScreenFixture()
{
    // Cleared first, so no lambda that captures a finished test's locals runs during the deferred
    // deletion below.
    script = nullptr;
    app.widgetManager->RemoveWidget(scriptWidget.get());
    app.widgetManager->screenImage = nullptr;
    app.DeleteDeferredWidgets();
}

bool GameScreenFixture::RunUntil(const std::function<bool()>& condition, int limit)
{
    for (int frame = 0; frame < limit; ++frame) {
        if (condition()) {
            return true;
        }
        app.Frame();
    }
    // The condition is checked once more after the last frame: with limit 3 it is tested four
    // times.
    return condition();
}

HintWindow* GameScreenFixture::OpenHint()
{
    for (Tolm::Widget* widget : Tolm::gTolmApp->widgetManager->GetChildren()) {
        if (auto* hint = dynamic_cast<HintWindow*>(widget)) {
            return hint;
        }
    }
    return nullptr;
}

int GameScreenFixture::HintKind(const HintWindow& hint)
{
    // The kind is the index into kHintKeysByKind; null entries are skipped.
    for (int kind = 0; kind < int(kHintKeysByKind.size()); ++kind) {
        const char* id = kHintKeysByKind[std::size_t(kind)];
        if (id && Tolm::GetLocalizedText(id) == hint.text) {
            return kind;
        }
    }
    return -1;
}

void GameScreenFixture::BlockSaves(bool blocked)
{
    UserProfile* profile = UserProfile::Instance();
    // Without an active slot there is no slot path, so one is saved first.
    if (profile->GetActiveSlot() < 0) {
        profile->SetName("PLAYER");
        ASSERT_TRUE(profile->SaveSlot(0));
    }
    // This removes a file or an empty folder; a folder left at the path makes the profile's file
    // writes fail.
    std::filesystem::remove(OpenSlotFile());
    if (blocked) {
        std::filesystem::create_directories(OpenSlotFile());
    }
}

std::string GameScreenFixture::OpenSlotFile()
{
    UserProfile* profile = UserProfile::Instance();
    return Platform::DiskPath(profile->GetSlotPath(profile->GetActiveSlot()));
}

void GameScreenFixture::WriteLevel(int index, const std::vector<std::string>& rows)
{
    std::ostringstream text;
    for (int y = 0; y < kFieldHeight; ++y) {
        // Missing rows become holes: with one row given, every later row is kFieldWidth '0's.
        text << (y < int(rows.size()) ? rows[std::size_t(y)] : std::string(kFieldWidth, '0')) << '\n';
    }
    char name[32];
    // Index 7 gives "levels/level007.level".
    std::snprintf(name, sizeof name, "levels/level%03d.level", index);
    temp.Write(name, text.str());
}

void GameScreenFixture::GoToLevel(int level)
{
    // A level at or below 1 leaves only the reset.
    UserProfile::ResetProgress();
    while (UserProfile::GetLevel() < level) {
        UserProfile::AdvanceLevel();
    }
}
