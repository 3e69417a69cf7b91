// A game window up as ShowWindowModal puts it up, without the modal loop that waits for its answer: the
// benchmark's own frames stand for that loop, each an update and a draw. No appear effect is played: the
// frames measured are those after it, the window at rest. Taken down (not deleted: the game's windows are
// singletons their screens delete) when it goes out of scope.
#pragma once

#include "app/TolmAppBase.h"
#include "widgets/WidgetManager.h"
#include "windows/BaseWindow.h"

class ShownWindow
{
public:
    ShownWindow(Tolm::TolmAppBase& app, BaseWindow& window) : app(app), id(window.id)
    {
        window.modal = true;
        app.AddDialogById(id, &window);
        app.widgetManager->SetFocus(&window);
    }
    ~ShownWindow() { app.KillDialog(id, true, false); }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

private:
    Tolm::TolmAppBase& app;
    int id;
};
