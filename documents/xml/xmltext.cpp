/*
 * Turns raw UTF-8 character data into UTF-16, decoding entity references exactly once and keeping
 * malformed bytes as Windows-1252 characters. AppendXmlText finds each '&', passes the runs
 * between them to AppendUtf8Lenient and resolves the reference through LookupReference; when the
 * reference gives no valid character, the '&' is written back as text. AppendXmlTextPrefix builds
 * a bounded variant on top of it. It cuts the raw bytes only where SafeCut finds no split sequence
 * or reference, so each piece decodes exactly as it would inside the whole.
 */
#include "documents/xml/xmltext.h"

#include <algorithm>
#include <cstring>

#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

// Longest reference that is looked up; longer ones stay as written.
constexpr size_t kMaxReferenceLength = 32;

// Code points above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD800
// + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Rejecting 0 also rejects the "not found" result of ParseNumeric and LookupReference, so one test
// covers both.
bool IsValidCharacter(char32_t cp) { return cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

// A numeric reference body ("#65", "#x41"); 0 when malformed.
char32_t ParseNumeric(std::string_view body) {
    // The body needs '#' and at least one more byte; "#x" passes here but fails on its empty
    // digits.
    if (body.size() < 2) return 0;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    char32_t v = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return 0;
        v = v * (hex ? 16 : 10) + static_cast<char32_t>(d);
        // Checking after every digit keeps v from overflowing: it is at most 0x10FFFF before the
        // next step, so "#x110000" returns 0 at its last digit.
        if (v > 0x10FFFF) return 0;
    }
    return v;
}

// The five predefined names are tried before the HTML table, so they decode the same in both sets;
// an unknown name gives 0.
char32_t LookupReference(std::string_view body, XmlEntitySet entities) {
    if (body.empty()) return 0;
    if (body[0] == '#') return ParseNumeric(body);
    if (body == "amp") return U'&';
    if (body == "lt") return U'<';
    if (body == "gt") return U'>';
    if (body == "quot") return U'"';
    if (body == "apos") return U'\'';
    if (entities == XmlEntitySet::Html) return LookupHtmlEntity(body);
    return 0;
}

}  // namespace

void AppendUtf8Lenient(std::u16string& out, std::string_view utf8) {
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // A run of ASCII is copied with one resize instead of one append per byte.
        if (b < 0x80) {
            // Copy a run of ASCII at once.
            size_t j = i + 1;
            while (j < n && static_cast<unsigned char>(utf8[j]) < 0x80) ++j;
            const size_t at = out.size();
            out.resize(at + (j - i));
            for (size_t k = i; k < j; ++k) out[at + (k - i)] = static_cast<char16_t>(utf8[k]);
            i = j;
            continue;
        }
        char32_t cp = 0;
        const size_t len = platform::DecodeUtf8Char(utf8, i, cp);
        // A length of 0 means no sequence could be read at i, so only this one byte is taken, as
        // Windows-1252, and decoding resumes at the next byte.
        if (len == 0) {
            out += platform::AnsiToWideChar(b);
            ++i;
        } else {
            AppendCodePoint(out, cp);
            i += len;
        }
    }
}

void AppendXmlText(std::u16string& out, std::string_view raw, XmlEntitySet entities) {
    // With no entity set, '&' is ordinary text.
    if (entities == XmlEntitySet::None) {
        AppendUtf8Lenient(out, raw);
        return;
    }
    size_t i = 0;
    while (i < raw.size()) {
        const void* hit = std::memchr(raw.data() + i, '&', raw.size() - i);
        if (hit == nullptr) {
            AppendUtf8Lenient(out, raw.substr(i));
            return;
        }
        const auto amp = static_cast<size_t>(static_cast<const char*>(hit) - raw.data());
        AppendUtf8Lenient(out, raw.substr(i, amp - i));
        // A body of at most kMaxReferenceLength bytes leaves the ';' at amp + 1 + length, so semi
        // < amp + 2 + kMaxReferenceLength admits exactly those lengths.
        const size_t limit = std::min(raw.size(), amp + 2 + kMaxReferenceLength);
        size_t semi = amp + 1;
        while (semi < limit && raw[semi] != ';' && raw[semi] != '&' && raw[semi] != '<') ++semi;
        char32_t cp = 0;
        // Without a ';' before the limit, '&' or '<', cp stays 0 and the '&' is kept as text.
        if (semi < limit && raw[semi] == ';') cp = LookupReference(raw.substr(amp + 1, semi - amp - 1), entities);
        if (IsValidCharacter(cp)) {
            AppendCodePoint(out, cp);
            // Scanning resumes after the ';' and never reads the decoded output again, so
            // "&amp;lt;" gives "&lt;".
            i = semi + 1;
        } else {
            out += u'&';
            // Resuming just after the '&' lets a reference that follows still decode: "&&amp;"
            // gives "&&".
            i = amp + 1;
        }
    }
}

namespace {

// Where `raw` may be cut at or before `at` without splitting a UTF-8
// sequence or, when references are decoded, a reference.
size_t SafeCut(std::string_view raw, size_t at, XmlEntitySet entities) {
    while (at > 0 && (static_cast<unsigned char>(raw[at]) & 0xC0) == 0x80) --at;
    // The cut was first moved back onto a lead byte, so a UTF-8 sequence is never split.
    if (entities == XmlEntitySet::None) return at;
    // A reference longer than kMaxReferenceLength is never decoded, so an '&' further back than
    // this window cannot start one that the cut would split.
    const size_t from = at > kMaxReferenceLength + 2 ? at - kMaxReferenceLength - 2 : 0;
    const size_t amp = raw.substr(from, at - from).rfind('&');
    // An '&' with no ';' before the cut may begin a reference, so the cut moves to it: for
    // "ab&amp;cd" with at = 4, the last '&' is at 2, "&a" holds no ';', and 2 is returned.
    if (amp != std::string_view::npos && raw.substr(from + amp, at - from - amp).find(';') == std::string_view::npos)
        return from + amp;
    return at;
}

// The bytes of the first character or reference of `raw` (not empty).
size_t FirstUnit(std::string_view raw, XmlEntitySet entities) {
    // A complete reference counts as one unit; an '&' that begins none counts as one byte.
    if (entities != XmlEntitySet::None && raw[0] == '&') {
        const size_t limit = std::min(raw.size(), 2 + kMaxReferenceLength);
        for (size_t i = 1; i < limit && raw[i] != '&' && raw[i] != '<'; ++i)
            if (raw[i] == ';') return i + 1;
        return 1;
    }
    // A lead byte is taken together with at most three continuation bytes.
    size_t n = 1;
    while (n < raw.size() && n < 4 && (static_cast<unsigned char>(raw[n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

bool AppendXmlTextPrefix(std::u16string& out, std::string_view raw, XmlEntitySet entities, size_t max) {
    // Pieces cut at safe places decode as the whole would; each one fills
    // part of the room, so few are needed.
    size_t room = max;
    // Each raw byte decodes to at most one UTF-16 unit, so once the remaining bytes fit in room,
    // the rest can be appended whole.
    while (raw.size() > room) {
        size_t cut = SafeCut(raw, room, entities);
        const size_t before = out.size();
        // A cut of 0 means the first unit alone is wider than room: with room 3 and raw starting
        // "&amp;", SafeCut backs off to the '&' at 0.
        if (cut == 0) {
            // The first character takes more bytes than the room has places.
            cut = FirstUnit(raw, entities);
            AppendXmlText(out, raw.substr(0, cut), entities);
            // A unit can give more characters than room allows, as when a 4-byte sequence gives a
            // surrogate pair and room is 1; then nothing is kept and the text counts as cut.
            if (out.size() - before > room) {
                out.resize(before);
                return false;
            }
        } else {
            AppendXmlText(out, raw.substr(0, cut), entities);
        }
        // Room shrinks by the characters actually produced, which is at most the bytes cut, so it
        // never drops below zero.
        room -= out.size() - before;
        raw.remove_prefix(cut);
    }
    AppendXmlText(out, raw, entities);
    return true;
}

std::u16string DecodeXmlText(std::string_view raw, XmlEntitySet entities) {
    std::u16string out;
    // Decoding never gives more UTF-16 units than it reads bytes, so this reserve is enough.
    out.reserve(raw.size());
    AppendXmlText(out, raw, entities);
    return out;
}

// Empty text counts as space only.
bool IsXmlSpaceOnly(std::u16string_view text) {
    for (const char16_t c : text)
        if (!IsXmlSpace(c)) return false;
    return true;
}

bool IsXmlSpaceOnly(std::string_view raw) {
    for (const char c : raw)
        if (!IsXmlSpace(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace lorvane::documents
