/*
 * Checks that SIGTERM and SIGINT reach the loop's owner as a close event instead of killing the
 * process. The full path is tried in a forked child, whose exit code carries the result back; the
 * flag behind it is tested directly in this process.
 */
#include "platform/CloseSignals.h"
#include "platform/HeadlessAppLoop.h"

#include "tests/platform/RecordingOwner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process running the loop, stopped by a signal from outside; its exit
// code tells what its owner heard.
int RunLoopUntilSignalled(int signal) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        platform::InstallCloseSignals();
        platform::ManualClock clock;
        platform::HeadlessAppLoop loop(clock);
        // Zero must lift the idle bound here, since the child has to go on idling until the signal
        // comes.
        loop.MaxIdleCalls = 0;
        fixtures::RecordingOwner owner;
        bool told = false;
        owner.OnIdle = [&] {
            // Sent from an idle call, so by then the handlers are installed and the loop is
            // running; a signal sent earlier could kill the child. A failed write is tried again
            // on the next call.
            if (!told) told = ::write(ready[1], "r", 1) == 1;
            ::usleep(1000);
            return false;
        };
        // 1 stays if the run ends without a close, 2 means the log held something else as well,
        // and 42 is the one good result.
        int code = 1;
        owner.OnClose = [&] {
            code = owner.Log == std::vector<std::string>{"close signal"} ? 42 : 2;
            loop.Quit();
        };
        loop.Run(owner);
        ::_exit(code);
    }
    char r;
    const bool started = ::read(ready[0], &r, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    if (started) ::kill(child, signal);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // Exit codes stop at 255, so adding 1000 keeps a death by signal apart from them: SIGTERM, 15,
    // gives 1015.
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CloseSignals, SigtermAndSigintBecomeACloseRequestOfTheLoop) {
    EXPECT_EQ(RunLoopUntilSignalled(SIGTERM), 42);
    EXPECT_EQ(RunLoopUntilSignalled(SIGINT), 42);
}

TEST(CloseSignals, EachSignalIsTakenOnce) {
    // Signal handlers belong to the whole process, so the old ones are kept and put back for the
    // tests that follow.
    struct sigaction old[2];
    ::sigaction(SIGTERM, nullptr, &old[0]);
    ::sigaction(SIGINT, nullptr, &old[1]);
    ASSERT_TRUE(platform::InstallCloseSignals());
    EXPECT_FALSE(platform::TakeCloseSignal());
    ::raise(SIGTERM);
    EXPECT_TRUE(platform::TakeCloseSignal());
    EXPECT_FALSE(platform::TakeCloseSignal());
    ::sigaction(SIGTERM, &old[0], nullptr);
    ::sigaction(SIGINT, &old[1], nullptr);
}

} // namespace
