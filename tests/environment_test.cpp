// What the program takes from its environment, run as the user runs it: a
// variable of the user's does not make it a reader process, it finds its
// own file when started through the dynamic loader, and a limit on memory
// or file size too low for it is said in a line instead of crashing it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/sanitized.h"
#include "tests/x_fixtures.h"

namespace fs = std::filesystem;

namespace {

fs::path MakeFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("lumivane_env_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Two frames of the scroller: every asset is loaded first, the meshes too.
const std::vector<std::string> kShortCapture = {"--capture", "out", "--size", "64x36",
                                                "--from",    "100", "--to",   "100.03"};

}  // namespace

TEST(Environment, WhatTheProgramAssumesAboutIt) {
    constexpr rlim_t kNone = RLIM_INFINITY, kMiB = 1 << 20;
    const char* const kLoader = "/lib64/ld-linux-x86-64.so.2";
    const std::vector<std::string> kHelp = {"--help"};
    const char* const kReaderVariable = "LUMIVANE_ISOLATED_WORK=x_mesh 30 1000";
    const struct {
        const char* name;
        const char* loader;  // started through it, when not null
        const std::vector<std::string>& args;
        const char* variable;  // NAME=VALUE, when not null
        rlim_t addressSpace, fileSize;
        int exitCode;
        const char* has;    // in stdout and stderr together ("" for anything)
        const char* lacks;  // in stderr ("" for nothing)
        bool sanitized;     // false: not in the sanitizer build (above)
    } cases[] = {
        // clang-format off
        // The user's variable of the old way to start a reader is nothing to it.
        {"a reader's variable, --help", nullptr, kHelp, kReaderVariable, kNone, kNone, 0, "usage:", "lumivane", true},
        {"a reader's variable, a capture", nullptr, kShortCapture, kReaderVariable, kNone, kNone, 0, "", "cannot be used", true},
        // /proc/self/exe is the loader then; the meshes are read all the same.
        {"through the dynamic loader", kLoader, kShortCapture, nullptr, kNone, kNone, 0, "", "cannot be used", false},
        {"512 MiB of address space", nullptr, kShortCapture, nullptr, 512 * kMiB, kNone, 1, "the show needs", "cannot be used", false},
        // With SIGXFSZ ignored (as the show has it) the reader's input file
        // fails to be written: the two large meshes are missing, with a line.
        {"files of at most 1 MiB", nullptr, kShortCapture, nullptr, kNone, 1 * kMiB, 0, "ulimit -f", "", true},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (kSanitized && !c.sanitized) continue;
        const fs::path dir = MakeFolder("case");
        ProgramSetup setup;
        if (c.loader) setup.argv.push_back(c.loader);
        setup.argv.push_back(LUMIVANE_EXE);
        setup.argv.insert(setup.argv.end(), c.args.begin(), c.args.end());
        if (c.variable) setup.environment.push_back(c.variable);
        setup.folder = dir.string();
        setup.addressSpace = c.addressSpace;
        setup.fileSize = c.fileSize;
        setup.ignoreFileSizeSignal = true;
        setup.timeout = 120;
        const ProgramRun run = RunProgram(setup);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.signal, 0) << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE((run.out + run.err).find(c.has), std::string::npos) << run.out << run.err;
        if (*c.lacks) {
            EXPECT_EQ(run.err.find(c.lacks), std::string::npos) << run.err;
        }
        fs::remove_all(dir);
    }
}

// Ctrl-C while a hostile mesh takes the reader half a minute: the program
// ends its reader and stops at once, as it would without the mesh.
TEST(Environment, AnInterruptDoesNotWaitForAMeshsReader) {
    const fs::path dir = MakeFolder("slow_mesh");
    fs::create_directories(dir / "data/Data/meshs");
    const std::vector<uint8_t> slow = MakeXSlow(40000);
    std::ofstream(dir / "data/Data/meshs/t2_head.x", std::ios::binary)
        .write(reinterpret_cast<const char*>(slow.data()), static_cast<std::streamsize>(slow.size()));
    ProgramSetup setup;
    setup.argv = {LUMIVANE_EXE, "--data", "data"};
    setup.argv.insert(setup.argv.end(), kShortCapture.begin(), kShortCapture.end());
    setup.folder = dir.string();
    setup.interruptAfter = 3;  // the head is the first mesh, read from the start
    setup.timeout = 90;
    const ProgramRun run = RunProgram(setup);
    EXPECT_FALSE(run.timedOut);
    EXPECT_LT(run.secondsAfterInterrupt, 10.0) << run.err;
    EXPECT_EQ(run.exitCode, 128 + SIGINT) << run.err;
    EXPECT_NE(run.err.find("SIGINT stopped the show"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("cannot be used"), std::string::npos) << run.err;  // quitting is not the file's fault
    fs::remove_all(dir);
}

// Without /proc (here a mount namespace with an empty folder over it, where
// user namespaces are allowed) the meshes are still read, and the one thing
// missing, the reader's memory limit, is said once.
TEST(Environment, WithoutProcTheMeshesAreReadAndTheMissingLimitIsSaid) {
    const std::vector<std::string> hideProc = {"/usr/bin/unshare",
                                               "--user",
                                               "--map-root-user",
                                               "--mount",
                                               "sh",
                                               "-c",
                                               "mount -t tmpfs none /proc && exec \"$0\" \"$@\""};
    if (kSanitized) GTEST_SKIP() << "LeakSanitizer needs /proc";
    ProgramSetup probe;
    probe.argv = hideProc;
    probe.argv.push_back("/bin/true");
    if (RunProgram(probe).exitCode != 0) GTEST_SKIP() << "no user namespaces here";
    const fs::path dir = MakeFolder("no_proc");
    ProgramSetup setup;
    setup.argv = hideProc;
    setup.argv.push_back(LUMIVANE_EXE);
    setup.argv.insert(setup.argv.end(), kShortCapture.begin(), kShortCapture.end());
    setup.folder = dir.string();
    setup.timeout = 120;
    const ProgramRun run = RunProgram(setup);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("cannot be used"), std::string::npos) << run.err;
    const std::string missing = "/proc/self/statm cannot be read";
    const size_t said = run.err.find(missing);
    EXPECT_NE(said, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(missing, said + 1), std::string::npos) << run.err;  // once
    fs::remove_all(dir);
}
