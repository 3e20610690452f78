// The capture's audio.wav: a write that fails half way (a file size limit,
// a full disk) leaves a file whose header counts exactly the whole sample
// frames it holds, and says why it failed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/wav_writer.h"
#include "tests/file_bytes.h"

namespace fs = std::filesystem;

namespace {

uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

}  // namespace

TEST(WavWriter, AWriteCutShortLeavesAHeaderThatCountsWhatTheFileHolds) {
    const fs::path path = fs::temp_directory_path() / ("lumivane_wav_" + std::to_string(getpid()) + ".wav");
    std::vector<int16_t> sound(2 * 1000);
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>(i * 37);
    // A limit that ends in the middle of a sample frame, as `ulimit -f` does
    // wherever it falls; the signal it raises is ignored, as the program does.
    const size_t kLimit = 44 + 4 * 700 + 2;
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited{kLimit, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    WavWriter wav;
    const bool opened = wav.Open(path.string(), 44100);
    const bool first = wav.Write(sound.data(), 500);
    const bool second = wav.Write(sound.data() + 1000, 500);
    const bool closed = wav.Close();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(opened);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(closed);
    EXPECT_EQ(wav.Error(), EFBIG);
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 4 * 700);
    EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Get32(bytes, 40), bytes.size() - 44);
    // What is there is the sound as it was given.
    EXPECT_EQ(std::memcmp(bytes.data() + 44, sound.data(), 4 * 700), 0);
    fs::remove(path);
}
