/*
 * Fills a SearchServices with the program's own readers: each reader slot gets a callable that
 * passes its arguments on unchanged to the adapter, and roomAboveReserve stays unset, so the disk
 * is asked.
 */
#include "app/search/standardservices.h"

#include "app/adapters/archivecomponents.h"
#include "app/adapters/documenttext.h"
#include "app/adapters/sheetsearch.h"

namespace lorvane::app::search {

SearchServices StandardServices() {
    SearchServices services;
    // The program's document, spreadsheet and archive readers are connected
    // here, each by one assignment.
    services.readDocument = [](const std::string& path, DocumentKind kind, std::string& text, bool* cut) {
        return documentsearch::ReadDocumentText(path, kind, text, cut);
    };
    services.searchSpreadsheet = [](const std::string& path, SpreadsheetKind kind, TPcreRegEx& pattern,
                                    TMatchRows* rows, bool* cut) {
        return app::sheetsearch::SearchSpreadsheet(path, kind, pattern, rows, cut);
    };
    // The extractor already comes as a callable, so it is stored without a forwarding lambda.
    services.extractArchive = app::archivephase::MakeArchiveExtractor();
    return services;
}

}  // namespace lorvane::app::search
