#include "app/search/passedover.h"

#include <cctype>
#include <cstring>

namespace lorvane::app::search {

namespace {

struct ReasonText {
    PassedOverReason reason;
    const char* one;
    const char* many;
    const char* why;  // empty for the cut texts: their group says it; null: the system's error
    // A member at which the walk over its archive ended: what follows it
    // was not searched either.
    bool endsWalk = false;
    const char* lead = "";  // in front of the count
};

constexpr ReasonText kNotSearched[] = {
    {PassedOverReason::MemberNoRoom, "archive member", "archive members", "not enough room in the temporary folder"},
    {PassedOverReason::MemberTooLarge, "archive member", "archive members", "over the size limit"},
    {PassedOverReason::MemberFileSizeLimit, "archive member", "archive members",
     "over the file size limit of this session"},
    {PassedOverReason::MemberDamaged, "archive member", "archive members", "overlapping or misplaced data"},
    {PassedOverReason::MemberCut, "archive member", "archive members", "cut short by the end of the file"},
    {PassedOverReason::MemberWriteFailed, "archive member", "archive members", nullptr},
    {PassedOverReason::MemberNoSizes, "archive member", "archive members", "sizes stored after the data", true},
    {PassedOverReason::MemberTooLargeWalkEnd, "archive member", "archive members", "over the size limit", true},
    {PassedOverReason::ArchiveRestNoHeader, "archive", "archives", "no member header where the next one should begin",
     false, "the rest of "},
    {PassedOverReason::ArchiveRestCut, "archive", "archives", "cut short by the end of the file", false,
     "the rest of "},
    {PassedOverReason::ArchiveRestDamaged, "archive", "archives", "damaged data", false, "the rest of "},
    {PassedOverReason::FileTooLarge, "file", "files", "over the size limit"},
    {PassedOverReason::TextNoRoom, "file", "files", "not enough room in the temporary folder"},
    {PassedOverReason::TextFileSizeLimit, "file", "files", "over the file size limit of this session"},
};

constexpr ReasonText kReadInPart[] = {
    {PassedOverReason::MemberDamagedData, "archive member", "archive members", "damaged data"},
};

constexpr ReasonText kCut[] = {
    {PassedOverReason::DocumentCut, "document", "documents", ""},
    {PassedOverReason::WorkbookCut, "workbook", "workbooks", ""},
    {PassedOverReason::PdfTextCut, "PDF file", "PDF files", ""},
};

// The system's words for `error`, worded as the other reasons are:
// "input/output error".
std::string SystemReason(int error) {
    std::string why = std::strerror(error);
    if (why.size() > 1 && std::islower(static_cast<unsigned char>(why[1])))
        why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    return why;
}

void Say(std::string& out, const char* title, const ReasonText& r, int64_t n, const std::string& why) {
    out += out.empty() ? title : ", ";
    out += r.lead + std::to_string(n) + " " + (n == 1 ? r.one : r.many);
    if (!why.empty()) out += " (" + why + ")";
    if (r.endsWalk) out += n == 1 ? " and what follows it" : " and what follows each";
}

template <size_t N>
std::string Group(const TPassedOver& tally, const char* title, const ReasonText (&reasons)[N]) {
    std::string out;
    for (const ReasonText& r : reasons) {
        if (r.why == nullptr) {
            for (const auto& [error, n] : tally.WriteFailures()) Say(out, title, r, n, SystemReason(error));
        } else if (const int64_t n = tally.Count(r.reason); n != 0) {
            Say(out, title, r, n, r.why);
        }
    }
    return out;
}

}  // namespace

void TPassedOver::AddWriteFailure(int error, int64_t count) {
    Add(PassedOverReason::MemberWriteFailed, count);
    writeFailures_[error] += count;
}

void TPassedOver::Clear() {
    counts_.fill(0);
    writeFailures_.clear();
}

bool TPassedOver::Empty() const {
    for (const int64_t n : counts_) {
        if (n != 0) return false;
    }
    return true;
}

std::string TPassedOver::Text() const {
    std::string text;
    for (const std::string& group : {Group(*this, "not searched: ", kNotSearched),
                                     Group(*this, "searched as far as it could be read: ", kReadInPart),
                                     Group(*this, "cut at the size limit: ", kCut)}) {
        if (group.empty()) continue;
        text += text.empty() ? group : "; " + group;
    }
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace lorvane::app::search
