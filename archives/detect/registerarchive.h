// The archive file of a component and the kind of archive it holds, decided
// from the file's contents whenever the file is assigned. Only ZIP, RAR and
// CAB are ever extracted; the other kinds are only recognised.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "archives/core/arctypes.h"
#include "archives/core/streams.h"
#include "archives/core/zipcipher.h"
#include "archives/detect/zipdirectory.h"
#include "archives/detect/zipheaders.h"

namespace lorvane::archives {

class TRegisterArchive {
public:
    TRegisterArchive() = default;
    virtual ~TRegisterArchive() = default;
    TRegisterArchive(const TRegisterArchive&) = delete;
    TRegisterArchive& operator=(const TRegisterArchive&) = delete;

    // The archive's path. Assigning a path that is no existing file leaves it
    // empty with atNA; otherwise the kind is detected at once.
    virtual std::string GetArchiveFile() const { return archiveFile_; }
    virtual void SetArchiveFile(const std::string& value);
    std::string ArchiveFile() const { return GetArchiveFile(); }

    TArcType ArcType() const { return arcType_; }
    // Ignores the value and detects again (atFileOpenErr when the file can no
    // longer be opened; nothing changes without a path).
    virtual void SetArcType(TArcType value);

    // Detection results, replaced by every detection.
    int64_t ArchiveSize() const { return archiveSize_; }
    int64_t ArchiveStart() const { return archiveStart_; }
    THeaderTypeState FoundHeaders() const { return zip_.found; }
    int64_t SfxOffset() const { return zip_.sfxOffset; }
    const TZipDirectory& ZipDirectory() const { return zip_; }
    // The archive's ZIP records are enciphered and no header key is set.
    bool HeadersEnciphered() const { return headersEnciphered_; }
    const std::array<uint8_t, 512>& TarHeader() const { return tarHeader_; }

    // The key triple of enciphered headers ("PL", "PN"). Nobody publishes
    // it, so it is a setting, empty by default; without it such archives
    // cannot be listed. Detection uses it, so it is set before ArchiveFile.
    const std::optional<TZipKeys>& HeaderKey() const { return headerKey_; }
    void SetHeaderKey(std::optional<TZipKeys> key) { headerKey_ = key; }
    // Loads HeaderKey into the cipher and deciphers record[4..size); false,
    // changing nothing, without a key.
    bool DecryptZipHeader(uint8_t* record, size_t size) {
        return archives::DecryptZipHeader(cipher_, headerKey_, record, size);
    }
    // Continues the same cipher run (the name that follows a record).
    void DecryptHeaderBytes(uint8_t* buffer, size_t count) { cipher_.DecipherBuffer(buffer, count); }

    // The detection proper, on an open stream of ArchiveFile. Never throws.
    TArcType DetectArcType(TStream32* stream);
    // Runs the ZIP directory search, keeps its results and answers the
    // position it found.
    int64_t ScanZipEnd(TStream32& stream);

protected:
    enum class TSignatureVariant { svPlain, svSelfExtractor };

    std::string archiveFile_;
    TArcType arcType_ = TArcType::atNA;
    int64_t archiveSize_ = 0;
    int64_t archiveStart_ = -1;
    TZipDirectory zip_;
    bool headersEnciphered_ = false;
    std::array<uint8_t, 512> tarHeader_{};
    // The component's traditional cipher: enciphered headers start it from
    // HeaderKey, a password check from the password, and a member's data
    // continues from its check.
    TZipCipher cipher_;

private:
    std::optional<TZipKeys> headerKey_;

    TArcType DetectProgramFile(TStream32& s, const uint8_t* buf, int n);
    TArcType DetectOtherFile(TStream32& s, const uint8_t* buf, int n);
    TArcType SignatureToArcType(TSignatureVariant variant, const uint8_t* v, TStream32& s);
    TArcType ProbeSfxOffsets(TStream32& s);
    int64_t ScanForSignature(TStream32& s, int64_t start, TArcType& t);
    TArcType CheckSpanVolumeLabel();
    TArcType IsUueFile(TStream32& s);
    TArcType IsTarFile(TStream32& s);
};

// The value of an octal text: each '0'..'7' adds a digit, anything else is
// passed over.
int64_t OctalToInt(const uint8_t* text, size_t length);

}  // namespace lorvane::archives
