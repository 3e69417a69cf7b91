// The modal wait of a dialog through the real main loop on a manual clock: the screen behind the dialog
// keeps updating and drawing until a button is clicked, and the wait ends without a result when the
// dialog leaves the screen, is deleted under it, or the loop stops. A registry dialog that nobody waits
// for closes on its click.
#include "app/TolmAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Clock.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Tolm;

namespace {

// A square that moves one pixel per update across the whole screen behind the dialogs.
class Animation : public Widget
{
public:
    // Invalidating on every update makes the widget manager redraw the screen after each one, so
    // the test can compare draws with updates.
    void Update() override
    {
        Widget::Update();
        ++updates;
        Invalidate();
    }
    void Draw(Graphics* g) override
    {
        ++draws;
        g->SetColor(Color(20, 40, 60));
        g->FillRect(0, 0, width, height);
        g->SetColor(Color(250, 200, 40));
        // updates % width wraps the square back to the left edge after 800 updates.
        g->FillRect(updates % width, 300, 20, 20);
    }
    using Widget::MouseDown;
    // Presses are counted so that tests can tell whether a click reached the screen behind a modal
    // dialog.
    void MouseDown(int, int, int, int) override { ++presses; }

    int updates = 0;
    int draws = 0;
    int presses = 0;
};

class WaitingApp : public TolmAppBase
{
public:
    // The mouse mapping is one to one on an 800 × 600 memory screen, and the animation covers the
    // whole screen as the bottom widget.
    WaitingApp()
    {
        width = 800;
        height = 600;
        widgetManager->SetMouseMapping(Rect(0, 0, width, height), Rect(0, 0, width, height));
        screen.Create(width, height);
        widgetManager->screenImage = &screen;
        animation.Resize(0, 0, width, height);
        widgetManager->AddWidget(&animation);
    }
    // The animation and the screen are members of this class, and they are destroyed before the
    // base class that owns widgetManager. They are detached here so that the manager holds no
    // pointers to destroyed objects.
    ~WaitingApp() override
    {
        widgetManager->RemoveWidget(&animation);
        widgetManager->screenImage = nullptr;
    }

    void Update() override
    {
        // The hook runs after the base update, with the count that update reached, so a test can
        // act on a chosen update.
        TolmAppBase::Update();
        if (onUpdate) {
            onUpdate(updateCount);
        }
    }
    void PresentScreen(const Rect*) override { ++presents; }
    void ButtonClicked(int id) override { clicked.push_back(id); }

    // A click in the middle of the button, as the window's input would give it.
    void Click(DialogButton* button)
    {
        // GetAbsPos gives screen coordinates. A press and release at the centre make one full
        // click, as the window's input would give it.
        Point at = button->GetAbsPos();
        widgetManager->MouseDown(at.x + button->width / 2, at.y + button->height / 2, 1);
        widgetManager->MouseUp(at.x + button->width / 2, at.y + button->height / 2, 1);
    }

    MemoryImage screen;
    Animation animation;
    std::function<void(int)> onUpdate;
    int presents = 0;
    std::vector<int> clicked;
};

class DialogWaitTest : public testing::Test
{
protected:
    // The application reads the clock when it is made.
    DialogWaitTest()
    {
        Platform::SetClock(&clock);
        app = std::make_unique<WaitingApp>();
    }
    ~DialogWaitTest() override
    {
        app.reset();
        Platform::SetClock(nullptr);
    }

    // The clock starts at 1000 seconds, which is 10^12 nanoseconds.
    Platform::ManualClock clock{uint64_t(1000) * 1000000000};
    std::unique_ptr<WaitingApp> app;
};

} // namespace

TEST_F(DialogWaitTest, ScreenBehindKeepsAnimatingUntilTheClickGivesTheResult)
{
    // Dialog 4 with button id 2. The click at update +30 should end the wait with 1000, the first
    // button's result. ButtonClicked gets 2004 here and 2006 for dialog 6 below, which is 2000
    // plus the dialog id.
    Dialog* dialog = app->OpenDialog(4, true, "Save the town?", "Your buildings are kept.", "", 2);
    int startUpdate = app->updateCount;
    app->onUpdate = [&](int update) {
        if (update == startUpdate + 30) {
            app->Click(dialog->firstButton.get());
        }
    };
    EXPECT_EQ(dialog->WaitForResult(false), 1000);
    EXPECT_EQ(app->updateCount, startUpdate + 30) << "the wait ends with the update that got the click";
    EXPECT_EQ(app->animation.updates, 30);
    // At least 25 draws are required, not all 30, leaving room for updates that are not followed
    // by a draw.
    EXPECT_GE(app->animation.draws, 25) << "drawn again after (nearly) every update";
    EXPECT_GE(app->presents, 25);
    EXPECT_EQ(app->clicked, std::vector<int>{2004});
    // WaitForResult(false) leaves the dialog registered and still the modal base, so the caller
    // must close it.
    EXPECT_EQ(app->GetDialog(4), dialog) << "waited for: neither the wait nor the click killed it";
    EXPECT_EQ(app->widgetManager->baseModalWidget, dialog);
}

TEST_F(DialogWaitTest, AutoKillRemovesTheDialogAndDeletesItAfterTheStep)
{
    // The destructor sets the flag, so the test can see exactly when the dialog is deleted.
    struct Watched : Dialog
    {
        Watched(bool& gone) : Dialog(nullptr, nullptr, 5, true, "", "Sure?", "", 1), gone(gone) {}
        ~Watched() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    auto* dialog = new Watched(gone);
    app->AddDialog(dialog);
    // The click comes on the first update of the wait. The second button gives 1001.
    app->onUpdate = [&](int) { app->Click(dialog->secondButton.get()); };
    EXPECT_EQ(dialog->WaitForResult(true), 1001);
    EXPECT_EQ(app->GetDialog(5), nullptr);
    EXPECT_EQ(app->widgetManager->baseModalWidget, nullptr);
    // With auto-kill, the dialog is taken off the screen and unregistered at once, but it is
    // deleted only by DeleteDeferredWidgets.
    EXPECT_FALSE(gone);
    app->DeleteDeferredWidgets();
    EXPECT_TRUE(gone);
}

TEST_F(DialogWaitTest, WaitEndsWithoutAResultWhenTheDialogGoesOrTheLoopStops)
{
    struct Ending
    {
        const char* name;
        std::function<void(WaitingApp&)> end;
        bool dialogDeleted;
    };
    // Each ending fires on update +5, and every one should make the wait return kNoResult on that
    // same update.
    const Ending endings[] = {
        {"removed from the screen", [](WaitingApp& a) { a.KillDialog(7, true, false); }, false},
        {"killed and deleted inside its own wait", [](WaitingApp& a) { a.KillDialogId(7); }, true},
        {"the loop stops", [](WaitingApp& a) { a.exitNestedLoops = true; }, false},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // State left by the previous ending is cleared first. In particular, a leftover
        // exitNestedLoops would end the new wait at once.
        app->onUpdate = nullptr;
        app->exitNestedLoops = false;
        Dialog* dialog = app->OpenDialog(7, true, "", "Waiting", "", 2);
        int startUpdate = app->updateCount;
        app->onUpdate = [&](int update) {
            if (update == startUpdate + 5) {
                ending.end(*app);
            }
        };
        EXPECT_EQ(dialog->WaitForResult(false), Dialog::kNoResult);
        EXPECT_EQ(app->updateCount, startUpdate + 5);
        app->onUpdate = nullptr;
        // Cleanup depends on how the dialog ended: if it is still registered, it is killed. If it
        // was only removed, it is deleted here. If KillDialogId already deleted it, deleting it
        // again would be a double delete.
        if (app->GetDialog(7)) {
            app->KillDialogId(7);
        } else if (!ending.dialogDeleted) {
            delete dialog;
        }
        app->DeleteDeferredWidgets();
    }
}

TEST_F(DialogWaitTest, ModalMessageNobodyWaitsForClosesOnItsButton)
{
    Dialog* dialog = app->OpenDialog(6, true, "No Windowed Mode",
                                     "Windowed mode is only available if your desktop is running in\n\t\t\t\teither "
                                     "16 bit or 32 bit color mode, which it is not.",
                                     "OK", 3);
    ASSERT_TRUE(dialog->firstButton);
    EXPECT_EQ(dialog->firstButton->label, "OK");
    // The point (400, 590) lies outside the dialog, on the animation. The press must not reach the
    // animation while the modal dialog is up.
    app->widgetManager->MouseDown(400, 590, 1);
    app->widgetManager->MouseUp(400, 590, 1);
    EXPECT_EQ(app->animation.presses, 0) << "the dialog holds all input";
    app->Click(dialog->firstButton.get());
    EXPECT_EQ(app->clicked, std::vector<int>{2006});
    // A modal message that nobody waits for is unregistered and removed from the manager by its
    // own click.
    EXPECT_EQ(app->GetDialog(6), nullptr);
    EXPECT_FALSE(app->widgetManager->HasWidget(dialog));
    app->DeleteDeferredWidgets();
    app->widgetManager->MouseDown(400, 590, 1);
    app->widgetManager->MouseUp(400, 590, 1);
    EXPECT_EQ(app->animation.presses, 1) << "the screen takes the mouse again";
}
