#include "app/command_line.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/music_decoder.h"
#include "timeline/show_times.h"

const char kUsage[] =
    "usage: lumivane [--window | --fullscreen] [--size WxH] [--aspect A] [--vsync] [--from T] [--paused]\n"
    "                [--bench S] [--data DIR]\n"
    "       lumivane --capture OUT [--fps N] [--size WxH] [--aspect A] [--from T] [--to T] [--every K]\n"
    "                [--segment K/N] [--data DIR]\n"
    "       lumivane --join OUT SEGMENT...\n"
    "       lumivane --help | --version\n"
    "\n"
    "With no options the setup dialog asks for the display (when there is a screen), then the\n"
    "show plays. Any display option skips the dialog; what it leaves out is what the dialog\n"
    "would have preselected (the desktop's resolution and shape, a window, no vsync).\n"
    "Escape quits the show; Page Down and Page Up jump 10 s, Home goes back to the start.\n"
    "\n"
    "  --window       play in a borderless window centred on the screen\n"
    "  --fullscreen   play full screen, switching the display to the chosen size\n"
    "  --size WxH     window and picture size in pixels (capture default 1280x720); at most\n"
    "                 4096x2304, and even in both for .mp4\n"
    "  --aspect A     the monitor's shape: 4:3 (the picture gets black bars), 16:9 or 16:10;\n"
    "                 a capture shows what a monitor of that shape would (default 16:9)\n"
    "  --vsync        wait for the display's refresh before showing each frame\n"
    "  --capture OUT  render the show off screen at a fixed frame rate, without a window;\n"
    "                 OUT is a directory (frame_000000.png ..., frames.csv, audio.wav)\n"
    "                 or a file ending in .mp4, in any case (H.264 and AAC through ffmpeg)\n"
    "  --fps N        frames per second of show time (default 60)\n"
    "  --from T       playing: open the show at T seconds of show time, music included;\n"
    "                 capturing: the first second to write (earlier frames run undrawn);\n"
    "                 before the end of the show at 223 s\n"
    "  --paused       playing: open the show paused, on the frame at --from (P plays it)\n"
    "  --bench S      playing: time S seconds of frames once the show has opened, then end\n"
    "                 and print how many were drawn (with --paused: the cost of that frame)\n"
    "  --to T         stop after the first frame past T seconds (default: the end of the show)\n"
    "  --every K      write every K-th frame (default 1)\n"
    "  --segment K/N  write only slice K (0 to N-1) of the span cut in N equal slices of\n"
    "                 time, its frames numbered as in the whole span (for joining)\n"
    "  --data DIR     read each asset from DIR where it has a file of the asset's name\n"
    "                 (DIR/Data/Shaders/Scene.fx, ...); playing, effect files that change\n"
    "                 there are reloaded while the show runs\n"
    "  --join         the segments of a capture (folders, or .mp4 files), in order, joined\n"
    "                 into OUT as the whole capture would have written it (no show is played)\n"
    "  --no-shortcuts draw everything the plain way, without the renderer's cheaper paths to\n"
    "                 the same pixels (slower; for checking them)\n"
    "  --version      the program's version\n"
    "  --help         this text\n";

bool CaptureOptions::IsMp4() const {
    if (out.size() <= 4) return false;
    std::string ending = out.substr(out.size() - 4);
    for (char& ch : ending) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ending == ".mp4";
}

static bool ParseInt(const char* text, int lo, int hi, int* out) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// "K/N": segment K (from 0) of N, at most 10000 segments.
static bool ParseSegment(const char* text, int* segment, int* segments) {
    const char* slash = std::strchr(text, '/');
    if (!slash) return false;
    const std::string k(text, slash);
    return ParseInt(k.c_str(), 0, 9999, segment) && ParseInt(slash + 1, 1, 10000, segments) && *segment < *segments;
}

static bool ParseSeconds(const char* text, float* out) {
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text, &end);
    if (errno || end == text || *end || !std::isfinite(v) || v < 0.0f) return false;
    *out = v;
    return true;
}

static bool ParseSize(const char* text, int* w, int* h) {
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    std::string width(text, x);
    return ParseInt(width.c_str(), 16, 16384, w) && ParseInt(x + 1, 16, 16384, h);
}

// The picture's size within the largest the show takes: H.264's common
// levels end at 4K (4096 x 2304), which already takes seconds a frame on the
// processor and half a gigabyte of targets; 16384 x 16384 would take 13 GB
// and a minute and more a frame, captured or played.
static bool CheckSize(int width, int height, const char* what, std::string* error) {
    if (width > kMaxCaptureSide || height > kMaxCaptureSide ||
        static_cast<long long>(width) * height > kMaxCapturePixels) {
        *error = "--size " + std::to_string(width) + "x" + std::to_string(height) + " is too large " + what +
                 ": at most 4096x2304 pixels";
        return false;
    }
    return true;
}

static std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// What a capture cannot do, refused before anything is loaded.
static bool CheckCapture(const CaptureOptions& c, std::string* error) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    if (!CheckSize(c.width, c.height, "for a capture", error)) return false;
    // The encoder halves the colour planes (yuv420p).
    if (c.IsMp4() && (c.width % 2 || c.height % 2)) {
        *error = "--size " + size + " cannot be encoded as .mp4: the width and height must be even";
        return false;
    }
    // The timeline follows the music's position in whole milliseconds, and
    // a frame moves the music on by its share of samples (at most 44100 / fps
    // rounded up), so two frames' times are at most that many milliseconds,
    // rounded up, apart. The span takes both its ends, so one that long
    // holds a frame wherever it lies; a shorter one may fall between two
    // frames and hold none. (The tenth of a millisecond spares a span of
    // exactly one frame, say 0.1 s at 10 fps, the float error of its ends.)
    // From 0 on it holds the first frame, which shows time 0.
    const int samples = (kMixRate + c.fps - 1) / c.fps;
    const double step = std::ceil(samples * 1000.0 / kMixRate) / 1000.0 - 1e-4;
    const bool toGiven = c.to >= 0.0f;
    const double end = toGiven ? c.to : ShowTimes::kShowEnd;
    const double span = end - c.from;
    const std::string frame = Seconds(step + 1e-4) + " s at " + std::to_string(c.fps) + " fps";
    if (c.from > 0.0f && span < step) {
        if (toGiven)
            *error = "--from " + Seconds(c.from) + " and --to " + Seconds(c.to) + " are less than a frame (" + frame +
                     ") apart: the span may hold no frame";
        else
            *error = "--from " + Seconds(c.from) + " is less than a frame (" + frame +
                     ") before the end of the show at " + Seconds(end) + " s: the span may hold no frame";
        return false;
    }
    // In an .mp4 each written frame lasts --every frames: one that stands
    // for more frames than the span holds would last past its end (a single
    // frame of hours).
    const long long spanFrames = static_cast<long long>(span * c.fps) + 1;
    if (c.IsMp4() && c.every > spanFrames) {
        *error = "--every " + std::to_string(c.every) + " is more than the " + std::to_string(spanFrames) +
                 " frames from " + Seconds(c.from) + " to " + Seconds(end) + " s at " + std::to_string(c.fps) + " fps";
        return false;
    }
    return true;
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error) {
    *out = CommandLine{};
    bool captureOnly = false;  // an option that means nothing without --capture
    bool playOnly = false;     // an option that means nothing with --capture
    bool sizeGiven = false;
    int width = 0, height = 0;
    DisplayOptions& display = out->displayOptions;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out->help = true;
            continue;
        }
        if (arg == "--version") {
            out->version = true;
            continue;
        }
        if (arg == "--no-shortcuts") {
            out->noShortcuts = true;
            continue;
        }
        // Switches without a value.
        if (arg == "--window" || arg == "--fullscreen" || arg == "--vsync" || arg == "--paused") {
            playOnly = true;
            if (arg == "--window") display.window = true;
            if (arg == "--fullscreen") display.fullscreen = true;
            if (arg == "--vsync") display.vsync = true;
            if (arg == "--paused") out->paused = true;
            continue;
        }
        bool known = arg == "--capture" || arg == "--fps" || arg == "--size" || arg == "--from" || arg == "--to" ||
                     arg == "--every" || arg == "--aspect" || arg == "--data" || arg == "--bench" || arg == "--segment";
        if (!known) {
            *error = "unknown option '" + arg + "'";
            return false;
        }
        if (i + 1 >= argc) {
            *error = "option " + arg + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        CaptureOptions& c = out->captureOptions;
        bool ok = true;
        if (arg == "--capture") {
            out->capture = true;
            c.out = value;
            ok = !c.out.empty();
        } else if (arg == "--size") {
            ok = ParseSize(value, &width, &height);
            sizeGiven = true;
        } else if (arg == "--from") {
            ok = ParseSeconds(value, &c.from);
        } else if (arg == "--bench") {
            playOnly = true;
            ok = ParseSeconds(value, &out->benchSeconds) && out->benchSeconds > 0.0f;
        } else if (arg == "--data") {
            out->dataDir = value;
            ok = !out->dataDir.empty();
        } else if (arg == "--aspect") {  // the display's shape, played or captured
            display.aspectIndex = ParseAspect(value);
            ok = display.aspectIndex >= 0;
        } else {
            captureOnly = true;
            if (arg == "--fps")
                ok = ParseInt(value, 1, 1000, &c.fps);
            else if (arg == "--to")
                ok = ParseSeconds(value, &c.to);
            else if (arg == "--every")
                ok = ParseInt(value, 1, 1000000, &c.every);
            else if (arg == "--segment")
                ok = ParseSegment(value, &c.segment, &c.segments);
        }
        if (!ok) {
            *error = "bad value '" + std::string(value) + "' for " + arg;
            return false;
        }
    }
    if (out->help || out->version) return true;
    if (captureOnly && !out->capture) {
        *error = "--fps, --to, --every and --segment need --capture";
        return false;
    }
    if (playOnly && out->capture) {
        *error = "--window, --fullscreen, --vsync, --paused and --bench are for playing, not for --capture";
        return false;
    }
    if (display.window && display.fullscreen) {
        *error = "--window and --fullscreen exclude each other";
        return false;
    }
    // --size is the picture of a capture, or the display of the show.
    if (sizeGiven && out->capture) {
        out->captureOptions.width = width;
        out->captureOptions.height = height;
    } else if (sizeGiven) {
        if (!CheckSize(width, height, "to play", error)) return false;
        display.sizeGiven = true;
        display.width = width;
        display.height = height;
    }
    const CaptureOptions& c = out->captureOptions;
    if (c.to >= 0.0f && c.to < c.from) {
        *error = "--to must not be before --from";
        return false;
    }
    // Past the end there is no frame to open on, nor one to write.
    if (c.from >= ShowTimes::kShowEnd) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(ShowTimes::kShowEnd));
        *error = "--from must be before the end of the show at " + std::string(seconds) + " s";
        return false;
    }
    return !out->capture || CheckCapture(c, error);
}
