// Replacing the current match of the pattern object: the expansion of the
// replacement text (group references, case conversions, escapes) and the
// splice into the subject.
#include <array>
#include <string>

#include "app/search/pcreregex.h"
#include "platform/text/cp1252.h"

namespace lorvane::app::search {
namespace {

// Case pairs of the code page (Windows-1252). Letters without a partner in
// the code page (ß, µ, ƒ, ª, º) keep their case.
struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

const CaseTables& Cases() {
    static const CaseTables tables = [] {
        CaseTables t;
        for (int b = 0; b < 256; ++b) {
            t.upper[static_cast<size_t>(b)] = static_cast<unsigned char>(b);
            t.lower[static_cast<size_t>(b)] = static_cast<unsigned char>(b);
        }
        auto pair = [&t](int up, int low) {
            t.upper[static_cast<size_t>(low)] = static_cast<unsigned char>(up);
            t.lower[static_cast<size_t>(up)] = static_cast<unsigned char>(low);
        };
        for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
        pair(0x8A, 0x9A);  // Š š
        pair(0x8C, 0x9C);  // Œ œ
        pair(0x8E, 0x9E);  // Ž ž
        pair(0x9F, 0xFF);  // Ÿ ÿ
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c != 0xD7) pair(c, c + 0x20);  // À..Þ, but not × and ÷
        }
        return t;
    }();
    return tables;
}

char Upper(char c) { return static_cast<char>(Cases().upper[static_cast<unsigned char>(c)]); }
char Lower(char c) { return static_cast<char>(Cases().lower[static_cast<unsigned char>(c)]); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Letters of the code page: those with a case partner and the few without.
bool IsLetter(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (Cases().upper[b] != b || Cases().lower[b] != b) return true;
    return b == 0x83 || b == 0xAA || b == 0xB5 || b == 0xBA || b == 0xDF;
}
bool IsNameStart(char c) { return c == '_' || IsLetter(c); }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// After these a title-cased word starts: control bytes, blank and
// ! " # $ % &, then ( ) * + , - ., < ? [ { and the middle dot. The
// apostrophe is not one of them, so "o'neil" keeps its n small.
bool IsSeparator(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 38 || (b >= 40 && b <= 46) || b == '<' || b == '?' || b == '[' || b == '{' || b == 183;
}

std::string Convert(std::string text, char how) {
    switch (how) {
        case 'U':
            for (char& c : text) c = Upper(c);
            break;
        case 'L':
            for (char& c : text) c = Lower(c);
            break;
        case 'F':
            for (char& c : text) c = Lower(c);
            if (!text.empty()) text[0] = Upper(text[0]);
            break;
        case 'I': {
            bool capitalDue = true;
            for (char& c : text) {
                c = Lower(c);
                // An apostrophe where a capital is due hands it on: 'Tis.
                if (capitalDue && c != '\'') {
                    c = Upper(c);
                    capitalDue = false;
                }
                if (IsSeparator(c)) capitalDue = true;
            }
            break;
        }
        default: break;
    }
    return text;
}

class Expander {
public:
    Expander(const TPcreRegEx& re, std::string_view text) : re_(re), text_(text), highest_(HighestGroup(re)) {}

    std::string Run() {
        const size_t n = text_.size();
        size_t i = 0;
        while (i < n) {
            const char c = text_[i];
            // The last character never starts a form: a final "\" or "$" stays.
            if ((c != '\\' && c != '$') || i + 1 == n) {
                out_ += c;
                ++i;
                continue;
            }
            i = Form(i);
        }
        return std::move(out_);
    }

private:
    // The highest group that took part in the match; the two-digit rule and
    // the removal of references beyond it are measured against this.
    static int HighestGroup(const TPcreRegEx& re) {
        for (int g = re.GroupCount(); g > 0; --g) {
            if (re.GroupOffset(g) != 0) return g;
        }
        return 0;
    }

    // The text of group g, or nothing when the group did not take part.
    std::string GroupText(long long g) const {
        if (g < 0 || g > highest_) return {};
        const int group = static_cast<int>(g);
        if (re_.GroupOffset(group) == 0) return {};
        return re_.Group(group);
    }

    // A group number of one digit, or two when the match has that many
    // groups; returns the number and sets `end` past its digits.
    int Number(size_t at, size_t& end) const {
        const int d = text_[at] - '0';
        end = at + 1;
        if (end < text_.size() && IsDigit(text_[end])) {
            const int two = 10 * d + (text_[end] - '0');
            if (two <= highest_) {
                ++end;
                return two;
            }
        }
        return d;
    }

    // One form starting at the "\" or "$" at i (not the last character);
    // returns where scanning goes on.
    size_t Form(size_t i) {
        const char c = text_[i];
        const char d = text_[i + 1];
        if (d == '$' || (c == '\\' && d == '\\')) {
            out_ += d;
            return i + 2;
        }
        if (IsDigit(d)) {
            size_t end = 0;
            out_ += GroupText(Number(i + 1, end));
            return end;
        }
        size_t end = 0;
        if (c == '$' && d == '{' && Braced(i, end)) return end;
        if (c == '\\' && (d == 'g' || d == 'G') && Angled(i, end)) return end;
        if (c == '\\' && CaseConversion(i, end)) return end;
        out_ += c;
        out_ += d;
        return i + 2;
    }

    // "${digits}" or "${name}" at i.
    bool Braced(size_t i, size_t& end) {
        const size_t n = text_.size();
        size_t j = i + 2;
        if (j < n && IsDigit(text_[j])) {
            long long number = 0;
            while (j < n && IsDigit(text_[j])) {
                if (number <= 1000000) number = number * 10 + (text_[j] - '0');
                ++j;
            }
            if (j >= n || text_[j] != '}') return false;
            out_ += GroupText(number);
            end = j + 1;
            return true;
        }
        std::string_view name;
        if (!Name(j, '}', name, end)) return false;
        const int g = re_.NamedGroup(platform::AnsiToUtf8(name));
        if (g < 0) {
            out_.append(text_.substr(i, end - i));  // no such group: the form as written
        } else {
            out_ += GroupText(g);
        }
        return true;
    }

    // "\g<name>" or "\G<name>" at i; an unknown name is removed.
    bool Angled(size_t i, size_t& end) {
        const size_t j = i + 2;
        if (j >= text_.size() || text_[j] != '<') return false;
        std::string_view name;
        if (!Name(j + 1, '>', name, end)) return false;
        const int g = re_.NamedGroup(platform::AnsiToUtf8(name));
        if (g >= 0) out_ += GroupText(g);
        return true;
    }

    // "\U", "\L", "\F" or "\I" (either case) and a group number at i.
    bool CaseConversion(size_t i, size_t& end) {
        const char how = Upper(text_[i + 1]);
        if (how != 'U' && how != 'L' && how != 'F' && how != 'I') return false;
        const size_t at = i + 2;
        if (at >= text_.size() || !IsDigit(text_[at])) return false;
        out_ += Convert(GroupText(Number(at, end)), how);
        return true;
    }

    // A name starting at j and closed by `close`.
    bool Name(size_t j, char close, std::string_view& name, size_t& end) const {
        const size_t n = text_.size();
        if (j >= n || !IsNameStart(text_[j])) return false;
        size_t k = j + 1;
        while (k < n && IsNameChar(text_[k])) ++k;
        if (k >= n || text_[k] != close) return false;
        name = text_.substr(j, k - j);
        end = k + 1;
        return true;
    }

    const TPcreRegEx& re_;
    std::string_view text_;
    int highest_;
    std::string out_;
};

}  // namespace

std::string ExpandReplacement(const TPcreRegEx& re, std::string_view replacement) {
    return Expander(re, replacement).Run();
}

void TPcreRegEx::ReplaceMatch() {
    if (!hasMatch_ || groups_.size() < 2) return;
    const size_t start = groups_[0];
    const size_t end = groups_[1];
    const std::string expansion = ExpandReplacement(*this, replacement_);
    subject_.replace(start, end - start, expansion);
    // Only the replaced span of the 16-bit copy changes.
    std::u16string wide;
    WidenSubject(expansion, wide);
    wideSubject_.replace(start, end - start, wide);
    nextStart_ = start + expansion.size();
    hasMatch_ = false;
    groups_.clear();
}

}  // namespace lorvane::app::search
