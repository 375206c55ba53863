#include "documents/xml/xmldecoder.h"

#include "platform/text/charset.h"
#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The encoding named in a leading XML declaration, upper-cased; empty when
// there is none.
std::string DeclaredEncoding(std::string_view s) {
    size_t p = 0;
    while (p < s.size() && IsSpace(s[p])) ++p;
    if (s.compare(p, 5, "<?xml") != 0) return {};
    const size_t end = s.find("?>", p);
    const std::string_view decl = s.substr(p, end == std::string_view::npos ? s.size() - p : end - p);
    const size_t key = decl.find("encoding");
    if (key == std::string_view::npos) return {};
    size_t q = key + 8;
    while (q < decl.size() && IsSpace(decl[q])) ++q;
    if (q >= decl.size() || decl[q] != '=') return {};
    ++q;
    while (q < decl.size() && IsSpace(decl[q])) ++q;
    if (q >= decl.size() || (decl[q] != '"' && decl[q] != '\'')) return {};
    const char quote = decl[q];
    const size_t close = decl.find(quote, q + 1);
    if (close == std::string_view::npos) return {};
    return UpperAscii(decl.substr(q + 1, close - q - 1));
}

// Names whose text is read as UTF-8: UTF-8 itself and its subset ASCII, and
// the multi-byte Unicode forms, which a declaration readable as bytes
// cannot truly be in.
bool ReadsAsUtf8(const std::string& name) {
    return name.empty() || name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII" ||
           StartsWith(name, "UTF-16") || StartsWith(name, "UTF-32") || StartsWith(name, "UCS-") || name == "UNICODE";
}

// The converter of a declared set, when the set reads the declaration (in
// ASCII bytes, as it was found) as it stands; a set in which it would read
// otherwise (two bytes a character, EBCDIC) cannot be the part's.
std::unique_ptr<platform::CharsetToUtf8> ConverterOf(const std::string& name, std::string_view head) {
    auto probe = platform::CharsetToUtf8::Open(name);
    if (!probe) return nullptr;
    const size_t end = head.find("?>");
    const std::string_view declaration = head.substr(0, end == std::string_view::npos ? head.size() : end + 2);
    std::string read;
    probe->Convert(declaration, true, read);
    if (read != declaration) return nullptr;
    return platform::CharsetToUtf8::Open(name);
}

}  // namespace

XmlDecoder::XmlDecoder(std::string_view head) {
    const auto at = [&](size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u; };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        markSize_ = 3;
    } else if (at(0) == 0xFF && at(1) == 0xFE) {
        encoding_ = XmlEncoding::Utf16LE;
        markSize_ = 2;
    } else if (at(0) == 0xFE && at(1) == 0xFF) {
        encoding_ = XmlEncoding::Utf16BE;
        markSize_ = 2;
    } else if (at(0) == '<' && at(1) == 0 && at(2) == '?' && at(3) == 0) {
        encoding_ = XmlEncoding::Utf16LE;
    } else if (at(0) == 0 && at(1) == '<' && at(2) == 0 && at(3) == '?') {
        encoding_ = XmlEncoding::Utf16BE;
    } else {
        const std::string declared = DeclaredEncoding(head.substr(0, kDeclarationWindow));
        if (declared == "ISO-8859-1" || declared == "ISO_8859-1" || declared == "LATIN1" || declared == "L1") {
            encoding_ = XmlEncoding::Latin1;
        } else if (declared == "WINDOWS-1252" || declared == "CP1252") {
            encoding_ = XmlEncoding::Windows1252;
        } else if (!ReadsAsUtf8(declared)) {
            charset_ = ConverterOf(declared, head.substr(0, kDeclarationWindow));
            if (charset_) encoding_ = XmlEncoding::Declared;
        }
    }
}

XmlDecoder::~XmlDecoder() = default;

void XmlDecoder::Convert(std::string_view bytes, bool last, std::string& out) {
    switch (encoding_) {
        case XmlEncoding::Utf8: out.append(bytes); return;
        case XmlEncoding::Latin1:
            out.reserve(out.size() + bytes.size() + bytes.size() / 8);
            for (const char c : bytes) platform::AppendUtf8(out, static_cast<unsigned char>(c));
            return;
        case XmlEncoding::Windows1252: out += platform::AnsiToUtf8(bytes); return;
        case XmlEncoding::Declared: charset_->Convert(bytes, last, out); return;
        case XmlEncoding::Utf16LE:
        case XmlEncoding::Utf16BE: break;
    }
    // UTF-16: an unpaired surrogate becomes U+FFFD, an odd last byte is
    // dropped; a unit or a surrogate pair cut off by the piece waits for
    // the next one.
    std::string joined;
    if (!pending_.empty()) {
        joined = std::move(pending_);
        joined.append(bytes);
        bytes = joined;
        pending_.clear();
    }
    const bool bigEndian = encoding_ == XmlEncoding::Utf16BE;
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    size_t keep = last ? 0 : bytes.size() % 2;
    if (!last && !units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) {
        units.pop_back();
        keep += 2;
    }
    if (keep > 0) pending_.assign(bytes.substr(bytes.size() - keep));
    out += platform::WideToUtf8(units);
}

}  // namespace lorvane::documents
