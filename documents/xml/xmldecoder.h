// The encoding of an XML part and its conversion to UTF-8, in one piece or
// in many.
//
// The encoding comes from a byte-order mark, else from UTF-16 bytes of a
// leading "<?" without a mark, else from the XML declaration; without any
// of them, or with a name that is not known here nor to iconv, the bytes
// are taken as UTF-8. ISO-8859-1 and Windows-1252 have codecs of their own,
// any other declared name goes through iconv.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace lorvane::platform {
class CharsetToUtf8;
}

namespace lorvane::documents {

enum class XmlEncoding { Utf8, Utf16LE, Utf16BE, Latin1, Windows1252, Declared };

class XmlDecoder {
public:
    // A declaration is looked for in this many bytes at the start.
    static constexpr size_t kDeclarationWindow = 1024;

    // `head`: the first bytes of the part, kDeclarationWindow of them or
    // all there are.
    explicit XmlDecoder(std::string_view head);
    ~XmlDecoder();
    XmlDecoder(const XmlDecoder&) = delete;
    XmlDecoder& operator=(const XmlDecoder&) = delete;

    XmlEncoding Encoding() const { return encoding_; }
    // Bytes of byte-order mark at the start, which are no text.
    size_t MarkSize() const { return markSize_; }
    // UTF-8 input is used as it is and needs no Convert.
    bool IsUtf8() const { return encoding_ == XmlEncoding::Utf8; }

    // Appends the UTF-8 of the next piece of the part (after its mark) to
    // `out`; a character cut off at the end of a piece is completed by the
    // next one, unless `last` is set.
    void Convert(std::string_view bytes, bool last, std::string& out);

private:
    XmlEncoding encoding_ = XmlEncoding::Utf8;
    size_t markSize_ = 0;
    std::string pending_;  // UTF-16 bytes of a character cut off by a piece
    std::unique_ptr<platform::CharsetToUtf8> charset_;
};

}  // namespace lorvane::documents
