// Decoding of XML character data into UTF-16: lenient UTF-8 and entity
// references, each decoded exactly once.
#pragma once

#include <string>
#include <string_view>

namespace lorvane::documents {

enum class XmlEntitySet {
    None,  // references stay as written (CDATA, comments)
    Xml,   // the five XML entities and numeric references
    Html,  // as Xml, plus the HTML 4 named entities
};

// UTF-8 of 1 to 4 bytes (4-byte sequences as surrogate pairs); a malformed
// byte becomes its Windows-1252 character, so no text is lost.
void AppendUtf8Lenient(std::u16string& out, std::string_view utf8);

// `raw` (UTF-8) with its references decoded once: "&amp;lt;" gives "&lt;".
// A reference that is unknown, malformed or names no valid character
// (0, a surrogate, beyond U+10FFFF) stays as written.
void AppendXmlText(std::u16string& out, std::string_view raw, XmlEntitySet entities);
std::u16string DecodeXmlText(std::string_view raw, XmlEntitySet entities);
// As AppendXmlText, but appends at most `max` characters: decoding never
// gives more characters than it reads bytes, so the raw text is cut first,
// never inside a UTF-8 sequence or a reference. False when it was cut.
bool AppendXmlTextPrefix(std::u16string& out, std::string_view raw, XmlEntitySet entities, size_t max);

// The code point of an HTML 4 named entity (without '&' and ';'), or 0.
char32_t LookupHtmlEntity(std::string_view name);

inline bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsXmlSpaceOnly(std::u16string_view text);
bool IsXmlSpaceOnly(std::string_view raw);

}  // namespace lorvane::documents
