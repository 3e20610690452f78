// Where this program's own file is, to start it again (the isolated
// reader's processes). /proc/self/exe is not always it: without /proc it
// does not exist, and in a program started through the dynamic loader
// (`/lib64/ld-linux-x86-64.so.2 build/lumivane`) it is the loader.
#pragma once
#include <string>
#include <vector>

namespace Platform {

// The first of `candidates` that is a file of this very program (the same
// program headers and notes, build id included, as the running one), or "".
std::string FirstOwnExecutable(const std::vector<std::string>& candidates);

// At start, while the working folder is still the one the program was
// started in: /proc/self/exe, then the path the kernel started (AT_EXECFN)
// and argv[0], made absolute. What OwnExecutable then returns.
void FindOwnExecutable(const char* argv0);
// The path found by FindOwnExecutable; "" when none is this program.
const std::string& OwnExecutable();

}  // namespace Platform
