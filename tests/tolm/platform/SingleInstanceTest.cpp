/*
 * Checks the single-instance primitives by running them in this process and in forked children: a
 * named lock that a second holder finds taken, and a notification channel that carries two numbers
 * from senders to a listener that polls. Each test makes its own temporary folder, so lock and
 * socket files from one test never meet another's. Across processes, pipes and waitpid order the
 * steps, so the parent checks only after the child has acted or exited.
 */
#include "platform/SingleInstance.h"

#include "support/TempFolder.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;

TEST(SingleInstanceTest, SecondHolderFindsTheLockTakenUntilTheFirstLetsGo)
{
    TempFolder folder;
    auto first = NamedLock::Create(folder.Path() + "nested/", "QuendaraMutex");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->AlreadyHeld());
    // The folder is given without its trailing slash here, yet it names the same lock as the first
    // handle.
    auto second = NamedLock::Create(folder.Path() + "nested", "QuendaraMutex");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->AlreadyHeld());
    auto other = NamedLock::Create(folder.Path() + "nested/", "OtherMutex");
    EXPECT_FALSE(other->AlreadyHeld());
    // Both handles are dropped before the third try, so the lock must be free again once its
    // holders are gone.
    first.reset();
    second.reset();
    auto third = NamedLock::Create(folder.Path() + "nested/", "QuendaraMutex");
    EXPECT_FALSE(third->AlreadyHeld());
}

TEST(SingleInstanceTest, LockHeldByAnotherProcessIsSeenAsHeld)
{
    TempFolder folder;
    int ready[2];
    // The pipe lets the parent wait until the child has taken the lock before testing it.
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        auto lock = NamedLock::Create(folder.Path(), "QuendaraMutex");
        // The child reports 'y' only if it made the lock and found it free.
        char byte = lock && !lock->AlreadyHeld() ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        // The child keeps the lock until it is killed.
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_TRUE(NamedLock::Create(folder.Path(), "QuendaraMutex")->AlreadyHeld());
    // SIGKILL runs no destructor, so the later free lock can only come from the system releasing
    // it when the process dies.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The system lets go of a dead holder's lock.
    EXPECT_FALSE(NamedLock::Create(folder.Path(), "QuendaraMutex")->AlreadyHeld());
    close(ready[0]);
    close(ready[1]);
}

TEST(SingleInstanceTest, NotificationFromAnotherProcessArrivesWithItsParameters)
{
    TempFolder folder;
    auto channel = NotificationChannel::Listen(folder.Path(), "NotifyQuendara");
    ASSERT_TRUE(channel);
    // The 99s are not values the sends carry, so a Poll that wrongly reported success would show
    // here.
    WParam wParam = 99;
    LParam lParam = 99;
    EXPECT_FALSE(channel->Poll(wParam, lParam));

    pid_t child = fork();
    if (child == 0) {
        // The child exits 0 only if both sends succeed. The parent waits for that exit, so both
        // notifications are queued before the first Poll.
        _exit(NotificationChannel::Send(folder.Path(), "NotifyQuendara", 0, 0) &&
                      NotificationChannel::Send(folder.Path(), "NotifyQuendara", 0x12345678, -2)
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(channel->Poll(wParam, lParam));
    EXPECT_EQ(wParam, 0u);
    EXPECT_EQ(lParam, 0);
    // The second notification comes out after the first, with lParam's sign kept.
    ASSERT_TRUE(channel->Poll(wParam, lParam));
    EXPECT_EQ(wParam, 0x12345678u);
    EXPECT_EQ(lParam, -2);
    EXPECT_FALSE(channel->Poll(wParam, lParam));
}

TEST(SingleInstanceTest, SendingWithNobodyListeningFailsAndAStaleSocketIsReplaced)
{
    TempFolder folder;
    EXPECT_FALSE(NotificationChannel::Send(folder.Path(), "NotifyQuendara", 0, 0));
    // A plain file now sits where the socket goes, and Listen must replace it.
    folder.Write("NotifyQuendara.socket", "left behind by a crash");
    auto channel = NotificationChannel::Listen(folder.Path(), "NotifyQuendara");
    ASSERT_TRUE(channel);
    EXPECT_TRUE(NotificationChannel::Send(folder.Path(), "NotifyQuendara", 1, 2));
    WParam wParam = 0;
    LParam lParam = 0;
    EXPECT_TRUE(channel->Poll(wParam, lParam));
    EXPECT_EQ(wParam, 1u);
    channel.reset();
    // With the listener gone, sending fails again.
    EXPECT_FALSE(NotificationChannel::Send(folder.Path(), "NotifyQuendara", 0, 0));
}

TEST(SingleInstanceTest, SenderThatSendsTooLittleIsDroppedWithoutBlocking)
{
    TempFolder folder;
    auto channel = NotificationChannel::Listen(folder.Path(), "NotifyQuendara");
    ASSERT_TRUE(channel);
    // A 120-character folder cannot fit in a Unix socket path, so Listen refuses it.
    EXPECT_FALSE(NotificationChannel::Listen(std::string(120, 'x'), "NotifyQuendara"));
    int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The socket's path is the folder, then the channel name, then ".socket".
    std::string path = folder.Path() + "NotifyQuendara.socket";
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ASSERT_EQ(connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(write(descriptor, "abc", 3), 3);
    WParam wParam = 0;
    LParam lParam = 0;
    // Three bytes are less than one notification. Poll returns false at once rather than waiting
    // for the rest.
    EXPECT_FALSE(channel->Poll(wParam, lParam));
    close(descriptor);
    EXPECT_FALSE(channel->Poll(wParam, lParam));
    // The partial sender has not jammed the channel for a proper sender.
    EXPECT_TRUE(NotificationChannel::Send(folder.Path(), "NotifyQuendara", 5, 6));
    EXPECT_TRUE(channel->Poll(wParam, lParam));
    EXPECT_EQ(lParam, 6);
}

// A listener that takes nothing (its program frozen) lets the queue of waiting senders fill; a sender
// then gives up rather than wait for it. The senders run in a child that an alarm ends should one hang.
TEST(SingleInstanceTest, ASenderGivesUpOnAListenerThatTakesNothing)
{
    constexpr int kMostSends = 64;
    TempFolder folder;
    auto channel = NotificationChannel::Listen(folder.Path(), "NotifyQuendara");
    ASSERT_TRUE(channel);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If a Send blocks, SIGALRM ends the child, and the parent sees the signal instead of an
        // exit.
        alarm(60);
        int sent = 0;
        while (sent < kMostSends && NotificationChannel::Send(folder.Path(), "NotifyQuendara", 0, 0)) {
            ++sent;
        }
        // Success means at least one send went through and a later one failed before the cap of
        // 64.
        _exit(sent > 0 && sent < kMostSends ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "a sender hung and was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
