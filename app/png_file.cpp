#include "app/png_file.h"

#include <fcntl.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_io.h"

bool WritePngFile(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error) {
    struct Output {
        int fd;
        bool ok = true;
        int reason = 0;
    } out{open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Only a file of our own making is taken away again after a failure.
    struct stat st;
    const bool regular = fstat(out.fd, &st) == 0 && S_ISREG(st.st_mode);
    // The library packs the whole file first and hands it over in one
    // piece; when it cannot allocate for that it calls nothing and fails.
    auto put = [](void* context, void* data, int size) {
        Output* o = static_cast<Output*>(context);
        if (o->ok && !Platform::WriteAll(o->fd, data, static_cast<size_t>(size))) {
            o->ok = false;
            o->reason = errno ? errno : ENOSPC;
        }
    };
    stbi_write_png_compression_level = 3;  // frames are large; speed over size
    const bool packed = stbi_write_png_to_func(put, &out, width, height, 4, rgba, width * 4) != 0;
    bool ok = packed && out.ok;
    int reason = out.reason;
    if (close(out.fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok) return true;
    *error = packed ? "cannot write " + path + ": " + std::strerror(reason) : "out of memory for " + path;
    if (regular) std::remove(path.c_str());
    return false;
}
