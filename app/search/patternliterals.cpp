#include "app/search/patternliterals.h"

#include <optional>

#include "platform/text/cp1252.h"

namespace lorvane::app::search {
namespace {

bool IsHex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool IsAsciiAlnum(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Quantifier {
    size_t length = 0;  // 0: none here
    unsigned long min = 0;
};

class Analyser {
public:
    Analyser(std::string_view typed, bool caseless) : w_(platform::Utf8ToWide(typed)), caseless_(caseless) {}

    PatternLiterals Run() {
        PatternLiterals out;
        out.caseless = caseless_;
        if (!Walk()) return out;
        CloseRun();
        if (never_) {
            out.neverMatches = true;
            return out;
        }
        out.required = best_;
        out.pureLiteral = pure_ && !best_.empty() && runs_ == 1;
        return out;
    }

private:
    // False when the pattern holds something this reading does not follow.
    bool Walk() {
        const size_t n = w_.size();
        size_t i = 0;
        while (i < n) {
            const char16_t c = w_[i];
            if (c == '\\') {
                if (i + 1 >= n) return false;
                const char16_t e = w_[i + 1];
                std::optional<char32_t> lit;  // a character given by its code point
                std::optional<int> byte;      // or directly a code-page byte
                size_t end = i + 2;
                if (e == 'x') {
                    char32_t v = 0;
                    if (i + 2 < n && w_[i + 2] == '{') {
                        size_t k = i + 3;
                        size_t digits = 0;
                        while (k < n && IsHex(w_[k]) && digits < 7) {
                            v = v * 16 + static_cast<char32_t>(HexValue(w_[k]));
                            ++k;
                            ++digits;
                        }
                        if (digits == 0 || k >= n || w_[k] != '}') return false;
                        end = k + 1;
                    } else {
                        size_t k = i + 2;
                        while (k < n && k < i + 4 && IsHex(w_[k])) {
                            v = v * 16 + static_cast<char32_t>(HexValue(w_[k]));
                            ++k;
                        }
                        end = k;
                    }
                    if (v <= 0xFF) byte = static_cast<int>(v);
                    else lit = v;
                } else if (e == 'n' || e == 't' || e == 'r' || e == 'f' || e == 'e' || e == 'a') {
                    static const char16_t from[] = u"ntrfea";
                    static const int value[] = {10, 9, 13, 12, 27, 7};
                    for (int k = 0; k < 6; ++k) {
                        if (from[k] == e) byte = value[k];
                    }
                } else if (e == 'b' || e == 'B' || e == 'd' || e == 'D' || e == 'w' || e == 'W' || e == 's' ||
                           e == 'S' || e == 'h' || e == 'H' || e == 'v' || e == 'V') {
                    Break();
                    i = SkipQuantifier(i + 2);
                    continue;
                } else if (IsAsciiAlnum(e)) {
                    return false;
                } else if (e >= 0xD800 && e <= 0xDFFF) {
                    lit = 0x10000;  // outside the code page
                    end = i + 3 <= n ? i + 3 : n;
                } else {
                    lit = e;
                }
                if (!Literal(lit, byte)) return false;
                i = AfterLiteral(end);
                continue;
            }
            switch (c) {
                case '[': {
                    const size_t end = SkipClass(i);
                    if (end == 0) return false;
                    Break();
                    i = SkipQuantifier(end);
                    continue;
                }
                case '(': {
                    if (i + 2 < n && ((w_[i + 1] == '?' && (IsAsciiAlnum(w_[i + 2]) || w_[i + 2] == '^' ||
                                                            w_[i + 2] == '-' || w_[i + 2] == '&' || w_[i + 2] == '(' ||
                                                            w_[i + 2] == 'R' || w_[i + 2] == '+')) ||
                                      w_[i + 1] == '*')) {
                        return false;  // inline options, verbs, recursion, conditions
                    }
                    const size_t end = SkipGroup(i);
                    if (end == 0) return false;
                    Break();
                    i = SkipQuantifier(end);
                    continue;
                }
                case ')':
                case '|': return false;
                case '.':
                case '^':
                case '$':
                    Break();
                    i = SkipQuantifier(i + 1);
                    continue;
                case '*':
                case '+':
                case '?': return false;  // a quantifier with nothing before it
                case '{':
                    if (QuantifierAt(i).length != 0) return false;
                    break;
                default: break;
            }
            // A literal character (a surrogate pair is one, outside the code page).
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (!Literal(char32_t{0x10000}, std::nullopt)) return false;
                i = AfterLiteral(i + 2 <= n ? i + 2 : n);
                continue;
            }
            if (!Literal(c, std::nullopt)) return false;
            i = AfterLiteral(i + 1);
        }
        return true;
    }

    Quantifier QuantifierAt(size_t i) const {
        const size_t n = w_.size();
        Quantifier q;
        if (i >= n) return q;
        const char16_t c = w_[i];
        size_t end = i + 1;
        if (c == '*' || c == '?') {
            q.min = 0;
        } else if (c == '+') {
            q.min = 1;
        } else if (c == '{') {
            size_t k = i + 1;
            unsigned long min = 0;
            size_t digits = 0;
            while (k < n && w_[k] >= '0' && w_[k] <= '9') {
                if (min < 100000) min = min * 10 + (w_[k] - '0');
                ++k;
                ++digits;
            }
            if (digits == 0) return q;
            if (k < n && w_[k] == ',') {
                ++k;
                while (k < n && w_[k] >= '0' && w_[k] <= '9') ++k;
            }
            if (k >= n || w_[k] != '}') return q;
            end = k + 1;
            q.min = min;
        } else {
            return q;
        }
        if (end < n && (w_[end] == '?' || w_[end] == '+')) ++end;
        q.length = end - i;
        return q;
    }

    size_t SkipQuantifier(size_t i) {
        const Quantifier q = QuantifierAt(i);
        if (q.length != 0) pure_ = false;
        return i + q.length;
    }

    // After a literal character ending at `end`: a quantifier decides whether
    // it is required.
    size_t AfterLiteral(size_t end) {
        const Quantifier q = QuantifierAt(end);
        if (q.length == 0) {
            if (pendingNever_) never_ = true;
            pendingNever_ = false;
            return end;
        }
        pure_ = false;
        if (q.min == 0) {
            if (pendingByte_) run_.pop_back();
        } else if (pendingNever_) {
            never_ = true;
        }
        pendingNever_ = false;
        pendingByte_ = false;
        CloseRun();
        return end + q.length;
    }

    bool Literal(std::optional<char32_t> cp, std::optional<int> byte) {
        pendingByte_ = false;
        pendingNever_ = false;
        int b = -1;
        if (byte) b = *byte;
        else if (cp && *cp <= 0xFFFF && !(*cp >= 0xD800 && *cp <= 0xDFFF))
            b = platform::WideToAnsiChar(static_cast<char16_t>(*cp));
        if (b < 0) {
            // Caselessly a character outside the code page may still match
            // one inside it (the Kelvin sign and k): nothing can be said.
            if (caseless_) return false;
            CloseRun();
            pendingNever_ = true;
            return true;
        }
        run_ += static_cast<char>(b);
        pendingByte_ = true;
        return true;
    }

    void Break() {
        pure_ = false;
        CloseRun();
    }

    void CloseRun() {
        if (!run_.empty()) {
            ++runs_;
            if (run_.size() > best_.size()) best_ = run_;
            run_.clear();
        }
    }

    // The end of a class starting at i, or 0.
    size_t SkipClass(size_t i) const {
        const size_t n = w_.size();
        size_t k = i + 1;
        if (k < n && w_[k] == '^') ++k;
        if (k < n && w_[k] == ']') ++k;
        while (k < n) {
            if (w_[k] == '\\') {
                if (k + 1 < n && w_[k + 1] == 'Q') {
                    k += 2;
                    while (k + 1 < n && !(w_[k] == '\\' && w_[k + 1] == 'E')) ++k;
                }
                k += 2;
                continue;
            }
            if (w_[k] == '[' && k + 1 < n && (w_[k + 1] == ':' || w_[k + 1] == '.' || w_[k + 1] == '=')) {
                const char16_t d = w_[k + 1];
                size_t m = k + 2;
                while (m + 1 < n && !(w_[m] == d && w_[m + 1] == ']')) ++m;
                if (m + 1 < n) {
                    k = m + 2;
                    continue;
                }
            }
            if (w_[k] == ']') return k + 1;
            ++k;
        }
        return 0;
    }

    // The end of a group starting at i, or 0.
    size_t SkipGroup(size_t i) const {
        const size_t n = w_.size();
        int depth = 0;
        size_t k = i;
        while (k < n) {
            const char16_t c = w_[k];
            if (c == '\\') {
                if (k + 1 < n && w_[k + 1] == 'Q') {
                    k += 2;
                    while (k + 1 < n && !(w_[k] == '\\' && w_[k + 1] == 'E')) ++k;
                }
                k += 2;
                continue;
            }
            if (c == '[') {
                const size_t end = SkipClass(k);
                if (end == 0) return 0;
                k = end;
                continue;
            }
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return k + 1;
            ++k;
        }
        return 0;
    }

    std::u16string w_;
    bool caseless_;
    bool pure_ = true;
    bool never_ = false;
    bool pendingByte_ = false;
    bool pendingNever_ = false;
    int runs_ = 0;
    std::string run_;
    std::string best_;
};

}  // namespace

PatternLiterals AnalysePattern(std::string_view typedUtf8, bool caseless) {
    return Analyser(typedUtf8, caseless).Run();
}

}  // namespace lorvane::app::search
