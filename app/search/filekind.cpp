/*
 * Classifies a found file by its upper-cased extension through the format table, and by its first
 * bytes when the table leaves the extension as Text.
 */
#include "app/search/filekind.h"

namespace lorvane::app::search {

std::string UpperExtension(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return {};
    // The extension keeps its dot and starts at the last dot: "a.tar.gz" gives ".GZ", and "name."
    // gives ".".
    std::string ext(fileName.substr(dot));
    for (char& c : ext) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return ext;
}

std::string UpperPathExtension(std::string_view path) {
    const size_t slash = path.rfind('/');
    return UpperExtension(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

FileKind KindByExtension(std::string_view ext) {
    const FormatRow* row = FindFormat(ext);
    // An extension missing from the table also gives Text, the "decide by content" answer.
    return row ? row->kind : FileKind::Text;
}

FileKind KindByContent(std::string_view first) {
    // Only the little-endian byte order mark, FF FE, marks UTF-16.
    if (first.size() >= 2 && static_cast<unsigned char>(first[0]) == 0xFF &&
        static_cast<unsigned char>(first[1]) == 0xFE) {
        return FileKind::Utf16;
    }
    // One flag for all bytes rather than a test for each, so that the loop
    // runs on whole vectors: every file found passes here.
    unsigned char control = 0;
    for (char ch : first) {
        const auto c = static_cast<unsigned char>(ch);
        // Any byte below 32 other than tab, LF, form feed or CR makes the file binary. Bytes of
        // 128 and above never do, and empty input gives Text.
        control |= static_cast<unsigned char>((c < 32) & (c != 9) & (c != 10) & (c != 12) & (c != 13));
    }
    return control != 0 ? FileKind::RawBinary : FileKind::Text;
}

const char* FileTypeLetter(FileKind kind) {
    switch (kind) {
        case FileKind::Text: return "T";
        case FileKind::Utf16: return "U";
        default: return "B";
    }
}

std::string_view ArchiveSignature(std::string_view ext) {
    const FormatRow* row = FindFormat(ext);
    return row ? row->signature : std::string_view();
}

}  // namespace lorvane::app::search
