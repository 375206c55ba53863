// Windows code pages of Word documents: which one a document language
// uses, and the conversion of 8-bit and double-byte text to UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane::documents {

// The code page of a Word language identifier; 0 stands for the system's
// ANSI code page (Windows-1252 here).
int CodePageOfLanguage(uint16_t language);

// Converts `bytes` from a code page to UTF-16. 0 and 1252 go through the
// program's own Windows-1252 codec; the others through iconv, where an
// invalid or cut-off sequence becomes '?' and the conversion goes on. A
// code page iconv does not know is read as Windows-1252.
class CodePageDecoder {
public:
    explicit CodePageDecoder(int codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    std::u16string Decode(std::string_view bytes) const;

private:
    void* handle_ = nullptr;  // iconv_t, or null for Windows-1252
};

std::u16string MultiByteToWide(int codePage, std::string_view bytes);

}  // namespace lorvane::documents
