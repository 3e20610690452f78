// The renderer's shortcuts promise the pixels of the plain path: one frame of
// each kind of scene, captured with them and again with --no-shortcuts, must
// come out the same to the bit. The one deliberate difference, the plain copy
// standing in for a colour split too weak to see, must stay within the
// amount docs/performance.md gives for it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/image.h"
#include "tests/file_bytes.h"
#include "tests/program_run.h"
#include "tests/sanitized.h"

namespace fs = std::filesystem;

namespace {

struct Moment {
    const char* scene;
    const char* from;  // two frames at 30 a second from here
    const char* to;
    bool sanitized;      // also under the sanitizers, where a capture is slow
    int levels = 0;      // the largest difference of a channel allowed
    double share = 0.0;  // the share of the pixels allowed to differ
};

// The frames of a capture of [from, to] at 320x180, each decoded; empty with
// the reason in *error when the capture fails.
std::vector<Image> Capture(const Moment& m, bool shortcuts, std::string* error) {
    const fs::path dir =
        fs::temp_directory_path() / ("lumivane_shortcuts_" + std::to_string(getpid()) + (shortcuts ? "_on" : "_off"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* text : {"laser.txt", "scroller.txt"})
        fs::copy_file(fs::path(LUMIVANE_SOURCE_DIR) / text, dir / text);
    ProgramSetup setup;
    setup.argv = {LUMIVANE_EXE, "--capture", "out", "--size", "320x180", "--fps", "30", "--from", m.from, "--to", m.to};
    if (!shortcuts) setup.argv.push_back("--no-shortcuts");
    setup.folder = dir.string();
    setup.timeout = 300;
    const ProgramRun run = RunProgram(setup);
    std::vector<Image> frames;
    if (run.exitCode != 0) {
        *error = "the capture failed: " + run.err;
    } else {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            if (entry.path().extension() == ".png") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string bytes = ReadFileBytes(file);
            Image image;
            if (!DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image, error)) break;
            frames.push_back(std::move(image));
        }
        if (frames.empty() && error->empty()) *error = "the capture wrote no frame";
    }
    fs::remove_all(dir);
    return frames;
}

}  // namespace

TEST(Shortcuts, EveryKindOfSceneDrawsTheSamePixelsWithoutThem) {
    const Moment kMoments[] = {
        {"loading screen", "0.5", "0.55", false},
        {"titles", "15", "15.05", true},
        {"titles under the colour split", "12", "12.05", false},
        {"laser", "40", "40.05", false},
        {"scroller", "75", "75.05", true},
        {"head shot", "112", "112.05", true},
        {"hand shot", "121.5", "121.55", false},
        {"voxel cloud", "182", "182.05", true},
        {"voxel cloud under the colour split", "171", "171.05", false},
        {"cylinders", "199", "199.05", false},
        {"end screen", "221", "221.05", false},
        // Ten seconds after the burst at 11 s the split is weaker than
        // 1/1024 and the plain copy stands in for it: its shift of a
        // fraction of a pixel still moves edges by a level or two.
        {"titles as the colour split fades below sight", "21.5", "21.55", false, 4, 0.02},
    };
    for (const Moment& m : kMoments) {
        if (kSanitized && !m.sanitized) continue;
        SCOPED_TRACE(std::string(m.scene) + " at " + m.from + " s");
        std::string error;
        const std::vector<Image> fast = Capture(m, true, &error);
        ASSERT_FALSE(fast.empty()) << error;
        const std::vector<Image> plain = Capture(m, false, &error);
        ASSERT_EQ(plain.size(), fast.size()) << error;
        for (size_t f = 0; f < fast.size(); ++f) {
            ASSERT_EQ(fast[f].width, plain[f].width);
            ASSERT_EQ(fast[f].height, plain[f].height);
            size_t differing = 0, worst = 0;
            for (size_t i = 0; i < fast[f].texels.size(); ++i) {
                const uint32_t a = fast[f].texels[i], b = plain[f].texels[i];
                if (a == b) continue;
                ++differing;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                    worst = std::max<size_t>(worst, static_cast<size_t>(std::abs(d)));
                }
            }
            const size_t allowed = static_cast<size_t>(m.share * static_cast<double>(fast[f].texels.size()));
            EXPECT_TRUE(differing <= allowed && worst <= static_cast<size_t>(m.levels))
                << "frame " << f << ": " << differing << " pixels differ, by up to " << worst;
        }
    }
}
