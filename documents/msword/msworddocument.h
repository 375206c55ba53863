// Reader of Word binary documents (.doc): Word 2.0 plain files and Word
// 6.0, 95 and 97-2003 documents in a compound file. It takes the text from
// the piece table and the characters of each piece, decodes them through
// the document language's code page and maps Word's special characters and
// fields to plain text. Lines then holds three entries: the text header,
// the whole text (line breaks inside as CR LF) and the text footer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/base/customword.h"
#include "documents/msword/piecetable.h"
#include "documents/msword/wordfib.h"
#include "documents/msword/wordtextmap.h"
#include "platform/storage/bytesource.h"

namespace lorvane::platform::storage {
class CompoundFile;
}

namespace lorvane::documents {

inline constexpr std::string_view kPasswordProtected = "Could not read the password protected file";

class TMSWordDocument : public TMSCustomWordDocument {
public:
    using TGetDefaultLanguageEvent = std::function<void(TMSWordDocument& sender, uint16_t& docLang)>;

    // 0, 2, 5, 6, 7 or 8, from the FIB of the last file read.
    int32_t DocVersion = 0;
    // May replace the document language before the code page is chosen.
    TGetDefaultLanguageEvent OnGetDefaultLanguage;

    void Clear() override;
    void AddText(const std::u16string& text, TWideStrings& list) override;
    // Raises EDocumentError for a missing file, a plain file that is not a
    // Word file, an encrypted document and a piece outside the Word stream;
    // storage::StorageError for a damaged compound file.
    void LoadFromFile(const std::string& fileName) override;
    bool IsEncrypted() override { return fib_.Encrypted(); }

    // The code page of the document language (0: the system's ANSI one).
    int GetCodePage();

    const WordFib& FIB() const { return fib_; }
    const std::vector<int64_t>& PieceCPs() const { return pieceCPs_; }
    const std::vector<TPCD>& Pieces() const { return pieces_; }
    uint32_t PieceCount() const { return pieceCount_; }

private:
    void ParseStorage(const platform::storage::CompoundFile& file);
    // `file` is the storage that holds the table stream, or null for a
    // plain Word file.
    void ParseWordStream(const platform::storage::ByteSource& word, const platform::storage::CompoundFile* file);
    void ReadFIB(const platform::storage::ByteSource& word);
    void ReadClx(const platform::storage::ByteSource* table);
    // Returns the Word stream position where the extra texts begin.
    uint64_t ReadPieces(const platform::storage::ByteSource& word);
    void ReadExtraTexts(const platform::storage::ByteSource& word, uint64_t position);
    void AddDocumentText(const std::u16string& text);

    WordFib fib_;
    std::vector<int64_t> pieceCPs_;
    std::vector<TPCD> pieces_;
    uint32_t pieceCount_ = 0;
    WordFieldState field_;
};

}  // namespace lorvane::documents
