#include "standardservices.h"

#include "sheetsearch.h"

namespace search {

SearchServices StandardServices() {
    SearchServices services;
    // The program's document, spreadsheet and archive readers are connected
    // here, each by one assignment.
    services.searchSpreadsheet = sheetsearch::SearchSpreadsheet;
    return services;
}

}  // namespace search
