/*
 * Fills a summary-information record from the two .docx properties parts. Each part is parsed into
 * an XML tree with an item cap; core fields are looked up under the first cp:coreProperties
 * element and extended ones under the first Properties element. Texts come out as Windows-1252
 * strings, and counts go through a strict decimal reader that yields 0 on anything odd. The core
 * part is read before the app part, and a part whose reading throws is passed over while the other
 * is still read.
 */
#include "documents/readers/docxproperties.h"

#include <climits>

#include "documents/xml/xmltree.h"
#include "platform/text/cp1252.h"

namespace lorvane::documents {
namespace {

// A properties part holds a few dozen items; more is not a properties part.
constexpr size_t kMaxPropertyItems = 100'000;

// The text of the first item named `name` below `start` (caseless), in
// Windows-1252; empty when there is none.
std::string TextOf(TLVXMLEngine& engine, TLVXMLItem* start, const char* name) {
    const TLVXMLItem* item = engine.FindItem(start, name);
    return item == nullptr ? std::string() : platform::WideToAnsi(item->GetDecodedValue());
}

// A decimal count; 0 when empty, not a number or out of range.
int32_t CountOf(TLVXMLEngine& engine, TLVXMLItem* start, const char* name) {
    const std::string text = TextOf(engine, start, name);
    // Leading blanks, tabs, CR and LF are skipped, but trailing ones are not, so "12 " gives 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    // At most one sign is taken; a minus is applied only after all the digits are read.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // A text holding only blanks or a sign gives 0.
    if (i >= text.size()) return 0;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        v = v * 10 + (text[i] - '0');
        // The magnitude may reach INT32_MAX + 1 so that "-2147483648" still fits; anything larger
        // returns here before long long could overflow, e.g. "2147483649" gives 0.
        if (v > static_cast<long long>(INT32_MAX) + 1) return 0;
    }
    if (negative) v = -v;
    // This rejects "2147483648" without a minus sign, which the loop let through.
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

void FillFromPart(const std::string& xml, TLVWordSummaryInformation& info) {
    TLVXMLEngine engine;
    // The cap bounds the tree that a part which is not really a properties part could build.
    engine.MaxItems = kMaxPropertyItems;
    engine.LoadFromBytes(xml);
    // The search starts at the root, so the first such element is found at any depth; a part
    // lacking it sets none of these fields.
    if (TLVXMLItem* c = engine.FindItem(nullptr, "cp:coreProperties")) {
        info.Title = TextOf(engine, c, "dc:title");
        info.Subject = TextOf(engine, c, "dc:subject");
        info.Author = TextOf(engine, c, "dc:creator");
        info.Keywords = TextOf(engine, c, "cp:keywords");
        info.Comments = TextOf(engine, c, "dc:description");
        info.LastAuthor = TextOf(engine, c, "cp:lastModifiedBy");
        info.RevNumber = TextOf(engine, c, "cp:revision");
        info.Category = TextOf(engine, c, "cp:category");
        info.Created = XmlDateToDateTime(TextOf(engine, c, "dcterms:created"));
        info.LastSaved = XmlDateToDateTime(TextOf(engine, c, "dcterms:modified"));
    }
    if (TLVXMLItem* p = engine.FindItem(nullptr, "Properties")) {
        info.Template = TextOf(engine, p, "Template");
        info.EditTime = CountOf(engine, p, "TotalTime");
        info.PageCount = CountOf(engine, p, "Pages");
        info.WordCount = CountOf(engine, p, "Words");
        info.CharCount = CountOf(engine, p, "Characters");
        info.AppName = TextOf(engine, p, "Application");
        info.LineCount = CountOf(engine, p, "Lines");
        info.ParagraphCount = CountOf(engine, p, "Paragraphs");
        info.Manager = TextOf(engine, p, "Manager");
        info.Company = TextOf(engine, p, "Company");
        info.CharCount2 = CountOf(engine, p, "CharactersWithSpaces");
    }
}

}  // namespace

void FillDocxProperties(TZipArchive& zip, TLVWordSummaryInformation& info) {
    // Both parts write into the same record, and each is tried on its own, so an exception from
    // one keeps the fields the other sets.
    for (const char* part : {"docProps/core.xml", "docProps/app.xml"}) {
        try {
            FillFromPart(zip.GetDataByName(part), info);
        } catch (const std::exception&) {
            // A damaged properties part is passed over.
        }
    }
}

}  // namespace lorvane::documents
