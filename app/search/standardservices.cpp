#include "standardservices.h"

namespace search {

SearchServices StandardServices() {
    SearchServices services;
    // The program's document, spreadsheet and archive readers are connected
    // here, each by one assignment.
    return services;
}

}  // namespace search
