/*
 * Keeps memory shortage from surfacing as an unrelated error. AddressSpaceSuffices compares the
 * soft RLIMIT_AS with a need and builds the ulimit advice. RendererThreads counts the renderer's
 * threads. ReportOutOfMemory installs a terminate handler that reports an uncaught std::bad_alloc
 * and passes anything else to the handler it replaced.
 */
#include "platform/memory_limits.h"

#include <sys/resource.h>
#include <unistd.h>
#include <cstdlib>
#include <exception>
#include <new>

namespace Platform {

namespace {

// The handler in place before ReportOutOfMemory ran; OnTerminate hands every other kind of
// termination on to it.
std::terminate_handler s_defaultTerminate = nullptr;

// Nothing is allocated here: memory is what ran out.
[[noreturn]] void OnTerminate() {
    if (std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            static const char line[] = "lumivane: out of memory\n";
            (void)!write(STDERR_FILENO, line, sizeof line - 1);
            _exit(1);
        } catch (...) {}
    }
    if (s_defaultTerminate) s_defaultTerminate();
    std::abort();
}

}  // namespace

bool AddressSpaceSuffices(size_t needed, std::string* message) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return true;
    // ulimit -v counts KiB.
    *message = "lumivane: the address space is limited to " + std::to_string(limit.rlim_cur >> 20) +
               " MiB (ulimit -v " + std::to_string(limit.rlim_cur >> 10) + "); the show needs " +
               std::to_string(needed >> 20) + " MiB: ulimit -v " + std::to_string(needed >> 10) + " or more";
    return false;
}

int RendererThreads() {
    constexpr long kMaxThreads = 16;
    long threads = sysconf(_SC_NPROCESSORS_ONLN);
    if (const char* chosen = std::getenv("LP_NUM_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(chosen, &end, 10);
        // Only a whole non-negative number counts: "8" gives 8, while "8x" or "-2" keeps the
        // processor count. A value such as "24" is cut to 16 below.
        if (end != chosen && *end == '\0' && n >= 0) threads = n;
    }
    if (threads < 0) threads = 1;
    return static_cast<int>(threads < kMaxThreads ? threads : kMaxThreads);
}

void ReportOutOfMemory() {
    std::terminate_handler previous = std::set_terminate(OnTerminate);
    // A second call gets OnTerminate back from set_terminate and must not record it, or
    // OnTerminate would end up calling itself.
    if (previous != OnTerminate) s_defaultTerminate = previous;
}

}  // namespace Platform
