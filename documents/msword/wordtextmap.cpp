/*
 * Turns Word's control characters into plain text and replaces each field with its result text.
 * Mapper walks the text one character at a time, and Convert maps each character, letting the hook
 * replace the mapping. While a field is open, converted characters collect in state_.buffer
 * instead of the output. The field's end mark then becomes FieldResult, the text after the
 * separator. A field still open at the end of the text, or grown past kMaxFieldPieces, is written
 * out behind kOpenFieldMark.
 */
#include "documents/msword/wordtextmap.h"

#include <array>

#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

constexpr char16_t kCellMark = 7;
constexpr char16_t kFieldBegin = 19;
constexpr char16_t kFieldSeparator = 20;
constexpr char16_t kFieldEnd = 21;
// A field written out as text (left open, or grown too long) is marked by
// this character in front of its code.
constexpr char16_t kOpenFieldMark = 0x0096;
// Beyond this many pieces a field is taken as broken and written out.
constexpr int32_t kMaxFieldPieces = 200;

struct SysToken {
    std::string_view keyword;
    TLVWordSysChar kind;
};

// Searched in this order: "PAGEREF" before "PAGE".
constexpr std::array<SysToken, 16> kFieldKeywords = {{
    {"TIME", TLVWordSysChar::scTime},
    {"\\\\@", TLVWordSysChar::scDateTimePicture},
    {"HYPERLINK", TLVWordSysChar::scHyperlink},
    {"TOC", TLVWordSysChar::scTOC},
    {"\\\\o", TLVWordSysChar::scTOC_From_Range},
    {"PAGEREF", TLVWordSysChar::scPage},
    {"PAGE", TLVWordSysChar::scPage},
    {"NUMPAGES", TLVWordSysChar::scNumPages},
    {"EMBED", TLVWordSysChar::scEmbed},
    {"EDITTIME", TLVWordSysChar::scEditTime},
    {"SPEICHERDAT", TLVWordSysChar::scSpeicherdat},
    {"DATEINAME", TLVWordSysChar::scDateIName},
    {"ADVANCE", TLVWordSysChar::scFieldAttributes},
    {"SEQ TEXT_BOX", TLVWordSysChar::scTextField},
    {"*", TLVWordSysChar::scUnknown},
    {"INCLUDEPICTURE", TLVWordSysChar::scIncludePicture},
}};

// Trims characters up to the space from both ends.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}

class Mapper {
public:
    Mapper(WordFieldState& state, const WordSysCharHook& hook) : state_(state), hook_(hook) {}

    std::u16string Run(std::u16string_view input) {
        // A mutable copy, because Convert may rewrite the following character before it is
        // reached.
        std::u16string text(input);
        std::u16string out;
        out.reserve(text.size() + text.size() / 8);
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            const bool isLast = i + 1 == text.size();
            char16_t next = isLast ? 0 : text[i + 1];
            // A field that begins while one is open closes the open one.
            if (state_.charCount > 0 && c == kFieldBegin) out += Convert(kFieldEnd, isLast, next);
            // With the counter past 200, the buffered field is written out as text and the counter
            // starts again.
            if (state_.charCount > kMaxFieldPieces) Flush(out);
            const std::u16string r = Convert(c, isLast, next);
            // The begin mark is buffered even though the buffer is empty, since Convert has just
            // cleared the state for the new field.
            if (!state_.buffer.empty() || c == kFieldBegin) {
                state_.buffer += r;
                ++state_.charCount;
            } else {
                out += r;
            }
            // The rewritten character is stored back, so two cell marks 7, 7 become "\r" and then
            // character 10, which the default case copies, giving CR LF.
            if (!isLast) text[i + 1] = next;
        }
        if (state_.charCount > 0) Flush(out);
        return out;
    }

private:
    void Flush(std::u16string& out) {
        // The leading field begin mark is dropped before the collected text is written out.
        if (!state_.buffer.empty()) state_.buffer.erase(0, 1);
        out += kOpenFieldMark;
        out += state_.buffer;
        state_.Clear();
    }

    std::u16string Convert(char16_t c, bool isLast, char16_t& next) {
        std::u16string r;
        TLVWordSysChar kind = TLVWordSysChar::scUnknown;
        switch (c) {
            // These control characters map to nothing, though the hook may still give them a
            // replacement.
            case 0:
            case 1:
            case 2:
            case 3:
            case 5:
            case 6:
            case 8:
            case 12:
            case 31: break;
            case kCellMark:
                if (!isLast && next == kCellMark) {
                    r = u"\r";
                    next = 10;
                    kind = TLVWordSysChar::scRowEnd;
                } else {
                    r = u" ";
                    kind = TLVWordSysChar::scColumnEnd;
                }
                break;
            case 9: r = u"\t"; break;
            case 11: r = u"\r\n"; break;
            case 13:
                r = u"\r\n";
                kind = TLVWordSysChar::scParagraphEnd;
                break;
            case kFieldBegin:
                // A new field begin discards any earlier collection.
                state_.Clear();
                r = std::u16string(1, c);
                kind = TLVWordSysChar::scFieldBegin;
                break;
            case kFieldSeparator:
                r = std::u16string(1, c);
                kind = TLVWordSysChar::scFieldMiddle;
                break;
            case kFieldEnd: r = FieldResult(kind); break;
            default: r = std::u16string(1, c); break;
        }
        // The hook sees the kind, the original character and the proposed replacement, and may
        // overwrite the replacement; for an end mark this is the field result.
        if (hook_) hook_(kind, std::u16string(1, c), r);
        return r;
    }

    // The replacement of a field's end mark: the collected result text.
    std::u16string FieldResult(TLVWordSysChar& kind) {
        kind = TLVWordSysChar::scFieldEnd;
        std::u16string result;
        std::u16string& f = state_.buffer;
        if (f.empty()) return result;
        if (f[0] == kFieldBegin) f.erase(0, 1);
        // For example, [19]" HYPERLINK x"[20]"text" becomes "HYPERLINK x"[20]"text". The separator
        // is then at 11, so a = 12, the code is "HYPERLINK x" and the result is "text".
        if (!f.empty() && f[0] == u' ') f.erase(0, 1);
        // `a` is a 1-based position, as the field layout is described.
        size_t a = 0;
        const size_t sep = f.find(kFieldSeparator);
        if (sep != std::u16string::npos) {
            a = sep + 1;
        } else {
            const size_t sw = f.find(u" \\");
            a = sw == std::u16string::npos ? 0 : sw;  // the switch's position minus 1
        }
        // a stays 0 when there is neither a separator nor a " \" switch, or the switch is at
        // position 0, and the field then yields empty text.
        if (a > 0) {
            const std::string code = platform::WideToAnsi(Trim(std::u16string_view(f).substr(0, a - 1)));
            kind = FindFieldKind(code);
            if (kind == TLVWordSysChar::scUnknown && f.compare(0, 5, u"EMBED") == 0) {
                kind = TLVWordSysChar::scEmbed;
                // The embedded text is the buffer without its first five and its last character.
                result = u"<embdeded:" + (f.size() > 6 ? f.substr(5, f.size() - 6) : std::u16string()) + u">";
            }
            if (a < f.size() && f[a] == kFieldSeparator) ++a;
            // a is clipped to the buffer size, so a separator at the very end yields empty text.
            if (kind != TLVWordSysChar::scEmbed) result = f.substr(std::min(a, f.size()));
        }
        state_.Clear();
        return result;
    }

    WordFieldState& state_;
    const WordSysCharHook& hook_;
};

}  // namespace

TLVWordSysChar FindFieldKind(std::string_view code) {
    for (const SysToken& t : kFieldKeywords) {
        // A code shorter than a keyword cannot match it. Lowercase ASCII in the code is raised to
        // uppercase, so "pageref x" matches PAGEREF and gives scPage.
        if (code.size() < t.keyword.size()) continue;
        bool same = true;
        for (size_t i = 0; i < t.keyword.size() && same; ++i) {
            char ch = code[i];
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
            same = ch == t.keyword[i];
        }
        if (same) return t.kind;
    }
    return TLVWordSysChar::scUnknown;
}

std::u16string MapWordText(std::u16string_view text, WordFieldState& state, const WordSysCharHook& hook) {
    return Mapper(state, hook).Run(text);
}

std::u16string MapWordText(std::u16string_view text) {
    // A fresh state per call, so nothing carries over from other text.
    WordFieldState state;
    return MapWordText(text, state);
}

}  // namespace lorvane::documents
