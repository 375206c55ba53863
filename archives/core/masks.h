// Member masks: "*" stands for any run of characters, "?" for one character;
// ASCII letters compare caseless, every other byte exactly. Square brackets
// are ordinary characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorvane::archives {

class TInternalMask {
public:
    explicit TInternalMask(std::string_view mask);
    bool Matches(std::string_view name) const;
    // The mask ends with '.', so a name without any '.' is tried with one.
    bool EndsWithDot() const { return endsWithDot_; }
    size_t StateCount() const { return states_.size(); }

private:
    struct TMaskState {
        bool SkipTo = false;  // a "*" stood before this state
        bool AnyChar = false;
        char Literal = 0;  // upper-cased; '\0' is the end of the name
    };
    bool Attempt(std::string_view subject, size_t p, size_t i, size_t& retryPos, size_t& retryState, bool& retry) const;

    std::vector<TMaskState> states_;
    bool endsWithDot_ = false;
};

bool MatchesMask(std::string_view name, std::string_view mask);

// The folder part of a stored name without its closing separator; '/', '\'
// and ':' all separate. A 3-character path holding ':' comes back whole (a
// drive root); a drive-relative name keeps its ':'; a drive root's separator
// is kept. Empty for a name without separators.
std::string MemberDirPart(std::string_view path);

}  // namespace lorvane::archives
