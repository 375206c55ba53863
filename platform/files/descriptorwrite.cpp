/*
 * Loops read and write until each request is done and retries calls interrupted by EINTR. A write
 * that takes nothing becomes an EIO failure, so callers see all bytes written or a failure.
 */
#include "platform/files/descriptorwrite.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace lorvane::platform {
namespace {

constexpr size_t kCopyBlock = 1 << 20;

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A write that takes nothing would be tried for ever.
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int64_t CopyContent(int from, int to, void (*afterBlock)()) {
    // Both offsets are rewound, so the copy covers the whole source whatever reads or writes came
    // before.
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return -1;
    std::vector<char> block(kCopyBlock);
    int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        if (!WriteAll(to, std::string_view(block.data(), static_cast<size_t>(n)))) return -1;
        total += n;
        if (afterBlock != nullptr) afterBlock();
    }
    // Truncating to the total cuts any longer old tail: 10 bytes copied over a 30-byte file leave
    // 10. fsync makes this durable before returning.
    if (::ftruncate(to, total) != 0 || ::fsync(to) != 0) return -1;
    return total;
}

}  // namespace lorvane::platform
