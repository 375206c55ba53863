#include "app/search/patterntranslate.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/cp1252.h"

namespace lorvane::app::search {
namespace {

constexpr char32_t kNoByte = 0xFFFFFFFF;

bool IsHex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool IsOctal(char16_t c) { return c >= '0' && c <= '7'; }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char16_t c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// One element of the pattern as far as the translation cares.
struct Item {
    size_t start = 0;
    size_t end = 0;        // one past its last code unit
    bool isChar = false;   // stands for exactly one character
    bool numeric = false;  // given by its code (\x, \o, octal): a value up to 0xFF means a code-page byte
    char32_t value = 0;    // the character (code point, or byte when numeric and <= 0xFF)
};

class Translator {
public:
    explicit Translator(std::string_view typed) : w_(platform::Utf8ToWide(typed)) {
        charOf_.resize(w_.size() + 1);
        size_t ch = 0;
        for (size_t i = 0; i < w_.size(); ++i) {
            charOf_[i] = ch;
            // The low half of a surrogate pair belongs to the same character.
            if (!(IsHighSurrogate(w_[i]) && i + 1 < w_.size())) ++ch;
            else {
                charOf_[i + 1] = ch;
                ++i;
                ++ch;
            }
        }
        charOf_[w_.size()] = ch;
    }

    TranslatedPattern Run() {
        const size_t n = w_.size();
        size_t i = 0;
        while (i < n) {
            const char16_t c = w_[i];
            if (c == '\\') {
                if (i + 1 < n && w_[i + 1] == 'Q') {
                    i = CopyQuoted(i);
                    continue;
                }
                const Item item = ParseEscape(i, false);
                EmitItem(item);
                i = item.end;
            } else if (c == '[') {
                i = TranslateClass(i);
            } else if (c == '(') {
                i = OpenParen(i);
            } else {
                Copy(i, i + 1);
                ++i;
            }
        }
        out_.sourceChar.push_back(charOf_[n]);
        return std::move(out_);
    }

private:
    void Copy(size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            out_.text.push_back(w_[k]);
            out_.sourceChar.push_back(charOf_[k]);
        }
    }

    void EmitHex(char32_t cp, size_t src) {
        static const char digits[] = "0123456789ABCDEF";
        std::u16string s = u"\\x{";
        std::u16string hex;
        do {
            hex.insert(hex.begin(), static_cast<char16_t>(digits[cp & 15]));
            cp >>= 4;
        } while (cp != 0);
        s += hex;
        s += u'}';
        for (char16_t u : s) {
            out_.text.push_back(u);
            out_.sourceChar.push_back(charOf_[src]);
        }
    }

    static bool IsCodePageControl(const Item& it) { return it.numeric && it.value >= 0x80 && it.value <= 0x9F; }

    void EmitItem(const Item& it) {
        if (it.isChar && IsCodePageControl(it)) {
            EmitHex(platform::AnsiToWideChar(static_cast<unsigned char>(it.value)), it.start);
        } else {
            Copy(it.start, it.end);
        }
    }

    // The code-page byte an item stands for, or kNoByte.
    static char32_t ByteOf(const Item& it) {
        if (it.numeric && it.value <= 0xFF) return it.value;
        if (it.value > 0xFFFF) return kNoByte;
        const int b = platform::WideToAnsiChar(static_cast<char16_t>(it.value));
        return b < 0 ? kNoByte : static_cast<char32_t>(b);
    }

    void EmitRange(const Item& lo, const Item& hi) {
        const char32_t a = ByteOf(lo);
        const char32_t b = ByteOf(hi);
        const bool bytes = a != kNoByte && b != kNoByte && a <= b;
        if (!bytes || b < 0x80 || a > 0x9F) {
            // Not a byte range touching 0x80..0x9F: its characters are the
            // code points it names (copied as typed, also when PCRE2 must
            // refuse it).
            Copy(lo.start, hi.end);
            return;
        }
        std::vector<char32_t> cps;
        for (char32_t x = a; x <= b; ++x) cps.push_back(platform::AnsiToWideChar(static_cast<unsigned char>(x)));
        std::sort(cps.begin(), cps.end());
        size_t k = 0;
        while (k < cps.size()) {
            size_t e = k;
            while (e + 1 < cps.size() && cps[e + 1] == cps[e] + 1) ++e;
            EmitHex(cps[k], lo.start);
            if (e > k) {
                out_.text.push_back(u'-');
                out_.sourceChar.push_back(charOf_[lo.start]);
                EmitHex(cps[e], lo.start);
            }
            k = e + 1;
        }
    }

    size_t CopyQuoted(size_t i) {
        // \Q ... \E: everything between is literal text.
        const size_t n = w_.size();
        size_t k = i + 2;
        while (k < n && !(w_[k] == '\\' && k + 1 < n && w_[k + 1] == 'E')) ++k;
        const size_t end = k < n ? k + 2 : n;
        Copy(i, end);
        return end;
    }

    size_t OpenParen(size_t i) {
        const size_t n = w_.size();
        auto at = [&](size_t k) -> char16_t { return k < n ? w_[k] : u'\0'; };
        if (at(i + 1) == '?' && at(i + 2) == '#') {
            // A comment: copied as it is, nothing inside means anything.
            size_t k = i + 3;
            while (k < n && w_[k] != ')') ++k;
            const size_t end = k < n ? k + 1 : n;
            Copy(i, end);
            return end;
        }
        if (at(i + 1) != '?' && at(i + 1) != '*') {
            ++captures_;
        } else if (at(i + 1) == '?') {
            const char16_t c2 = at(i + 2);
            if ((c2 == '<' && at(i + 3) != '=' && at(i + 3) != '!') || c2 == '\'' || (c2 == 'P' && at(i + 3) == '<')) {
                ++captures_;
            }
        }
        Copy(i, i + 1);
        return i + 1;
    }

    // A literal character at i (a surrogate pair is one).
    Item LiteralAt(size_t i) const {
        Item it;
        it.start = i;
        it.isChar = true;
        if (IsHighSurrogate(w_[i]) && i + 1 < w_.size()) {
            it.end = i + 2;
            it.value = 0x10000 + ((static_cast<char32_t>(w_[i]) - 0xD800) << 10) + (w_[i + 1] - 0xDC00);
        } else {
            it.end = i + 1;
            it.value = w_[i];
        }
        return it;
    }

    Item ParseEscape(size_t i, bool inClass) const {
        const size_t n = w_.size();
        Item it;
        it.start = i;
        if (i + 1 >= n) {
            it.end = n;
            return it;
        }
        const size_t j = i + 1;
        const char16_t c = w_[j];
        auto at = [&](size_t k) -> char16_t { return k < n ? w_[k] : u'\0'; };

        if (c == 'x') {
            if (at(j + 1) == '{') {
                size_t k = j + 2;
                char32_t v = 0;
                size_t digits = 0;
                while (k < n && IsHex(w_[k]) && digits < 9) {
                    v = v * 16 + static_cast<char32_t>(HexValue(w_[k]));
                    ++k;
                    ++digits;
                }
                if (digits > 0 && digits < 9 && at(k) == '}') {
                    it.end = k + 1;
                    it.isChar = true;
                    it.numeric = true;
                    it.value = v;
                    return it;
                }
                it.end = j + 1;  // not a character escape we understand: left to PCRE2
                return it;
            }
            size_t k = j + 1;
            char32_t v = 0;
            while (k < n && k < j + 3 && IsHex(w_[k])) {
                v = v * 16 + static_cast<char32_t>(HexValue(w_[k]));
                ++k;
            }
            it.end = k;
            it.isChar = true;
            it.numeric = true;
            it.value = v;
            return it;
        }
        if (c == 'o' && at(j + 1) == '{') {
            size_t k = j + 2;
            char32_t v = 0;
            size_t digits = 0;
            while (k < n && IsOctal(w_[k]) && digits < 11) {
                v = v * 8 + static_cast<char32_t>(w_[k] - '0');
                ++k;
                ++digits;
            }
            if (digits > 0 && digits < 11 && at(k) == '}') {
                it.end = k + 1;
                it.isChar = true;
                it.numeric = true;
                it.value = v;
                return it;
            }
            it.end = j + 1;
            return it;
        }
        if (IsDigit(c)) {
            if (!inClass && c != '0') {
                size_t k = j;
                unsigned long number = 0;
                while (k < n && IsDigit(w_[k])) {
                    if (number < 100000) number = number * 10 + (w_[k] - '0');
                    ++k;
                }
                if (number < 10 || c == '8' || c == '9' || number <= captures_) {
                    it.end = k;  // a back reference
                    return it;
                }
            }
            if (inClass && (c == '8' || c == '9')) {
                it.end = j + 1;
                it.isChar = true;
                it.value = c;
                return it;
            }
            size_t k = j;
            char32_t v = 0;
            while (k < n && k < j + 3 && IsOctal(w_[k])) {
                v = v * 8 + static_cast<char32_t>(w_[k] - '0');
                ++k;
            }
            it.end = k;
            it.isChar = true;
            it.numeric = true;
            it.value = v;
            return it;
        }
        char32_t simple = 0;
        switch (c) {
            case 'a': simple = 7; break;
            case 'e': simple = 27; break;
            case 'f': simple = 12; break;
            case 'n': simple = 10; break;
            case 'r': simple = 13; break;
            case 't': simple = 9; break;
            case 'b': simple = inClass ? 8 : 0; break;
            default: break;
        }
        if (simple != 0) {
            it.end = j + 1;
            it.isChar = true;
            it.value = simple;
            return it;
        }
        if (c == 'c' && j + 1 < n && w_[j + 1] < 0x80) {
            char16_t x = w_[j + 1];
            if (x >= 'a' && x <= 'z') x = static_cast<char16_t>(x - 32);
            it.end = j + 2;
            it.isChar = true;
            it.value = static_cast<char32_t>(x ^ 0x40);
            return it;
        }
        if ((c == 'p' || c == 'P') && at(j + 1) == '{') {
            size_t k = j + 2;
            while (k < n && w_[k] != '}') ++k;
            it.end = k < n ? k + 1 : n;
            return it;
        }
        if (IsAsciiAlnum(c)) {
            it.end = j + 1;  // a class, an assertion or anything else PCRE2 knows
            return it;
        }
        // An escaped non-alphanumeric character stands for itself.
        Item lit = LiteralAt(j);
        lit.start = i;
        return lit;
    }

    size_t TranslateClass(size_t i) {
        const size_t n = w_.size();
        Copy(i, i + 1);
        ++i;
        if (i < n && w_[i] == '^') {
            Copy(i, i + 1);
            ++i;
        }
        bool first = true;
        while (i < n) {
            if (w_[i] == ']' && !first) {
                Copy(i, i + 1);
                return i + 1;
            }
            first = false;
            const Item item = ClassItem(i);
            if (item.isChar && item.end + 1 < n && w_[item.end] == '-' && w_[item.end + 1] != ']') {
                const Item hi = ClassItem(item.end + 1);
                if (hi.isChar) {
                    EmitRange(item, hi);
                    i = hi.end;
                    continue;
                }
            }
            EmitItem(item);
            i = item.end;
        }
        return n;
    }

    Item ClassItem(size_t i) const {
        const size_t n = w_.size();
        const char16_t c = w_[i];
        if (c == '[' && i + 1 < n && (w_[i + 1] == ':' || w_[i + 1] == '.' || w_[i + 1] == '=')) {
            const char16_t d = w_[i + 1];
            for (size_t k = i + 2; k + 1 < n; ++k) {
                if (w_[k] == ']') break;
                if (w_[k] == d && w_[k + 1] == ']') {
                    Item it;
                    it.start = i;
                    it.end = k + 2;
                    return it;
                }
            }
            return LiteralAt(i);
        }
        if (c == '\\') {
            if (i + 1 < n && w_[i + 1] == 'Q') {
                size_t k = i + 2;
                while (k < n && !(w_[k] == '\\' && k + 1 < n && w_[k + 1] == 'E')) ++k;
                Item it;
                it.start = i;
                it.end = k < n ? k + 2 : n;
                return it;
            }
            return ParseEscape(i, true);
        }
        return LiteralAt(i);
    }

    std::u16string w_;
    std::vector<size_t> charOf_;
    unsigned long captures_ = 0;
    TranslatedPattern out_;
};

}  // namespace

TranslatedPattern TranslatePattern(std::string_view typedUtf8) { return Translator(typedUtf8).Run(); }

}  // namespace lorvane::app::search
