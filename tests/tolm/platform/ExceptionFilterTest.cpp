// The fault filter's platform side: which code each signal is reported under (the system's own
// exception codes), and the signal stack every thread runs with.
#include "platform/ExceptionFilter.h"

#include "platform/SanitizerRuntime.h"

#include <SDL.h>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

TEST(ExceptionFilter, EachSignalIsReportedUnderTheSystemsCode)
{
    struct Case
    {
        int signal;
        int signalCode;
        bool inStackGuard;
        uint32_t code;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005},
        {SIGSEGV, SEGV_ACCERR, false, 0xC0000005},
        {SIGSEGV, SEGV_MAPERR, true, 0xC00000FD},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094},
        {SIGFPE, FPE_INTOVF, false, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008E},
        {SIGFPE, FPE_FLTRES, false, 0xC000008F},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090},
        {SIGFPE, FPE_FLTOVF, false, 0xC0000091},
        {SIGFPE, FPE_FLTUND, false, 0xC0000093},
        {SIGFPE, FPE_FLTSUB, false, 0xC000008C},
        {SIGILL, ILL_ILLOPN, false, 0xC000001D},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096},
        {SIGBUS, BUS_ADRALN, false, 0x80000002},
        {SIGBUS, BUS_ADRERR, false, 0xC0000006},
        {SIGSYS, 1, false, 0xC000001C},
        {SIGABRT, SI_TKILL, false, 0x40000015},
        // Sent by a process, which says nothing of a fault: the code of a program told to end.
        {SIGFPE, SI_USER, false, 0x40000015},
        {SIGFPE, SI_QUEUE, false, 0x40000015},
        {SIGSEGV, SI_USER, false, 0x40000015},
        {SIGILL, SI_QUEUE, false, 0x40000015},
        {SIGBUS, SI_USER, false, 0x40000015},
        {SIGABRT, SI_USER, false, 0x40000015},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::ExceptionCodeOf(c.signal, c.signalCode, c.inStackGuard), c.code)
            << "signal " << c.signal << " code " << c.signalCode;
    }
}

namespace {

stack_t SignalStackOfTheThread()
{
    stack_t stack = {};
    sigaltstack(nullptr, &stack);
    return stack;
}

void* SignalStackOfThePthread(void* stack)
{
    *static_cast<stack_t*>(stack) = SignalStackOfTheThread();
    return nullptr;
}

int SignalStackOfTheSdlThread(void* stack)
{
    SignalStackOfThePthread(stack);
    return 0;
}

} // namespace

// However a thread is started, by the program's own code or by a library on its behalf, it has its
// stack for signals before it runs anything.
TEST(ExceptionFilter, EveryThreadRunsWithASignalStackOfItsOwn)
{
#if defined(TOLM_SANITIZER_RUNTIME)
    GTEST_SKIP() << "the crash catcher stands aside for the sanitizers";
#endif
    const struct
    {
        const char* name;
        std::function<stack_t()> start;
    } ways[] = {
        {"std::thread",
         [] {
             stack_t stack = {};
             std::thread([&stack] { stack = SignalStackOfTheThread(); }).join();
             return stack;
         }},
        {"pthread_create",
         [] {
             stack_t stack = {};
             pthread_t thread;
             EXPECT_EQ(pthread_create(&thread, nullptr, SignalStackOfThePthread, &stack), 0);
             pthread_join(thread, nullptr);
             return stack;
         }},
        {"SDL_CreateThread",
         [] {
             stack_t stack = {};
             SDL_WaitThread(SDL_CreateThread(SignalStackOfTheSdlThread, "test", &stack), nullptr);
             return stack;
         }},
    };
    for (const auto& [name, start] : ways) {
        SCOPED_TRACE(name);
        stack_t stack = start();
        EXPECT_EQ(stack.ss_flags & SS_DISABLE, 0);
        EXPECT_GE(stack.ss_size, size_t(MINSIGSTKSZ));
    }
}

TEST(ExceptionFilter, NoFaultIsHandledOutsideAFault)
{
    EXPECT_FALSE(Platform::FaultInProgress());
    EXPECT_FALSE(Platform::IsFaultingThread());
}
