#include "app/search/formattable.h"

#include <array>

namespace lorvane::app::search {
namespace {

using enum FileKind;

// One maker per family takes every value that family needs and fills the
// rest, so that each row states all of its fields.
constexpr FormatRow SearchedAs(std::string_view extension, FileKind kind) {
    return FormatRow{extension, kind, DocumentKind::None, SpreadsheetKind::None, ArchiveKind::None, {}, {}};
}

constexpr FormatRow DocumentRow(std::string_view extension, FileKind kind, DocumentKind document) {
    FormatRow row = SearchedAs(extension, kind);
    row.document = document;
    return row;
}

constexpr FormatRow SpreadsheetRow(std::string_view extension, SpreadsheetKind spreadsheet) {
    FormatRow row = SearchedAs(extension, Spreadsheet);
    row.spreadsheet = spreadsheet;
    return row;
}

// Archives are queued by their first bytes and never searched themselves.
constexpr FormatRow ArchiveRow(std::string_view extension, ArchiveKind archive, std::string_view signature,
                               std::string_view caption) {
    FormatRow row = SearchedAs(extension, Text);
    row.archive = archive;
    row.signature = signature;
    row.caption = caption;
    return row;
}

constexpr std::array kFormats = {
    DocumentRow(".DOCX", Document, DocumentKind::Docx),
    DocumentRow(".ODT", Document, DocumentKind::Odt),
    DocumentRow(".EPUB", Document, DocumentKind::Epub),
    // Read by the file viewer only; the search takes .doc files by their bytes.
    DocumentRow(".DOC", Text, DocumentKind::Doc),
    SearchedAs(".PDF", Pdf),
    SpreadsheetRow(".XLS", SpreadsheetKind::Xls),
    SpreadsheetRow(".XLSX", SpreadsheetKind::Xlsx),
    SpreadsheetRow(".ODS", SpreadsheetKind::Ods),
    // Searched as raw bytes without looking at them first.
    SearchedAs(".DRW", RawBinary),
    ArchiveRow(".ZIP", ArchiveKind::Zip, "PK", "Extracting Zip file "),
    ArchiveRow(".RAR", ArchiveKind::Rar, "Rar", "Extracting RAR file "),
    ArchiveRow(".CAB", ArchiveKind::Cab, "MSCF", "Extracting CAB file "),
};

}  // namespace

const FormatRow* FindFormat(std::string_view upperExt) {
    for (const FormatRow& row : kFormats) {
        if (row.extension == upperExt) return &row;
    }
    return nullptr;
}

std::span<const FormatRow> Formats() { return kFormats; }

bool IsArchive(const FormatRow& row) { return row.archive != ArchiveKind::None; }

bool IsArchiveExtension(std::string_view upperExt) {
    const FormatRow* row = FindFormat(upperExt);
    return row != nullptr && IsArchive(*row);
}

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
