// Lumivane: a real-time show by Tavorin. See README.md.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/capture.h"
#include "app/command_line.h"
#include "app/entry.h"
#include "app/lumivane.h"
#include "app/segment_join.h"
#include "assets/asset_source.h"
#include "platform/interrupt.h"
#include "platform/isolated.h"
#include "platform/memory_limits.h"
#include "platform/shortcuts.h"
#include "platform/window.h"
#include "render/graphics_device.h"

// The address space the show needs, in MiB: a base, and llvmpipe's threads,
// which take most of it (its memory in use peaks at some 350 MB). Under
// less it ends inside the GL driver. Measured with `ulimit -v` (README.md,
// "Reader processes and limits"), with some 10 % to spare.
constexpr size_t kBaseAddressSpaceMiB = 900;
constexpr size_t kAddressSpacePerThreadMiB = 128;

int main(int argc, char** argv) {
    // Started again by ourselves to read a mesh in a process of its own?
    Platform::RunIsolatedWorkIfAsked(argc, argv);
    Platform::IgnoreWriteSignals();
    Platform::ReportOutOfMemory();
    // --join OUT SEGMENT...: the segments of a capture joined; no show is played.
    if (argc >= 2 && std::string(argv[1]) == "--join") {
        if (argc < 4) {
            std::fputs("lumivane: --join needs the output and the segments (try --help)\n", stderr);
            return 2;
        }
        int frames = 0;
        std::string error;
        if (!JoinSegments(argv[2], std::vector<std::string>(argv + 3, argv + argc), &frames, &error)) {
            std::fprintf(stderr, "lumivane: %s\n", error.c_str());
            return 1;
        }
        std::printf("%d frames from %d segments joined in %s\n", frames, argc - 3, argv[2]);
        return 0;
    }
    CommandLine commandLine;
    std::string error;
    if (!ParseCommandLine(argc, argv, &commandLine, &error)) {
        std::fprintf(stderr, "lumivane: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("lumivane %s\n", LUMIVANE_VERSION);
        return 0;
    }
    std::string limitMessage;
    const size_t needed = kBaseAddressSpaceMiB + kAddressSpacePerThreadMiB * Platform::RendererThreads();
    if (!Platform::AddressSpaceSuffices(needed << 20, &limitMessage)) {
        std::fprintf(stderr, "%s\n", limitMessage.c_str());
        return 1;
    }
    if (!commandLine.dataDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(commandLine.dataDir, ec)) {
            std::fprintf(stderr, "lumivane: --data '%s' is not a folder (try --help)\n", commandLine.dataDir.c_str());
            return 2;
        }
        SetAssetFolder(commandLine.dataDir);
    }
    if (commandLine.noShortcuts) Shortcuts::Set(false);
    if (!commandLine.capture) {
        // Without a screen the show would play unseen for minutes.
        if (!Platform::HasDisplay()) {
            std::fputs(
                "lumivane: there is no display to play the show on; capture it instead with "
                "--capture show.mp4 (./play.sh does that by itself)\n",
                stderr);
            return 1;
        }
        TheLumivane().displayOptions = commandLine.displayOptions;
        return RunShow(nullptr, {commandLine.captureOptions.from, commandLine.paused, commandLine.benchSeconds});
    }

    const CaptureOptions& options = commandLine.captureOptions;
    DisplaySettings& display = DisplaySettings::Get();
    display.windowWidth = static_cast<float>(options.width);
    display.windowHeight = static_cast<float>(options.height);
    // The monitor's shape the capture shows: 16:9 (the picture fills the
    // frame) unless --aspect asks for another, bars included.
    const int aspect = commandLine.displayOptions.aspectIndex;
    display.aspectIndex = aspect >= 0 ? aspect : 1;
    FrameCapture capture(options);
    if (!capture.CheckOutput(&error)) {
        std::fprintf(stderr, "lumivane: %s\n", error.c_str());
        return 2;
    }
    if (!capture.CanStart()) return 1;
    return RunShow(&capture);
}
