/*
 * Loads a Word binary document into the base document's text lists. LoadFromFile sends a compound
 * file to ParseStorage, which parses the WordDocument stream and the summary property streams. A
 * plain file is checked by its two-byte identifier and then parsed whole as the Word stream.
 * ParseWordStream reads the FIB, rejects encrypted files, builds the piece table and adds the
 * decoded main text to Lines. It then reads footnotes, headers and the other extra texts, which
 * follow the main text in the stream. ReadClx starts with Clear, which resets the piece table and
 * the field state that AddText shares between calls.
 */
#include "documents/msword/msworddocument.h"

#include <algorithm>
#include <optional>

#include "documents/base/documenterror.h"
#include "documents/msword/codepage.h"
#include "platform/storage/compoundfile.h"
#include "platform/storage/propertyset.h"
#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

// Bit 30 of a piece's fc: set means one byte per character, stored at half the position.
constexpr uint32_t kCompressedPiece = 0x40000000;

// The identifiers accepted at the start of a plain file; any other value is rejected as not a Word
// document.
bool IsPlainWordIdent(uint16_t wIdent) {
    switch (wIdent) {
        case 0x6031:
        case 0xA59B:
        case 0xA5DB:
        case 0xBE31:
        case 0xBE32: return true;
        default: return false;
    }
}

[[noreturn]] void PieceBoundsOutOfRange() { throw EDocumentError(std::string(kPieceBoundsOutOfRange)); }

std::u16string Utf16LE(const std::string& bytes) {
    // Two bytes per unit, low byte first; a trailing odd byte is dropped.
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

// Up to `n` bytes at `at`, fewer where the stream ends.
std::string ReadRun(const platform::storage::ByteSource& s, uint64_t at, uint64_t n) {
    // A start past the end gives an empty run, and n is clipped to what remains. For example, Size
    // 100, at 90, n 20 gives 10 bytes. The result is then shrunk to what ReadAt returned.
    if (at >= s.Size()) return {};
    std::string bytes(static_cast<size_t>(std::min(n, s.Size() - at)), '\0');
    bytes.resize(s.ReadAt(at, bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace

void TMSWordDocument::Clear() {
    TMSCustomWordDocument::Clear();
    // Resetting the field state keeps a field left open by earlier text from swallowing the next
    // document's text.
    field_.Clear();
    pieceCPs_.clear();
    pieces_.clear();
    // A zero count makes ReadClx fall back to the single piece unless a table is read.
    pieceCount_ = 0;
}

void TMSWordDocument::AddText(const std::u16string& text, TWideStrings& list) {
    if (!ConvertSysCharacters) {
        TMSWBaseDocument::AddText(text, list);
        return;
    }
    // The hook stays empty without an OnConvertSysChar handler, so the mapper skips the call;
    // otherwise it forwards each special character with this document as sender.
    WordSysCharHook hook;
    if (OnConvertSysChar) {
        hook = [this](TLVWordSysChar kind, const std::u16string& value, std::u16string& result) {
            OnConvertSysChar(*this, kind, value, result);
        };
    }
    // field_ is passed by reference, so the field state persists between AddText calls until
    // Clear.
    TMSWBaseDocument::AddText(MapWordText(text, field_, hook), list);
}

void TMSWordDocument::LoadFromFile(const std::string& fileName) {
    TMSWBaseDocument::LoadFromFile(fileName);
    if (platform::storage::CompoundFile::IsCompoundFile(fileName)) {
        const platform::storage::CompoundFile file(fileName);
        ParseStorage(file);
        return;
    }
    // Reset before the identifier check, so a rejected file does not leave the previous file's FIB
    // behind.
    fib_ = WordFib();
    const platform::storage::FileSource file(fileName);
    // Zeroed first, so bytes a short file lacks count as zero and give identifier 0, which is
    // rejected.
    unsigned char head[2] = {0, 0};
    file.ReadAt(0, head, sizeof head);
    if (!IsPlainWordIdent(static_cast<uint16_t>(head[0] | (head[1] << 8)))) {
        throw EDocumentError(FormatErrorText(kNotWordDocument, fileName));
    }
    // Without a compound file there is no table stream, so ReadClx builds the single piece from
    // fcMin to fcMac.
    ParseWordStream(file, nullptr);
}

void TMSWordDocument::ParseStorage(const platform::storage::CompoundFile& file) {
    SummaryInformation.Clear();
    // Only entries directly under the root are examined, and storages are skipped.
    for (const platform::storage::DirectoryEntry& e : file.RootEntries()) {
        if (e.isStorage) continue;
        if (e.name == u"WordDocument") {
            // An empty WordDocument stream is passed over, and no text is read from it.
            if (e.size > 0) {
                const platform::storage::Stream word = file.OpenStream(e);
                ParseWordStream(word, &file);
            }
            continue;
        }
        if (!HasParseItem(wpiSummaryInformation) || e.name.empty() || e.size == 0) continue;
        // The standard names start with character 5, which is not compared.
        const std::u16string_view rest = std::u16string_view(e.name).substr(1);
        // The flag travels with each property, so SetProperty knows which of the two sets it
        // belongs to.
        const bool documentSummary = rest == u"DocumentSummaryInformation";
        if (!documentSummary && rest != u"SummaryInformation") continue;
        try {
            // Read whole first, so that a read error costs the whole set.
            const platform::storage::MemorySource set(file.OpenStream(e).ReadAll());
            platform::storage::ReadPropertySection(set, platform::storage::kAnyStringBytes,
                                                   [&](const platform::storage::OleProperty& p) {
                                                       SummaryInformation.SetProperty(p.id, p.value, documentSummary);
                                                   });
        } catch (const platform::storage::StorageError&) {
            // Properties are extras: a damaged property stream costs only them.
        }
    }
}

void TMSWordDocument::ParseWordStream(const platform::storage::ByteSource& word,
                                      const platform::storage::CompoundFile* file) {
    ReadFIB(word);
    // Checked right after the FIB and before any text is read; the flag is bit 0x0100 of the FIB
    // flags.
    if (IsEncrypted()) throw EDocumentError(std::string(kPasswordProtected));
    // Without wpiText only the FIB and DocVersion are set, and no piece or extra text is read.
    if (!HasParseItem(wpiText)) return;

    // The FIB says which of the two table streams is current; a fast-saved
    // file may hold both.
    std::optional<platform::storage::Stream> table;
    if (file != nullptr) {
        const std::optional<platform::storage::DirectoryEntry> entry =
            file->FindRootEntry(fib_.WhichTableStream() ? u"1Table" : u"0Table");
        if (entry && !entry->isStorage) table = file->OpenStream(*entry);
    }
    // A missing table stream, or one that is a storage, leaves ReadClx with null and the
    // single-piece fallback.
    ReadClx(table ? &*table : nullptr);

    uint64_t position = 0;
    if (DocVersion > 2) {
        // Versions 0, 5, 6, 7 and 8 go through the piece table; only version 2 reads fcMin to
        // fcMac as one run in the system code page.
        position = ReadPieces(word);
    } else {
        const std::string bytes =
            fib_.fcMac > fib_.fcMin ? ReadRun(word, fib_.fcMin, uint64_t{fib_.fcMac} - fib_.fcMin) : std::string();
        // The extras start where the run actually ended. For example, fcMin 0x300 and fcMac 0x500
        // read in full give 0x500, and a shorter stream gives less.
        position = uint64_t{fib_.fcMin} + bytes.size();
        AddDocumentText(MultiByteToWide(0, bytes));
    }
    ReadExtraTexts(word, position);
}

void TMSWordDocument::ReadFIB(const platform::storage::ByteSource& word) {
    int version = 0;
    fib_ = ReadWordFib(word, version);
    DocVersion = version;
}

void TMSWordDocument::ReadClx(const platform::storage::ByteSource* table) {
    Clear();
    // lcbClx 0 means the FIB names no CLX, so the table stream is not read.
    if (table != nullptr && fib_.lcbClx != 0) {
        if (std::optional<WordPieceTable> t = ReadWordPieceTable(*table, fib_.fcClx)) {
            pieceCPs_ = std::move(t->cps);
            pieces_ = std::move(t->pieces);
            pieceCount_ = static_cast<uint32_t>(pieces_.size());
        }
    }
    if (pieceCount_ == 0) {
        // The fallback covers fcMac - fcMin characters. If fcMac is below fcMin, the end CP is
        // negative and ReadPieces throws for it.
        pieceCPs_ = {0, int64_t{fib_.fcMac} - int64_t{fib_.fcMin}};
        // Bit 30 is cleared, so the fallback piece is read as two bytes per character from fcMin.
        pieces_ = {TPCD{0, fib_.fcMin & ~kCompressedPiece, 0}};
        pieceCount_ = 1;
    }
}

int TMSWordDocument::GetCodePage() {
    // The Far East flag (0x4000) picks lidFE over lid; the handler may then change the value, and
    // a result of 0 means the system's ANSI code page.
    uint16_t language = fib_.FarEast() ? fib_.lidFE : fib_.lid;
    if (OnGetDefaultLanguage) OnGetDefaultLanguage(*this, language);
    return CodePageOfLanguage(language);
}

uint64_t TMSWordDocument::ReadPieces(const platform::storage::ByteSource& word) {
    // Built once, so an iconv converter is opened once for all pieces.
    const CodePageDecoder decoder(GetCodePage());
    const uint64_t size = word.Size();
    uint64_t total = 0;
    std::u16string text;
    // The loop also stops before the next piece once textLimitReached_ is set; pieces already read
    // are still added.
    for (uint32_t i = 0; i < pieceCount_ && !textLimitReached_; ++i) {
        const int64_t from = pieceCPs_[i];
        const int64_t to = pieceCPs_[i + 1];
        if (to < from) PieceBoundsOutOfRange();
        const uint32_t fc = pieces_[i].fc;
        const bool compressed = (fc & kCompressedPiece) != 0;
        const uint64_t width = compressed ? 1 : 2;
        // For example, fc 0x40000800 is compressed, giving offset 0x400 and width 1.
        const uint64_t offset = compressed ? (fc & ~kCompressedPiece) / 2 : fc;
        const uint64_t n = static_cast<uint64_t>(to - from);
        // The bound is tested as n against size - offset, so offset + n is never formed and cannot
        // wrap.
        if (offset > size || n > size - offset) PieceBoundsOutOfRange();
        // Real pieces are separate runs of the stream, so all of them
        // together cannot hold more characters than it has bytes; a table
        // that claims so would only make the text huge.
        total += n;
        if (total > size) PieceBoundsOutOfRange();

        // A single piece stops once it has passed the end of the text.
        uint64_t count = n;
        // For example, the fallback with fcMin 1024 and fcMac 1224 has n 200 and width 2. count is
        // then min(200, 200 / 2 + 1) = 101 characters, so 202 bytes are read into a 400-byte
        // buffer.
        if (pieceCount_ == 1) count = offset > fib_.fcMac ? 0 : std::min(n, (fib_.fcMac - offset) / width + 1);
        std::string buffer(static_cast<size_t>(width * n), '\0');
        // The zero characters from an unread tail become character 0, which the text mapper drops
        // when ConvertSysCharacters is on.
        word.ReadAt(offset, buffer.data(), static_cast<size_t>(width * count));  // what lies past the end stays 0

        // Only version 8 stores two-byte pieces as UTF-16. Older two-byte pieces and all one-byte
        // pieces go through the code page decoder.
        if (DocVersion == 8 && width == 2) {
            text += Utf16LE(buffer);
        } else {
            text += decoder.Decode(buffer);
        }
    }
    // The pieces are joined and added in one call, so a field that spans a piece boundary is
    // mapped as one field.
    AddDocumentText(text);
    // The extras follow the main text. For example, fcMin 1024 and ccpText 300 give 1324, and with
    // ccpText 0 the result is fcMac. Negative sums are clamped to 0.
    const int64_t textLength = fib_.ccpText != 0 ? int64_t{fib_.ccpText} : int64_t{fib_.fcMac} - fib_.fcMin;
    return static_cast<uint64_t>(std::max<int64_t>(0, int64_t{fib_.fcMin} + textLength));
}

void TMSWordDocument::AddDocumentText(const std::u16string& text) {
    AddText(text, Lines);
    // The text goes in first; the header is then put in front and the footer after it, giving the
    // three entries of Lines.
    Lines.Insert(0, GetTextHeader());
    Lines.Add(GetTextFooter());
}

void TMSWordDocument::ReadExtraTexts(const platform::storage::ByteSource& word, uint64_t position) {
    struct Extra {
        int32_t length;
        TWideStrings& list;
    };
    // Read back to back in this order, each starting where the previous run ended; all are decoded
    // as Windows-1252, whatever the document's code page.
    const Extra extras[] = {
        {fib_.ccpFtn, Footnotes}, {fib_.ccpHdd, Headers},       {fib_.ccpAtn, Annotations},
        {fib_.ccpEdn, Endnotes},  {fib_.ccpHdrTxbx, TextBoxes},
    };
    for (const Extra& x : extras) {
        // Zero or negative lengths are skipped and do not move the position.
        if (x.length <= 0) continue;
        const std::string bytes = ReadRun(word, position, static_cast<uint64_t>(x.length));
        position += bytes.size();
        AddText(platform::AnsiToWide(bytes), x.list);
    }
    if (fib_.lcbPlcfFldMcr > 0) {
        // A positive fcPlcfFldMcr gives the macro run its own start; otherwise it continues after
        // the last extra text.
        if (fib_.fcPlcfFldMcr > 0) position = static_cast<uint64_t>(fib_.fcPlcfFldMcr);
        AddText(platform::AnsiToWide(ReadRun(word, position, static_cast<uint64_t>(fib_.lcbPlcfFldMcr))), Macros);
    }
}

}  // namespace lorvane::documents
