/*
 * Reads an EPUB. container.xml is parsed into a tree to find the package documents. Each package
 * supplies metadata for the summary record and a manifest of XHTML chapters, and the body of each
 * chapter is streamed through an XmlReader into a LineCollector. One set of member names is shared
 * by ReadEpubContainer and ReadEpubPackage, so a package or chapter reached twice is read only
 * once. Reading stops between packages and chapters once TextFull reports the limit, and inside a
 * chapter once the collector is full.
 */
#include "documents/readers/epubreader.h"

#include <fstream>
#include <set>

#include "documents/readers/documentfile.h"
#include "documents/readers/epubpath.h"
#include "documents/readers/linecollector.h"
#include "documents/xml/xmlreader.h"
#include "documents/xml/xmltree.h"
#include "documents/zip/ziparchive.h"
#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

// A container or package document lists a few thousand items at most.
constexpr size_t kMaxPackageItems = 500'000;

// These are the elements that open a line of their own in the collector; h1 to h6 are matched by
// their shape, 'h' followed by one digit.
bool GivesLine(std::string_view name) {
    return name == "p" || name == "li" || name == "td" || name == "th" ||
           (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6');
}

// Elements whose start or end separates loose text into lines.
bool IsBlock(std::string_view name) {
    static constexpr std::string_view kBlocks[] = {
        "div",   "blockquote", "pre",    "dl",    "dt",      "dd",     "ul",         "ol",      "table",
        "tr",    "thead",      "tbody",  "tfoot", "caption", "figure", "figcaption", "section", "article",
        "aside", "header",     "footer", "nav",   "address", "hr",     "main",       "body"};
    for (const auto& b : kBlocks)
        if (name == b) return true;
    return false;
}

// Runs of white space as one blank, without blanks at the ends.
std::u16string Collapse(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const char16_t c : text) {
        if (IsXmlSpace(c)) {
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += u' ';
        pendingBlank = false;
        out += c;
    }
    return out;
}

constexpr std::string_view kContainerNamespace = "urn:oasis:names:tc:opendocument:xmlns:container";
constexpr std::string_view kOpfNamespace = "http://www.idpf.org/2007/opf";
constexpr std::string_view kDcNamespace = "http://purl.org/dc/elements/1.1/";

// The elements of one vocabulary in one part: matched by namespace and
// local name, not by the prefix their writer chose. A part that has no
// element of the namespace at all (an OEBPS 1 package, a URI written with a
// trailing slash) is read by local name, whatever its namespace; one that
// declares no namespace for them, by the name such parts write
// (`undeclaredName`). Letter case is not compared.
class Vocabulary {
public:
    // byLocalName_ is fixed at construction by searching the whole tree for any element in the
    // namespace; when none is found, local names alone decide.
    Vocabulary(TLVXMLEngine& engine, std::string_view ns)
        : ns_(ns), byLocalName_(engine.FindItemIf(nullptr, [ns](const TLVXMLItem& item) {
              return item.IsElement() && item.NamespaceUri == ns;
          }) == nullptr) {}

    bool Is(const TLVXMLItem& item, std::string_view localName, std::string_view undeclaredName) const {
        if (!item.IsElement()) return false;
        // An element with no namespace is compared by its whole tag, prefix included, so an
        // unbound "dc:title" matches through undeclaredName.
        if (item.NamespaceUri.empty()) return XmlCompareName(false, item.TagName, undeclaredName);
        // Otherwise the namespace must match, unless the part has no element of it at all; then an
        // element in any namespace with the right local name matches.
        return (byLocalName_ || item.NamespaceUri == ns_) && XmlCompareName(false, item.LocalName(), localName);
    }
    // This overload is for vocabularies whose undeclared elements carry no prefix, so one name
    // serves for both cases.
    bool Is(const TLVXMLItem& item, std::string_view localName) const { return Is(item, localName, localName); }

private:
    std::string_view ns_;
    bool byLocalName_;
};

// The value of the attribute `name` of `item` (caseless, found from the
// item in pre-order), in Windows-1252.
std::string EpubAttribute(TLVXMLEngine& engine, TLVXMLItem* item, const char* name) {
    const TLVXMLItem* found = engine.FindItem(item, name);
    return found == nullptr ? std::string() : platform::WideToAnsi(found->GetDecodedValue());
}

// Does the same lookup as EpubAttribute but keeps the UTF-16 value, so paths can be turned into
// UTF-8 without passing through Windows-1252.
std::u16string Utf8Attribute(TLVXMLEngine& engine, TLVXMLItem* item, const char* name) {
    const TLVXMLItem* found = engine.FindItem(item, name);
    return found == nullptr ? std::u16string() : found->GetDecodedValue();
}

}  // namespace

void TLVWEPub::Clear() {
    TMSWBaseDocument::Clear();
    SummaryInformation.Clear();
}

void TLVWEPub::LoadFromFile(const std::string& fileName) {
    TMSWBaseDocument::LoadFromFile(fileName);
    std::ifstream stream;
    OpenDocumentFile(fileName, stream);
    ParseStream(stream);
}

void TLVWEPub::ParseStream(std::istream& stream) {
    TMSWBaseDocument::ParseStream(stream);
    // The header goes in before the container is read and the footer after the last chapter, so
    // one pair of lines frames the whole book.
    if (HasParseItem(wpiText)) AddText(GetTextHeader(), Lines);
    TZipArchive zip;
    LoadDocumentContainer(*this, stream, zip);
    ReadEpubContainer(zip);
    if (HasParseItem(wpiText)) AddText(GetTextFooter(), Lines);
}

void TLVWEPub::ReadEpubContainer(TZipArchive& zip) {
    TLVXMLEngine engine;
    engine.MaxItems = kMaxPackageItems;
    // container.xml is the only fixed entry point; every other member is reached from the rootfile
    // paths it lists.
    engine.LoadFromBytes(zip.GetDataByName("META-INF/container.xml"));
    const Vocabulary container(engine, kContainerNamespace);
    TLVXMLItem* rootfiles =
        engine.FindItemIf(nullptr, [&](const TLVXMLItem& item) { return container.Is(item, "rootfiles"); });
    // Without a rootfiles element there is nothing to read, and no error is raised.
    if (rootfiles == nullptr) return;
    std::vector<std::string> paths;
    // Only the direct element children of rootfiles are taken, in document order.
    for (const auto& item : rootfiles->Items) {
        if (!item->IsElement()) continue;
        const std::u16string path = Utf8Attribute(engine, item.get(), "full-path");
        // The full-path is resolved from the container root with an empty folder, so
        // "./OEBPS/content.opf" gives "OEBPS/content.opf".
        if (!path.empty()) paths.push_back(ResolveEpubHref("", platform::WideToUtf8(path)));
    }
    // A package or chapter listed twice is read once.
    std::set<std::string> read;
    for (const std::string& path : paths)
        if (!TextFull() && !path.empty() && read.insert(path).second) ReadEpubPackage(zip, path, read);
}

void TLVWEPub::ReadEpubPackage(TZipArchive& zip, const std::string& path, std::set<std::string>& read) {
    // The folder keeps its trailing slash, e.g. "OEBPS/content.opf" gives "OEBPS/", which is the
    // form ResolveEpubHref takes; a package at the top level gives an empty folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    TLVXMLEngine engine;
    engine.MaxItems = kMaxPackageItems;
    engine.LoadFromBytes(zip.GetDataByName(path));

    // The OPF vocabulary is built outside the metadata branch because the manifest lookup below
    // needs it too.
    const Vocabulary opf(engine, kOpfNamespace);
    if (HasParseItem(wpiSummaryInformation)) {
        // Dublin Core elements with no namespace still match when they are written as "dc:title"
        // and so on, through the undeclared name built in isDc.
        const Vocabulary dc(engine, kDcNamespace);
        const auto isDc = [&dc](const TLVXMLItem& item, std::string_view localName) {
            return dc.Is(item, localName, "dc:" + std::string(localName));
        };
        if (TLVXMLItem* metadata =
                engine.FindItemIf(nullptr, [&](const TLVXMLItem& item) { return opf.Is(item, "metadata"); })) {
            // Only the direct children of the first metadata element are examined.
            for (const auto& item : metadata->Items) {
                if (!item->IsElement()) continue;
                const std::string text = platform::WideToAnsi(item->GetDecodedValue());
                // Several values of one kind run together, as the
                // properties have one field each.
                if (isDc(*item, "title")) SummaryInformation.Title += text;
                else if (isDc(*item, "subject")) SummaryInformation.Subject += text;
                else if (isDc(*item, "publisher") || isDc(*item, "creator")) SummaryInformation.Author += text;
                else if (isDc(*item, "description")) SummaryInformation.Comments += text;
                else if (opf.Is(*item, "meta")) {
                    // Only a meta whose name attribute is calibre:timestamp, compared caselessly,
                    // sets Created from its content attribute; a later such meta overwrites an
                    // earlier one.
                    const TLVXMLItem* metaName = item->Attribute("name");
                    if (metaName != nullptr &&
                        XmlCompareName(false, platform::WideToAnsi(metaName->Value), "calibre:timestamp"))
                        SummaryInformation.Created = XmlDateToDateTime(EpubAttribute(engine, item.get(), "content"));
                }
            }
        }
    }

    // The metadata is read even when no text is wanted, while the manifest is read only for text.
    if (!HasParseItem(wpiText)) return;
    TLVXMLItem* manifest = engine.FindItemIf(nullptr, [&](const TLVXMLItem& item) { return opf.Is(item, "manifest"); });
    if (manifest == nullptr) return;
    std::vector<std::string> chapters;
    for (const auto& item : manifest->Items) {
        if (!opf.Is(*item, "item")) continue;
        // Only items declared as application/xhtml+xml become chapters; images, style sheets and
        // other media types are passed over.
        if (!XmlCompareName(false, EpubAttribute(engine, item.get(), "media-type"), "application/xhtml+xml")) continue;
        const std::string href = platform::WideToUtf8(Utf8Attribute(engine, item.get(), "href"));
        const std::string member = ResolveEpubHref(folder, href);
        // A chapter already read through an earlier package, or listed twice in this manifest, is
        // dropped here, before any reading.
        if (!member.empty() && read.insert(member).second) chapters.push_back(member);
    }
    for (const std::string& chapter : chapters)
        if (!TextFull()) ParseEpubChapter(zip.GetDataByName(chapter));
}

void TLVWEPub::ParseEpubChapter(std::string_view xhtml) {
    LineCollector lines([&](std::u16string&& line) { AddText(line, Lines); }, TextRoom());
    XmlReader reader(xhtml, XmlEntitySet::Html);
    size_t bodyDepth = 0;  // depth of the open body; 0 before it
    int hiddenDepth = 0;   // open script and style elements
    // Whether each open line-giving element gives a line also when empty.
    std::vector<bool> keepEmpty;
    // Collapsing before Close means an element holding only white space counts as empty when its
    // keepEmpty flag is applied.
    const auto close = [&]() {
        std::u16string& text = lines.Text();
        text = Collapse(text);
        lines.Close(keepEmpty.back());
        keepEmpty.pop_back();
    };
    // Loose text is written out only outside every line-giving element; inside one, the text
    // belongs to that element's line.
    const auto flushLoose = [&]() {
        if (lines.InElement()) return;
        lines.Text() = Collapse(lines.Text());
        lines.FlushLooseText();
    };
    for (XmlEvent e; !lines.Full() && (e = reader.Next()) != XmlEvent::EndOfDocument;) {
        const std::string_view name = reader.Name();
        // Everything before the body start, the head included, is skipped; bodyDepth records the
        // reader's depth at that start.
        if (bodyDepth == 0) {
            if (e == XmlEvent::StartElement && XmlCompareName(false, name, "body")) bodyDepth = reader.Depth();
            continue;
        }
        if (e == XmlEvent::EndElement && reader.Depth() < bodyDepth) break;  // the body ended
        switch (e) {
            case XmlEvent::StartElement:
                // Once inside script or style, every nested start is counted too, so hiddenDepth
                // returns to 0 only at the hidden element's own end.
                if (hiddenDepth > 0 || name == "script" || name == "style") {
                    ++hiddenDepth;
                } else if (GivesLine(name)) {
                    flushLoose();
                    lines.Open();
                    // Only p keeps a line when it is empty; a heading, li, td or th with no text
                    // gives no line.
                    keepEmpty.push_back(name == "p");
                } else if (name == "br") {
                    // The blank is appended to the current text and is later merged by Collapse
                    // with any white space next to it.
                    lines.Append(u" ");
                } else if (name == "empty-line") {
                    flushLoose();
                    // Loose text is flushed first, so the CR LF line comes after it.
                    lines.AddLine(u"\r\n");
                } else if (IsBlock(name)) {
                    flushLoose();
                }
                break;
            case XmlEvent::EndElement:
                if (hiddenDepth > 0) {
                    --hiddenDepth;
                } else if (GivesLine(name) && !keepEmpty.empty()) {
                    close();
                } else if (name == "section") {
                    flushLoose();
                    lines.AddLine({});
                } else if (IsBlock(name)) {
                    flushLoose();
                }
                break;
            case XmlEvent::Text:
                // Text anywhere in the body outside script and style is appended; the collector
                // puts it in the open line or holds it as loose text.
                if (hiddenDepth == 0) lines.Append(reader);
                break;
            case XmlEvent::Comment:
            case XmlEvent::EndOfDocument: break;
        }
    }
    while (!keepEmpty.empty()) close();
    // After the open line-giving elements are closed, innermost first, the remaining loose text is
    // collapsed before Finish.
    lines.Text() = Collapse(lines.Text());
    lines.Finish();
}

}  // namespace lorvane::documents
