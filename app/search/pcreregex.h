// The search pattern object: a Perl-compatible regular expression matched
// against 8-bit Windows-1252 subjects.
//
// How code-page semantics are had without private PCRE2 tables: every subject
// byte is mapped one-to-one to its UTF-16 code unit through the codec (all
// Windows-1252 characters lie in the BMP), and the pattern is compiled as
// UTF-16 in UTF + UCP mode. Offsets of the 16-bit subject are therefore byte
// offsets of the 8-bit one, and letters, digits, spaces and case pairs follow
// the code page (É/é, Š/š, Œ/œ, Ÿ/ÿ fold; \w matches é). The pattern is typed
// text (UTF-8); a typed character outside the code page simply never matches.
// Escapes \xHH, \x{HH} and octal escapes for 0x80..0x9F mean the code page's
// characters there (\x80 is the euro sign), also as class range ends.
//
// Matching uses the JIT with a large JIT stack; any JIT error repeats the
// attempt in the interpreter, so results never depend on the JIT. An error
// of the matcher itself (a limit) counts as "no match".
//
// Every attempt passes "not empty": an empty match is never reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::app::search {

// Raised by a compile of a bad or empty pattern; what() is the user's message.
class TPcreRegExError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options of the pattern object (a set of flags).
enum TPcreRegExOption : unsigned {
    preCaseLess = 1u << 0,  // caseless matching
    preUnGreedy = 1u << 1,  // quantifiers lazy unless followed by "?"
};

// A match span in code units (= bytes of the 8-bit subject), 0-based.
struct MatchSpan {
    size_t start = 0;
    size_t end = 0;
};

class TPcreRegEx {
public:
    TPcreRegEx();
    ~TPcreRegEx();
    TPcreRegEx(TPcreRegEx&&) noexcept;
    TPcreRegEx& operator=(TPcreRegEx&&) noexcept;
    TPcreRegEx(const TPcreRegEx&) = delete;
    TPcreRegEx& operator=(const TPcreRegEx&) = delete;

    // The pattern as typed (UTF-8). Assigning a different text discards the
    // compiled pattern.
    const std::string& RegEx() const { return regEx_; }
    void SetRegEx(std::string pattern);

    // preCaseLess | preUnGreedy. Changing the set discards the compiled pattern.
    unsigned Options() const { return options_; }
    void SetOptions(unsigned options);

    // Compiles now (MatchFirst/MatchNext do it when needed). Throws
    // TPcreRegExError with "TPcreRegEx.Compile() - Error in regex at offset
    // %d: %s" (offset in characters of the typed pattern) or, for an empty
    // pattern, "TPcreRegEx.Compile() - Please specify a regular expression in
    // RegEx first".
    void Compile();
    bool Compiled() const;

    // The 8-bit subject. Assigning it forgets the current match.
    const std::string& SubjectText() const { return subject_; }
    void SetSubjectText(std::string subject);

    // First match in the whole subject; false for an empty subject.
    bool MatchFirst();
    // Next match, starting where the previous one ended (lookbehind still
    // sees the text before); false when that lies beyond the subject's end.
    bool MatchNext();

    bool HasMatch() const { return hasMatch_; }
    // 1-based position and length of the current match; read only while
    // HasMatch() is true.
    int MatchOffset() const;
    int MatchLength() const;
    // The matched text of the current match.
    std::string MatchedText() const;

    // Capture groups of the current match: 1..GroupCount(). An unset group
    // has offset 0 and length 0.
    int GroupCount() const;
    int GroupOffset(int group) const;
    int GroupLength(int group) const;
    std::string Group(int group) const;
    // The number of a named group, or -1.
    int NamedGroup(std::string_view name) const;

    // ---- replacing ----
    // The replacement text; its syntax is ExpandReplacement's.
    const std::string& Replacement() const { return replacement_; }
    void SetReplacement(std::string replacement) { replacement_ = std::move(replacement); }
    // Puts the expansion of Replacement() in place of the current match in
    // SubjectText(); the next MatchNext starts right after the inserted text,
    // so inserted text is never matched again. Afterwards no match is
    // current. Does nothing without a current match.
    void ReplaceMatch();

    // ---- lower level, for the counting loops of the search ----
    // One attempt over a 16-bit subject (bytes mapped through the codec),
    // from `start`; true with the match's span. Compiles first when needed.
    bool MatchWide(std::u16string_view subject, size_t start, MatchSpan& span);
    // Non-overlapping matches in the subject, as the MatchFirst/MatchNext loop
    // counts them.
    int64_t CountWide(std::u16string_view subject);
    // The pattern as compiled: the analysis of its literals uses it.
    const std::u16string& TranslatedPattern() const;

private:
    struct Code;
    void Reset();
    bool Run(size_t start);

    std::string regEx_;
    std::string replacement_;
    unsigned options_ = preUnGreedy;
    std::string subject_;
    std::u16string wideSubject_;
    bool hasMatch_ = false;
    size_t nextStart_ = 0;
    std::vector<size_t> groups_;  // pairs of offsets of the current match (start, end), SIZE_MAX when unset
    std::unique_ptr<Code> compiled_;
};

// The text that `replacement` stands for at the current match of `re`
// (group references, case conversions and escapes); see replacement.cpp.
std::string ExpandReplacement(const TPcreRegEx& re, std::string_view replacement);

// Maps 8-bit code-page bytes to 16-bit code units (into `out`, resized).
void WidenSubject(std::string_view bytes, std::u16string& out);

}  // namespace lorvane::app::search
