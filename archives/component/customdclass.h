// The extraction run shared by the ZIP, RAR and CAB extractors: open the
// archive, reset the run, let the extractor walk its members, and turn every
// failure into a numbered report. Also the per-member steps: selection,
// the overwrite decision, output files, the password procedure and the CRC
// test.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "archives/component/zipcommon.h"

namespace lorvane::archives {

class TCustomDClass : public TZipCommon {
public:
    // Extracts the selected members into ExtractDir; the members accepted,
    // 0 when the archive cannot be opened. Never throws; failures reach the
    // caller through OnError only.
    int Extract();

    // The members of an archive are selected by FileSpec, ExcludeSpec and
    // RecurseDirs; `fileSpec` may gain a '.' on entries without one.
    bool IsMemberSelected(const std::string& name, std::vector<std::string>& fileSpec, bool recurseDirs,
                          const std::vector<std::string>* excludeSpec);

    // Per-member steps, called by the extractors.
    // False, with the full-disk report and OnPassOver, for a member that is
    // not to be extracted: it declares more than the size bounds of Budget
    // leave (poTooLarge), or more than the room above the reserve or the
    // archive's share leaves (poNoRoom). `storedDosDateTime` is the date the
    // archive holds for it, told to OnPassOver as the file would get it.
    bool MemberWithinBudget(uint64_t declaredSize, uint32_t storedDosDateTime);
    bool BeginMember(bool isFolder);
    // Creates `path` (which must lie below ExtractDir) as a new file.
    // Virtual so that a harness can take the output in memory.
    virtual bool CreateOutputFile(std::unique_ptr<TStream32>& outStream, const std::string& path);
    // Tells OnPassOver of a member whose output file CreateOutputFile could
    // not make, with the system's error for it: nothing of it is searched.
    // Silent for a name that cleans to nothing.
    void PassOverUncreated(uint32_t storedDosDateTime);
    // Sets the date, applies the read-only attribute and closes the file.
    void CloseOutputFile(std::unique_ptr<TStream32>& outStream, const std::string& path, uint32_t dosDateTime,
                         uint32_t attributes);
    // Closes and removes the output of a member that could not be decoded at
    // all, so it is neither left empty nor searched.
    void DiscardOutputFile(std::unique_ptr<TStream32>& outStream, const std::string& path);
    // Creates the folders of a path below ExtractDir (folder entries).
    virtual bool ForceOutputFolder(const std::string& path);
    void SkipMemberProgress(const TMemberInfo& info);
    virtual bool CheckCrc(int kind, uint32_t storedCrc);
    // The password procedure for one encrypted member: reads its 12-byte
    // encryption header from `stream` and tests CurrentPassword, Passwords,
    // then asks OnGetPassword up to PasswordAttempts times.
    bool VerifyPassword(TStream32& stream);

protected:
    // The extractor's member walk, once per run.
    virtual void ExtractArchive(std::unique_ptr<TStream32>& archiveStream);
    // Tests CurrentPassword against an encryption header (bytes 12..23 raw).
    virtual bool CheckPassword(std::array<uint8_t, 24>& header);

    bool OpenArchive(std::unique_ptr<TStream32>& archiveStream);
    int RunExtract(std::unique_ptr<TStream32>& archiveStream);
    void CloseArchive(std::unique_ptr<TStream32>& archiveStream);
    void ResetCounters();

    // Why the last CreateOutputFile failed (errno).
    int createError_ = 0;
};

// The published face of the extractors; no behaviour of its own.
class TUnBase : public TCustomDClass {};

}  // namespace lorvane::archives
