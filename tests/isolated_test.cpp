// Work in a child process (this test program, started again): what it sends
// comes back; its failure, crash, hang, endless loop or flood becomes an
// error here while this process goes on.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "assets/x_mesh.h"
#include "platform/isolated.h"
#include "platform/own_executable.h"
#include "tests/program_run.h"

namespace {

// The works the cases run, each in a process of its own.
bool Answer(const uint8_t*, size_t, std::vector<uint8_t>* r) {
    r->assign({'m', 'e', 's', 'h'});
    return true;
}
bool LargeAnswer(const uint8_t*, size_t, std::vector<uint8_t>* r) {
    r->assign(3u << 20, 'x');
    return true;
}
// The input, back: it reaches the child whole.
bool Echo(const uint8_t* in, size_t size, std::vector<uint8_t>* r) {
    r->assign(in, in + size);
    return true;
}
bool OwnError(const uint8_t*, size_t, std::vector<uint8_t>* r) {
    r->assign({'b', 'a', 'd'});
    return false;
}
bool Crash(const uint8_t*, size_t, std::vector<uint8_t>*) {
    std::raise(SIGSEGV);
    return true;
}
// Waits for what never comes: the wall clock ends it.
bool Hang(const uint8_t*, size_t, std::vector<uint8_t>*) {
    pause();
    return true;
}
// Works without end: the processor-time limit ends it.
bool Spin(const uint8_t*, size_t, std::vector<uint8_t>*) {
    volatile unsigned long turns = 0;
    for (;;) turns = turns + 1;
}
// Killed from outside, as the kernel's out-of-memory killer or a user would.
bool Killed(const uint8_t*, size_t, std::vector<uint8_t>*) {
    std::raise(SIGKILL);
    return true;
}
bool Terminated(const uint8_t*, size_t, std::vector<uint8_t>*) {
    std::raise(SIGTERM);
    return true;
}
bool OutOfMemory(const uint8_t*, size_t, std::vector<uint8_t>*) { throw std::bad_alloc(); }
bool Throws(const uint8_t*, size_t, std::vector<uint8_t>*) { throw std::length_error("vector too long"); }
bool Flood(const uint8_t*, size_t, std::vector<uint8_t>* r) {
    r->assign(5u << 20, 'x');
    return true;
}
// 1 GiB of address space, past the child's budget of 256 MiB. mmap is what
// the allocators call for large blocks; here it fails the same way in the
// sanitizer build, whose allocator would report instead.
bool MemoryHog(const uint8_t*, size_t, std::vector<uint8_t>* r) {
    void* p = mmap(nullptr, 1u << 30, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const std::string answer = p == MAP_FAILED ? "no memory" : "got it";
    if (p != MAP_FAILED) munmap(p, 1u << 30);
    r->assign(answer.begin(), answer.end());
    return p != MAP_FAILED;
}

LUMIVANE_ISOLATED_WORK(answer, Answer);
LUMIVANE_ISOLATED_WORK(large_answer, LargeAnswer);
LUMIVANE_ISOLATED_WORK(echo, Echo);
LUMIVANE_ISOLATED_WORK(own_error, OwnError);
LUMIVANE_ISOLATED_WORK(crash, Crash);
LUMIVANE_ISOLATED_WORK(hang, Hang);
LUMIVANE_ISOLATED_WORK(spin, Spin);
LUMIVANE_ISOLATED_WORK(killed, Killed);
LUMIVANE_ISOLATED_WORK(terminated, Terminated);
LUMIVANE_ISOLATED_WORK(out_of_memory, OutOfMemory);
LUMIVANE_ISOLATED_WORK(throws, Throws);
LUMIVANE_ISOLATED_WORK(flood, Flood);
LUMIVANE_ISOLATED_WORK(memory_hog, MemoryHog);

}  // namespace

TEST(Isolated, TheChildsAnswerOrItsFailureComesBack) {
    const std::string input = "xof 0303txt 0032";
    const struct {
        const char* work;
        bool ok;
        const char* expected;  // the start of the answer, or a piece of the error
    } cases[] = {
        {"answer", true, "mesh"},
        {"large_answer", true, "xxxx"},
        {"echo", true, "xof 0303txt 0032"},
        {"own_error", false, "bad"},
        {"crash", false, "crashed"},
        {"hang", false, "longer than"},
        {"spin", false, "longer than"},
        {"flood", false, "too large"},
        {"memory_hog", false, "no memory"},
        {"no_such_work", false, "cannot run 'no_such_work'"},
        // Only a child that used up its time is too slow; one killed from
        // outside says by what, and an allocation failure is one.
        {"killed", false, "killed from outside by SIGKILL"},
        {"terminated", false, "killed from outside by SIGTERM"},
        {"out_of_memory", false, "out of memory"},
        {"throws", false, "the reader failed: vector too long"},
    };
    const Platform::IsolatedLimits limits{4u << 20, 256u << 20, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.work);
        std::vector<uint8_t> out;
        std::string error;
        bool ok = Platform::RunIsolated(c.work, reinterpret_cast<const uint8_t*>(input.data()), input.size(), limits,
                                        &out, &error);
        ASSERT_EQ(ok, c.ok) << error;
        if (c.ok) {
            const std::string expected = c.expected;
            ASSERT_GE(out.size(), expected.size());
            EXPECT_EQ(std::string(out.begin(), out.begin() + expected.size()), expected);
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        }
    }
}

// A face with no indices makes Assimp's .x importer read out of bounds.
// What it reads depends on the child's heap: mostly it crashes,
// sometimes it returns a mesh of whatever it found. Either way this process
// goes on, and what comes back is an error or a mesh whose indices stay
// inside its subsets (the program checks the child's answer).
TEST(XMesh, AFileThatCrashesTheImporterIsOneAssetsError) {
    std::ifstream in(std::string(LUMIVANE_SOURCE_DIR) + "/tests/fuzz/corpus/x_mesh/assimp-face-without-indices.x",
                     std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    MeshData mesh;
    std::string error;
    if (!LoadXMesh(bytes.data(), bytes.size(), &mesh, &error)) {
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(mesh.vertices.empty());
        return;
    }
    for (const MeshSubset& s : mesh.subsets) {
        ASSERT_LE(s.firstVertex + s.vertexCount, mesh.vertices.size());
        ASSERT_LE(s.firstIndex + 3ull * s.triangleCount, mesh.indices.size());
        for (uint32_t i = 0; i < 3 * s.triangleCount; ++i) EXPECT_LT(mesh.indices[s.firstIndex + i], s.vertexCount);
    }
}

// Quitting does not wait for the child: a cancel ends it at once, in
// whatever thread waits for it, and every later call until work resumes.
TEST(Isolated, ACancelEndsTheChildAtOnce) {
    const std::string input = "xof 0303txt 0032";
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    // The hang would take 4 x 8 s of wall time to end by itself.
    const Platform::IsolatedLimits limits{1u << 20, 256u << 20, 8};
    bool ok = true;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    std::thread waiting([&] {
        std::vector<uint8_t> out;
        ok = Platform::RunIsolated("hang", bytes, input.size(), limits, &out, &error);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Platform::CancelIsolatedWork();
    waiting.join();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 8.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "cancelled");

    std::vector<uint8_t> out;
    EXPECT_FALSE(Platform::RunIsolated("answer", bytes, input.size(), limits, &out, &error));
    EXPECT_EQ(error, "cancelled");
    Platform::ResumeIsolatedWork();
    EXPECT_TRUE(Platform::RunIsolated("answer", bytes, input.size(), limits, &out, &error)) << error;
}

// Only the parent can make the program a child: the marker without the
// token of the input it wrote is refused with one line, and nothing runs.
TEST(Isolated, TheMarkerWithoutTheParentsTokenIsRefused) {
    const std::string self = Platform::OwnExecutable();
    ASSERT_FALSE(self.empty());
    const std::string token = "00112233445566778899aabbccddeeff";
    const std::string rightInput =
        std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16) + "xof 0303txt 0032";
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool giveInput;  // stdin a regular file (the parent's way), else /dev/null
        std::string input;
        const char* expected;
    } cases[] = {
        {"marker alone", {"--isolated-work"}, true, rightInput, "not an option"},
        {"another token",
         {"--isolated-work", "answer", "1", "1000000", "ffeeddccbbaa99887766554433221100"},
         true,
         rightInput,
         "not an option"},
        {"input too short for a token",
         {"--isolated-work", "answer", "1", "1000000", token},
         true,
         "xof",
         "not an option"},
        {"input not a file", {"--isolated-work", "answer", "1", "1000000", token}, false, "", "not an option"},
        {"no time", {"--isolated-work", "answer", "0", "1000000", token}, true, rightInput, "not an option"},
        {"unknown work", {"--isolated-work", "nothing", "1", "1000000", token}, true, rightInput, "names no work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramSetup setup;
        setup.argv = {self};
        setup.argv.insert(setup.argv.end(), c.args.begin(), c.args.end());
        setup.giveInput = c.giveInput;
        setup.input = c.input;
        setup.timeout = 30;
        const ProgramRun run = RunProgram(setup);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    }
    // With the parent's token the same call is answered.
    ProgramSetup setup;
    setup.argv = {self, "--isolated-work", "answer", "1", "1000000", token};
    setup.giveInput = true;
    setup.input = rightInput;
    const ProgramRun run = RunProgram(setup);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("\x01mesh"));
}

// The program's own file is found however it was started, and nothing else
// passes for it: not the dynamic loader, another program, or a cut copy.
TEST(Isolated, OnlyThisProgramsOwnFilePassesForIt) {
    const std::string self = Platform::OwnExecutable();
    ASSERT_FALSE(self.empty());
    const std::string copy = "/tmp/lumivane_self_copy_" + std::to_string(getpid());
    const std::string cut = copy + "_cut";
    {
        std::ifstream in(self, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(copy, std::ios::binary) << bytes;
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 4096);
        chmod(copy.c_str(), 0755);
        chmod(cut.c_str(), 0755);
    }
    const struct {
        const char* name;
        std::vector<std::string> candidates;
        std::string expected;
    } cases[] = {
        {"itself", {self}, self},
        {"a copy of it", {copy}, copy},
        {"the loader first", {"/lib64/ld-linux-x86-64.so.2", self}, self},
        {"another program", {"/bin/sh"}, ""},
        {"the first 4 KiB of it", {cut}, ""},
        {"nothing there", {"/no/such/file", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Platform::FirstOwnExecutable(c.candidates), c.expected);
    }
    std::remove(copy.c_str());
    std::remove(cut.c_str());
}
