// The member masks: a mask (first part) against a name (second part),
// checked against a plain dynamic-programming matcher, and the folder part
// of the name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archives/core/masks.h"
#include "fuzz/support/fuzzinput.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The masks' rules written the slow, obvious way: "*" any run, "?" one
// character, except that a "?" following a "*" (before any literal) adds
// nothing; a mask ending in "." tries a name without "." with one.
bool Reference(std::string_view name, std::string_view rawMask) {
    std::string mask;
    bool skip = false;
    for (char c : rawMask) {
        if (c == '*') skip = true;
        else if (c == '?' && skip) continue;
        else skip = false;
        mask.push_back(c);
    }
    std::string subject(name);
    if (!rawMask.empty() && rawMask.back() == '.' && subject.find('.') == std::string::npos) subject += '.';
    const size_t n = subject.size();
    const size_t m = mask.size();
    // row[j]: mask[0..i) matches subject[0..j).
    std::vector<char> row(n + 1, 0), next(n + 1, 0);
    row[0] = 1;
    for (size_t i = 0; i < m; ++i) {
        std::fill(next.begin(), next.end(), 0);
        const char c = mask[i];
        for (size_t j = 0; j <= n; ++j) {
            if (c == '*') {
                next[j] = static_cast<char>(row[j] || (j > 0 && next[j - 1]));
            } else if (j > 0 && row[j - 1] && (c == '?' || Upper(c) == Upper(subject[j - 1]))) {
                next[j] = 1;
            }
        }
        row.swap(next);
    }
    return row[n] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = lorvane::fuzzsupport::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), 2);
    const std::string_view mask = parts[0];
    const std::string_view name = parts.size() > 1 ? parts[1] : parts[0];
    const lorvane::archives::TInternalMask compiled(mask);
    const bool matched = compiled.Matches(name);
    // A zero byte has a meaning of its own in the compiled mask (the end of
    // the name), so only texts without one are compared.
    const bool plain = mask.find('\0') == std::string_view::npos && name.find('\0') == std::string_view::npos;
    if (plain && mask.size() <= 512 && name.size() <= 512 && Reference(name, mask) != matched) __builtin_trap();
    if (!lorvane::archives::MatchesMask(name, "*")) __builtin_trap();
    const std::string dir = lorvane::archives::MemberDirPart(name);
    if (dir.size() > name.size()) __builtin_trap();
    return 0;
}
