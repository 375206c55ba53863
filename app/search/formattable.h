// The file formats the program knows, one row per extension: how the search
// treats a file of that extension, which reader family reads it, and for an
// archive the bytes it must begin with and the status line of its
// extraction. Every choice by extension (the search, the match list, the
// archive phase, the viewers) reads this table; the readers themselves know
// nothing of it.
//
// Adding a format, step by step, and what catches a step left out:
//
// A document format (read into lines of text):
//  1. Its reader, a TMSWBaseDocument in documents/, in a library of its own.
//  2. A DocumentKind below.
//  3. A DocumentRow in formattable.cpp: FileKind Document when the search
//     reads it through the reader, Text when only the file viewer does (as
//     .doc). Left out: FormatTable.EveryKindHasARow fails.
//  4. Its case in MakeDocumentReader (app/adapters/documentreader.cpp), and
//     its library among those that lorvane_app_adapters_documents links
//     (app/adapters/CMakeLists.txt). Left out: the build fails (-Wswitch;
//     an undefined reference).
//  5. The kind named in tests/app/search/formatkinds.h. Left out: the tests'
//     build fails (-Wswitch).
//  6. A sample tests/data/documents/conformance.<ext>, made from
//     conformance.fodt there, and the kind's row in
//     tests/app/adapters/documentconformance_test.cpp. Left out:
//     DocumentConformance.OneSampleTextInEveryFormat fails, and without the
//     sample FileViewerTest.EveryDocumentKindOpensItsSample too.
//  The search (through the factory) and the file viewer (a reader of its own
//  for any kind without a member) need nothing more.
//
// A spreadsheet format (read into sheets and cells):
//  1. Its reader, a TSpreadSheetFile in spreadsheets/, in a library of its own.
//  2. A SpreadsheetKind below.
//  3. A SpreadsheetRow in formattable.cpp. Left out:
//     FormatTable.EveryKindHasARow fails.
//  4. Its case in MakeSpreadsheetReader (app/adapters/sheetreader.cpp), and
//     its library among those that lorvane_app_adapters_sheets links. Left
//     out: the build fails (-Wswitch; an undefined reference).
//  5. The kind named in tests/app/search/formatkinds.h. Left out: the tests'
//     build fails (-Wswitch).
//  6. A sample tests/data/spreadsheets/conformance.<ext>, made from
//     conformance.fods there, and the kind's row in
//     tests/app/adapters/sheetconformance_test.cpp. Left out:
//     SpreadsheetConformance.OneSampleWorkbookInEveryFormat fails.
//  The search, the match list and the spreadsheet viewer need nothing more.
//
// An archive format (extracted into a folder that is then searched):
//  1. Its component, a TUnBase in archives/, in a library of its own.
//  2. An ArchiveKind below.
//  3. An ArchiveRow in formattable.cpp, which takes the first bytes and the
//     status line (the build fails without them;
//     FormatTable.EveryRowKeepsThePromisesOfItsFamily fails when either is
//     empty). Its mask joins a search of archives in the row's order. Left
//     out: FormatTable.EveryKindHasARow fails.
//  4. Its component in ArchiveComponents (app/adapters/archivecomponents.cpp):
//     a member with its events set up, and its case in Extract; its library
//     among those that lorvane_app_adapters_archives links. Left out: the
//     build fails (-Wswitch; an undefined reference).
//  5. The kind named in tests/app/search/formatkinds.h. Left out: the tests'
//     build fails (-Wswitch).
#pragma once

#include <span>
#include <string_view>

namespace lorvane::app::search {

// How the search treats a found file.
enum class FileKind {
    Text,         // "T"
    Utf16,        // "U": begins with FF FE
    RawBinary,    // "B": any other binary file, searched as raw bytes
    Pdf,          // "B": through the converter
    Document,     // "B": .docx, .odt, .epub through a reader
    Spreadsheet,  // "B": .xls, .xlsx, .ods cell by cell
};

// None: the extension names no format of the family.
enum class DocumentKind { None, Docx, Odt, Epub, Doc };
enum class SpreadsheetKind { None, Xls, Xlsx, Ods };
enum class ArchiveKind { None, Zip, Rar, Cab };

struct FormatRow {
    std::string_view extension;  // with its dot, upper-cased
    // Text means "decided by the first bytes" (archives and .doc included).
    FileKind kind = FileKind::Text;
    DocumentKind document = DocumentKind::None;
    SpreadsheetKind spreadsheet = SpreadsheetKind::None;
    ArchiveKind archive = ArchiveKind::None;
    std::string_view signature;  // an archive's first bytes
    std::string_view caption;    // an archive's extraction status, followed by its path
};

// The row of an upper-cased extension (see UpperExtension); nullptr for one
// the table does not know.
const FormatRow* FindFormat(std::string_view upperExt);

// Every row; the archive rows in the order their masks are added to a search.
std::span<const FormatRow> Formats();

// A file is an archive when its row names an archive kind; every such row
// has a signature and a caption. The search queues these files for
// extraction and adds their masks to a search of archives.
bool IsArchive(const FormatRow& row);
bool IsArchiveExtension(std::string_view upperExt);

// The family kinds of an extension; None for any other extension. The
// search's document step and its spreadsheet step are only reached for
// extensions that have one; an unknown archive is never extracted.
DocumentKind DocumentKindOf(std::string_view upperExt);
SpreadsheetKind SpreadsheetKindOf(std::string_view upperExt);
ArchiveKind ArchiveKindOf(std::string_view upperExt);

// The spreadsheet viewer opens whatever the window hands it: a file of no
// known workbook extension is read as .xlsx.
SpreadsheetKind SheetViewerKindOf(std::string_view upperExt);

}  // namespace lorvane::app::search
