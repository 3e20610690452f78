// Work that runs in a process of its own, for libraries that take hostile
// input and may crash or hang on it: the child's crash, hang or flood
// becomes an error here, and the show goes on.
//
// The child is this program started afresh (its own file, found at start:
// see own_executable.h), not a fork of it. A fork copies only the calling thread but every lock the other
// threads (the renderer's, the decoding thread) held at that moment, held
// for ever; a library in the child that takes one of them hangs. A fresh
// start has no such past.
//
// So the work is a plain function registered under a name, and a program
// that runs isolated work calls RunIsolatedWorkIfAsked(argc, argv) first in
// its main:
//
//     static bool ImportX(const uint8_t* in, size_t size, std::vector<uint8_t>* result);
//     LUMIVANE_ISOLATED_WORK(x_mesh, ImportX);
//     ...
//     Platform::RunIsolated("x_mesh", bytes, size, limits, &answer, &error);
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// Does the work on `size` bytes of input. What it puts into `result` comes
// back when it returns true; when it returns false, `result` is taken as the
// text of an error.
using IsolatedWork = bool (*)(const uint8_t* input, size_t size, std::vector<uint8_t>* result);

// Registers work under a name, at static initialisation (use the macro).
struct IsolatedWorkName {
    IsolatedWorkName(const char* name, IsolatedWork work);
};
#define LUMIVANE_ISOLATED_WORK(name, function) \
    static const Platform::IsolatedWorkName s_isolatedWork_##name(#name, function)

// The work registered under `name`, or null.
IsolatedWork FindIsolatedWork(const std::string& name);

struct IsolatedLimits {
    size_t maxBytes;   // the largest answer taken back
    size_t maxMemory;  // address space the child may add to what it starts with
    int cpuSeconds;    // processor time; a child that waits instead gets four times this in wall time
};

// Runs the work registered as `name` in a child process. False, with the
// reason in `error`, when the work failed, the child died of a signal, took
// longer than its limits, sent more than `maxBytes`, could not start, or was
// cancelled. Past `maxMemory` the child's allocations fail instead of taking
// the machine's memory; the work's std::bad_alloc comes back as "out of
// memory".
bool RunIsolated(const char* name, const uint8_t* input, size_t size, const IsolatedLimits& limits,
                 std::vector<uint8_t>* out, std::string* error);

// The program is quitting: every RunIsolated under way, in any thread, kills
// its child at once and returns "cancelled", and so does every later one
// until ResumeIsolatedWork. SIGINT and SIGTERM (interrupt.h) do the same by
// themselves.
void CancelIsolatedWork();
void ResumeIsolatedWork();
// True while RunIsolated returns "cancelled": the program is quitting, and a
// work given up is nobody's error.
bool IsolatedWorkCancelled();

// First thing in main: in a child started by RunIsolated this does the work,
// answers on stdout and ends the process; otherwise it notes where this
// program's file is and returns, and RunIsolated may be used. A child is
// known by a marker in argv[1] and a random token that the parent puts both
// there and into the child's input, which nobody else knows: the user's
// environment or options cannot make the program a child.
void RunIsolatedWorkIfAsked(int argc, char** argv);

}  // namespace Platform
