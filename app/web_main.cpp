// The show in a web browser (the browser build's main; app/main.cpp is the
// desktop's). The page (web/index.html) starts the program when the viewer
// clicks, with the choices of its start screen as options ("--window --size
// 640x360 --from 12 --vsync"); the browser then calls one pass of the show
// per displayed frame. When the show ends the page hears of it through
// Module.onShowEnded(exitCode). The page's tests read where the show is
// through the exported functions at the end.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/entry.h"
#include "app/lumivane.h"
#include "assets/resources.h"
#include "timeline/effect.h"

namespace {

// Where the page's loader puts the assets' blob (tools/embed --blob).
constexpr char kResourceBlobPath[] = "/lumivane.res";

void EndOfShow(int exitCode) {
    // clang-format off
    EM_ASM({ if (Module.onShowEnded) Module.onShowEnded($0); }, exitCode);
    // clang-format on
}

void Pass() {
    if (ShowPass()) return;
    emscripten_cancel_main_loop();
    EndOfShow(EndShow());
}

}  // namespace

// For the page's tests: Module._lumivane_show_time() and
// Module._lumivane_loading().
extern "C" {
EMSCRIPTEN_KEEPALIVE float lumivane_show_time() { return TheLumivane().show.timeline.showTime; }
EMSCRIPTEN_KEEPALIVE int lumivane_loading() { return TheLumivane().show.effects.IsClassActive(kLoading) ? 1 : 0; }
}

int main(int argc, char** argv) {
    std::string error;
    if (!LoadResourceBlob(kResourceBlobPath, &error)) {
        std::fprintf(stderr, "lumivane: %s\n", error.c_str());
        EndOfShow(1);
        return 1;
    }
    CommandLine commandLine;
    if (!ParseCommandLine(argc, argv, &commandLine, &error)) {
        std::fprintf(stderr, "lumivane: %s\n", error.c_str());
        EndOfShow(2);
        return 2;
    }
    TheLumivane().displayOptions = commandLine.displayOptions;
    if (!BeginShow(nullptr, {commandLine.captureOptions.from, commandLine.paused, commandLine.benchSeconds})) {
        EndOfShow(EndShow());
        return 1;
    }
    // Vsync: the browser's display rate; without it, as fast as the page
    // is given time.
    emscripten_set_main_loop(Pass, 0, false);
    if (!commandLine.displayOptions.vsync) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 0);
    return 0;
}
