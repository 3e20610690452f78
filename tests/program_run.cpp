/*
 * Runs a program in a forked child, with its input taken from a file or from /dev/null, its output
 * and errors captured to files, extra environment variables set, and limits set on its address
 * space and file size. The parent polls the child every 20 ms. It can send SIGINT once a given
 * delay has passed, and it kills the child's whole process group when the timeout passes. The
 * result holds the exit code or the signal, both captured streams, whether the run timed out, and
 * how long the child lasted after the interrupt.
 */
#include "tests/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "tests/file_bytes.h"

ProgramRun RunProgram(const ProgramSetup& setup) {
    // The temporary files are named after this process's pid and are removed before returning.
    const std::string base = "/tmp/lumivane_run_" + std::to_string(getpid()) + "_";
    const std::string inPath = base + "in", outPath = base + "out", errPath = base + "err";
    std::ofstream(inPath, std::ios::binary) << setup.input;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // a group of its own: a timeout kills whatever it started too
        // A failed chdir exits with 127, the same code as a failed exec.
        if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0) _exit(127);
        int in = open(setup.giveInput ? inPath.c_str() : "/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        for (const std::string& variable : setup.environment) putenv(const_cast<char*>(variable.c_str()));
        rlimit as{setup.addressSpace, setup.addressSpace}, fsize{setup.fileSize, setup.fileSize};
        setrlimit(RLIMIT_AS, &as);
        setrlimit(RLIMIT_FSIZE, &fsize);
        std::signal(SIGXFSZ, setup.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);  // an ignored signal stays so in exec
        std::vector<char*> argv;
        for (const std::string& a : setup.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent also sets the group, so the group exists before any kill(-pid) whichever process
    // runs first.
    setpgid(pid, pid);
    ProgramRun run;
    Clock::time_point interrupted{};
    // A negative interruptAfter counts as already sent, so no SIGINT is ever sent.
    bool sent = setup.interruptAfter < 0;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (!sent && elapsed >= setup.interruptAfter) {
            // SIGINT goes to the child alone, while the timeout's SIGKILL goes to the whole group.
            kill(pid, SIGINT);
            interrupted = Clock::now();
            sent = true;
        }
        if (elapsed > setup.timeout) {
            run.timedOut = true;
            kill(-pid, SIGKILL);
            // The blocking wait reaps the killed child and leaves its status behind.
            waitpid(pid, &status, 0);
            break;
        }
        // Because of this 20 ms poll, the measured times can be up to 20 ms late.
        usleep(20000);
    }
    if (setup.interruptAfter >= 0 && sent)
        run.secondsAfterInterrupt = std::chrono::duration<double>(Clock::now() - interrupted).count();
    // After a timeout, exitCode and signal keep ProgramRun's defaults.
    if (!run.timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (!run.timedOut && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}
