// Runs a program (the show, or this test program again) as a child with the
// environment, limits and input a case needs, bounded in time: a child
// that hangs is killed and fails its test instead of hanging it.
#pragma once
#include <sys/resource.h>

#include <string>
#include <vector>

struct ProgramSetup {
    std::vector<std::string> argv;         // argv[0] is the program to start
    std::vector<std::string> environment;  // NAME=VALUE, added to the test's own
    std::string folder;                    // the working folder; empty: the test's
    std::string input;                     // stdin's contents, from a regular file; stdin is /dev/null without
    bool giveInput = false;
    rlim_t addressSpace = RLIM_INFINITY;  // ulimit -v, in bytes
    rlim_t fileSize = RLIM_INFINITY;      // ulimit -f, in bytes
    bool ignoreFileSizeSignal = false;    // SIGXFSZ ignored, as the show sets it
    double interruptAfter = -1;           // seconds after start to send SIGINT; < 0: never
    double timeout = 60;                  // seconds; then the child's group is killed
};

struct ProgramRun {
    int exitCode = -1;  // -1 when it did not exit (a signal, or the timeout)
    int signal = 0;     // the signal that ended it
    bool timedOut = false;
    double secondsAfterInterrupt = 0;  // from SIGINT to its end
    std::string out, err;
};

ProgramRun RunProgram(const ProgramSetup& setup);
