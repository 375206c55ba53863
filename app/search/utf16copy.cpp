#include "app/search/utf16copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/uniquefd.h"
#include "platform/files/descriptorwrite.h"
#include "platform/text/cp1252.h"

namespace lorvane::app::search {
namespace {

char16_t UnitAt(const char* p) {
    return static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                 (static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8));
}
bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Converts `units` whole units into `out`, which has room for as many
// bytes; returns the bytes written. A high surrogate at the end stands alone.
size_t ConvertUnits(const char* bytes, size_t units, char* out) {
    char* o = out;
    for (size_t k = 0; k < units; ++k) {
        const char16_t u = UnitAt(bytes + 2 * k);
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
            continue;
        }
        if (IsHighSurrogate(u) && k + 1 < units && IsLowSurrogate(UnitAt(bytes + 2 * k + 2))) {
            *o++ = '?';
            ++k;
            continue;
        }
        const int b = platform::WideToAnsiChar(u);
        *o++ = b < 0 ? '?' : static_cast<char>(b);
    }
    return static_cast<size_t>(o - out);
}

// The leading bytes that convert the same whatever follows them: whole
// units, less a high surrogate at the end whose low half may come next.
size_t SettledBytes(const char* bytes, size_t count) {
    size_t n = count & ~size_t{1};
    if (n >= 2 && IsHighSurrogate(UnitAt(bytes + n - 2))) n -= 2;
    return n;
}

// Where the lines of `text` that have surely ended stop: after its last LF,
// or after a later CR that is not its last byte (an LF may follow that).
// Nothing before `from` holds a line break but a CR at from - 1.
size_t EndedLines(std::string_view text, size_t from) {
    from = from > 0 ? from - 1 : 0;
    const char* base = text.data();
    const void* lf = memrchr(base + from, '\n', text.size() - from);
    const size_t afterLf = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : 0;
    const size_t crFrom = std::max(afterLf, from);
    const void* cr = memrchr(base + crFrom, '\r', text.size() - crFrom);
    if (cr != nullptr) {
        const size_t afterCr = static_cast<size_t>(static_cast<const char*>(cr) - base) + 1;
        if (afterCr < text.size()) return afterCr;
    }
    return afterLf;
}

}  // namespace

std::string Utf16LeToAnsi(std::string_view bytes) {
    std::string out(bytes.size() / 2, '\0');
    out.resize(ConvertUnits(bytes.data(), bytes.size() / 2, out.data()));
    return out;
}

Utf16CopyResult WriteUtf16Copy(const ReadOnlyFile& file, ReadBuffer& buffer, const std::string& copyPath,
                               std::optional<uint64_t> room, size_t pieceBytes,
                               const std::function<void(std::string_view)>& lines) {
    platform::UniqueFd copy(::open(copyPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
    const auto notKept = [&](Utf16CopyResult why = Utf16CopyResult::NotKept) {
        copy.Close();
        ::unlink(copyPath.c_str());
        return why;
    };
    if (!copy) return notKept();
    const size_t piece = std::max<size_t>(pieceBytes, 1);
    std::string text;  // converted, not yet handed out: the start of a line
    size_t held = 0;   // bytes read, not yet converted (at most 3)
    uint64_t offset = 0;
    uint64_t written = 0;
    bool markLeft = true;  // the byte-order mark is still to be left out
    for (bool end = false; !end;) {
        char* data = buffer.Reserve(held + piece, held);
        size_t got = 0;
        if (!file.ReadAt(data + held, piece, offset, got) || offset + got > kMaxFileBytes) {
            buffer.FileDone(offset + got);
            return ::ftruncate(copy.get(), 0) == 0 && copy.Close() ? Utf16CopyResult::Unreadable : notKept();
        }
        offset += got;
        held += got;
        end = got < piece;
        // At the end an odd byte is dropped and a high surrogate stands alone.
        const size_t settled = end ? held & ~size_t{1} : SettledBytes(data, held);
        const size_t before = text.size();
        text.resize(before + settled / 2);
        text.resize(before + ConvertUnits(data, settled / 2, text.data() + before));
        std::memmove(data, data + settled, held - settled);
        held -= settled;
        if (markLeft && !text.empty()) {
            text.erase(0, 1);  // before is 0 until then
            markLeft = false;
        }
        const size_t fresh = text.size() - before;
        if (room && fresh > *room - written) return notKept();
        if (!platform::WriteAll(copy.get(), std::string_view(text.data() + before, fresh)))
            return notKept(errno == EFBIG ? Utf16CopyResult::OverFileSizeLimit : Utf16CopyResult::NotKept);
        written += fresh;
        const size_t cut = end ? text.size() : EndedLines(text, before);
        if (cut > 0) {
            lines(std::string_view(text.data(), cut));
            text.erase(0, cut);
        }
    }
    buffer.FileDone(offset);
    return copy.Close() ? Utf16CopyResult::Written : notKept();
}

}  // namespace lorvane::app::search
