// What the bounds of a search passed over: files and archive members not
// searched, and texts cut at their size limit. Without this a bomb, a full
// temporary disk or an oversized file would end in a result that looks
// complete. The search counts each case through its TSearchContext and says
// them all in one notice at its end.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace lorvane::app::search {

enum class PassedOverReason {
    // Not searched at all.
    MemberNoRoom,       // refused by the free-space reserve or the archive's share of the room
    MemberTooLarge,     // over the size limit of one member or of one archive
    MemberDamaged,      // its data overlaps other data or lies outside the archive
    MemberCut,          // the file ends inside its data (an interrupted download)
    MemberWriteFailed,  // its write failed; told by the system's error (AddWriteFailure)
    // Read from local headers, where the walk ended: what follows it in its
    // archive was not searched either.
    MemberNoSizes,          // sizes stored only after its data, its end not proven
    MemberTooLargeWalkEnd,  // sizes stored only after its data, no end within the size limit
    // Read from local headers, where the walk ended between members.
    ArchiveRestNoHeader,  // no member header where the next one should begin
    ArchiveRestCut,       // the file ends inside a member or its header
    ArchiveRestDamaged,   // the extraction stopped at a member with damaged data
    FileTooLarge,         // over the size limit of one file
    TextNoRoom,           // its text could not be kept in the temporary folder
    // Refused by the process's file size limit (ulimit -f).
    MemberFileSizeLimit,  // an archive member
    TextFileSizeLimit,    // a file's text
    // Searched only as far as it could be read.
    MemberDamagedData,  // its data is damaged: its decoder failed or its CRC does not match
    // Searched only up to a limit.
    DocumentCut,  // a document's text at its bound
    WorkbookCut,  // a workbook's cell text at its bound
    PdfTextCut,   // the PDF converter's output at its bound
    Count_
};

class TPassedOver {
public:
    void Add(PassedOverReason reason, int64_t count = 1) { counts_[static_cast<size_t>(reason)] += count; }
    // A member whose write failed with the system's error `error` (errno):
    // MemberWriteFailed, said with that error's words.
    void AddWriteFailure(int error, int64_t count = 1);
    int64_t Count(PassedOverReason reason) const { return counts_[static_cast<size_t>(reason)]; }
    // MemberWriteFailed by error, in the order of the errors' numbers.
    const std::map<int, int64_t>& WriteFailures() const { return writeFailures_; }
    bool Empty() const;
    void Clear();

    // "Not searched: 3 archive members (not enough room in the temporary
    // folder); searched as far as it could be read: 1 archive member
    // (damaged data); cut at the size limit: 2 documents"; empty when
    // nothing was passed over.
    std::string Text() const;

private:
    std::array<int64_t, static_cast<size_t>(PassedOverReason::Count_)> counts_{};
    std::map<int, int64_t> writeFailures_;
};

}  // namespace lorvane::app::search
