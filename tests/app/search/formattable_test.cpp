// The format table against the choices the search and the viewers made by
// extension before it existed, row by row, and what a name of no known
// format gets from each family.
#include <gtest/gtest.h>

#include <string>

#include "app/adapters/documentreader.h"
#include "app/adapters/sheetreader.h"
#include "app/search/filekind.h"
#include "app/search/formattable.h"
#include "app/search/masks.h"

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
        EXPECT_EQ(lorvane::app::documentsearch::MakeDocumentReader(c.document) != nullptr, c.document != noDoc);
        EXPECT_EQ(lorvane::app::sheetsearch::MakeSpreadsheetReader(c.spreadsheet) != nullptr, c.spreadsheet != noSheet);
        // The spreadsheet viewer reads whatever is no workbook as .xlsx.
        EXPECT_EQ(SheetViewerKindOf(ext), c.spreadsheet == noSheet ? SpreadsheetKind::Xlsx : c.spreadsheet);
    }
    // The archive rows give the masks a search adds, in this order.
    EXPECT_EQ(IncludeMasks("*.txt", true), "*.TXT,*.ZIP,*.RAR,*.CAB");
}

}  // namespace
