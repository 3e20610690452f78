#include "app/wav_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace {

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// The 44-byte RIFF header of a PCM file with `dataBytes` of samples.
void MakeHeader(uint8_t* h, int sampleRate, uint32_t dataBytes) {
    const int channels = 2, bytesPerSample = 2;
    std::copy_n("RIFF", 4, h);
    Put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    Put32(h + 16, 16);  // size of the format chunk
    Put16(h + 20, 1);   // PCM
    Put16(h + 22, channels);
    Put32(h + 24, static_cast<uint32_t>(sampleRate));
    Put32(h + 28, static_cast<uint32_t>(sampleRate * channels * bytesPerSample));
    Put16(h + 32, channels * bytesPerSample);
    Put16(h + 34, 8 * bytesPerSample);
    std::copy_n("data", 4, h + 36);
    Put32(h + 40, dataBytes);
}

}  // namespace

bool WavWriter::Open(const std::string& path, int sampleRate) {
    Close();
    m_dataBytes = 0;
    m_error = 0;
    m_sampleRate = sampleRate;
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    uint8_t header[44];
    MakeHeader(header, sampleRate, 0);
    return Put(header, sizeof header);
}

// All of `bytes`, or nothing more once a write has failed. A write cut
// short (the limit or the disk reached half way) counts as failed.
bool WavWriter::Put(const uint8_t* bytes, size_t size) {
    while (size > 0 && m_error == 0) {
        ssize_t n = write(m_fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : ENOSPC;
            break;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return m_error == 0;
}

bool WavWriter::Write(const int16_t* stereo, int frames) {
    if (m_fd < 0) return false;
    uint8_t bytes[4096];
    size_t used = 0;
    for (int i = 0; i < 2 * frames && m_error == 0; ++i) {
        Put16(bytes + used, static_cast<uint16_t>(stereo[i]));  // little-endian on any host
        used += 2;
        if (used == sizeof bytes || i == 2 * frames - 1) {
            if (Put(bytes, used)) m_dataBytes += used;
            used = 0;
        }
    }
    return m_error == 0;
}

bool WavWriter::Close() {
    if (m_fd < 0) return true;
    // After a failure the file holds what reached it: its whole sample
    // frames are kept and a part frame cut off, so the header tells a
    // player exactly what is there.
    uint64_t data = m_dataBytes;
    struct stat st;
    if (m_error != 0 && fstat(m_fd, &st) == 0) {
        data = st.st_size > 44 ? (static_cast<uint64_t>(st.st_size) - 44) & ~3ull : 0;
        if (ftruncate(m_fd, static_cast<off_t>(44 + data)) != 0) data = m_dataBytes;
    }
    // A RIFF size is 32 bits; a capture that long (over 6 hours) keeps the
    // largest sizes the format can say.
    if (data > 0xFFFFFFFFull - 36) data = 0xFFFFFFFFull - 36;
    uint8_t header[44];
    MakeHeader(header, m_sampleRate, static_cast<uint32_t>(data));
    bool ok = m_error == 0;
    if (pwrite(m_fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        if (ok) m_error = errno;
        ok = false;
    }
    if (close(m_fd) != 0) {
        if (ok) m_error = errno;
        ok = false;
    }
    m_fd = -1;
    return ok;
}
