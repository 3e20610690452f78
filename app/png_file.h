// A captured frame as a PNG file. The picture is packed in memory and written
// through a descriptor of our own, so that a write the system refuses (a full
// disk, `ulimit -f`) is seen; the library's own file writer does not check.
#pragma once
#include <cstdint>
#include <string>

// Writes `rgba` (`width` x `height`, 4 bytes a pixel) to `path`. False with a
// one-line reason in `error` ("out of memory for PATH" when the picture cannot
// be packed, else "cannot write PATH: REASON"); no part file is left then.
bool WritePngFile(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error);
