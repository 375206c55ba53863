/*
 * Reads the body text of an OpenDocument package. ParseStream puts the text header line before the
 * lines of content.xml and the footer line after them. ParseOdtContent skips every event until the
 * first text element inside the body, then feeds paragraphs, blanks, tabs and image links into a
 * LineCollector whose sink appends to the list. A stack of flags, one per open element, decides
 * whether text belongs to the innermost paragraph. Reading stops when the text element or body
 * ends, or when the collector's room is used up.
 */
#include "documents/readers/odtreader.h"

#include <fstream>

#include "documents/readers/documentfile.h"
#include "documents/readers/linecollector.h"
#include "documents/xml/xmlreader.h"
#include "documents/xml/xmltree.h"
#include "documents/zip/ziparchive.h"

namespace lorvane::documents {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Elements whose own text is not text of the paragraph they sit in: the
// text of paragraphs inside them still counts, as their own lines. Inline
// elements of other vocabularies (content controls, field marks) hold
// paragraph text like a span.
bool HidesParagraphText(std::string_view name) {
    // Prefix matches cover whole vocabularies. For example "draw:frame" hides, so a text box's own
    // characters don't join the paragraph, while a text:p inside it still opens a line.
    if (name == "office:annotation" || StartsWith(name, "draw:") || StartsWith(name, "dc:") ||
        StartsWith(name, "svg:") || StartsWith(name, "meta:"))
        return true;
    return name == "text:note" || name == "text:note-citation" || name == "text:note-body" ||
           StartsWith(name, "text:list") || name == "text:section" || StartsWith(name, "text:index") ||
           StartsWith(name, "text:table-of-content");
}

// Parses text:c as a decimal count. An absent attribute or any non-digit gives 1, and a value over
// kMaxSpaceRun is clamped after each digit, so n never overflows: "5000" reaches 5000 > 1024 and
// gives 1024.
int SpaceCount(const XmlReader& reader) {
    bool found = false;
    const std::u16string c = reader.AttributeValue("text:c", &found);
    if (!found) return 1;
    long long n = 0;
    for (const char16_t ch : c) {
        if (ch < u'0' || ch > u'9') return 1;
        n = n * 10 + (ch - u'0');
        if (n > kMaxSpaceRun) return kMaxSpaceRun;
    }
    return static_cast<int>(n);
}

}  // namespace

void TCustomOpenOfficeDocument::LoadFromFile(const std::string& fileName) {
    // The base class's load runs before the file is opened as a stream and parsed.
    TMSWBaseDocument::LoadFromFile(fileName);
    std::ifstream stream;
    OpenDocumentFile(fileName, stream);
    ParseStream(stream);
}

void TCustomOpenOfficeDocument::ParseStream(std::istream& stream) {
    TMSWBaseDocument::ParseStream(stream);
    // Header, body and footer lines are appended in this order, each only when text parsing is
    // asked for.
    if (HasParseItem(wpiText)) AddText(GetTextHeader(), Lines);
    TZipArchive zip;
    LoadDocumentContainer(*this, stream, zip);
    if (HasParseItem(wpiText)) ParseOdtContent(zip.GetDataByName("content.xml"), Lines);
    if (HasParseItem(wpiText)) AddText(GetTextFooter(), Lines);
}

void TCustomOpenOfficeDocument::ParseOdtContent(std::string_view xml, TWideStrings& list) {
    // TextRoom() bounds the total characters taken; the sink appends each finished line to `list`
    // in order.
    LineCollector lines([&](std::u16string&& line) { AddText(line, list); }, TextRoom());
    XmlReader reader(xml);
    // The first text element inside the first body is read; `bodyDepth`
    // and `textDepth` are the depths at which they are open (0: not yet).
    size_t bodyDepth = 0;
    size_t textDepth = 0;
    bool done = false;
    // Per open element inside the text: does text there belong to the
    // innermost paragraph?
    std::vector<bool> paragraphText;
    // The loop stops when the body or text element ends, when the room is full, or at the end of
    // the document. Finish below still flushes what is open.
    for (XmlEvent e; !done && !lines.Full() && (e = reader.Next()) != XmlEvent::EndOfDocument;) {
        const std::string_view name = reader.Name();
        if (textDepth == 0) {
            if (e == XmlEvent::StartElement) {
                // Depths are those the reader reports at the start events; the end checks below
                // compare against them.
                if (bodyDepth == 0 && XmlCompareName(false, name, bodyName_)) bodyDepth = reader.Depth();
                else if (bodyDepth != 0 && XmlCompareName(false, name, textName_)) textDepth = reader.Depth();
            } else if (e == XmlEvent::EndElement && bodyDepth != 0 && reader.Depth() < bodyDepth) {
                done = true;  // the body ended without a text element
            }
            continue;
        }
        switch (e) {
            case XmlEvent::StartElement: {
                // Computed before this element pushes its own flag: would text here go into the
                // innermost paragraph?
                const bool inParagraph = lines.InElement() && !paragraphText.empty() && paragraphText.back();
                if (name == "text:p" || name == "text:h") {
                    lines.Open();
                    // A paragraph always counts its text, even inside a hiding element, so a note
                    // body's paragraph gives a line of its own.
                    paragraphText.push_back(true);
                    break;
                }
                // Other elements inherit the flag unless they hide text. Each start pushes one
                // flag, which the pop at its end removes.
                paragraphText.push_back(inParagraph && !HidesParagraphText(name));
                if (name == "draw:image") {
                    bool found = false;
                    std::u16string href = reader.AttributeValue("xlink:href", &found);
                    // The link is placed after the lines already placed; outside any paragraph it
                    // goes to the list at once.
                    if (found) lines.AddLine(std::move(href));
                } else if (paragraphText.back()) {
                    if (name == "text:s") lines.Append(static_cast<size_t>(SpaceCount(reader)), u' ');
                    else if (name == "text:tab") lines.Append(u"\t");
                    else if (name == "text:line-break") lines.Append(u" ");
                }
                break;
            }
            case XmlEvent::EndElement:
                // An end above the text element's depth means the text element has closed.
                if (reader.Depth() < textDepth) {
                    done = true;
                    break;
                }
                if (!paragraphText.empty()) paragraphText.pop_back();
                // Close(true) keeps an empty paragraph as an empty line.
                if (name == "text:p" || name == "text:h") lines.Close(true);
                else if (name == "table:table-cell" || name == "table:table-row" || name == "draw:page")
                    lines.AddLine({});
                break;
            case XmlEvent::Text:
                // Text directly in the text element, or under a hiding element, has a false flag
                // or no open paragraph, and is dropped.
                if (lines.InElement() && !paragraphText.empty() && paragraphText.back()) lines.Append(reader);
                break;
            case XmlEvent::Comment:
            case XmlEvent::EndOfDocument: break;
        }
    }
    // Closes paragraphs left open when reading stopped early, then flushes loose text.
    lines.Finish();
}

}  // namespace lorvane::documents
