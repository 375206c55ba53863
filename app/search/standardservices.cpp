#include "app/search/standardservices.h"

#include "app/adapters/archivecomponents.h"
#include "app/adapters/documenttext.h"
#include "app/adapters/sheetsearch.h"

namespace lorvane::app::search {

SearchServices StandardServices() {
    SearchServices services;
    // The program's document, spreadsheet and archive readers are connected
    // here, each by one assignment.
    services.readDocument = documentsearch::ReadDocumentText;
    services.searchSpreadsheet = app::sheetsearch::SearchSpreadsheet;
    services.extractArchive = app::archivephase::MakeArchiveExtractor();
    return services;
}

}  // namespace lorvane::app::search
