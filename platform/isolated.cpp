#include "platform/isolated.h"

#include "platform/file_io.h"
#include "platform/interrupt.h"
#include "platform/own_executable.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <utility>

extern char** environ;

namespace Platform {

namespace {

// argv[1] of a child: "<program> --isolated-work <name> <cpu seconds>
// <memory bytes> <token>". Not an option of the show; without the token the
// program refuses it.
constexpr char kMarker[] = "--isolated-work";
constexpr size_t kTokenBytes = 16;
// How often a waiting parent looks whether the program is quitting.
constexpr int kCancelPollMs = 50;

// Set by RunIsolatedWorkIfAsked: this program's main answers a child's call.
bool s_mainAnswers = false;
std::atomic<bool> s_cancelled{false};

bool Cancelled() { return s_cancelled.load() || InterruptSignal() != 0; }

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

// Caps the address space at what the process has mapped now plus `budget`.
// Relative, because a sanitizer's process maps terabytes of shadow memory at
// start; that space is reserved, not used, and must not count. Without /proc
// there is no figure, and the parent has said so (see RunIsolated).
void LimitAddressSpace(size_t budget) {
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    if (!read) return;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + budget;
    rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
}

[[noreturn]] void Refuse() {
    std::fprintf(stderr,
                 "lumivane: %s is how this program starts its own reader processes, not an option (try --help)\n",
                 kMarker);
    _exit(2);
}

// The child's side: the token and then the input on stdin, the answer on
// stdout (a status byte, then the result or the error's text).
[[noreturn]] void Answer(int argc, char** argv) {
    // The parent's input is a file of memory; a terminal or a pipe means
    // somebody typed the marker, and nothing is read from it.
    struct stat input {};
    if (argc != 6 || fstat(STDIN_FILENO, &input) != 0 || !S_ISREG(input.st_mode)) Refuse();
    char* end = nullptr;
    const long cpuSeconds = std::strtol(argv[3], &end, 10);
    if (*end || cpuSeconds <= 0) Refuse();
    const unsigned long long memory = std::strtoull(argv[4], &end, 10);
    if (*end) Refuse();
    uint8_t token[kTokenBytes];
    size_t got = 0;
    while (got < sizeof token) {
        ssize_t n = read(STDIN_FILENO, token + got, sizeof token - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Refuse();
        got += static_cast<size_t>(n);
    }
    if (Hex(token, sizeof token) != argv[5]) Refuse();
    IsolatedWork work = FindIsolatedWork(argv[2]);
    if (!work) {
        std::fprintf(stderr, "lumivane: '%s' names no work this program does\n", argv[2]);
        _exit(2);
    }
    // The child goes when the thread that started it goes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A fault ends the child with its signal, for the parent to see, rather
    // than in a sanitizer's handler that reports and exits.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU}) std::signal(sig, SIG_DFL);
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);  // no core file for a crash that is only an error here
    rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds) + 1};
    setrlimit(RLIMIT_CPU, &cpu);

    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) _exit(1);
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    // A file that asks the reader for gigabytes gets an allocation failure
    // instead of the machine's memory.
    LimitAddressSpace(static_cast<size_t>(memory));
    std::vector<uint8_t> result;
    uint8_t ok = 0;
    try {
        ok = work(data.data(), data.size(), &result) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        const std::string why = "out of memory (the reader may take " + std::to_string(memory >> 20) + " MiB)";
        result.assign(why.begin(), why.end());
    } catch (const std::exception& e) {
        const std::string why = std::string("the reader failed: ") + e.what();
        result.assign(why.begin(), why.end());
    }
    bool sent = WriteAll(STDOUT_FILENO, &ok, 1) && WriteAll(STDOUT_FILENO, result.data(), result.size());
    // No destructors, no exit handlers, no leak report: the process did one job.
    _exit(sent ? 0 : 1);
}

// This program, started as a child with `args`, input from `inputFd` and its
// stdout into `outputFd`. 0 or an errno.
int Spawn(std::vector<std::string> args, int inputFd, int outputFd, pid_t* pid) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    // Signals as a new program expects them: none blocked (this thread may
    // block some), none ignored. A process group of its own keeps Ctrl-C,
    // which this program answers in good order, from killing the child, and
    // lets the parent end the child and anything it started at once.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const int rc = posix_spawn(pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// The child's input, the token first, in a file of memory: the child reads
// it at its own pace and this side never blocks writing it.
int InputFile(const uint8_t* token, const uint8_t* input, size_t size, std::string* error) {
    int fd = memfd_create("lumivane-isolated-input", MFD_CLOEXEC);
    if (fd < 0) {
        *error = std::string("no memory file for the reader's input: ") + std::strerror(errno);
        return -1;
    }
    if (!WriteAll(fd, token, kTokenBytes) || !WriteAll(fd, input, size) || lseek(fd, 0, SEEK_SET) != 0) {
        // With SIGXFSZ ignored, a file size limit below the input fails the
        // write with EFBIG (otherwise the signal would end the program).
        if (errno == EFBIG)
            *error = "the file size limit (ulimit -f) is below the " + std::to_string(size + kTokenBytes) +
                     " bytes the reader's input needs";
        else
            *error = std::string("the reader's input cannot be written: ") + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

// Without /proc the child cannot measure what it has mapped, and reads
// without its memory limit: said once.
void SayIfUnlimited() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (access("/proc/self/statm", R_OK) != 0)
            std::fputs(
                "lumivane: /proc/self/statm cannot be read (is /proc mounted?): the mesh reader runs "
                "without its memory limit\n",
                stderr);
    });
}

}  // namespace

void CancelIsolatedWork() { s_cancelled = true; }
void ResumeIsolatedWork() { s_cancelled = false; }
bool IsolatedWorkCancelled() { return Cancelled(); }

void RunIsolatedWorkIfAsked(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kMarker) == 0) Answer(argc, argv);
    s_mainAnswers = true;
    FindOwnExecutable(argc >= 1 ? argv[0] : nullptr);
}

bool RunIsolated(const char* name, const uint8_t* input, size_t size, const IsolatedLimits& limits,
                 std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    if (!s_mainAnswers || !FindIsolatedWork(name)) {
        *error = std::string("this program cannot run '") + name + "' in a process of its own";
        return false;
    }
    if (OwnExecutable().empty()) {
        *error =
            "the reader cannot start: this program's own file was not found (no /proc/self/exe, and "
            "argv[0] does not name it)";
        return false;
    }
    if (Cancelled()) {
        *error = "cancelled";
        return false;
    }
    SayIfUnlimited();
    uint8_t token[kTokenBytes];
    if (getrandom(token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) {
        *error = std::string("no random token for the reader: ") + std::strerror(errno);
        return false;
    }
    const int inputFd = InputFile(token, input, size, error);
    if (inputFd < 0) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("no pipe: ") + std::strerror(errno);
        close(inputFd);
        return false;
    }
    pid_t pid = -1;
    const int rc = Spawn({OwnExecutable(), kMarker, name, std::to_string(limits.cpuSeconds),
                          std::to_string(limits.maxMemory), Hex(token, sizeof token)},
                         inputFd, fds[1], &pid);
    close(inputFd);
    close(fds[1]);
    if (rc != 0) {
        *error = std::string("no child process: ") + std::strerror(rc);
        close(fds[0]);
        return false;
    }

    // Read until the child closes its end, it sends too much, time is up or
    // the program quits. The processor-time limit ends a child that works
    // too long; the wall clock one that waits (for what will never come) or
    // is starved.
    std::vector<uint8_t> received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4 * limits.cpuSeconds);
    bool timedOut = false, tooMuch = false, cancelled = false;
    uint8_t buffer[65536];
    for (;;) {
        if (Cancelled()) {
            cancelled = true;
            break;
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, left < kCancelPollMs ? left : kCancelPollMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline and the cancel are checked above
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // end of file: the child is done
        if (received.size() + static_cast<size_t>(n) > limits.maxBytes + 1) {
            tooMuch = true;
            break;
        }
        received.insert(received.end(), buffer, buffer + n);
    }
    close(fds[0]);
    // The child's whole group: it is its leader (Spawn).
    if (timedOut || tooMuch || cancelled) kill(-pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}

    if (cancelled) {
        *error = "cancelled";
        return false;
    }
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // SIGXCPU is the processor-time limit's; its hard limit, a second later,
    // kills, so a SIGKILL counts as out of time only when the child used it up.
    const double cpuUsed = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    const bool outOfTime = signal == SIGXCPU || (signal == SIGKILL && !tooMuch && cpuUsed >= limits.cpuSeconds);
    if (timedOut || outOfTime) {
        *error = "it took longer than " + std::to_string(limits.cpuSeconds) + " s to read";
        return false;
    }
    if (tooMuch) {
        *error = "it is too large";
        return false;
    }
    if (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGABRT) {
        *error = std::string("the reader crashed on it (") + strsignal(signal) + ")";
        return false;
    }
    if (signal) {
        // From outside: the kernel's out-of-memory killer, or a user's kill.
        *error = std::string("the reader was killed from outside by SIG") + sigabbrev_np(signal) + " (" +
                 strsignal(signal) + ")";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.empty()) {
        *error = "the reader stopped without an answer";
        return false;
    }
    if (received[0] != 1) {
        *error = std::string(received.begin() + 1, received.end());
        return false;
    }
    received.erase(received.begin());  // the status byte; the rest is the answer, not copied again
    *out = std::move(received);
    return true;
}

}  // namespace Platform
