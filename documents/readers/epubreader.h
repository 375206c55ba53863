// The EPUB reader: META-INF/container.xml names the package documents, each
// package's manifest the XHTML content documents, read in manifest order.
//
// Line rules in a content document's body: p, h1 to h6, li, td and th give
// lines, each holding its text outside the line-giving elements nested in
// it (whose lines follow it); p gives a line also when empty. Text outside
// them is not lost: it becomes a line of its own at the next block
// boundary. A package or chapter listed more than once is read once. Runs
// of white space become one blank, line ends are trimmed,
// br gives a blank; script and style content is not text. An empty-line
// element gives a line holding CR LF, the end of a section an empty line.
// The HTML 4 named entities are decoded. The text is framed by the text
// header and footer lines, which are empty for plain text.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "documents/base/mswbase.h"
#include "documents/base/summaryinfo.h"

namespace lorvane::documents {

class TZipArchive;
class TLVXMLEngine;
class TLVXMLItem;

class TLVWEPub : public TMSWBaseDocument {
public:
    TLVWordSummaryInformation SummaryInformation;

    // The base clearing, then the properties.
    void Clear() override;
    void LoadFromFile(const std::string& fileName) override;
    void ParseStream(std::istream& stream) override;

    // Appends the lines of one content document's body to Lines.
    void ParseEpubChapter(std::string_view xhtml);

private:
    void ReadEpubContainer(TZipArchive& zip);
    // `read` holds the packages and chapters read so far.
    void ReadEpubPackage(TZipArchive& zip, const std::string& path, std::set<std::string>& read);
};

}  // namespace lorvane::documents
