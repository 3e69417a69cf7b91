// What widgets ask of the application they run in: its size, its widget manager, the cursor, the
// clipboard, the main loop a modal dialog waits in, and the dialogs it owns. The application implements it
// and hears the dialogs' buttons; widgets made while none runs find a null host and do without.
#pragma once

#include "widgets/Listeners.h"

#include <string>

namespace Tolm {

class Widget;
class WidgetManager;

class WidgetHost : public DialogListener
{
public:
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual WidgetManager* GetWidgetManager() = 0;
    // Whether text fields take the characters 128 to 255 as well as plain ASCII.
    virtual bool AllowsExtendedChars() const = 0;
    virtual bool Is3DMode() const = 0;
    virtual void SetCursor(int number) = 0;
    virtual void DeferWidgetDeletion(Widget* widget) = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    virtual bool StepMainLoop(bool* updated) = 0;
    virtual bool KillDialogId(int id) = 0;
};

// The running application; null while none runs.
inline WidgetHost* gWidgetHost = nullptr;

} // namespace Tolm
