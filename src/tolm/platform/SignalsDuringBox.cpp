// The box's process is a fork of the game: it inherits the handler below, and a fork handler records
// its id where the game can read it, in a page both processes share. The process also goes when the
// game goes, however the game ends.
#include "platform/SignalsDuringBox.h"

#include <atomic>
#include <csignal>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace Platform {

namespace {

struct SharedState
{
    std::atomic<pid_t> boxProcess{0};
    std::atomic<int> endSignal{0};
};

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "read in signal handlers of two processes");

SharedState* shared = nullptr;
pid_t boxOwner = 0;
thread_local bool showingBox = false;
constexpr int kSignals[] = {SIGTERM, SIGINT};

void InBoxProcess()
{
    if (!showingBox) {
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    shared->boxProcess.store(getpid());
    // A signal that reached the game before the id was there finds no process to end: this one sees
    // the signal instead. The game gone before the line above leaves no parent to wait for it.
    if (shared->endSignal.load() != 0 || getppid() != boxOwner) {
        _exit(1);
    }
}

void OnEndSignal(int signal)
{
    if (getpid() != boxOwner) {
        _exit(128 + signal);
    }
    shared->endSignal.store(signal);
    pid_t box = shared->boxProcess.load();
    if (box > 0) {
        kill(box, SIGKILL);
    }
}

bool Prepare()
{
    static const bool prepared = [] {
        void* page = mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) {
            return false;
        }
        shared = new (page) SharedState();
        boxOwner = getpid();
        return pthread_atfork(nullptr, nullptr, InBoxProcess) == 0;
    }();
    return prepared;
}

struct sigaction previous[2];
bool installed = false;

} // namespace

SignalsDuringBox::SignalsDuringBox()
{
    if (!Prepare()) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &action, &previous[i]);
    }
    shared->boxProcess.store(0);
    showingBox = true;
    installed = true;
}

SignalsDuringBox::~SignalsDuringBox()
{
    if (!installed) {
        return;
    }
    showingBox = false;
    installed = false;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &previous[i], nullptr);
    }
    shared->boxProcess.store(0);
    if (int signal = shared->endSignal.load()) {
        raise(signal);
    }
}

bool SignalsDuringBox::EndRequested()
{
    return shared && shared->endSignal.load() != 0;
}

} // namespace Platform
