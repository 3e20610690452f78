/*
 * Joins the segments of a capture in one of two ways. For an .mp4 output, each segment is an .mp4
 * with a .segment sidecar and a .wav of its sound. They must agree in fps, every and size and
 * follow on frame by frame; their sound is concatenated and piped into ffmpeg, which copies the
 * video through a concat list and encodes the audio. For any other output, each segment is a
 * folder holding frames.csv and audio.wav. Every folder is read and checked before the output
 * folder is cleared, filled with linked or copied frames and given the joined index and sound.
 * WriteSegmentInfoFile writes the sidecar that ReadSegmentInfo reads back.
 */
#include "app/segment_join.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/wav_writer.h"
#include "assets/music_decoder.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

// One row of frames.csv: the frame number from its first field, the row kept verbatim so the
// joined index repeats it unchanged, and the file named by its last field.
struct FrameLine {
    uint64_t index = 0;
    std::string line;  // as written, with its line feed
    std::string file;
};

constexpr char kHeader[] = "frame,demo_time,file";

bool ReadIndex(const std::string& dir, std::vector<FrameLine>* lines, std::string* error) {
    std::ifstream in(dir + "/frames.csv");
    if (!in) {
        *error = dir + " holds no frames.csv: not a capture's folder";
        return false;
    }
    std::string text;
    if (!std::getline(in, text) || text != kHeader) {
        *error = dir + "/frames.csv does not start with the line '" + kHeader + "'";
        return false;
    }
    int number = 1;
    while (std::getline(in, text)) {
        ++number;
        FrameLine f;
        // a is the first comma and b the second; with no first comma b stays npos too, and the row
        // is refused below. Example: "12,0.2,frame_000012.png" gives a=2, b=6, the index "12" and
        // the file from position 7 on.
        const size_t a = text.find(','), b = a == std::string::npos ? a : text.find(',', a + 1);
        char* end = nullptr;
        const std::string index = a == std::string::npos ? "" : text.substr(0, a);
        f.index = std::strtoull(index.c_str(), &end, 10);
        // Refused: an empty number, one with anything after its digits (strtoull then leaves end
        // short of the terminator), no second comma, or nothing after it.
        if (index.empty() || *end || b == std::string::npos || b + 1 >= text.size()) {
            *error = dir + "/frames.csv line " + std::to_string(number) + " is not 'frame,time,file'";
            return false;
        }
        f.file = text.substr(b + 1);
        // Only the capture's own names: never a path out of the folder.
        if (f.file.find('/') != std::string::npos || f.file == "." || f.file == "..") {
            *error = dir + "/frames.csv line " + std::to_string(number) + " names '" + f.file + "', not a frame";
            return false;
        }
        f.line = text + "\n";
        lines->push_back(std::move(f));
    }
    return true;
}

// The samples of a WAV file the capture wrote: 16-bit stereo PCM at the mix
// rate, in one data chunk.
bool ReadSoundFile(const std::string& path, std::vector<char>* samples, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "there is no " + path;
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string wav = bytes.str();
    // Reads little-endian fields byte by byte, so the host's byte order does not matter.
    auto get32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(wav[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 3])) << 24;
    };
    auto get16 = [&](size_t at) { return get32(at) & 0xFFFF; };
    // Only the fixed 44-byte layout passes: "fmt " right after "WAVE", format 1 at 20, two
    // channels at 22, the mix rate at 24, 16 bits at 34, and the data chunk's id at 36 with its
    // size at 40. A file with its chunks in any other order is refused.
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 8, "WAVEfmt ") != 0 || get16(20) != 1 ||
        get16(22) != 2 || get32(24) != static_cast<uint32_t>(kMixRate) || get16(34) != 16 ||
        wav.compare(36, 4, "data") != 0) {
        *error = path + " is not the capture's sound (16-bit stereo PCM at " + std::to_string(kMixRate) + " Hz)";
        return false;
    }
    const uint32_t size = get32(40);
    // The size must hold whole 4-byte stereo frames and no more than the file holds after the
    // header; any bytes after the counted data are ignored.
    if (size % 4 != 0 || size > wav.size() - 44) {
        *error = path + " is cut short: its header counts more sound than it holds";
        return false;
    }
    samples->assign(wav.begin() + 44, wav.begin() + 44 + size);
    return true;
}

bool ReadSound(const std::string& dir, std::vector<char>* samples, std::string* error) {
    return ReadSoundFile(dir + "/audio.wav", samples, error);
}

bool EndsInMp4(const std::string& path) {
    if (path.size() <= 4) return false;
    std::string ending = path.substr(path.size() - 4);
    // Case-blind, so "show.MP4" counts, while a bare ".mp4" of four characters does not.
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".mp4";
}

bool ReadSegmentInfo(const std::string& mp4, SegmentInfo* info, std::string* error) {
    const std::string path = SegmentInfoPath(mp4);
    std::ifstream in(path);
    std::string magic;
    // The sidecar is whitespace-separated: the magic word, then first frame, frame count, fps,
    // every, width and height, in the order WriteSegmentInfoFile writes them.
    if (!(in >> magic) || magic != "lumivane-segment" ||
        !(in >> info->firstFrame >> info->frames >> info->fps >> info->every >> info->width >> info->height)) {
        *error = path + " is missing or not a segment's (was " + mp4 + " captured with --segment?)";
        return false;
    }
    return true;
}

// "file '...'" lines for ffmpeg's concat, a quote written as '\''.
std::string ConcatLine(const std::string& path) {
    std::string line = "file '";
    // Each path is made absolute so ffmpeg finds it from any working directory; for example,
    // /x/it's.mp4 becomes file '/x/it'\''s.mp4'.
    for (char c : fs::absolute(path).string()) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return line + "'\n";
}

bool JoinMp4(const std::string& out, const std::vector<std::string>& segments, int* frames, std::string* error) {
    std::vector<char> sound;
    SegmentInfo first;
    // The frame number the following segment must start at.
    uint64_t next = 0;
    std::string list;
    for (size_t s = 0; s < segments.size(); ++s) {
        SegmentInfo info;
        std::vector<char> samples;
        if (!ReadSegmentInfo(segments[s], &info, error) ||
            !ReadSoundFile(SegmentSoundPath(segments[s]), &samples, error))
            return false;
        std::error_code ec;
        if (!fs::is_regular_file(segments[s], ec) || info.frames == 0) {
            *error = segments[s] + " is missing or holds no frames";
            return false;
        }
        if (s == 0) {
            first = info;
        } else if (info.fps != first.fps || info.every != first.every || info.width != first.width ||
                   info.height != first.height) {
            *error = segments[s] + " was captured with another --fps, --every or --size than " + segments[0];
            return false;
        } else if (info.firstFrame != next) {
            *error = segments[s] + ": frame " + std::to_string(info.firstFrame) + " where frame " +
                     std::to_string(next) + " should follow (" +
                     (info.firstFrame > next ? "frames are missing" : "frames overlap") +
                     "; are the segments in order and complete?)";
            return false;
        }
        next = info.firstFrame + info.frames;
        *frames += static_cast<int>(info.frames);
        sound.insert(sound.end(), samples.begin(), samples.end());
        // Each file's own length: ffmpeg would take the end of the last
        // frame, which in a segment lies past its start in the span, for it.
        char duration[48];
        // A segment's length in seconds is its frames times every over fps; 300 frames at every 1
        // and 60 fps give 5.000000.
        std::snprintf(duration, sizeof duration, "duration %.6f\n",
                      static_cast<double>(info.frames) * info.every / static_cast<double>(info.fps));
        list += ConcatLine(segments[s]) + duration;
    }
    const std::string listPath = out + ".concat.txt";
    {
        std::ofstream file(listPath, std::ios::trunc);
        if (!(file << list) || !file.flush()) {
            *error = "cannot write " + listPath;
            return false;
        }
    }
    const char* format = std::endian::native == std::endian::little ? "s16le" : "s16be";
    // clang-format off
    const std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "concat", "-safe", "0", "-i", "file:" + fs::absolute(listPath).string(),
        "-f", format, "-ar", std::to_string(kMixRate), "-ac", "2", "-i", "-",
        "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k",
        "-movflags", "+faststart", "-f", "mp4", "file:" + fs::absolute(out).string()};
    // clang-format on
    Platform::PipeProcess ffmpeg;
    bool ok = ffmpeg.Start(args);
    if (!ok) *error = "cannot start ffmpeg";
    if (ok && !ffmpeg.Write(sound.data(), sound.size())) {
        ok = false;
        *error = "ffmpeg stopped taking the sound";
    }
    // The allowance passed to Finish grows with the sound: 120 plus one per million bytes, so
    // 115200000 bytes give 235.2. After a failure it is 2.
    const int status = ffmpeg.Finish(ok ? 120.0 + static_cast<double>(sound.size()) / 1e6 : 2.0);
    // The list file is removed whatever the outcome; on a failure the partial output goes too.
    std::remove(listPath.c_str());
    if (ok && status != 0) {
        ok = false;
        *error = "ffmpeg could not join the segments into " + out;
    }
    if (!ok) std::remove(out.c_str());
    return ok;
}

// A hard link where the file system has one, else a copy.
bool PlaceFrame(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    // An earlier file at the target is removed first, since create_hard_link fails on an existing
    // name.
    fs::remove(to, ec);
    fs::create_hard_link(from, to, ec);
    if (!ec) return true;
    // Copying takes over where a link is refused, as across file systems.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (!ec) return true;
    *error = "cannot write " + to.string() + ": " + ec.message();
    return false;
}

}  // namespace

std::string SegmentSoundPath(const std::string& mp4) { return mp4 + ".wav"; }
std::string SegmentInfoPath(const std::string& mp4) { return mp4 + ".segment"; }

bool WriteSegmentInfoFile(const std::string& path, const SegmentInfo& info, std::string* error) {
    std::ofstream file(path, std::ios::trunc);
    file << "lumivane-segment " << info.firstFrame << ' ' << info.frames << ' ' << info.fps << ' ' << info.every << ' '
         << info.width << ' ' << info.height << '\n';
    // A failed open or write leaves the stream failed, so this one flush check covers them all.
    if (file.flush()) return true;
    *error = "cannot write " + path;
    return false;
}

bool JoinSegments(const std::string& out, const std::vector<std::string>& segments, int* frames, std::string* error) {
    *frames = 0;
    if (segments.empty()) {
        *error = "--join needs the segments after the output";
        return false;
    }
    // An .mp4 output is joined by ffmpeg and needs .mp4 segments; any other output is taken as a
    // folder.
    if (EndsInMp4(out)) {
        for (const std::string& s : segments) {
            if (!EndsInMp4(s)) {
                *error = "an .mp4 is joined from .mp4 segments; " + s + " is not one";
                return false;
            }
        }
        return JoinMp4(out, segments, frames, error);
    }
    std::error_code ec;
    for (const std::string& dir : segments) {
        // Checked through an error code, so a segment or output that does not exist does not throw
        // here.
        if (fs::equivalent(dir, out, ec)) {
            *error = "the joined folder " + out + " is also one of the segments";
            return false;
        }
    }
    // Everything is read and checked before anything is written.
    std::vector<std::vector<FrameLine>> lines(segments.size());
    std::vector<std::vector<char>> sounds(segments.size());
    uint64_t next = 0;
    bool first = true;
    for (size_t s = 0; s < segments.size(); ++s) {
        if (!ReadIndex(segments[s], &lines[s], error) || !ReadSound(segments[s], &sounds[s], error)) return false;
        if (lines[s].empty()) {
            *error = segments[s] + " holds no frames";
            return false;
        }
        for (const FrameLine& f : lines[s]) {
            // Numbering runs across segments: the very first row sets the start, and every later
            // row, inside a segment or across a boundary, must be the previous number plus one.
            if (!first && f.index != next) {
                *error = segments[s] + ": frame " + std::to_string(f.index) + " where frame " + std::to_string(next) +
                         " should follow (" + (f.index > next ? "frames are missing" : "frames overlap") +
                         "; are the segments in order and complete?)";
                return false;
            }
            if (!fs::is_regular_file(segments[s] + "/" + f.file, ec)) {
                *error = segments[s] + "/" + f.file + " is listed in frames.csv but missing";
                return false;
            }
            first = false;
            next = f.index + 1;
        }
    }

    // An existing folder is kept; only the files a capture writes are cleared from it below, so
    // any other files stay.
    fs::create_directories(out, ec);
    if (!fs::is_directory(out, ec)) {
        *error = "cannot make the folder " + out;
        return false;
    }
    // As a capture does: an earlier capture's frames, index and sound go.
    for (const auto& entry : fs::directory_iterator(out, ec)) {
        const std::string name = entry.path().filename().string();
        if ((name.rfind("frame_", 0) == 0 && entry.path().extension() == ".png") || name == "frames.csv" ||
            name == "audio.wav")
            fs::remove(entry.path(), ec);
    }
    std::string index = std::string(kHeader) + "\n";
    for (size_t s = 0; s < segments.size(); ++s) {
        for (const FrameLine& f : lines[s]) {
            if (!PlaceFrame(fs::path(segments[s]) / f.file, fs::path(out) / f.file, error)) return false;
            // Rows are written verbatim in segment order, so frame numbers, times and file names
            // stay as captured.
            index += f.line;
            ++*frames;
        }
    }
    std::ofstream csv(out + "/frames.csv", std::ios::binary | std::ios::trunc);
    if (!(csv << index) || !csv.flush()) {
        *error = "cannot write " + out + "/frames.csv";
        return false;
    }
    WavWriter wav;
    bool ok = wav.Open(out + "/audio.wav", kMixRate);
    for (size_t s = 0; ok && s < segments.size(); ++s)
        ok = wav.Write(reinterpret_cast<const int16_t*>(sounds[s].data()), static_cast<int>(sounds[s].size() / 4));
    // Close runs first, even after a failed write, so the file is always closed before the result
    // is judged.
    if (!wav.Close() || !ok) {
        *error = "cannot write " + out + "/audio.wav: " + std::strerror(wav.Error());
        return false;
    }
    return true;
}
