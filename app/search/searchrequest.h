// What the window hands to a search: a snapshot of its inputs, read once when
// the search starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/search/resultrow.h"

namespace lorvane::app::search {

struct CalendarDate {
    int year = 1980;
    int month = 1;
    int day = 1;
};

struct SearchRequest {
    // The selected folder's path; empty when the selected node is no folder.
    std::string folder;
    // The selected node is the tree's root node (not a searchable folder).
    bool folderIsTreeRoot = false;
    // The selected node's text, for the message when there is no folder.
    std::string selectedNodeText;

    std::string searchText;        // as typed, UTF-8
    std::string fileSpec = "*.*";  // as typed
    std::string exclude;           // as typed

    bool includeSubdirs = false;
    bool searchListedOnly = false;
    bool searchArchives = false;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool literal = false;
    bool textFiles = true;
    bool binaryFiles = true;

    // Date filter; a missing bound is open.
    bool dateRange = false;
    std::optional<CalendarDate> fromDate;
    std::optional<CalendarDate> toDate;
    // The text of a date box that holds no date, empty when both are dates
    // or blank; the search refuses it after the other checks.
    std::string unreadableDate;

    // Search listed files only: the rows of the result list, in list order.
    std::vector<TResultRow> listedRows;
};

}  // namespace lorvane::app::search
