// The file formats the program knows, one row per extension: how the search
// treats a file of that extension, which reader family reads it, and for an
// archive the bytes it must begin with and the status line of its
// extraction. Every choice by extension (the search, the match list, the
// archive phase, the viewers) reads this table; the readers themselves know
// nothing of it.
//
// A new document format takes its reader, a DocumentKind below, one row in
// formattable.cpp and one case in MakeDocumentReader
// (app/adapters/documentreader.cpp); a spreadsheet format the same with
// MakeSpreadsheetReader (app/adapters/sheetreader.cpp), an archive format
// with ArchiveComponents (app/adapters/archivecomponents.cpp).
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
