// A captured frame's PNG: a refused write and a picture that cannot be
// packed for lack of memory each say what happened, and leave no part file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/png_file.h"
#include "tests/sanitized.h"

namespace fs = std::filesystem;

namespace {

// The process's address space now, in bytes.
size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 7, "VmSize:") == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

}  // namespace

TEST(PngFile, AFailedFrameSaysWhyAndLeavesNoPartFile) {
    const fs::path dir = fs::temp_directory_path() / ("lumivane_png_" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string path;
        int width, height;
        bool littleMemory;  // the address space just above what the process holds
        std::string said;
    };
    const Case cases[] = {
        {"written", (dir / "small.png").string(), 64, 36, false, ""},
        {"a full device", "/dev/full", 64, 36, false, "cannot write /dev/full: No space left on device"},
        {"no memory to pack it", (dir / "large.png").string(), 4096, 2304, true,
         "out of memory for " + (dir / "large.png").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.littleMemory && kSanitized) continue;  // its allocator ends the process instead
        std::vector<uint8_t> rgba(static_cast<size_t>(c.width) * c.height * 4, 0x5A);
        // In a child: the limit must not reach the tests that follow.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            if (c.littleMemory) {
                const rlim_t limit = AddressSpace() + (8 << 20);
                rlimit r{limit, limit};
                if (setrlimit(RLIMIT_AS, &r) != 0) _exit(2);
            }
            std::string error;
            const bool ok = WritePngFile(c.path, rgba.data(), c.width, c.height, &error);
            if (write(fds[1], error.data(), error.size()) < 0) _exit(3);
            _exit(ok ? 0 : 1);
        }
        close(fds[1]);
        std::string said;
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "died by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.said.empty() ? 0 : 1);
        EXPECT_EQ(said, c.said);
        if (c.path != "/dev/full") {
            EXPECT_EQ(fs::exists(c.path), c.said.empty());
        }
    }
    EXPECT_TRUE(fs::exists("/dev/full"));
    fs::remove_all(dir);
}
