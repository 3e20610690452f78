// Joins the segments of one capture (--capture OUT --segment K/N) into what
// the capture of the whole span would have written.
//
// Folders: every frame_NNNNNN.png (linked where the file system allows, else
// copied), one frames.csv and one audio.wav whose samples are the segments'
// in order. Nothing is encoded again, and the folders are left as they were.
//
// .mp4 files: a segment is its picture (OUT, times as in the whole span),
// its sound as PCM (OUT.wav) and a line of facts (OUT.segment). The join
// copies the pictures one after the other into one stream (ffmpeg's concat,
// without encoding them again) and encodes the whole span's sound once.
//
// The segments must follow each other without a gap or an overlap: their
// frames numbered on from one folder to the next, each listed in its
// folder's frames.csv and present, and their sound in the capture's format.
// Anything else stops the join with one line saying which folder and what.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What an .mp4 segment says of itself, beside it in OUT.segment.
struct SegmentInfo {
    uint64_t firstFrame = 0;  // its first frame's number in the whole span
    uint64_t frames = 0;
    int fps = 0, every = 0, width = 0, height = 0;
};
std::string SegmentSoundPath(const std::string& mp4);
std::string SegmentInfoPath(const std::string& mp4);
bool WriteSegmentInfoFile(const std::string& path, const SegmentInfo& info, std::string* error);

// Returns false with a one-line reason in `error`; `out` may hold an earlier
// capture, whose frames, index and sound are replaced.
bool JoinSegments(const std::string& out, const std::vector<std::string>& segments, int* frames, std::string* error);
