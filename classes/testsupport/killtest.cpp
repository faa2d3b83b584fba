/*
 * Forks one child per write number and judges it by its wait status: a SIGKILL or an exit code of
 * 0 leads to the caller's check, and any other end stops the run with a message.
 */
#include "killtest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

std::string test_killAtEveryWrite(const std::function<void(long at)>& act,
                                  const std::function<void(long at, bool finished)>& after, long limit) {
    for (long at = 1; at < limit; ++at) {
        // The child inherits a copy of the unwritten stdio buffers, so text left in them could
        // come out twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0)
            return "no child could be started";
        if (child == 0) {
            act(at);
            // A failed expectation inside the child fails the test, not only a crash.
            _exit(::testing::Test::HasFailure() ? 3 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!killed && !finished)
            return "the child at write " + std::to_string(at) + " ended with status " + std::to_string(status);
        // Runs for the finished child as well, before the loop returns.
        after(at, finished);
        if (finished)
            return "";
    }
    return "no child ran to its end within " + std::to_string(limit) + " writes";
}
