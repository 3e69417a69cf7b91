// Windows on SDL2 (X11 under Xvfb in the tests, SDL's dummy driver in the headless ones). The
// desktop's window manager draws the frame outside the client area, and SDL places windows by their
// client area, so positions and sizes here are those of the client area. Full screen is SDL's
// full-screen desktop window: the desktop mode never changes and the picture is scaled into it.
#include "platform/Window.h"

#include "platform/DesktopWindow.h"
#include "platform/MessagePump.h"
#include "platform/ScaleKernels.h"
#include "platform/ScreenPresenter.h"
#include "platform/TextEncoding.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <utility>

namespace Platform {

namespace {

// Main thread only.
std::map<WindowHandle, Window*>& LiveWindows()
{
    static std::map<WindowHandle, Window*> windows;
    return windows;
}

WindowHandle nextHandle = 1;

struct ClassIcon
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

ClassIcon& MainClassIcon()
{
    static ClassIcon icon;
    return icon;
}

void ApplyClassIcon(SDL_Window* sdlWindow)
{
    ClassIcon& icon = MainClassIcon();
    if (icon.pixels.empty()) {
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        SDL_SetWindowIcon(sdlWindow, surface);
        SDL_FreeSurface(surface);
    }
}

// Packed as x in the low and y in the high 32 bits, so both are read together.
std::atomic<uint64_t> lastCursorPosition{0};

// The context the presenter, and the 3D display after it, ask of a window made for OpenGL.
void AskForOpenGl()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

// Where the window's client area goes. A full-screen window is sized to the desktop as well: without a
// window manager to make it full screen, it still covers it.
SDL_Rect AreaOf(const WindowPlacement& placement)
{
    SDL_Rect area{placement.x, placement.y, placement.width, placement.height};
    if (placement.fullScreen) {
        SDL_GetDisplayBounds(0, &area);
    }
    return area;
}

// The area is taken while the window is not full screen: SDL keeps the size of a full-screen window for
// when it leaves full screen instead of applying it.
void MoveInto(SDL_Window* sdlWindow, const WindowPlacement& placement)
{
    SDL_Rect area = AreaOf(placement);
    if (!placement.fullScreen) {
        SDL_SetWindowFullscreen(sdlWindow, 0);
    }
    SDL_SetWindowSize(sdlWindow, area.w, area.h);
    SDL_SetWindowPosition(sdlWindow, area.x, area.y);
    if (placement.fullScreen) {
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

} // namespace

std::unique_ptr<Window> Window::Create(const std::string& title, const WindowPlacement& placement)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (placement.fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else if (placement.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Rect area = AreaOf(placement);
    std::string utf8Title = Cp1252ToUtf8(title);
    AskForOpenGl();
    SDL_Window* sdlWindow = nullptr;
    {
        // SDL tries the driver's OpenGL while it makes the window: a broken driver answers with an X11
        // error, and the window without OpenGL shows the pictures all the same.
        DesktopErrorTrap trap;
        sdlWindow = SDL_CreateWindow(utf8Title.c_str(), area.x, area.y, area.w, area.h, flags | SDL_WINDOW_OPENGL);
        if (sdlWindow && !trap.NoErrorOn(sdlWindow)) {
            SDL_DestroyWindow(sdlWindow);
            sdlWindow = nullptr;
        }
    }
    if (!sdlWindow) {
        sdlWindow = SDL_CreateWindow(utf8Title.c_str(), area.x, area.y, area.w, area.h, flags);
    }
    if (!sdlWindow) {
        return nullptr;
    }
    ApplyClassIcon(sdlWindow);
    std::unique_ptr<Window> made(new Window(title, sdlWindow, placement.fullScreen));
    made->SetPictureSize(placement);
    return made;
}

std::unique_ptr<Window> Window::Replace(std::unique_ptr<Window> previous, const std::string& title,
                                        const WindowPlacement& placement)
{
    SDL_Window* kept = nullptr;
    if (previous) {
        // What presented on the desktop window goes with the window that made it.
        previous->presenter.reset();
        std::swap(kept, previous->sdlWindow);
        previous.reset();
    }
    if (!kept) {
        return Create(title, placement);
    }
    SDL_SetWindowMinimumSize(kept, 1, 1);
    MoveInto(kept, placement);
    SDL_SetWindowTitle(kept, Cp1252ToUtf8(title).c_str());
    std::unique_ptr<Window> made(new Window(title, kept, placement.fullScreen));
    made->SetPictureSize(placement);
    return made;
}

std::unique_ptr<Window> Window::CreateMessageOnly(const std::string& title)
{
    return std::unique_ptr<Window>(new Window(title, nullptr, false));
}

void Window::SetClassIcon(std::vector<uint32_t> pixels, int width, int height)
{
    bool whole = width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height);
    MainClassIcon() = whole ? ClassIcon{std::move(pixels), width, height} : ClassIcon{};
}

Window::Window(std::string title, SDL_Window* sdlWindow, bool fullScreen)
    : handle(nextHandle++), title(std::move(title)), sdlWindow(sdlWindow), fullScreen(fullScreen)
{
    LiveWindows()[handle] = this;
    if (sdlWindow) {
        desktopId = DesktopIdOf(sdlWindow);
    }
    // A crash takes the window off the screen through a connection of its own, which it cannot open
    // then.
    if (desktopId != 0) {
        PrepareDesktopConnection();
    }
}

Window::~Window()
{
    LiveWindows().erase(handle);
    MessagePump::Main().ForgetWindow(handle);
    presenter.reset();
    if (sdlWindow) {
        SDL_DestroyWindow(sdlWindow);
    }
}

Window* Window::FromHandle(WindowHandle handle)
{
    auto found = LiveWindows().find(handle);
    return found == LiveWindows().end() ? nullptr : found->second;
}

Window* Window::Primary()
{
    for (auto it = LiveWindows().rbegin(); it != LiveWindows().rend(); ++it) {
        if (it->second->IsOnDesktop()) {
            return it->second;
        }
    }
    return nullptr;
}

Window* Window::FromSdlWindowId(uint32_t id)
{
    for (auto& [handle, window] : LiveWindows()) {
        if (window->sdlWindow && SDL_GetWindowID(window->sdlWindow) == id) {
            return window;
        }
    }
    return nullptr;
}

void Window::Show()
{
    if (sdlWindow) {
        SDL_ShowWindow(sdlWindow);
    }
}

void Window::Hide()
{
    if (sdlWindow) {
        SDL_HideWindow(sdlWindow);
    }
}

void Window::BringToForeground()
{
    if (!sdlWindow) {
        return;
    }
    SDL_RaiseWindow(sdlWindow);
    // Without a window manager (a bare X server) raising alone does not move the keyboard.
    SDL_SetWindowInputFocus(sdlWindow);
}

void Window::Restore()
{
    if (sdlWindow) {
        SDL_RestoreWindow(sdlWindow);
    }
}

bool Window::IsMinimized() const
{
    return sdlWindow && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

int Window::ShowState() const
{
    if (!sdlWindow || (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_HIDDEN) != 0) {
        return SW_HIDE;
    }
    return IsMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
}

void Window::GetPosition(int& x, int& y) const
{
    x = 0;
    y = 0;
    if (sdlWindow) {
        SDL_GetWindowPosition(sdlWindow, &x, &y);
    }
}

bool Window::HasKeyboardFocus() const
{
    return sdlWindow && SDL_GetKeyboardFocus() == sdlWindow;
}

bool Window::IsCursorInClient(int width, int height) const
{
    if (!cursorInside) {
        return false;
    }
    int x = 0;
    int y = 0;
    GetLastCursorPosition(x, y);
    return x >= 0 && y >= 0 && x < width && y < height;
}

void Window::WarpCursor(int x, int y)
{
    if (!sdlWindow) {
        return;
    }
    ClientToWindow(x, y);
    SDL_WarpMouseInWindow(sdlWindow, x, y);
}

ScreenPresenter* Window::Presenter()
{
    if (!presenter && sdlWindow) {
        presenter = ScreenPresenter::Create(sdlWindow);
    }
    return presenter.get();
}

void Window::UsePresenter(std::unique_ptr<ScreenPresenter> replacement)
{
    presenter = std::move(replacement);
}

void Window::SetLogicalSize(int width, int height)
{
    modeWidth = width;
    modeHeight = height;
}

void Window::ClearLogicalSize()
{
    modeWidth = 0;
    modeHeight = 0;
}

void Window::SetPictureSize(const WindowPlacement& placement)
{
    bool scaled = placement.pictureWidth > 0 && placement.pictureHeight > 0 && !placement.fullScreen;
    pictureWidth = scaled ? placement.pictureWidth : 0;
    pictureHeight = scaled ? placement.pictureHeight : 0;
    if (!sdlWindow) {
        return;
    }
    SDL_SetWindowResizable(sdlWindow, placement.resizable && !placement.fullScreen ? SDL_TRUE : SDL_FALSE);
    if (scaled) {
        SDL_SetWindowMinimumSize(sdlWindow, pictureWidth, pictureHeight);
    }
}

ScreenRect Window::ClientRectOnScreen() const
{
    if (modeWidth > 0 && modeHeight > 0) {
        return {0, 0, modeWidth, modeHeight};
    }
    ScreenRect client;
    GetPosition(client.x, client.y);
    if (pictureWidth > 0 && pictureHeight > 0) {
        client.width = pictureWidth;
        client.height = pictureHeight;
    } else if (sdlWindow) {
        SDL_GetWindowSize(sdlWindow, &client.width, &client.height);
    }
    return client;
}

ScreenRect Window::Viewport() const
{
    ScreenRect whole;
    if (sdlWindow) {
        SDL_GetWindowSize(sdlWindow, &whole.width, &whole.height);
    }
    int logicalWidth = LogicalWidth();
    int logicalHeight = LogicalHeight();
    if (logicalWidth <= 0 || logicalHeight <= 0 || whole.width <= 0 || whole.height <= 0) {
        return whole;
    }
    // The narrower of the two scales fills its side; the other side is centred with bands beside it.
    if (int64_t(whole.width) * logicalHeight <= int64_t(whole.height) * logicalWidth) {
        int height = int(int64_t(logicalHeight) * whole.width / logicalWidth);
        return {0, (whole.height - height) / 2, whole.width, height};
    }
    int width = int(int64_t(logicalWidth) * whole.height / logicalHeight);
    return {(whole.width - width) / 2, 0, width, whole.height};
}

ScreenRect Window::ClientPartInWindow(const ScreenRect& part) const
{
    ScreenRect client = ClientRectOnScreen();
    int logicalWidth = LogicalWidth();
    int logicalHeight = LogicalHeight();
    if (logicalWidth <= 0 || logicalHeight <= 0) {
        return {part.x - client.x, part.y - client.y, part.width, part.height};
    }
    ScreenRect view = Viewport();
    auto across = [&](int at) { return view.x + int(int64_t(at - client.x) * view.width / logicalWidth); };
    auto down = [&](int at) { return view.y + int(int64_t(at - client.y) * view.height / logicalHeight); };
    int left = across(part.x);
    int top = down(part.y);
    return {left, top, across(part.x + part.width) - left, down(part.y + part.height) - top};
}

void Window::WindowToClient(int& x, int& y) const
{
    int logicalWidth = LogicalWidth();
    int logicalHeight = LogicalHeight();
    if (logicalWidth <= 0 || logicalHeight <= 0) {
        return;
    }
    ScreenRect view = Viewport();
    if (view.width <= 0 || view.height <= 0) {
        return;
    }
    // The picture's pixel shown there, the bands beside it outside the picture.
    x = NearestIndex(x - view.x, logicalWidth, view.width);
    y = NearestIndex(y - view.y, logicalHeight, view.height);
}

void Window::ClientToWindow(int& x, int& y) const
{
    int logicalWidth = LogicalWidth();
    int logicalHeight = LogicalHeight();
    if (logicalWidth <= 0 || logicalHeight <= 0) {
        return;
    }
    ScreenRect view = Viewport();
    x = view.x + int(std::floor((x + 0.5) * view.width / logicalWidth));
    y = view.y + int(std::floor((y + 0.5) * view.height / logicalHeight));
}

void Window::NoteExposed()
{
    if (presenter) {
        presenter->Exposed();
    }
}

void Window::NoteFocusLost()
{
    if (focusLossHandler) {
        focusLossHandler();
    }
}

void Window::CaptureMouse(bool capture)
{
    if (sdlWindow) {
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }
}

int WholeScaleThatFits(const ScreenRect& work, int width, int height)
{
    // A tenth of the work area on each axis is left: the frame and title bar, drawn at the desktop's own
    // scale, take about that on a high-resolution desktop, and a desktop without a window manager
    // reports its panels as work area.
    constexpr int kSpareTenths = 1;
    if (width <= 0 || height <= 0) {
        return 1;
    }
    int across = work.width * (10 - kSpareTenths) / 10 / width;
    int down = work.height * (10 - kSpareTenths) / 10 / height;
    return std::max(1, std::min(across, down));
}

bool ClientToScreen(WindowHandle window, POINT* point)
{
    Window* shownOn = Window::FromHandle(window);
    if (!shownOn || !shownOn->IsOnDesktop()) {
        return false;
    }
    ScreenRect client = shownOn->ClientRectOnScreen();
    point->x += client.x;
    point->y += client.y;
    return true;
}

void GetLastCursorPosition(int& x, int& y)
{
    uint64_t packed = lastCursorPosition.load(std::memory_order_relaxed);
    x = int32_t(uint32_t(packed));
    y = int32_t(uint32_t(packed >> 32));
}

void SetLastCursorPosition(int x, int y)
{
    lastCursorPosition.store(uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32), std::memory_order_relaxed);
}

} // namespace Platform
