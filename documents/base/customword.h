// The common base of the two Word readers (.doc and .docx): the extra text
// lists and the document properties. Nothing in the program reads them;
// filling them never makes a load fail.
#pragma once

#include <string>
#include <vector>

#include "documents/base/mswbase.h"
#include "documents/base/summaryinfo.h"

namespace lorvane::documents {

struct TVBAProjectItem {
    std::string Name;
    std::u16string Source;
};
using TVBAProjectItems = std::vector<TVBAProjectItem>;

class TMSCustomWordDocument : public TMSWBaseDocument {
public:
    TWideStrings Macros;
    TWideStrings Footnotes;
    TWideStrings Headers;
    TWideStrings Footers;
    TWideStrings Annotations;
    TWideStrings Endnotes;
    TWideStrings TextBoxes;
    TLVWordSummaryInformation SummaryInformation;
    // Stays empty: macros are never extracted.
    TVBAProjectItems VBAProjects;

    void SetSummaryInformation(const TLVWordSummaryInformation& value) { SummaryInformation.Assign(value); }

    // The base clearing, then the seven extra lists; the properties stay.
    void Clear() override;
};

}  // namespace lorvane::documents
