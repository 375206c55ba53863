/*
 * Fills a SearchServices with functions that forward to the program's document, spreadsheet and
 * archive readers. Each call of StandardServices makes its own archive extractor, so the
 * components are shared by every archive step of the returned services.
 */
#include "app/adapters/standardservices.h"

#include "app/adapters/archivecomponents.h"
#include "app/adapters/documenttext.h"
#include "app/adapters/sheetsearch.h"

namespace lorvane::app::adapters {

search::SearchServices StandardServices() {
    search::SearchServices services;
    // The program's document, spreadsheet and archive readers are connected
    // here, each by one assignment.
    services.readDocument = [](const std::string& path, search::DocumentKind kind, std::string& text,
                               search::BoundStop* stop) { return ReadDocumentText(path, kind, text, stop); };
    services.searchSpreadsheet = [](const std::string& path, search::SpreadsheetKind kind, search::TPcreRegEx& pattern,
                                    search::TMatchRows* rows, search::BoundStop* stop) {
        // The workbook search uses the default budget of kMaxWorkbookText characters.
        return SearchSpreadsheet(path, kind, pattern, rows, stop);
    };
    services.extractArchive = MakeArchiveExtractor();
    return services;
}

}  // namespace lorvane::app::adapters
