// The child process a capture pipes its frames into: it runs at the nice
// value it was started with (the encoder must give way to the renderer),
// and without one at ours.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"

TEST(PipeProcess, TheChildRunsAtTheNiceValueItWasStartedWith) {
    errno = 0;
    const int ours = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    if (ours > 10) GTEST_SKIP() << "this process already runs at nice " << ours;
    const std::string file =
        (std::filesystem::temp_directory_path() / ("lumivane_nice_" + std::to_string(getpid()))).string();
    struct Case {
        int niceness;
        int expected;
    };
    for (const Case& c : {Case{0, ours}, Case{10, 10}}) {
        SCOPED_TRACE(c.niceness);
        std::remove(file.c_str());
        Platform::PipeProcess child;
        // `nice` without a command prints the nice value it runs at. The
        // child asks only after its first input, as ffmpeg starts its
        // threads only after the first frame.
        ASSERT_TRUE(child.Start({"sh", "-c", "read line; nice > '" + file + "'"}, c.niceness));
        ASSERT_TRUE(child.Write("go\n", 3));
        ASSERT_EQ(child.Finish(), 0);
        int printed = -100;
        std::ifstream(file) >> printed;
        EXPECT_EQ(printed, c.expected);
    }
    std::remove(file.c_str());
}

// The last wait for a child is bounded: one that ends is waited for and its
// status returned; one that never ends (whether or not it reads its input,
// and with a child of its own holding the pipe) is killed when the time is
// up. A child that goes away makes the next write fail with EPIPE.
TEST(PipeProcess, FinishWaitsNoLongerThanItsTimeout) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        int status;
        bool timedOut;
    } cases[] = {
        {"reads to the end", {"sh", "-c", "cat >/dev/null; exit 3"}, 3, false},
        {"never reads", {"sleep", "60"}, -1, true},
        {"a child of its own keeps the input", {"sh", "-c", "sleep 60; :"}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::PipeProcess child;
        ASSERT_TRUE(child.Start(c.argv));
        const char bytes[4096] = {};
        EXPECT_TRUE(child.Write(bytes, sizeof bytes));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(child.Finish(0.5), c.status);
        EXPECT_EQ(child.TimedOut(), c.timedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    Platform::PipeProcess gone;
    ASSERT_TRUE(gone.Start({"true"}));
    std::vector<char> frame(4 << 20);  // more than the pipe holds
    EXPECT_FALSE(gone.Write(frame.data(), frame.size()));
    EXPECT_EQ(gone.Error(), EPIPE);
    EXPECT_EQ(gone.Finish(5.0), 0);
}
