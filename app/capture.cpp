#include "app/capture.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/png_file.h"
#include "assets/mixer.h"
#include "assets/music_decoder.h"
#include "core/frame_timer.h"
#include "platform/file_io.h"
#include "platform/gpu.h"
#include "platform/interrupt.h"
#include "timeline/timeline.h"

namespace {

// Counts per frame of the virtual counter; its frequency is fps times this,
// so a frame's delta is exactly 1/fps.
constexpr uint64_t kTicksPerFrame = 1000000;
uint64_t s_virtualCounter = 0;
uint64_t ReadVirtualCounter() { return s_virtualCounter; }

// How long an encoder may take to finish once its input has ended. A
// healthy one has at most a few frames left in it (x264's B-frames and
// threads: some 6 s of processor at 4096x2304 on a busy machine); one that
// has not finished by then has stopped, and is killed.
constexpr double kEncoderFinishSeconds = 30.0;
// After a failure their files are thrown away: they get a moment to end by
// themselves before they are killed.
constexpr double kFailedEncoderSeconds = 2.0;

// The mux copies both streams and writes the file twice (+faststart): a
// minute, and a second more for every 20 MB it reads.
double MuxSeconds(const std::string& video, const std::string& sound) {
    std::error_code ec;
    uintmax_t bytes = 0;
    for (const std::string& path : {video, sound}) {
        uintmax_t size = std::filesystem::file_size(path, ec);
        if (!ec) bytes += size;
    }
    return 60.0 + static_cast<double>(bytes) / 20e6;
}

// A name ffmpeg cannot take for an option ("-x.mp4") or a protocol
// ("pipe:1.mp4", "clip:1.mp4"): the file protocol and the whole path.
std::string FfmpegFileName(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return "file:" + (ec ? path : absolute.string());
}

// Why an encoder was given up on after a stop request.
std::string StalledEncoder(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "ffmpeg has taken no %s for %.0f s since the stop request; the capture is given up", what,
                  Platform::PipeProcess::kInterruptedStallSeconds);
    return text;
}

// True when the file exists and holds something.
bool HasContents(const std::string& path) {
    std::error_code ec;
    return std::filesystem::file_size(path, ec) > 0 && !ec;
}

}  // namespace

bool FrameCapture::CheckOutput(std::string* error) const {
    if (!m_options.IsMp4()) return true;  // the folder is made when the show starts
    namespace fs = std::filesystem;
    const std::string& out = m_options.out;
    std::error_code ec;
    fs::path folder = fs::path(out).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        *error = "cannot write " + out + ": there is no folder " + folder.string();
        return false;
    }
    for (const std::string& path : {out, out + ".video.mp4", out + ".audio.m4a"}) {
        if (fs::is_directory(path, ec)) {
            *error = "cannot write " + out + ": " + (path == out ? std::string("it") : path) + " is a folder";
            return false;
        }
    }
    return true;
}

bool FrameCapture::CanStart() const {
    if (m_options.IsMp4() && !Platform::FindProgram("ffmpeg")) {
        std::fprintf(stderr, "lumivane: ffmpeg is not installed; it is needed to write %s\n", m_options.out.c_str());
        return false;
    }
    return true;
}

bool FrameCapture::Open() {
    const CaptureOptions& options = m_options;
    m_endTime = options.to >= 0.0f ? options.to : Timeline::EndTime();
    // A segment's slice of the span, computed alike by every segment so that
    // each frame falls in exactly one.
    const double width = (static_cast<double>(m_endTime) - options.from) / options.segments;
    m_sliceFrom = static_cast<float>(options.from + width * options.segment);
    m_sliceTo = options.segment + 1 == options.segments
                    ? m_endTime
                    : static_cast<float>(options.from + width * (options.segment + 1));

    if (options.IsMp4()) {
        if (!CanStart()) return false;
        // The picture goes to a file of its own, and so does the sound; Close
        // muxes the two.
        m_videoPath = options.out + ".video.mp4";
        m_soundPath = options.out + ".audio.m4a";
        // A segment's sound stays PCM (OUT.wav): the join encodes the whole
        // span's at once, so no join between two encodings can be heard.
        if (IsMp4Segment()) {
            m_wavPath = SegmentSoundPath(options.out);
            if (!OpenSound()) return false;
        } else if (!StartSoundEncoder()) {
            return false;
        }
        std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
        // Written frames come every `every` frames of show time.
        std::string rate = std::to_string(options.fps) + "/" + std::to_string(options.every);
        // The encoder shares the processor with the renderer, so its speed
        // is the capture's. x264's fastest preset with three of the tools it
        // leaves out put back (arithmetic coding, 8x8 transforms, the
        // deblocking filter) and three B-frames, at quality 19, took 4.0 to
        // 4.2 s of processor for ten seconds of the scroller where "superfast"
        // at 18 took 7.1 to 8.7, for nearly the same fidelity (41.7 against
        // 41.8 dB PSNR) in a file 5 % larger. The frames come converted to
        // YUV 4:2:0 (WriteOne), and the file says which conversion, so
        // players turn them back into the same colours.
        // clang-format off
        std::vector<std::string> args = {
            "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-framerate", rate, "-i", "-",
            "-c:v", "libx264", "-preset", "ultrafast", "-x264-params", "cabac=1:8x8dct=1:deblock=1:bframes=3",
            "-crf", "19",
            "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
            "-f", "mp4", FfmpegFileName(m_videoPath)};
        // clang-format on
        // The encoder runs at nice 10: the renderer's threads go first, and
        // the encoder fills the moments they wait on each other (some 14 %
        // of the two cores in the scroller). When it falls behind, the
        // renderer waits for a free frame buffer and the encoder catches up.
        if (!m_ffmpeg.Start(args, 10)) {
            std::fprintf(stderr, "lumivane: cannot start ffmpeg\n");
            m_soundEncoder.Finish();
            std::remove(m_soundPath.c_str());
            if (IsMp4Segment()) {
                m_wav.Close();
                std::remove(m_wavPath.c_str());
            }
            return false;
        }
    } else if (!OpenFolder()) {
        return false;
    }

    if (options.IsMp4()) m_yuv.resize(Yuv420Bytes(options.width, options.height));
    // Two buffers: one frame is written while the next is drawn and read back.
    std::string error;
    if (!m_writer.Start(
            static_cast<size_t>(options.width) * options.height * 4, 2,
            [this](const uint8_t* rgba, uint64_t index, float time, std::string* error) {
                return WriteOne(rgba, index, time, error);
            },
            &error))
        std::fprintf(stderr,
                     "lumivane: cannot start the frame writer's thread (%s); the main thread writes the frames\n",
                     error.c_str());
    s_virtualCounter = 0;
    FrameTimer::SetCounter(ReadVirtualCounter, static_cast<uint64_t>(options.fps) * kTicksPerFrame);
    m_progress = isatty(STDERR_FILENO);
    m_started = m_lastProgress = std::chrono::steady_clock::now();
    m_opened = true;
    return true;
}

bool FrameCapture::OpenFolder() {
    std::error_code ec;
    std::filesystem::create_directories(m_options.out, ec);
    RemoveEarlierCapture();
    m_csvPath = m_options.out + "/frames.csv";
    m_csv = open(m_csvPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_csv < 0) {
        std::fprintf(stderr, "lumivane: cannot write to '%s': %s\n", m_options.out.c_str(),
                     ec ? ec.message().c_str() : std::strerror(errno));
        return false;
    }
    m_csvBytes = 0;
    std::string error;
    m_wavPath = m_options.out + "/audio.wav";
    if (AppendCsvLine("frame,demo_time,file\n", &error)) {
        if (OpenSound()) return true;
    } else {
        std::fprintf(stderr, "lumivane: %s\n", error.c_str());
    }
    close(m_csv);
    m_csv = -1;
    std::remove(m_csvPath.c_str());
    return false;
}

// A line goes in whole or not at all: one cut short by a full disk or a file
// size limit is taken out again, so the index never ends in part of a line.
bool FrameCapture::AppendCsvLine(const std::string& line, std::string* error) {
    ssize_t n = write(m_csv, line.data(), line.size());
    if (n == static_cast<ssize_t>(line.size())) {
        m_csvBytes += line.size();
        return true;
    }
    const int reason = n < 0 ? errno : ENOSPC;
    if (ftruncate(m_csv, static_cast<off_t>(m_csvBytes)) == 0) lseek(m_csv, static_cast<off_t>(m_csvBytes), SEEK_SET);
    *error = "cannot write " + m_csvPath + ": " + std::strerror(reason);
    return false;
}

// A capture into a folder that holds an earlier one replaces it: its frames
// (frame_NNNNNN.png), its index and its sound go, so that the folder never
// mixes the two. Other files stay.
void FrameCapture::RemoveEarlierCapture() {
    std::error_code ec;
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_options.out, ec)) {
        const std::string name = entry.path().filename().string();
        bool frame = name.size() == 16 && name.compare(0, 6, "frame_") == 0 && name.compare(12, 4, ".png") == 0 &&
                     std::all_of(name.begin() + 6, name.begin() + 12, [](char c) { return c >= '0' && c <= '9'; });
        if ((frame || name == "frames.csv" || name == "audio.wav") && std::filesystem::remove(entry.path(), ec))
            removed += frame;
    }
    if (removed > 0)
        std::fprintf(stderr, "lumivane: replacing the earlier capture in %s (%d frames)\n", m_options.out.c_str(),
                     removed);
}

// The sound of an .mp4 is encoded as it comes, by a second ffmpeg at the
// picture encoder's priority: AAC takes some 6 s of processor for the whole
// show, which the capture would otherwise wait for at its end.
bool FrameCapture::StartSoundEncoder() {
    // The samples go down the pipe as the mixer makes them, in the host's order.
    const char* format = std::endian::native == std::endian::little ? "s16le" : "s16be";
    const std::string rate = std::to_string(kMixRate);
    // clang-format off
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", format, "-ar", rate, "-ac", "2", "-i", "-",
        "-c:a", "aac", "-b:a", "192k", "-f", "mp4", FfmpegFileName(m_soundPath)};
    // clang-format on
    if (m_soundEncoder.Start(args, 10)) return true;
    std::fprintf(stderr, "lumivane: cannot start ffmpeg\n");
    return false;
}

bool FrameCapture::OpenSound() {
    if (m_wav.Open(m_wavPath, kMixRate)) return true;
    std::fprintf(stderr, "lumivane: cannot write %s: %s\n", m_wavPath.c_str(), std::strerror(m_wav.Error()));
    m_wav.Close();
    std::remove(m_wavPath.c_str());
    return false;
}

void FrameCapture::BeginFrame(float showTime) {
    s_virtualCounter += kTicksPerFrame;
    m_frameTime = showTime;
    // Frame n carries samples floor(n * rate / fps) up to floor((n + 1) * rate / fps).
    uint64_t fps = static_cast<uint64_t>(m_options.fps);
    uint64_t first = m_drawn * kMixRate / fps;
    uint64_t end = (m_drawn + 1) * kMixRate / fps;
    int frames = static_cast<int>(end - first);
    m_sound.resize(static_cast<size_t>(frames) * 2);
    Mixer::Render(m_sound.data(), frames);
    // Every frame in the span keeps its sound, also those --every leaves out,
    // so the sound runs at its own speed alongside the picture.
    if (IsDue() && InSegment() && !WriteSound(frames)) m_failed = true;
}

bool FrameCapture::WriteSound(int frames) {
    if (!m_options.IsMp4() || IsMp4Segment()) return m_wav.Write(m_sound.data(), frames);
    return m_soundEncoder.Write(m_sound.data(), static_cast<size_t>(frames) * 2 * sizeof(int16_t));
}

bool FrameCapture::IsDue() const { return m_frameTime <= m_endTime && m_frameTime >= m_options.from; }

bool FrameCapture::InSegment() const {
    if (m_frameTime < m_sliceFrom) return false;
    return m_options.segment + 1 == m_options.segments ? m_frameTime <= m_sliceTo : m_frameTime < m_sliceTo;
}

bool FrameCapture::WritesFrame() const {
    return IsDue() && InSegment() && m_eligible % static_cast<uint64_t>(m_options.every) == 0;
}

bool FrameCapture::EndFrame() {
    ++m_drawn;
    // A segment that is not the last stops at its slice's end.
    const bool lastSlice = m_options.segment + 1 == m_options.segments;
    bool past = lastSlice ? m_frameTime > m_endTime : m_frameTime >= m_sliceTo;
    if (m_failed) {  // the frame's sound could not be written
        const char* newline = m_lineOpen ? "\n" : "";
        m_lineOpen = false;
        if (!m_options.IsMp4())
            std::fprintf(stderr, "%slumivane: cannot write %s: %s\n", newline, m_wavPath.c_str(),
                         std::strerror(m_wav.Error()));
        else if (m_soundEncoder.Error() == EINTR)
            std::fprintf(stderr, "%slumivane: %s\n", newline, StalledEncoder("sound").c_str());
        else
            std::fprintf(stderr, "%slumivane: ffmpeg stopped taking the sound\n", newline);
        return false;
    }
    if (IsDue()) {
        const bool kept = m_eligible++ % static_cast<uint64_t>(m_options.every) == 0;
        if (kept && InSegment() && !WriteFrame()) {
            m_failed = true;
            return false;
        }
    }
    ShowProgress(past);
    return !past;
}

bool FrameCapture::WriteFrame() {
    uint8_t* pixels = m_writer.Next();
    if (!pixels) {
        ReportWriterFailure();
        return false;
    }
    Gpu::ReadBackBuffer(pixels);
    // Numbered in the whole span, so the segments of a span join up.
    const uint64_t index = (m_eligible - 1) / static_cast<uint64_t>(m_options.every);
    if (m_written == 0) m_firstIndex = index;
    m_writer.Submit(index, m_frameTime);
    ++m_written;
    return true;
}

bool FrameCapture::WriteOne(const uint8_t* rgba, uint64_t index, float time, std::string* error) {
    if (m_options.IsMp4()) {
        RgbaToYuv420(rgba, m_options.width, m_options.height, m_yuv.data());
        if (!m_ffmpeg.Write(m_yuv.data(), m_yuv.size())) {
            *error = m_ffmpeg.Error() == EINTR ? StalledEncoder("frame") : "ffmpeg stopped taking frames";
            return false;
        }
        return true;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(index));
    std::string path = m_options.out + "/" + name;
    if (!WritePngFile(path, rgba, m_options.width, m_options.height, error)) return false;
    char line[96];
    std::snprintf(line, sizeof line, "%llu,%.6f,%s\n", static_cast<unsigned long long>(index), time, name);
    if (AppendCsvLine(line, error)) return true;
    // Every frame in the folder has its line in the index: one whose line
    // could not be written goes.
    std::remove(path.c_str());
    return false;
}

void FrameCapture::ReportWriterFailure() {
    std::string error;
    if (m_writerReported || m_writer.Finish(&error)) return;
    m_writerReported = true;
    if (error.empty()) return;
    std::fprintf(stderr, "%slumivane: %s\n", m_lineOpen ? "\n" : "", error.c_str());
    m_lineOpen = false;
}

bool FrameCapture::IsMp4Segment() const { return m_options.IsMp4() && m_options.segments > 1; }

// The segment's picture, copied as it is, its first frame at the time it
// has in the whole span: the segments of a span play on from one another.
bool FrameCapture::PlaceSegmentPicture() {
    Platform::PipeProcess copy;
    char offset[32];
    std::snprintf(offset, sizeof offset, "%.6f",
                  static_cast<double>(m_firstIndex) * m_options.every / static_cast<double>(m_options.fps));
    // clang-format off
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-nostdin",
        "-i", FfmpegFileName(m_videoPath), "-c", "copy", "-output_ts_offset", offset,
        "-movflags", "+faststart", "-f", "mp4", FfmpegFileName(m_options.out)};
    // clang-format on
    if (!copy.Start(args)) {
        std::fprintf(stderr, "lumivane: cannot start ffmpeg\n");
        return false;
    }
    const int status = copy.Finish(MuxSeconds(m_videoPath, m_videoPath));
    if (status == 0 && HasContents(m_options.out)) return true;
    std::fprintf(stderr, "lumivane: ffmpeg failed to write %s\n", m_options.out.c_str());
    std::remove(m_options.out.c_str());
    return false;
}

bool FrameCapture::WriteSegmentInfo() {
    SegmentInfo info;
    info.firstFrame = m_firstIndex;
    info.frames = m_written;
    info.fps = m_options.fps;
    info.every = m_options.every;
    info.width = m_options.width;
    info.height = m_options.height;
    std::string error;
    if (WriteSegmentInfoFile(SegmentInfoPath(m_options.out), info, &error)) return true;
    std::fprintf(stderr, "lumivane: %s\n", error.c_str());
    return false;
}

// Both streams are copied as they are.
bool FrameCapture::MuxSound() {
    Platform::PipeProcess mux;
    // clang-format off
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-nostdin",
        "-i", FfmpegFileName(m_videoPath), "-i", FfmpegFileName(m_soundPath), "-map", "0:v", "-map", "1:a",
        "-c", "copy", "-movflags", "+faststart", "-f", "mp4", FfmpegFileName(m_options.out)};
    // clang-format on
    if (!mux.Start(args)) {
        std::fprintf(stderr, "lumivane: cannot start ffmpeg\n");
        return false;
    }
    const int status = mux.Finish(MuxSeconds(m_videoPath, m_soundPath));
    if (mux.TimedOut()) {
        std::fprintf(stderr, "lumivane: ffmpeg did not finish adding the sound to %s in time; it was stopped\n",
                     m_options.out.c_str());
    } else if (status != 0) {
        std::fprintf(stderr, "lumivane: ffmpeg failed to add the sound to %s\n", m_options.out.c_str());
    } else if (!HasContents(m_options.out)) {
        std::fprintf(stderr, "lumivane: ffmpeg ended without writing %s\n", m_options.out.c_str());
    } else {
        return true;
    }
    std::remove(m_options.out.c_str());
    return false;
}

void FrameCapture::ShowProgress(bool last) {
    if (!m_progress) return;
    auto now = std::chrono::steady_clock::now();
    if (!last && now - m_lastProgress < std::chrono::milliseconds(250)) return;
    m_lastProgress = now;
    double wall = std::chrono::duration<double>(now - m_started).count();
    double fps = wall > 0 ? m_drawn / wall : 0.0;
    double done = m_endTime > 0 ? m_frameTime / m_endTime : 1.0;
    if (done > 1.0) done = 1.0;
    if (done < 0.0) done = 0.0;
    // Remaining frames at the current rate (the loading screen holds the
    // timeline, so early estimates run a little short).
    double framesLeft = (m_endTime - m_frameTime) * m_options.fps;
    double left = fps > 0 && framesLeft > 0 ? framesLeft / fps : 0.0;
    const int barWidth = 30;
    int filled = static_cast<int>(done * barWidth);
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[barWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %5.1f%%  %6.2f s  %5.1f fps  %d:%02d left ", bar, done * 100.0, m_frameTime, fps,
                 static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    m_lineOpen = !last;
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Both encoders' input ends and they finish their files; false (with its
// line said) when either fails, stops, or writes nothing. `ok`: nothing has
// failed so far, and nothing has been said.
bool FrameCapture::FinishEncoders(bool ok) {
    const double timeout = ok ? kEncoderFinishSeconds : kFailedEncoderSeconds;
    const int picture = m_ffmpeg.Finish(timeout);
    const int sound = IsMp4Segment() ? 0 : m_soundEncoder.Finish(timeout);
    if (!ok) return false;
    if (m_ffmpeg.TimedOut() || m_soundEncoder.TimedOut()) {
        std::fprintf(stderr, "lumivane: ffmpeg did not finish %s within %.0f s of its input's end; it was stopped\n",
                     m_ffmpeg.TimedOut() ? "the picture" : "the sound", kEncoderFinishSeconds);
        return false;
    }
    if (picture != 0 || sound != 0) {
        std::fprintf(stderr, "lumivane: ffmpeg failed to write %s\n", m_options.out.c_str());
        return false;
    }
    // An ffmpeg that says it succeeded has still to have written the file.
    for (const std::string& path : {m_videoPath, IsMp4Segment() ? m_videoPath : m_soundPath}) {
        if (!HasContents(path)) {
            std::fprintf(stderr, "lumivane: ffmpeg ended without writing %s\n", m_options.out.c_str());
            return false;
        }
    }
    return true;
}

bool FrameCapture::Close() {
    if (!m_opened) return true;
    m_opened = false;
    // Every queued frame is written before the files close.
    ReportWriterFailure();
    if (m_writer.Failed()) m_failed = true;
    if (m_lineOpen) ShowProgress(true);  // the show ended before --to
    bool ok = !m_failed;
    // The command line refuses spans too short to be sure of a frame; one
    // that still fell between two frames is no success either.
    if (ok && m_written == 0 && !Platform::InterruptSignal()) {
        if (m_options.segments > 1)
            std::fprintf(stderr,
                         "lumivane: no frame fell in segment %d/%d (%.3f s to %.3f s); nothing was written (fewer "
                         "segments would each hold frames)\n",
                         m_options.segment, m_options.segments, static_cast<double>(m_sliceFrom),
                         static_cast<double>(m_sliceTo));
        else
            std::fprintf(stderr, "lumivane: no frame of the show fell between %.3f s and %.3f s; nothing was written\n",
                         static_cast<double>(m_options.from), static_cast<double>(m_endTime));
        ok = false;
    }
    if (m_csv >= 0) {
        if (close(m_csv) != 0 && ok) {
            std::fprintf(stderr, "lumivane: cannot write %s: %s\n", m_csvPath.c_str(), std::strerror(errno));
            ok = false;
        }
        m_csv = -1;
    }
    if (IsMp4Segment()) {
        // The picture's times moved to where they fall in the whole span,
        // the sound kept as PCM, and what the join needs to know beside them.
        const bool sound = m_wav.Close();
        if (ok && !sound)
            std::fprintf(stderr, "lumivane: cannot write %s: %s\n", m_wavPath.c_str(), std::strerror(m_wav.Error()));
        ok = FinishEncoders(ok && sound) && PlaceSegmentPicture() && WriteSegmentInfo();
        std::remove(m_videoPath.c_str());
        if (!ok) {
            std::remove(m_wavPath.c_str());
            std::remove(SegmentInfoPath(m_options.out).c_str());
        }
    } else if (m_options.IsMp4()) {
        ok = FinishEncoders(ok) && MuxSound();
        std::remove(m_videoPath.c_str());
        std::remove(m_soundPath.c_str());
    } else if (!m_wav.Close()) {
        // A write that failed during the capture has been reported already.
        if (ok)
            std::fprintf(stderr, "lumivane: cannot write %s: %s\n", m_wavPath.c_str(), std::strerror(m_wav.Error()));
        ok = false;
    }
    if (m_progress && ok)
        std::fprintf(stderr, "%llu frames written to %s\n", static_cast<unsigned long long>(m_written),
                     m_options.out.c_str());
    return ok;
}
