/*
 * Implements the pattern object on PCRE2's 16-bit API. Compile translates the typed pattern,
 * compiles it in UTF and UCP mode with LF newlines, and wraps the result in a Code that holds
 * match data, a match context with a heap limit, and a JIT stack when JIT compilation succeeds.
 * Subjects are widened byte by byte through a table, so code-unit offsets equal byte offsets. Run,
 * MatchWide and CountWide all go through Code::Match, which tries the JIT first. SetRegEx and
 * SetOptions drop the compiled Code, and the next match attempt compiles again.
 */
#include "app/search/pcreregex.h"

// This must be defined before pcre2.h is included so that the unsuffixed pcre2_* names select the
// 16-bit library.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <array>
#include <climits>
#include <cstdint>

#include "app/search/patterntranslate.h"
#include "platform/text/cp1252.h"

namespace lorvane::app::search {
namespace {

// The JIT stack grows on demand up to this size; it is reserved, not
// committed, so a large limit costs nothing until a pattern needs it.
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 256 * 1024 * 1024;
// Heap for the interpreter's backtracking frames, in KiB.
constexpr uint32_t kInterpreterHeapKiB = 256 * 1024;

// Built once, on the first call, as a function-local static; entry b is the UTF-16 unit for byte
// b, so widening is a plain lookup.
const std::array<char16_t, 256>& WideTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<size_t>(b)] = platform::AnsiToWideChar(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

// Shared prefix of both messages that Compile throws.
const char kCompilePrefix[] = "TPcreRegEx.Compile() - ";

}  // namespace

// The output has exactly one code unit per input byte, so an offset into out is the same offset
// into bytes; resizing lets a reused buffer keep its capacity.
void WidenSubject(std::string_view bytes, std::u16string& out) {
    const auto& t = WideTable();
    out.resize(bytes.size());
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* dst = out.data();
    for (size_t i = 0, n = bytes.size(); i < n; ++i) dst[i] = t[src[i]];
}

// Owns every PCRE2 handle of one compiled pattern, so copying is deleted. All attempts share
// `data`, so an ovector read after Match holds only until the next Match.
struct TPcreRegEx::Code {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    bool jit = false;
    std::u16string translated;

    Code() = default;
    Code(const Code&) = delete;
    Code& operator=(const Code&) = delete;
    // Any pointer may still be null when Compile threw partway, for example on bad_alloc after
    // `code` was set.
    ~Code() {
        if (data != nullptr) pcre2_match_data_free(data);
        if (context != nullptr) pcre2_match_context_free(context);
        if (stack != nullptr) pcre2_jit_stack_free(stack);
        if (code != nullptr) pcre2_code_free(code);
    }

    // One attempt; > 0 on a match, else no match (errors included).
    int Match(const char16_t* subject, size_t length, size_t start) {
        const auto s = reinterpret_cast<PCRE2_SPTR>(subject);
        if (jit) {
            // A match or NOMATCH is final; any other negative code falls through to the
            // interpreter.
            const int rc = pcre2_jit_match(code, s, length, start, PCRE2_NOTEMPTY, data, context);
            if (rc >= 0 || rc == PCRE2_ERROR_NOMATCH) return rc;
            // Any JIT failure (its stack, a limit): the interpreter decides.
        }
        // PCRE2_NO_JIT forces the interpreter even for JIT-compiled code. A negative error code is
        // returned as is, and callers treat it as no match because they test for <= 0.
        return pcre2_match(code, s, length, start, PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, data, context);
    }
};

TPcreRegEx::TPcreRegEx() = default;
TPcreRegEx::~TPcreRegEx() = default;
TPcreRegEx::TPcreRegEx(TPcreRegEx&&) noexcept = default;
TPcreRegEx& TPcreRegEx::operator=(TPcreRegEx&&) noexcept = default;

// Keeps the subject and nextStart_; only the compiled code and the current match go.
void TPcreRegEx::Reset() {
    compiled_.reset();
    hasMatch_ = false;
    groups_.clear();
}

void TPcreRegEx::SetRegEx(std::string pattern) {
    // Assigning the same text keeps the compiled pattern, so nothing is recompiled.
    if (pattern == regEx_) return;
    regEx_ = std::move(pattern);
    Reset();
}

void TPcreRegEx::SetOptions(unsigned options) {
    // Unknown bits are dropped before comparing; for example, 0x7 is stored as 0x3.
    options &= preCaseLess | preUnGreedy;
    if (options == options_) return;
    options_ = options;
    Reset();
}

bool TPcreRegEx::Compiled() const { return compiled_ != nullptr; }

const std::u16string& TPcreRegEx::TranslatedPattern() const {
    // The static empty string keeps the returned reference valid while nothing is compiled.
    static const std::u16string empty;
    return compiled_ ? compiled_->translated : empty;
}

void TPcreRegEx::Compile() {
    if (compiled_) return;
    if (regEx_.empty()) {
        throw TPcreRegExError(std::string(kCompilePrefix) + "Please specify a regular expression in RegEx first");
    }
    // sourceChar lets a PCRE2 error offset, given in translated code units, be reported as a
    // position in the typed pattern.
    app::search::TranslatedPattern tp = TranslatePattern(regEx_);
    uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if ((options_ & preCaseLess) != 0) flags |= PCRE2_CASELESS;
    if ((options_ & preUnGreedy) != 0) flags |= PCRE2_UNGREEDY;

    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (cc == nullptr) throw std::bad_alloc();
    // With LF as the only newline, only \n ends a line for $, ^ and the dot.
    pcre2_set_newline(cc, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(tp.text.data()), tp.text.size(), flags, &error, &errorOffset, cc);
    pcre2_compile_context_free(cc);
    if (code == nullptr) {
        PCRE2_UCHAR message[256];
        const int len = pcre2_get_error_message(error, message, sizeof message / sizeof message[0]);
        std::u16string wide(reinterpret_cast<const char16_t*>(message), len > 0 ? static_cast<size_t>(len) : 0);
        // sourceChar holds one more entry than the text, so an offset at the text's end still
        // maps; any larger offset falls back to the last entry.
        const size_t at = errorOffset < tp.sourceChar.size() ? tp.sourceChar[errorOffset] : tp.sourceChar.back();
        throw TPcreRegExError(std::string(kCompilePrefix) + "Error in regex at offset " + std::to_string(at) + ": " +
                              platform::WideToUtf8(wide));
    }
    auto c = std::make_unique<Code>();
    c->code = code;
    c->translated = std::move(tp.text);
    c->data = pcre2_match_data_create_from_pattern(code, nullptr);
    c->context = pcre2_match_context_create(nullptr);
    if (c->data == nullptr || c->context == nullptr) throw std::bad_alloc();
    // When the interpreter exceeds this heap, Match returns an error and the attempt counts as no
    // match.
    pcre2_set_heap_limit(c->context, kInterpreterHeapKiB);
    // A failed JIT compile is not an error: jit stays false and every attempt uses the
    // interpreter.
    if (pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0) {
        c->stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (c->stack != nullptr) {
            // With the stack assigned to the context, JIT matches use it instead of PCRE2's small
            // default stack.
            pcre2_jit_stack_assign(c->context, nullptr, c->stack);
            c->jit = true;
        }
    }
    compiled_ = std::move(c);
}

void TPcreRegEx::SetSubjectText(std::string subject) {
    subject_ = std::move(subject);
    // The whole wide copy is rebuilt here, while ReplaceMatch patches only the replaced span.
    WidenSubject(subject_, wideSubject_);
    hasMatch_ = false;
    nextStart_ = 0;
    groups_.clear();
}

bool TPcreRegEx::Run(size_t start) {
    hasMatch_ = false;
    groups_.clear();
    Compile();
    if (wideSubject_.empty() || start > wideSubject_.size()) return false;
    const int rc = compiled_->Match(wideSubject_.data(), wideSubject_.size(), start);
    // A result of 0 and every negative code both count as no match.
    if (rc <= 0) return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(compiled_->data);
    if (ov[1] <= ov[0]) return false;  // never an empty match (\K could make one)
    const uint32_t pairs = pcre2_get_ovector_count(compiled_->data);
    // groups_ holds two entries per ovector pair; pair 0 is the whole match.
    groups_.assign(ov, ov + 2 * static_cast<size_t>(pairs));
    for (size_t& g : groups_) {
        if (g == PCRE2_UNSET) g = SIZE_MAX;
    }
    // Pairs beyond the highest group set in this match are unset too.
    for (size_t k = 2 * static_cast<size_t>(rc); k < groups_.size(); ++k) groups_[k] = SIZE_MAX;
    hasMatch_ = true;
    // The next attempt starts where this match ended, and that end lies strictly after the match's
    // start.
    nextStart_ = groups_[1];
    return true;
}

bool TPcreRegEx::MatchFirst() {
    Compile();
    return Run(0);
}

bool TPcreRegEx::MatchNext() {
    Compile();
    const size_t start = nextStart_;
    if (start > wideSubject_.size()) {
        hasMatch_ = false;
        return false;
    }
    return Run(start);
}

// Stored offsets are 0-based and 1 is added, so a match at byte 0 reports 1, and 0 means no match.
int TPcreRegEx::MatchOffset() const { return hasMatch_ ? static_cast<int>(groups_[0]) + 1 : 0; }
int TPcreRegEx::MatchLength() const { return hasMatch_ ? static_cast<int>(groups_[1] - groups_[0]) : 0; }
std::string TPcreRegEx::MatchedText() const {
    return hasMatch_ ? subject_.substr(groups_[0], groups_[1] - groups_[0]) : std::string();
}

int TPcreRegEx::GroupCount() const {
    if (!compiled_) return 0;
    uint32_t count = 0;
    // The count comes from the pattern, so it includes groups left unset in the current match.
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &count);
    return static_cast<int>(count);
}

int TPcreRegEx::GroupOffset(int group) const {
    const size_t k = 2 * static_cast<size_t>(group);
    // The k + 1 test rejects groups beyond the ovector; for example, group 3 with three pairs
    // gives k = 6, and 7 >= 6 returns 0.
    if (!hasMatch_ || group < 0 || k + 1 >= groups_.size() || groups_[k] == SIZE_MAX) return 0;
    return static_cast<int>(groups_[k]) + 1;
}

int TPcreRegEx::GroupLength(int group) const {
    const size_t k = 2 * static_cast<size_t>(group);
    if (!hasMatch_ || group < 0 || k + 1 >= groups_.size() || groups_[k] == SIZE_MAX) return 0;
    return static_cast<int>(groups_[k + 1] - groups_[k]);
}

std::string TPcreRegEx::Group(int group) const {
    const int off = GroupOffset(group);
    // An offset of 0 means unset or out of range; otherwise offset - 1 indexes subject_ bytes
    // directly, because units and bytes line up.
    return off == 0 ? std::string()
                    : subject_.substr(static_cast<size_t>(off - 1), static_cast<size_t>(GroupLength(group)));
}

int TPcreRegEx::NamedGroup(std::string_view name) const {
    if (!compiled_) return -1;
    const std::u16string wide = platform::Utf8ToWide(name);
    // The name is passed as UTF-16 because the pattern is compiled in 16-bit mode; any
    // non-positive result becomes -1.
    const int n = pcre2_substring_number_from_name(compiled_->code, reinterpret_cast<PCRE2_SPTR>(wide.c_str()));
    return n > 0 ? n : -1;
}

// Unlike Run, this leaves hasMatch_, groups_ and nextStart_ untouched, and the subject need not be
// SubjectText.
bool TPcreRegEx::MatchWide(std::u16string_view subject, size_t start, MatchSpan& span) {
    Compile();
    if (subject.empty() || start > subject.size()) return false;
    if (compiled_->Match(subject.data(), subject.size(), start) <= 0) return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(compiled_->data);
    if (ov[1] <= ov[0]) return false;
    span.start = ov[0];
    span.end = ov[1];
    return true;
}

int64_t TPcreRegEx::CountWide(std::u16string_view subject) {
    Compile();
    int64_t count = 0;
    if (subject.empty()) return 0;
    size_t start = 0;
    auto& c = *compiled_;
    // Each attempt starts at the previous match's end, as MatchNext does; for example, pattern a
    // on "aaa" tries starts 0, 1, 2 and 3 and counts 3.
    while (start <= subject.size()) {
        if (c.Match(subject.data(), subject.size(), start) <= 0) break;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(c.data);
        if (ov[1] <= ov[0]) break;
        ++count;
        start = ov[1];
    }
    return count;
}

}  // namespace lorvane::app::search
