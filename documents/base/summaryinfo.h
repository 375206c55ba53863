// Document properties. The readers fill them while loading; nothing in the
// program shows them, so filling them must never fail a load.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/base/datetimevalue.h"

namespace lorvane::documents {

class TLVWordSummaryInformation {
public:
    std::string AppName;
    std::string Author;
    int32_t CharCount = 0;
    std::string Comments;
    TDateTimeValue Created = 0;
    int32_t EditTime = 0;
    std::string Keywords;
    std::string LastAuthor;
    TDateTimeValue LastPrinted = 0;
    TDateTimeValue LastSaved = 0;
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

    // Every string empty, every count and date 0.
    void Clear() { *this = TLVWordSummaryInformation(); }
    void Assign(const TLVWordSummaryInformation& other) { *this = other; }

    // One property of an OLE property set: `value` holds the property's
    // bytes by its standard type (a zero-terminated 8-bit string, a 4-byte
    // little-endian integer or an 8-byte FILETIME). Unknown identifiers and
    // values too short for their type are ignored.
    void SetProperty(uint32_t propId, std::string_view value, bool isDocumentSummary);
};

// A FILETIME (100 ns since 1601-01-01 UTC) in local time, through the
// MS-DOS date-time (2-second steps, years 1980-2107); 0 when outside that.
TDateTimeValue FileTimeToDateTimeValue(uint64_t fileTime);
// The minute field of a FILETIME taken as a local point in time; 0 when it
// cannot be converted.
int32_t FileTimeLocalMinute(uint64_t fileTime);

}  // namespace lorvane::documents
