#include "platform/own_executable.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

std::string s_ownExecutable;

// The running program's program headers, and where it was loaded: the first
// object dl_iterate_phdr names is the main program.
struct Image {
    ElfW(Addr) base = 0;
    const ElfW(Phdr) * headers = nullptr;
    ElfW(Half) count = 0;
};

Image RunningImage() {
    Image image;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            Image* out = static_cast<Image*>(data);
            out->base = info->dlpi_addr;
            out->headers = info->dlpi_phdr;
            out->count = info->dlpi_phnum;
            return 1;  // the first one only
        },
        &image);
    return image;
}

bool ReadAt(int fd, void* out, size_t size, off_t offset) {
    char* p = static_cast<char*>(out);
    while (size > 0) {
        ssize_t n = pread(fd, p, size, offset);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// True when the file holds the running program: its program headers are
// the ones in memory, and so are its notes (the linker's build id among
// them), which differ between any two builds; and it is long enough to hold
// every segment they load.
bool IsRunningProgram(const char* path, const Image& image) {
    if (!image.headers || image.count == 0) return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool same = false;
    ElfW(Ehdr) header;
    const size_t headersSize = sizeof(ElfW(Phdr)) * image.count;
    std::string fileHeaders(headersSize, '\0');
    if (ReadAt(fd, &header, sizeof header, 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_phnum == image.count && ReadAt(fd, fileHeaders.data(), headersSize, header.e_phoff)) {
        same = std::memcmp(fileHeaders.data(), image.headers, headersSize) == 0;
        struct stat file {};
        same = same && fstat(fd, &file) == 0;
        for (ElfW(Half) i = 0; same && i < image.count; ++i) {
            const ElfW(Phdr)& segment = image.headers[i];
            if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > static_cast<uint64_t>(file.st_size))
                same = false;
            if (segment.p_type != PT_NOTE || segment.p_filesz > 65536) continue;
            std::string notes(segment.p_filesz, '\0');
            same = ReadAt(fd, notes.data(), notes.size(), static_cast<off_t>(segment.p_offset)) &&
                   std::memcmp(notes.data(), reinterpret_cast<const void*>(image.base + segment.p_vaddr),
                               notes.size()) == 0;
        }
    }
    close(fd);
    return same;
}

// `path` made absolute against the working folder; "" when it names nothing.
std::string Absolute(const char* path) {
    if (!path || !*path) return "";
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : "";
}

// A bare program name, as a shell found it in PATH.
std::string FromPath(const char* name) {
    const char* path = std::getenv("PATH");
    if (!name || !*name || std::strchr(name, '/') || !path) return "";
    for (const char* p = path;; ++p) {
        const char* end = std::strchr(p, ':');
        std::string folder(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
        std::string candidate = Absolute(((folder.empty() ? "." : folder) + "/" + name).c_str());
        if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        if (!end) return "";
        p = end;
    }
}

}  // namespace

std::string FirstOwnExecutable(const std::vector<std::string>& candidates) {
    const Image image = RunningImage();
    for (const std::string& path : candidates)
        if (!path.empty() && access(path.c_str(), X_OK) == 0 && IsRunningProgram(path.c_str(), image)) return path;
    return "";
}

void FindOwnExecutable(const char* argv0) {
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    // /proc/self/exe first: it still reaches the program after its file was
    // replaced or deleted (a rebuild while the show plays).
    s_ownExecutable = FirstOwnExecutable({"/proc/self/exe", Absolute(started), Absolute(argv0), FromPath(argv0)});
}

const std::string& OwnExecutable() { return s_ownExecutable; }

}  // namespace Platform
