// What the program does about a shortage of memory: a limit on its address
// space (ulimit -v) too low for it is said at start, in one line, rather
// than found out as a crash deep inside the GL driver; and an allocation
// that fails later ends the program with "out of memory", not as some
// other error.
#pragma once
#include <cstddef>
#include <string>

namespace Platform {

// False, with the line to print in `message`, when the soft limit on the
// address space is below `needed` bytes.
bool AddressSpaceSuffices(size_t needed, std::string* message);

// The threads Mesa's llvmpipe renders with, each of which takes some
// 110 MiB of address space (its stack, and the C library's heap of its
// own): LP_NUM_THREADS when it is a number, else one per processor; at most
// 16, llvmpipe's own limit.
int RendererThreads();

// From now on an allocation failure that nothing catches (std::bad_alloc,
// in any thread) prints "lumivane: out of memory" and exits with 1.
void ReportOutOfMemory();

}  // namespace Platform
