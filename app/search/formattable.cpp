#include "app/search/formattable.h"

#include <array>

namespace lorvane::app::search {
namespace {

using enum FileKind;

constexpr std::array kFormats = {
    FormatRow{.extension = ".DOCX", .kind = Document, .document = DocumentKind::Docx},
    FormatRow{.extension = ".ODT", .kind = Document, .document = DocumentKind::Odt},
    FormatRow{.extension = ".EPUB", .kind = Document, .document = DocumentKind::Epub},
    // Read by the file viewer only; the search takes .doc files by their bytes.
    FormatRow{.extension = ".DOC", .kind = Text, .document = DocumentKind::Doc},
    FormatRow{.extension = ".PDF", .kind = Pdf},
    FormatRow{.extension = ".XLS", .kind = Spreadsheet, .spreadsheet = SpreadsheetKind::Xls},
    FormatRow{.extension = ".XLSX", .kind = Spreadsheet, .spreadsheet = SpreadsheetKind::Xlsx},
    FormatRow{.extension = ".ODS", .kind = Spreadsheet, .spreadsheet = SpreadsheetKind::Ods},
    // Searched as raw bytes without looking at them first.
    FormatRow{.extension = ".DRW", .kind = RawBinary},
    // Archives are queued by their first bytes and never searched themselves.
    FormatRow{.extension = ".ZIP", .archive = ArchiveKind::Zip, .signature = "PK", .caption = "Extracting Zip file "},
    FormatRow{.extension = ".RAR", .archive = ArchiveKind::Rar, .signature = "Rar", .caption = "Extracting RAR file "},
    FormatRow{.extension = ".CAB", .archive = ArchiveKind::Cab, .signature = "MSCF", .caption = "Extracting CAB file "},
};

}  // namespace

const FormatRow* FindFormat(std::string_view upperExt) {
    for (const FormatRow& row : kFormats) {
        if (row.extension == upperExt) return &row;
    }
    return nullptr;
}

std::span<const FormatRow> Formats() { return kFormats; }

DocumentKind DocumentKindOf(std::string_view upperExt) {
    const FormatRow* row = FindFormat(upperExt);
    return row ? row->document : DocumentKind::None;
}

SpreadsheetKind SpreadsheetKindOf(std::string_view upperExt) {
    const FormatRow* row = FindFormat(upperExt);
    return row ? row->spreadsheet : SpreadsheetKind::None;
}

ArchiveKind ArchiveKindOf(std::string_view upperExt) {
    const FormatRow* row = FindFormat(upperExt);
    return row ? row->archive : ArchiveKind::None;
}

SpreadsheetKind SheetViewerKindOf(std::string_view upperExt) {
    const SpreadsheetKind kind = SpreadsheetKindOf(upperExt);
    return kind == SpreadsheetKind::None ? SpreadsheetKind::Xlsx : kind;
}

}  // namespace lorvane::app::search
