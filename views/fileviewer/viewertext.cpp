#include "viewertext.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "filereader.h"
#include "lvstr.h"
#include "text/cp1252.h"

namespace lorvane {

std::string ViewerStripSet(std::string_view controlChars) {
    std::string set(controlChars);
    for (int c = 127; c <= 255; ++c) set += static_cast<char>(c);
    return set;
}

void CleanRawBinaryText(std::string& bytes, std::string_view stripSet) {
    if (bytes.size() >= 4 && bytes.compare(0, 4, "\xFFWPC") == 0) {
        lvstr::ReplaceChars(bytes, "\x80\xCF", ' ');
        // The pair is as long as CR LF, so the text keeps its length here.
        lvstr::ReplaceAll(bytes, std::string_view("\xD0\x04", 2), "\r\n");
        bytes.resize(static_cast<size_t>(lvstr::RemoveChar(bytes, '\0')));
    }
    // The routine leaves the string alone for a set it cannot use (empty, or
    // longer than the 256 byte values); only a used set gives a length.
    if (bytes.empty() || stripSet.empty() || stripSet.size() > 256) return;
    bytes.resize(static_cast<size_t>(lvstr::RemoveChars(bytes, stripSet)));
}

std::string ReadViewerFile(const std::string& path) {
    search::ReadOnlyFile file(path);
    if (!file.IsOpen()) {
        const int err = errno;
        throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(err));
    }
    std::string bytes;
    if (!file.ReadAll(bytes)) throw std::runtime_error("Cannot read file \"" + path + "\".");
    return bytes;
}

QString AnsiToEditorText(std::string_view ansi) {
    const std::u16string wide = platform::AnsiToWide(ansi);
    return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}

}  // namespace lorvane
