#include "CrashWays.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <thread>

// Last: it defines macros that the standard headers' names would run into.
#include <X11/Xlibint.h>

namespace {

// Whether the block starts where the one before it ends, the heap's bookkeeping word between them.
bool Follows(char* before, const char* block)
{
    return block == before + malloc_usable_size(before) + sizeof(size_t);
}

volatile int* volatile nowhere = nullptr;

// Xlib turns each event it reads into its client form with the display locked.
Bool FaultOnEvent(Display*, XEvent*, xEvent*)
{
    *nowhere = 1;
    return False;
}

} // namespace

// A block is freed, its list pointer is overwritten with an address nothing maps, and freeing the block
// in front of it merges the two under the lock, reading through that pointer. A program with one thread
// takes no lock, so a thread is started first, and the blocks are too large for the per-thread caches,
// which take none either.
__attribute__((noinline)) void FaultWithTheHeapLocked()
{
    std::thread([] {}).join();
    constexpr size_t kLargeBlock = 4096;
    char* front = nullptr;
    char* freed = nullptr;
    // Keeps the freed block from merging into the free space at the top of the heap.
    char* keep = nullptr;
    // Blocks taken from what earlier frees left lie anywhere; three in a row come from the top.
    do {
        front = static_cast<char*>(std::malloc(kLargeBlock));
        freed = static_cast<char*>(std::malloc(kLargeBlock));
        keep = static_cast<char*>(std::malloc(kLargeBlock));
    } while (!Follows(front, freed) || !Follows(freed, keep));
    // Where the freed block keeps its list pointer, read back as the compiler cannot follow.
    char* volatile listPointer = freed;
    std::free(freed);
    *reinterpret_cast<volatile uintptr_t*>(listPointer) = 16;
    std::free(front);
    asm volatile("");
}

// A message sent to the window, read back through a converter that faults.
__attribute__((noinline)) void FaultWithTheDisplayLocked(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = info.info.x11.window;
    message.xclient.message_type = XInternAtom(display, "QUENDARA_CRASH", False);
    message.xclient.format = 32;
    XESetWireToEvent(display, ClientMessage, FaultOnEvent);
    XSendEvent(display, info.info.x11.window, False, NoEventMask, &message);
    // Once the server has answered, the message has come before the answer; reading it faults.
    XSync(display, False);
    XPending(display);
}
