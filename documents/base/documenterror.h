// The exception that every document reader raises, and the error texts the
// readers share. "%s" in a text stands for the file name.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lorvane::documents {

class EDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kFileNotFound = "File %s is not found.";
inline constexpr std::string_view kNotWordDocument = "File %s is not valid MS Word document";
inline constexpr std::string_view kPieceBoundsOutOfRange = "Piece Bounds out of range";
inline constexpr std::string_view kWideStringsIndexOutOfBounds = "WideStrings index out of bounds";

// `text` with its first "%s" replaced by `arg` (the argument is not itself
// scanned, so a file name holding "%s" stays as it is).
std::string FormatErrorText(std::string_view text, std::string_view arg);

}  // namespace lorvane::documents
