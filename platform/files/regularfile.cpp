/*
 * Opens a path read-only without blocking, keeps the descriptor only for a regular file, and lets
 * an ifstream reopen that same file through its descriptor's name.
 */
#include "platform/files/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lorvane::platform {

int OpenRegularFile(const std::string& path, struct stat& st) {
    int fd;
    // Retried only when a signal interrupted the open.
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set so callers can tell a file that is not regular from one that failed to open.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int OpenRegularFile(const std::string& path, uint64_t* size) {
    struct stat st {};
    const int fd = OpenRegularFile(path, st);
    if (fd >= 0 && size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

std::string DescriptorPath(int fd) { return "/dev/fd/" + std::to_string(fd); }

bool OpenRegularFileStream(const std::string& path, std::ifstream& stream) {
    if (stream.is_open()) stream.close();
    const int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    stream.open(DescriptorPath(fd), std::ios::in | std::ios::binary);
    ::close(fd);
    return stream.is_open();
}

}  // namespace lorvane::platform
