// A 16-bit stereo PCM WAV file written as the sound comes; the header's
// sizes are filled in when it is closed. After a failed write (a full disk,
// a file past `ulimit -f`) nothing more is written, and Close leaves a file
// whose header counts exactly the whole sample frames it holds.
#pragma once
#include <cstdint>
#include <string>

class WavWriter {
public:
    ~WavWriter() { Close(); }
    bool Open(const std::string& path, int sampleRate);
    bool Write(const int16_t* stereo, int frames);
    // Completes the header; false when anything could not be written.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    // Why the first failure failed (an errno), 0 when nothing has.
    int Error() const { return m_error; }

private:
    bool Put(const uint8_t* bytes, size_t size);

    int m_fd = -1;
    uint64_t m_dataBytes = 0;  // sample bytes the file holds
    int m_sampleRate = 0;
    int m_error = 0;
};
