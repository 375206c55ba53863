#include "archives/core/masks.h"

namespace lorvane::archives {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

}  // namespace

TInternalMask::TInternalMask(std::string_view mask) {
    bool skip = false;
    for (char c : mask) {
        if (c == '*') {
            skip = true;
        } else if (c == '?') {
            // After a star a question mark adds nothing: "*?" is "*".
            if (!skip) states_.push_back({false, true, 0});
        } else {
            states_.push_back({skip, false, Upper(c)});
            skip = false;
        }
    }
    states_.push_back({skip, false, '\0'});
    endsWithDot_ = !mask.empty() && mask.back() == '.';
}

// One attempt from position p at state i. It leaves the latest "*" retry in
// the out parameters: when a later "*" segment cannot be placed, moving an
// earlier one further right cannot help, so only the newest retry is ever
// worth taking (this keeps matching linear in practice, with the result of
// a full backtracking search).
bool TInternalMask::Attempt(std::string_view subject, size_t p, size_t i, size_t& retryPos, size_t& retryState,
                            bool& retry) const {
    const size_t n = subject.size();
    const auto at = [&](size_t k) { return k < n ? Upper(subject[k]) : '\0'; };
    for (; i < states_.size(); ++i) {
        const TMaskState& s = states_[i];
        if (s.SkipTo && !s.AnyChar) {
            while (p < n && at(p) != s.Literal) ++p;
            if (p < n) {
                retryPos = p + 1;
                retryState = i;
                retry = true;
            }
        }
        if (s.AnyChar) {
            if (p >= n) return false;
        } else if (at(p) != s.Literal || (s.Literal == '\0' && p < n)) {
            return false;
        }
        ++p;
    }
    return true;
}

bool TInternalMask::Matches(std::string_view name) const {
    std::string subject(name);
    if (endsWithDot_ && subject.find('.') == std::string::npos) subject += '.';
    size_t pos = 0, state = 0;
    for (;;) {
        size_t retryPos = 0, retryState = 0;
        bool retry = false;
        if (Attempt(subject, pos, state, retryPos, retryState, retry)) return true;
        if (!retry) return false;
        pos = retryPos;
        state = retryState;
    }
}

bool MatchesMask(std::string_view name, std::string_view mask) { return TInternalMask(mask).Matches(name); }

std::string MemberDirPart(std::string_view path) {
    if (path.size() == 3 && path.find(':') != std::string_view::npos) return std::string(path);
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i])) last = i;
    if (last == std::string_view::npos) return {};
    const bool keep = path[last] == ':' || (last == 2 && path.size() > 1 && path[1] == ':');
    return std::string(path.substr(0, keep ? last + 1 : last));
}

}  // namespace lorvane::archives
