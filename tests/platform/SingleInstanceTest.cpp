/*
 * Tests the lock that shows whether another process already runs: a second process meeting a held
 * lock, a folder that cannot be written, and the place of the lock file. The first test forks and
 * uses two pipes, one for the child to report its result and one to tell it to leave, so no step
 * rests on timing. The others steer the path through environment variables.
 */
#include "platform/SingleInstance.h"

#include "tests/fixtures/TempDir.h"
#include "tests/platform/ScopedEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::SingleInstance;

TEST(SingleInstance, ASecondProcessFindsTheLockHeldUntilTheFirstEnds) {
    fixtures::TempDir dir;
    const std::string lock = dir / "PELMIRA-Sorvanek.lock";
    int ready[2], quit[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(quit), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance first;
        // The child reports with a byte, since a gtest failure recorded in the forked copy would
        // not reach the parent.
        const char answer = first.Acquire(lock) == SingleInstance::Result::Taken ? 'T' : 'F';
        (void)!::write(ready[1], &answer, 1);
        // Blocks until the parent writes, which keeps the lock held while the parent tries it.
        // _exit then runs no destructors, so the end of the process alone must free the lock.
        char ignored;
        (void)!::read(quit[0], &ignored, 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'T');
    {
        SingleInstance second;
        EXPECT_EQ(second.Acquire(lock), SingleInstance::Result::HeldByAnother);
        EXPECT_FALSE(second.Held());
        // Finding the lock held is a normal answer, not a failure, so there is no reason to give.
        EXPECT_EQ(second.Reason(), "");
    }
    (void)!::write(quit[1], "q", 1);
    int status = 0;
    // The child must be gone before the lock is tried again, or third could still find it held.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], quit[0], quit[1]}) ::close(fd);

    // The first instance's end freed it; the descriptor does not pass to
    // programs the game starts.
    SingleInstance third;
    EXPECT_EQ(third.Acquire(lock), SingleInstance::Result::Taken);
    EXPECT_TRUE(third.Held());
    EXPECT_NE(::fcntl(third.DescriptorForTests(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(SingleInstance, AFolderThatCannotBeWrittenIsAFailureWithItsReason) {
    fixtures::TempDir dir;
    const std::string folder = fixtures::UnwritableFolder(dir);
    fixtures::ScopedEnv runtime("XDG_RUNTIME_DIR", folder);
    SingleInstance lock;
    EXPECT_EQ(lock.Acquire(), SingleInstance::Result::Failed);
    EXPECT_FALSE(lock.Held());
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(lock.Reason().rfind(folder + "/PELMIRA-Sorvanek.lock: ", 0), 0u) << lock.Reason();
    // "/PELMIRA-Sorvanek.lock: " is 24 characters long, so some text has to follow the colon.
    EXPECT_GT(lock.Reason().size(), folder.size() + 24);
}

TEST(SingleInstance, TheLockLiesInTheRuntimeFolderElseInTheTemporaryOneUnderTheUserId) {
    fixtures::TempDir dir;
    fixtures::ScopedEnv temp("TMPDIR", dir.Path());
    {
        // The trailing slash must not be doubled in the path.
        fixtures::ScopedEnv runtime("XDG_RUNTIME_DIR", dir / "run/");
        EXPECT_EQ(SingleInstance::LockPath(), dir / "run/PELMIRA-Sorvanek.lock");
    }
    // Null, empty and relative values all count as no runtime folder. The cast gives nullptr the
    // pointer type of the literals; without it the list's element type could not be deduced.
    for (const char* unset : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        fixtures::ScopedEnv runtime("XDG_RUNTIME_DIR", unset);
        EXPECT_EQ(SingleInstance::LockPath(), dir / ("PELMIRA-Sorvanek-" + std::to_string(::getuid()) + ".lock"));
    }
    fixtures::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    SingleInstance lock;
    EXPECT_EQ(lock.Acquire(), SingleInstance::Result::Taken);
    EXPECT_EQ(::access(SingleInstance::LockPath().c_str(), F_OK), 0);
}

} // namespace
