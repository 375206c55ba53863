#include "readers/docxreader.h"

#include <fstream>

#include "base/documenterror.h"
#include "files/regularfile.h"
#include "readers/docxproperties.h"
#include "readers/documentfile.h"
#include "readers/linecollector.h"
#include "xml/xmlreader.h"
#include "zip/ziparchive.h"

namespace documents {

bool IsDocxFile(const std::string& fileName) {
    std::ifstream f;
    char head[4] = {};
    return platform::OpenRegularFileStream(fileName, f) && f.read(head, sizeof head) && std::string_view(head, 4) == std::string_view("PK\x03\x04", 4);
}

void TMSWordXDocument::LoadFromFile(const std::string& fileName) {
    TMSWBaseDocument::LoadFromFile(fileName);
    if (!IsDocxFile(fileName)) throw EDocumentError(FormatErrorText(kNotWordDocument, fileName));
    std::ifstream stream;
    OpenDocumentFile(fileName, stream);
    ParseStream(stream);
}

void TMSWordXDocument::ParseStream(std::istream& stream) {
    TMSWBaseDocument::ParseStream(stream);  // clears, the extra lists included
    TZipArchive zip;
    zip.LoadFromStream(stream);
    if (HasParseItem(wpiText)) {
        ParseDocxPart(zip.GetDataByName("word/document.xml"), Lines);
        // Nothing reads the secondary parts: a damaged one costs its own
        // text only, never the load.
        const std::pair<const char*, TWideStrings*> secondary[] = {{"word/endnotes.xml", &Endnotes},
                                                                   {"word/footnotes.xml", &Footnotes},
                                                                   {"word/header1.xml", &Headers},
                                                                   {"word/footer1.xml", &Footers}};
        for (const auto& [name, list] : secondary) {
            if (TextFull()) break;
            try {
                ParseDocxPart(zip.GetDataByName(name), *list);
            } catch (const std::exception&) {
            }
        }
    }
    if (HasParseItem(wpiSummaryInformation)) FillDocxProperties(zip, SummaryInformation);
}

void TMSWordXDocument::ParseDocxPart(std::string_view xml, TWideStrings& list) {
    const std::u16string header = GetTextHeader();
    if (!header.empty()) AddText(header, list);

    LineCollector lines([&](std::u16string&& line) { AddText(line, list); }, TextRoom());
    XmlReader reader(xml);
    int textDepth = 0;  // open w:t / m:t elements
    int skipDepth = 0;  // open elements inside an mc:Fallback
    for (XmlEvent e; !lines.Full() && (e = reader.Next()) != XmlEvent::EndOfDocument;) {
        if (skipDepth > 0) {
            if (e == XmlEvent::StartElement) ++skipDepth;
            else if (e == XmlEvent::EndElement) --skipDepth;
            continue;
        }
        const std::string_view name = reader.Name();
        switch (e) {
            case XmlEvent::StartElement: {
                if (name == "w:p") {
                    lines.Open();
                } else if (name == "w:t" || name == "m:t") {
                    ++textDepth;
                } else if (name == "w:tab") {
                    const auto& open = reader.OpenElements();
                    if (open.size() < 2 || open[open.size() - 2] != "w:tabs") lines.Append(u"\t");
                } else if (name == "w:br" || name == "w:cr") {
                    lines.Append(u" ");
                } else if (name == "mc:Fallback") {
                    skipDepth = 1;
                }
                break;
            }
            case XmlEvent::EndElement:
                if (name == "w:p") lines.Close(false);
                else if ((name == "w:t" || name == "m:t") && textDepth > 0) --textDepth;
                break;
            case XmlEvent::Text:
                if (textDepth > 0) lines.Append(reader);
                break;
            case XmlEvent::Comment:
            case XmlEvent::EndOfDocument:
                break;
        }
    }
    lines.Finish();

    const std::u16string footer = GetTextFooter();
    if (!footer.empty()) AddText(footer, list);
}

}  // namespace documents
