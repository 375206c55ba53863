// The .odt reader: the body text of content.xml, one line per paragraph or
// heading.
//
// Line rules: a paragraph's (text:p) or heading's (text:h) line holds all
// its inline text, spans and links included: text:s gives text:c blanks
// (default 1), text:tab a TAB, text:line-break a blank. Paragraphs nested
// in a paragraph (note bodies, text boxes, annotations) give their own
// lines after the enclosing one; note citations, annotation authors and
// dates are not paragraph text. Empty paragraphs give empty lines; every
// table cell, table row and drawing page is followed by an empty line; an
// image gives a line holding its link. The text is framed by the text
// header and footer lines, which are empty for plain text.
#pragma once

#include <string>
#include <string_view>

#include "documents/base/mswbase.h"
#include "documents/base/summaryinfo.h"

namespace lorvane::documents {

class TCustomOpenOfficeDocument : public TMSWBaseDocument {
public:
    // Never filled by this reader.
    TLVWordSummaryInformation SummaryInformation;

    void LoadFromFile(const std::string& fileName) override;
    void ParseStream(std::istream& stream) override;

    // Appends the lines of a content part to `list`.
    void ParseOdtContent(std::string_view xml, TWideStrings& list);

protected:
    std::string bodyName_ = "office:body";
    std::string textName_ = "office:text";
};

class TOpenOfficeTextDocument : public TCustomOpenOfficeDocument {};

// Most blanks one text:s gives, whatever its count says.
inline constexpr int kMaxSpaceRun = 1024;

}  // namespace lorvane::documents
