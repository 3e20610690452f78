// An allocation failure that nothing catches, in any thread, ends the
// program with one line saying so; any other uncaught exception still
// aborts as before (it is a fault of ours, for a debugger to see).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/memory_limits.h"

namespace {

void ThrowBadAlloc() { throw std::bad_alloc(); }
void ThrowRuntimeError() { throw std::runtime_error("not memory"); }

}  // namespace

TEST(OutOfMemory, AnUncaughtAllocationFailureIsSaidAsSuch) {
    const struct {
        const char* name;
        void (*thrower)();
        int exitCode;  // -1: ended by a signal
        int signal;
        bool saysOutOfMemory;
    } cases[] = {
        {"std::bad_alloc", ThrowBadAlloc, 1, 0, true},
        {"another exception", ThrowRuntimeError, -1, SIGABRT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            Platform::ReportOutOfMemory();
            std::thread(c.thrower).join();  // the exception leaves the thread
            _exit(0);
        }
        close(fds[1]);
        std::string err;
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << err;
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, c.signal) << err;
        EXPECT_EQ(err == "lumivane: out of memory\n", c.saysOutOfMemory) << err;
    }
}

// The address space the show asks for grows with llvmpipe's threads, so
// their count follows what llvmpipe itself will make.
TEST(OutOfMemory, TheRendererThreadsFollowLlvmpipesChoice) {
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string saved = before ? before : "";
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const int perProcessor = static_cast<int>(processors < 16 ? processors : 16);
    const struct {
        const char* value;  // nullptr: unset
        int threads;
    } cases[] = {
        {nullptr, perProcessor},
        {"0", 0},
        {"3", 3},
        {"99", 16},
        {"many", perProcessor},
        {"", perProcessor},
        {"-2", perProcessor},
        {"4x", perProcessor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("LP_NUM_THREADS", c.value, 1);
        else
            unsetenv("LP_NUM_THREADS");
        EXPECT_EQ(Platform::RendererThreads(), c.threads);
    }
    if (before)
        setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}
