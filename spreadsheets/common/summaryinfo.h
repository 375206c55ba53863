// The document properties of a workbook. The .xls reader fills them from
// the OLE property sets, the .xlsx reader from its document-property parts;
// the .ods reader only clears them. Strings are Windows-1252; date-times are
// serials (days since 30 December 1899).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheets/model/variant.h"

namespace lorvane::spreadsheets {

class TLVISummaryInformation {
public:
    std::string AppName;
    std::string Author;
    int32_t CharCount = 0;
    std::string Comments;
    double Created = 0;
    int32_t EditTime = 0;
    std::string Keywords;
    std::string LastAuthor;
    double LastPrinted = 0;
    double LastSaved = 0;
    int32_t PageCount = 0;
    std::string RevNumber;
    std::string Subject;
    std::string Template;
    std::string Title;
    int32_t WordCount = 0;
    std::string Category;
    std::string PresentationTarget;
    int32_t ByteCount = 0;
    int32_t LineCount = 0;
    int32_t ParagraphCount = 0;
    int32_t SlideCount = 0;
    int32_t NoteCount = 0;
    int32_t HiddenSlideCount = 0;
    int32_t MMClipCount = 0;
    std::string Manager;
    std::string Company;
    int32_t CharCount2 = 0;

    void Clear() { *this = TLVISummaryInformation(); }
    // One property of an OLE property set; documentSet selects the
    // document summary set. Unknown identifiers are ignored.
    void SetOleProperty(int propertyId, const Variant& value, bool documentSet);
    // One element of the .xlsx property parts, by its exact name. Integers
    // that are not decimal numbers and dates that cannot be read give 0.
    void SetXmlProperty(std::string_view name, std::string_view value);
};

// "YYYY-MM-DDThh:mm:ss" read at fixed positions, a time-zone designator
// ignored. A missing or non-numeric field reads as 0; a month outside 1-12
// or a day outside 1-31 leaves the date 0. A date or time that cannot exist
// (year 0, 30 February, hour 24) gives 0 instead of failing the load.
double IsoTextToDateTime(std::string_view text);

// A 64-bit file time (100 ns units since 1601, UTC) as a local date-time of
// two-second resolution within years 1980-2107; 0 for anything else.
double FileTimeToDateTimeValue(uint64_t fileTime);

}  // namespace lorvane::spreadsheets
