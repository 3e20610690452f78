// Joins the folders that segments of one capture were written to
// (--capture DIR --segment K/N, one folder each) into one folder, as the
// capture of the whole span would have written it: every frame_NNNNNN.png
// (linked where the file system allows, else copied), one frames.csv and one
// audio.wav whose samples are the segments' in order. Nothing is encoded
// again, and the folders are left as they were.
//
// The segments must follow each other without a gap or an overlap: their
// frames numbered on from one folder to the next, each listed in its
// folder's frames.csv and present, and their sound in the capture's format.
// Anything else stops the join with one line saying which folder and what.
#pragma once
#include <string>
#include <vector>

// Returns false with a one-line reason in `error`; `out` may hold an earlier
// capture, whose frames, index and sound are replaced.
bool JoinSegments(const std::string& out, const std::vector<std::string>& segments, int* frames, std::string* error);
