/*
 * Reads a .docx: it checks the ZIP signature, loads the container, turns the main document part
 * and four secondary parts into lines, then fills the properties. ParseDocxPart walks a part as a
 * stream of XML events. Each element is classified by namespace URI, or by its written name where
 * the prefix is unbound, and pushed on a stack of open kinds. These kinds drive a LineCollector:
 * paragraphs open and close lines, text elements admit character data, tabs and breaks append
 * characters, and mc:Fallback subtrees are skipped by a depth count. Reading stops early once the
 * collector or the document's text is full.
 */
#include "documents/readers/docxreader.h"

#include <fstream>
#include <vector>

#include "documents/base/documenterror.h"
#include "documents/readers/documentfile.h"
#include "documents/readers/docxproperties.h"
#include "documents/readers/linecollector.h"
#include "documents/xml/xmlnamespaces.h"
#include "documents/xml/xmlreader.h"
#include "documents/zip/ziparchive.h"
#include "platform/files/regularfile.h"

namespace lorvane::documents {
namespace {

// WordprocessingML in its transitional and its Strict namespace, and the
// equations and alternative content inside it. Elements are known by
// namespace, whatever prefix a writer chose: DrawingML's own paragraphs
// and texts (a:p, a:t) are not document text.
constexpr std::string_view kWordNamespaces[] = {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                                                "http://purl.oclc.org/ooxml/wordprocessingml/main"};
constexpr std::string_view kMathNamespaces[] = {"http://schemas.openxmlformats.org/officeDocument/2006/math",
                                                "http://purl.oclc.org/ooxml/officeDocument/math"};
constexpr std::string_view kCompatibilityNamespace = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Only these kinds affect the lines; every other element is Other and is kept on the stack just so
// that ends pair up with their starts.
enum class DocxElement { Other, Paragraph, Text, Tab, TabStops, Break, Fallback };

// Each vocabulary has exactly two URIs, transitional and Strict, hence the fixed array size of 2.
bool IsOneOf(std::string_view uri, const std::string_view (&uris)[2]) { return uri == uris[0] || uri == uris[1]; }

// A part whose writer never declared its prefixes is still read, by the
// names such parts write.
DocxElement ClassifyUndeclaredElement(std::string_view qualifiedName) {
    // Only these exact spellings are known; any other prefix that is bound to nothing gives Other.
    if (qualifiedName == "w:p") return DocxElement::Paragraph;
    if (qualifiedName == "w:t" || qualifiedName == "m:t") return DocxElement::Text;
    if (qualifiedName == "w:tab") return DocxElement::Tab;
    if (qualifiedName == "w:tabs") return DocxElement::TabStops;
    if (qualifiedName == "w:br" || qualifiedName == "w:cr") return DocxElement::Break;
    if (qualifiedName == "mc:Fallback") return DocxElement::Fallback;
    return DocxElement::Other;
}

DocxElement ClassifyDocxElement(std::string_view uri, std::string_view qualifiedName) {
    // An empty URI is taken as a prefix bound to nothing, so the name is matched as written.
    if (uri.empty()) return ClassifyUndeclaredElement(qualifiedName);
    // Once the namespace is known only the local part is compared, so x:p in the Word namespace is
    // a paragraph while a:p in DrawingML is not.
    const std::string_view name = XmlNamespaces::LocalName(qualifiedName);
    if (IsOneOf(uri, kWordNamespaces)) {
        if (name == "p") return DocxElement::Paragraph;
        if (name == "t") return DocxElement::Text;
        if (name == "tab") return DocxElement::Tab;
        if (name == "tabs") return DocxElement::TabStops;
        if (name == "br" || name == "cr") return DocxElement::Break;
    } else if (IsOneOf(uri, kMathNamespaces)) {
        if (name == "t") return DocxElement::Text;
    } else if (uri == kCompatibilityNamespace && name == "Fallback") {
        return DocxElement::Fallback;
    }
    return DocxElement::Other;
}

}  // namespace

bool IsDocxFile(const std::string& fileName) {
    std::ifstream f;
    char head[4] = {};
    // Four bytes are read; a file shorter than that fails the read and is not taken as a .docx.
    return platform::OpenRegularFileStream(fileName, f) && f.read(head, sizeof head) &&
           std::string_view(head, 4) == std::string_view("PK\x03\x04", 4);
}

void TMSWordXDocument::LoadFromFile(const std::string& fileName) {
    TMSWBaseDocument::LoadFromFile(fileName);
    // The signature is checked after the base step and before the file is opened for parsing.
    if (!IsDocxFile(fileName)) throw EDocumentError(FormatErrorText(kNotWordDocument, fileName));
    std::ifstream stream;
    OpenDocumentFile(fileName, stream);
    ParseStream(stream);
}

void TMSWordXDocument::ParseStream(std::istream& stream) {
    TMSWBaseDocument::ParseStream(stream);  // clears, the extra lists included
    TZipArchive zip;
    // The container must be loaded before any part can be looked up by name.
    LoadDocumentContainer(*this, stream, zip);
    if (HasParseItem(wpiText)) {
        // The main part is read outside any try block, so an exception from reading document.xml
        // leaves ParseStream.
        ParseDocxPart(zip.GetDataByName("word/document.xml"), Lines);
        // Nothing reads the secondary parts: a damaged one costs its own
        // text only, never the load.
        const std::pair<const char*, TWideStrings*> secondary[] = {{"word/endnotes.xml", &Endnotes},
                                                                   {"word/footnotes.xml", &Footnotes},
                                                                   {"word/header1.xml", &Headers},
                                                                   {"word/footer1.xml", &Footers}};
        // The parts are read in this order, and TextFull is checked before each one, so no further
        // part is read once the text limit is reached.
        for (const auto& [name, list] : secondary) {
            if (TextFull()) break;
            try {
                // Each secondary part gets its own header and footer lines from ParseDocxPart,
                // just as the main part does.
                ParseDocxPart(zip.GetDataByName(name), *list);
            } catch (const std::exception&) {
            }
        }
    }
    // The properties are filled after the text parts and do not depend on whether text was
    // requested.
    if (HasParseItem(wpiSummaryInformation)) FillDocxProperties(zip, SummaryInformation);
}

void TMSWordXDocument::ParseDocxPart(std::string_view xml, TWideStrings& list) {
    // Header and footer lines frame the lines of each part and are added only when they are
    // non-empty.
    const std::u16string header = GetTextHeader();
    if (!header.empty()) AddText(header, list);

    // Each finished line goes to AddText for this list, and the collector is bounded by TextRoom()
    // as taken at this point; its Full ends the loop below.
    LineCollector lines([&](std::u16string&& line) { AddText(line, list); }, TextRoom());
    XmlReader reader(xml);
    XmlNamespaces namespaces;
    std::vector<DocxElement> open;  // the kinds of the open elements
    int textDepth = 0;              // open text elements
    int skipDepth = 0;              // open elements inside an mc:Fallback
    // Full is checked before each Next, so the loop stops without reading further once the
    // collector has no room left.
    for (XmlEvent e; !lines.Full() && (e = reader.Next()) != XmlEvent::EndOfDocument;) {
        switch (e) {
            case XmlEvent::StartElement: {
                // Enter runs before the lookup so that any declarations on this element apply to
                // its own name.
                namespaces.Enter(reader);
                const DocxElement kind = ClassifyDocxElement(namespaces.Uri(reader.Name()), reader.Name());
                // The parent is read before the push; a w:tab directly under w:tabs is a tab stop,
                // not a TAB character.
                const DocxElement parent = open.empty() ? DocxElement::Other : open.back();
                // Every start is pushed, including those in skipped content, so that each end pops
                // its own kind.
                open.push_back(kind);
                // Inside a Fallback nothing is acted on. The count follows nesting: the Fallback
                // start sets 1, a child start makes 2, its end 1, and the Fallback's own end
                // brings it back to 0.
                if (skipDepth > 0) {
                    ++skipDepth;
                    break;
                }
                switch (kind) {
                    case DocxElement::Paragraph: lines.Open(); break;
                    case DocxElement::Text: ++textDepth; break;
                    case DocxElement::Tab:
                        if (parent != DocxElement::TabStops) lines.Append(u"\t");
                        break;
                    // A line break becomes a blank rather than a new line, so the paragraph stays
                    // on one line.
                    case DocxElement::Break: lines.Append(u" "); break;
                    case DocxElement::Fallback: skipDepth = 1; break;
                    case DocxElement::TabStops:
                    case DocxElement::Other: break;
                }
                break;
            }
            case XmlEvent::EndElement: {
                // Leave pairs with the Enter done at each start, including starts in skipped
                // content.
                namespaces.Leave();
                // An end that arrives with an empty stack is treated as Other.
                const DocxElement kind = open.empty() ? DocxElement::Other : open.back();
                if (!open.empty()) open.pop_back();
                if (skipDepth > 0) {
                    --skipDepth;
                    break;
                }
                // Passing false means a paragraph that collected no text gives no line.
                if (kind == DocxElement::Paragraph) lines.Close(false);
                else if (kind == DocxElement::Text && textDepth > 0) --textDepth;
                break;
            }
            case XmlEvent::Text:
                // Character data counts only while a w:t or m:t is open and no Fallback is being
                // skipped; the reader is passed so the collector takes the text from it.
                if (skipDepth == 0 && textDepth > 0) lines.Append(reader);
                break;
            case XmlEvent::Comment:
            case XmlEvent::EndOfDocument: break;
        }
    }
    // Finish is called whether the loop ended at the document's end or stopped early because the
    // collector was full.
    lines.Finish();

    const std::u16string footer = GetTextFooter();
    // The footer is added after Finish, so it follows the part's last line.
    if (!footer.empty()) AddText(footer, list);
}

}  // namespace lorvane::documents
