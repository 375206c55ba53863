/*
 * Implementations of the byte-string routines. The set routines build a CharSet from the caller's
 * list and pass the shared guard before touching anything. The find routines return a 1-based
 * position, or 0 for no match. ReplaceAllEx collects the hits from FindExact or FindWildcard and
 * then rebuilds the string once. NextToken and GetField split text with FindDelimiter, which skips
 * delimiters inside double quotes.
 */
#include "app/core/lvstr.h"

#include <bitset>
#include <cstddef>
#include <vector>

namespace lorvane::app::lvstr {
namespace {

// Swaps the case of ASCII letters only: 'A' (65) maps to 97 and 'a' (97) maps to 65, and every
// other byte maps to itself.
constexpr std::array<unsigned char, 256> BuildCaseSwapTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int c = i;
        if (i >= 'A' && i <= 'Z') c = i + 32;
        if (i >= 'a' && i <= 'z') c = i - 32;
        t[static_cast<size_t>(i)] = static_cast<unsigned char>(c);
    }
    return t;
}

// The byte set named by a character list. Lists that are empty or longer
// than 256 characters name no usable set: the routines then do nothing.
class CharSet {
public:
    explicit CharSet(std::string_view chars) : valid_(!chars.empty() && chars.size() <= 256) {
        if (!valid_) return;
        for (char c : chars) bits_.set(Byte(c));
    }
    bool valid() const { return valid_; }
    bool contains(char c) const { return bits_.test(Byte(c)); }

private:
    // Going through unsigned char makes negative chars index 128..255, so high Windows-1252 bytes
    // land in range.
    static size_t Byte(char c) { return static_cast<unsigned char>(c); }
    bool valid_;
    std::bitset<256> bits_;
};

int Len(std::string_view s) { return static_cast<int>(s.size()); }

// The common guard of the set routines: a non-empty string, a usable set and
// a start inside the string.
bool SetRoutineApplies(std::string_view s, const CharSet& set, int start) {
    return !s.empty() && set.valid() && start >= 1 && start <= Len(s);
}

// Removes the set's bytes from s[start..] (1-based), keeping the length and
// blanking the freed tail; returns the logical length.
template <typename Pred>
int RemoveWhere(std::string& s, int start, Pred removed) {
    // Compacts in place from `start`. For example, s = "a-b-c" with '-' removed from 1 becomes
    // "abc  ", and the call returns 3.
    size_t write = static_cast<size_t>(start - 1);
    for (size_t read = write; read < s.size(); ++read) {
        if (!removed(s[read])) s[write++] = s[read];
    }
    const int kept = static_cast<int>(write);
    for (; write < s.size(); ++write) s[write] = ' ';
    return kept;
}

// The caller guarantees that at + pattern.size() <= s.size(). A caseless test swaps the pattern
// byte, so "a" in the pattern meets "A" in s.
bool Matches(std::string_view s, size_t at, std::string_view pattern, bool ignoreCase) {
    for (size_t k = 0; k < pattern.size(); ++k) {
        const unsigned char p = static_cast<unsigned char>(pattern[k]);
        const unsigned char c = static_cast<unsigned char>(s[at + k]);
        if (p == '?' || p == c) continue;
        if (ignoreCase && CaseSwapTable[p] == c) continue;
        return false;
    }
    return true;
}

}  // namespace

const std::array<unsigned char, 256> CaseSwapTable = BuildCaseSwapTable();

int RemoveChar(std::string& s, char ch) {
    // An empty string stays empty and gives logical length 0.
    if (s.empty()) return 0;
    return RemoveWhere(s, 1, [ch](char c) { return c == ch; });
}

int RemoveCharsFrom(std::string& s, std::string_view chars, int start) {
    const CharSet set(chars);
    if (!SetRoutineApplies(s, set, start)) return 0;
    return RemoveWhere(s, start, [&set](char c) { return set.contains(c); });
}

int RemoveChars(std::string& s, std::string_view chars) { return RemoveCharsFrom(s, chars, 1); }

void ReplaceCharsFrom(std::string& s, std::string_view chars, int start, char newChar) {
    const CharSet set(chars);
    if (!SetRoutineApplies(s, set, start)) return;
    for (size_t i = static_cast<size_t>(start - 1); i < s.size(); ++i) {
        if (set.contains(s[i])) s[i] = newChar;
    }
}

void ReplaceChars(std::string& s, std::string_view chars, char newChar) { ReplaceCharsFrom(s, chars, 1, newChar); }

void ReplaceChar(std::string& s, char oldCh, char newCh) {
    // Equal characters would change nothing, so the scan is skipped.
    if (oldCh == newCh) return;
    for (char& c : s) {
        if (c == oldCh) c = newCh;
    }
}

int FindExact(std::string_view s, std::string_view pattern, int start) {
    if (s.empty() || pattern.empty() || start < 1 || start > Len(s)) return 0;
    // The bytes left from `start` must hold the whole pattern. With a length of 5, a start of 4
    // and a pattern of 3 bytes, only 2 remain, so the result is 0.
    if (s.size() - static_cast<size_t>(start - 1) < pattern.size()) return 0;
    const size_t last = s.size() - pattern.size();
    for (size_t i = static_cast<size_t>(start - 1); i <= last; ++i) {
        if (s[i] != pattern[0]) continue;
        // The first byte was already checked, so the rest is compared from the end back to index
        // 1. k reaching 0 means a full match, which is immediate for a one-byte pattern.
        size_t k = pattern.size() - 1;
        while (k > 0 && s[i + k] == pattern[k]) --k;
        if (k == 0) return static_cast<int>(i) + 1;
    }
    return 0;
}

int FindWildcard(std::string_view s, std::string_view pattern, int start) {
    if (s.empty() || pattern.empty() || start == 0) return 0;
    // Widened so that the most negative start has a magnitude too.
    const long long p = start < 0 ? -static_cast<long long>(start) : start;
    if (p > Len(s)) return 0;
    if (s.size() - static_cast<size_t>(p - 1) < pattern.size()) return 0;
    // The sign of start alone chooses caseless comparison; its magnitude is the position.
    const bool ignoreCase = start < 0;
    const size_t last = s.size() - pattern.size();
    for (size_t i = static_cast<size_t>(p - 1); i <= last; ++i) {
        if (Matches(s, i, pattern, ignoreCase)) return static_cast<int>(i) + 1;
    }
    return 0;
}

int FindDelimiter(std::string_view s, std::string_view delimiters, int start) {
    const CharSet set(delimiters);
    if (!SetRoutineApplies(s, set, start)) return 0;
    bool inQuotes = false;
    for (size_t i = static_cast<size_t>(start - 1); i < s.size(); ++i) {
        // For s = `a,"b,c",d` with ',' as delimiter from 1, the result is 2. From 3, the comma
        // inside the quotes is skipped and the result is 8.
        if (s[i] == '"') inQuotes = !inQuotes;
        // A closing quote is tested too: it may itself be a delimiter.
        if (!inQuotes && set.contains(s[i])) return static_cast<int>(i) + 1;
    }
    return 0;
}

int ReplaceAllEx(std::string& s, std::string_view find, std::string_view repl, bool ignoreCase) {
    if (find.empty()) return 0;
    std::vector<size_t> hits;  // 0-based
    // Hits do not overlap and are found left to right. "aaa" with "aa" gives one hit at 0; the
    // next search would start past the end.
    int from = 1;
    while (from <= Len(s)) {
        const int p = ignoreCase ? FindWildcard(s, find, -from) : FindExact(s, find, from);
        if (p == 0) break;
        hits.push_back(static_cast<size_t>(p - 1));
        // A hit that ends on the last byte leaves nothing more to search.
        if (static_cast<long long>(p) + Len(find) > Len(s)) break;
        from = p + Len(find);
    }
    if (hits.empty()) return 0;

    std::string out;
    // Reserves exactly the final length: the original, minus the removed text, plus the inserted
    // text.
    out.reserve(s.size() - hits.size() * find.size() + hits.size() * repl.size());
    size_t prevEnd = 0;
    for (size_t hit : hits) {
        out.append(s, prevEnd, hit - prevEnd);
        out.append(repl);
        prevEnd = hit + find.size();
    }
    out.append(s, prevEnd, std::string::npos);
    s = std::move(out);
    return static_cast<int>(hits.size());
}

int ReplaceAll(std::string& s, std::string_view find, std::string_view repl) {
    return ReplaceAllEx(s, find, repl, false);
}

void NextToken(std::string_view s, std::string_view delimiters, int& pos, std::string& token) {
    // An invalid position or delimiter list ends tokenizing, signalled by pos 0 and an empty
    // token.
    if (pos < 1 || pos > Len(s) || !CharSet(delimiters).valid()) {
        token.clear();
        pos = 0;
        return;
    }
    const int d = FindDelimiter(s, delimiters, pos);
    const size_t from = static_cast<size_t>(pos - 1);
    if (d == 0) {
        token.assign(s.substr(from));
        pos = 0;
    } else {
        // The delimiter is left out of the token, and pos moves past it. For "ab,cd" from 1, the
        // token is "ab" and pos becomes 4; the next call gives "cd" and pos 0.
        token.assign(s.substr(from, static_cast<size_t>(d) - 1 - from));
        pos = d + 1;
    }
}

std::string GetField(std::string_view s, std::string_view delimiters, int n, bool keepDelimiter) {
    if (n < 1 || s.empty() || !CharSet(delimiters).valid()) return {};
    int start = 1;
    int d = 0;
    int count = 0;
    // count numbers the fields started so far. GetField("a,b,c", ",", 2, false) stops with start 3
    // and d 4 and returns "b"; with keepDelimiter it returns "b,".
    for (;;) {
        d = FindDelimiter(s, delimiters, start);
        ++count;
        if (count == n || d == 0) break;
        start = d + 1;
    }
    // A delimiter that ends the text leaves one more field, which is empty.
    if (count < n) return {};
    const size_t from = static_cast<size_t>(start - 1);
    if (d == 0) return std::string(s.substr(from));
    const size_t end = static_cast<size_t>(keepDelimiter ? d : d - 1);
    return std::string(s.substr(from, end - from));
}

void ExpandCharRange(std::string_view spec, std::string& chars) {
    // The expansion is capped at 256 bytes; going over, or a trailing '-', clears `chars` and the
    // expansion is abandoned.
    constexpr size_t kBudget = 256;
    std::string out;
    unsigned char prev = 0;
    for (size_t i = 0; i < spec.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(spec[i]);
        if (c != '-') {
            if (out.size() == kBudget) {
                chars.clear();
                return;
            }
            out.push_back(static_cast<char>(c));
            prev = c;
            continue;
        }
        if (i + 1 == spec.size()) {
            chars.clear();
            return;
        }
        const unsigned char end = static_cast<unsigned char>(spec[++i]);
        // A range runs from the byte before '-' to the byte after it, in either direction, and the
        // start was already emitted. For example "a-d" gives "abcd" and "d-a" gives "dcba".
        const int step = end > prev ? 1 : -1;
        for (int b = prev; b != end;) {
            b += step;
            if (out.size() == kBudget) {
                chars.clear();
                return;
            }
            out.push_back(static_cast<char>(b));
        }
        prev = end;
    }
    // `chars` is replaced only when the whole spec expanded within the cap.
    chars = std::move(out);
}

}  // namespace lorvane::app::lvstr
