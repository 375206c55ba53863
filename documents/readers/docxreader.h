// The .docx reader: one line per paragraph with text, from the main
// document part; the endnote, footnote, first header and first footer parts
// go to their lists, the properties to SummaryInformation.
//
// Elements are known by namespace (WordprocessingML, transitional or
// Strict), not by prefix; where a prefix is bound to nothing, by the name
// as written (w:p, w:t, m:t, mc:Fallback ...).
// Line rules: a paragraph's line holds the text of all its w:t and m:t
// elements at any depth, a TAB for each w:tab (except the tab stops under
// w:tabs) and a blank for each line break; a paragraph nested in it (a
// text box) gives its own line after it, while the outer line keeps all of
// its own text. Alternative content is read once: mc:Fallback is skipped.
// The parts are read as a stream of elements, so a document's size costs
// no tree.
#pragma once

#include <string>
#include <string_view>

#include "documents/base/customword.h"

namespace lorvane::documents {

class TMSWordXDocument : public TMSCustomWordDocument {
public:
    void LoadFromFile(const std::string& fileName) override;
    void ParseStream(std::istream& stream) override;

    // Appends the lines of one WordprocessingML part to `list`.
    void ParseDocxPart(std::string_view xml, TWideStrings& list);
};

// True when the file starts with a ZIP local-header signature.
bool IsDocxFile(const std::string& fileName);

}  // namespace lorvane::documents
