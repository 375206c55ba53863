// The format table against the choices the search and the viewers made by
// extension before it existed, row by row, and what a name of no known
// format gets from each family; then what every row and every kind of the
// table must hold, whatever rows it has.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/adapters/documentreader.h"
#include "app/adapters/sheetreader.h"
#include "app/search/filekind.h"
#include "app/search/formattable.h"
#include "app/search/masks.h"
#include "tests/app/search/formatkinds.h"

namespace {

using namespace lorvane::app::search;

TEST(FormatTable, EveryExtensionAndUnknownNames) {
    struct Case {
        const char* name;
        FileKind kind;
        DocumentKind document;
        SpreadsheetKind spreadsheet;
        ArchiveKind archive;
        const char* signature;
        const char* caption;
    };
    using enum FileKind;
    constexpr DocumentKind noDoc = DocumentKind::None;
    constexpr SpreadsheetKind noSheet = SpreadsheetKind::None;
    constexpr ArchiveKind noArc = ArchiveKind::None;
    const Case cases[] = {
        {"a.docx", Document, DocumentKind::Docx, noSheet, noArc, "", ""},
        {"a.Odt", Document, DocumentKind::Odt, noSheet, noArc, "", ""},
        {"a.EPUB", Document, DocumentKind::Epub, noSheet, noArc, "", ""},
        // The search decides a .doc by its bytes; only the file viewer reads it.
        {"a.doc", Text, DocumentKind::Doc, noSheet, noArc, "", ""},
        {"a.pdf", Pdf, noDoc, noSheet, noArc, "", ""},
        {"a.xls", Spreadsheet, noDoc, SpreadsheetKind::Xls, noArc, "", ""},
        {"a.xlsx", Spreadsheet, noDoc, SpreadsheetKind::Xlsx, noArc, "", ""},
        {"a.ods", Spreadsheet, noDoc, SpreadsheetKind::Ods, noArc, "", ""},
        {"a.drw", RawBinary, noDoc, noSheet, noArc, "", ""},
        {"a.zip", Text, noDoc, noSheet, ArchiveKind::Zip, "PK", "Extracting Zip file "},
        {"a.rar", Text, noDoc, noSheet, ArchiveKind::Rar, "Rar", "Extracting RAR file "},
        {"a.CAB", Text, noDoc, noSheet, ArchiveKind::Cab, "MSCF", "Extracting CAB file "},
        // No format: decided by content, no reader of any family, never
        // extracted. Letters are compared after upper-casing a to z only.
        {"a.txt", Text, noDoc, noSheet, noArc, "", ""},
        {"a.docm", Text, noDoc, noSheet, noArc, "", ""},
        {"a.7z", Text, noDoc, noSheet, noArc, "", ""},
        {"xlsx", Text, noDoc, noSheet, noArc, "", ""},
        {"a.xlsx.bak", Text, noDoc, noSheet, noArc, "", ""},
        {"a.\xC9PUB", Text, noDoc, noSheet, noArc, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ext = UpperExtension(c.name);
        const FormatRow* row = FindFormat(ext);
        EXPECT_EQ(KindByExtension(ext), c.kind);
        EXPECT_EQ(DocumentKindOf(ext), c.document);
        EXPECT_EQ(SpreadsheetKindOf(ext), c.spreadsheet);
        EXPECT_EQ(ArchiveKindOf(ext), c.archive);
        EXPECT_EQ(ArchiveSignature(ext), c.signature);
        EXPECT_EQ(row ? row->caption : "", c.caption);
        // Each family's factory has a reader exactly for its kinds.
        EXPECT_EQ(lorvane::app::adapters::MakeDocumentReader(c.document) != nullptr, c.document != noDoc);
        EXPECT_EQ(lorvane::app::adapters::MakeSpreadsheetReader(c.spreadsheet) != nullptr, c.spreadsheet != noSheet);
        // The spreadsheet viewer reads whatever is no workbook as .xlsx.
        EXPECT_EQ(SheetViewerKindOf(ext), c.spreadsheet == noSheet ? SpreadsheetKind::Xlsx : c.spreadsheet);
    }
    // The archive rows give the masks a search adds, in this order.
    EXPECT_EQ(IncludeMasks("*.txt", true), "*.TXT,*.ZIP,*.RAR,*.CAB");
}

TEST(FormatTable, EveryRowKeepsThePromisesOfItsFamily) {
    std::set<std::string_view> seen;
    for (const FormatRow& row : Formats()) {
        SCOPED_TRACE(std::string(row.extension));
        // Found by its upper-cased extension, and only one row per extension.
        EXPECT_TRUE(seen.insert(row.extension).second);
        ASSERT_GT(row.extension.size(), 1u);
        EXPECT_EQ(row.extension[0], '.');
        EXPECT_EQ(UpperExtension(std::string("a").append(row.extension)), row.extension);
        EXPECT_EQ(FindFormat(row.extension), &row);
        // One family at most.
        EXPECT_LE((row.document != DocumentKind::None) + (row.spreadsheet != SpreadsheetKind::None) +
                      (row.archive != ArchiveKind::None),
                  1);
        if (row.document != DocumentKind::None) {
            EXPECT_NE(lorvane::app::adapters::MakeDocumentReader(row.document), nullptr);
        }
        if (row.spreadsheet != SpreadsheetKind::None) {
            EXPECT_EQ(row.kind, FileKind::Spreadsheet);
            EXPECT_NE(lorvane::app::adapters::MakeSpreadsheetReader(row.spreadsheet), nullptr);
        }
        // An archive by one rule: its kind. It is queued by its first bytes
        // and extracted under a status line; no other row has either.
        EXPECT_EQ(IsArchive(row), row.archive != ArchiveKind::None);
        EXPECT_EQ(IsArchiveExtension(row.extension), IsArchive(row));
        EXPECT_EQ(!row.signature.empty(), IsArchive(row));
        EXPECT_EQ(!row.caption.empty(), IsArchive(row));
        if (IsArchive(row)) {
            EXPECT_EQ(row.kind, FileKind::Text);
            EXPECT_NE(IncludeMasks("*.txt", true).find(std::string("*").append(row.extension)), std::string::npos);
        }
    }
}

// A kind of no row could never be reached by extension.
TEST(FormatTable, EveryKindHasARow) {
    auto rowOf = [](auto kind, auto member) {
        for (const FormatRow& row : Formats()) {
            if (row.*member == kind) return &row;
        }
        return static_cast<const FormatRow*>(nullptr);
    };
    for (DocumentKind kind : lorvane::formatkinds::DocumentKinds()) {
        EXPECT_NE(rowOf(kind, &FormatRow::document), nullptr) << "document kind " << static_cast<int>(kind);
    }
    for (SpreadsheetKind kind : lorvane::formatkinds::SpreadsheetKinds()) {
        EXPECT_NE(rowOf(kind, &FormatRow::spreadsheet), nullptr) << "spreadsheet kind " << static_cast<int>(kind);
    }
    for (ArchiveKind kind : lorvane::formatkinds::ArchiveKinds()) {
        EXPECT_NE(rowOf(kind, &FormatRow::archive), nullptr) << "archive kind " << static_cast<int>(kind);
    }
}

}  // namespace
