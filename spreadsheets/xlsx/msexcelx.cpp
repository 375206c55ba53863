#include "xlsx/msexcelx.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>

#include "files/regularfile.h"
#include "model/sheeterror.h"
#include "sheetxml/sheetxmltree.h"
#include "text/cp1252.h"
#include "xlsx/cellref.h"
#include "xlsx/packageparts.h"
#include "xml/xmlreader.h"
#include "zip/ziparchive.h"

namespace sheets {
namespace {

using documents::XmlEvent;
using documents::XmlReader;

std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'\r' || s.front() == u'\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r' || s.back() == u'\n'))
        s.remove_suffix(1);
    return s;
}

// The ASCII bytes of a short trimmed wide text in `buffer`; false when the
// text is empty, too long for the buffer or holds anything else.
template <size_t N>
bool AsciiOf(std::u16string_view s, char (&buffer)[N], size_t& length) {
    s = Trimmed(s);
    if (s.empty() || s.size() >= N) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] > 0x7F) return false;
        buffer[i] = static_cast<char>(s[i]);
    }
    length = s.size();
    return true;
}

// A decimal integer, the whole (trimmed) text; false when it is not one or
// does not fit.
bool ParseInteger(std::u16string_view s, int64_t& out) {
    char a[32];
    size_t n = 0;
    if (!AsciiOf(s, a, n)) return false;
    const char* first = a[0] == '+' ? a + 1 : a;
    const auto [end, ec] = std::from_chars(first, a + n, out);
    return ec == std::errc() && end == a + n;
}

int IntegerOr(std::u16string_view s, int fallback) {
    int64_t v = 0;
    if (!ParseInteger(s, v) || v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<int>(v);
}

// A number written in the C locale, the whole (trimmed) text.
bool ParseNumber(std::u16string_view s, double& out) {
    char a[128];
    size_t n = 0;
    if (!AsciiOf(s, a, n)) return false;
    const char* first = a[0] == '+' ? a + 1 : a;
    const auto [end, ec] = std::from_chars(first, a + n, out);
    return ec == std::errc() && end == a + n && std::isfinite(out);
}

std::u16string AttributeOf(const XmlReader& reader, std::string_view name, bool* found = nullptr) {
    return reader.AttributeValue(name, found);
}

// Reads the text of a string item (a shared string, an inline string): the
// text of every "t" below the element just started, phonetic runs left out.
// Returns at the element's end.
std::u16string ReadStringItem(XmlReader& reader) {
    std::u16string text;
    const size_t itemDepth = reader.Depth();
    size_t phoneticDepth = 0;  // depth of an open phonetic run, 0 when none
    size_t textDepth = 0;      // depth of an open "t", 0 when none
    for (;;) {
        const XmlEvent event = reader.Next();
        if (event == XmlEvent::EndOfDocument) break;
        if (event == XmlEvent::StartElement) {
            const std::string_view name = LocalName(reader.Name());
            if (phoneticDepth == 0 && name == "rPh") phoneticDepth = reader.Depth();
            if (phoneticDepth == 0 && textDepth == 0 && name == "t") textDepth = reader.Depth();
        } else if (event == XmlEvent::EndElement) {
            const size_t depth = reader.Depth() + 1;  // the depth the element had
            if (depth == textDepth) textDepth = 0;
            if (depth == phoneticDepth) phoneticDepth = 0;
            if (depth == itemDepth) break;
        } else if (event == XmlEvent::Text && textDepth != 0) {
            reader.AppendText(text);
        }
    }
    return text;
}

// A relationship target resolved against the workbook's folder, "." and
// ".." segments folded.
std::string ResolvePartName(const std::string& target) {
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : "xl/" + target;
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

bool IsTrue(std::u16string_view v) {
    v = Trimmed(v);
    return v == u"1" || v == u"true";
}

}  // namespace

TMSExcelX::TMSExcelX() { Version = TExcelVersion::evExcel12; }

void TMSExcelX::LoadFromFile(const std::string& fileName) {
    TSpreadSheetFile::LoadFromFile(fileName);
    Version = TExcelVersion::evExcel12;
    std::ifstream in;
    if (!platform::OpenRegularFileStream(fileName, in)) throw ESpreadSheetError("Cannot open file \"" + fileName + "\".");
    LoadFromStream(in);
}

void TMSExcelX::LoadFromStream(std::istream& stream) {
    LoadScope scope(*this);
    TSpreadSheetFile::LoadFromStream(stream);
    SummaryInformation.Clear();
    sharedValues_.clear();
    DateBase = 0;
    AddBuiltInFormats();

    documents::TZipArchive zip;
    zip.LoadFromStream(stream);
    const PackageParts parts(zip);
    ReadProperties(parts, "docProps/app.xml");
    ReadProperties(parts, "docProps/core.xml");
    const std::vector<SheetPart> sheetParts = ReadWorkbook(parts);
    if (SheetNames.Count() == 0) ReadSheetNamesFromTitles(parts);
    if (SheetNames.Count() == 0)
        for (const char16_t* name : {u"Sheet1", u"Sheet2", u"Sheet3"}) SheetNames.Add(name);
    ReadSharedStrings(parts);
    ReadStyles(parts);
    const std::map<std::string, std::string> relations = ReadRelationships(parts);

    for (int i = 0; i < SheetNames.Count(); ++i) {
        bool skip = false;
        OnSheet(*this, SheetNames.Get(i), i, skip);
        if (skip) continue;
        // The sheet's part through its relationship, else by its position.
        std::string partName = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        if (static_cast<size_t>(i) < sheetParts.size()) {
            const auto it = relations.find(sheetParts[static_cast<size_t>(i)].relationId);
            if (it != relations.end() && parts.Has(it->second)) partName = it->second;
        }
        ReadSheet(i, parts.Get(partName));
    }
    sharedValues_.clear();
}

void TMSExcelX::ReadProperties(const PackageParts& parts, const char* partName) {
    TLVXMLEngine engine;
    engine.LoadFromBytes(parts.Get(partName));
    WalkItems(engine.RootItem(), [&](TLVXMLItem& item) {
        SummaryInformation.SetXmlProperty(item.TagName, platform::WideToAnsi(item.Value));
        return true;
    });
}

std::vector<TMSExcelX::SheetPart> TMSExcelX::ReadWorkbook(const PackageParts& package) {
    std::vector<SheetPart> parts;
    TLVXMLEngine engine;
    engine.LoadFromBytes(package.Get("xl/workbook.xml"));
    TLVXMLItem* sheetsItem = nullptr;
    WalkItems(engine.RootItem(), [&](TLVXMLItem& item) {
        if (sheetsItem) return false;
        if (item.IsElement() && LocalName(item.TagName) == "workbookPr") {
            if (const TLVXMLItem* flag = item.Attribute("date1904"); flag && IsTrue(flag->Value)) DateBase = 1462;
        }
        if (item.IsElement() && LocalName(item.TagName) == "sheets") sheetsItem = &item;
        return sheetsItem == nullptr;
    });
    if (!sheetsItem) return parts;
    for (TLVXMLItem* child : sheetsItem->Items) {
        if (SheetNames.Count() >= TSpreadSheets::kMaxSheets) break;
        if (!child->IsElement() || LocalName(child->TagName) != "sheet") continue;
        const TLVXMLItem* name = child->Attribute("name");
        if (!name) continue;  // a sheet without a name is not listed
        SheetPart part;
        part.name = name->Value;
        for (const TLVXMLItem* a : child->Items)
            if (a->Kind == TLVXMLItemKind::ikAttribute && LocalName(a->TagName) == "id" && a->TagName != "id")
                part.relationId = platform::WideToUtf8(a->Value);
        SheetNames.Add(part.name);
        parts.push_back(std::move(part));
    }
    return parts;
}

void TMSExcelX::ReadSheetNamesFromTitles(const PackageParts& parts) {
    TLVXMLEngine engine;
    engine.LoadFromBytes(parts.Get("docProps/app.xml"));
    TLVXMLItem* titles = engine.FindItem(nullptr, "TitlesOfParts");
    if (!titles) return;
    // The titles' vector; its first title names the one sheet this gives.
    for (TLVXMLItem* child : titles->Items) {
        if (child->TagName != "vt:vector" || SheetNames.Count() >= TSpreadSheets::kMaxSheets) continue;
        if (TLVXMLItem* title = engine.FindItem(child, "vt:lpstr")) SheetNames.Add(title->Value);
    }
}

void TMSExcelX::ReadSharedStrings(const PackageParts& parts) {
    const std::string data = parts.Get("xl/sharedStrings.xml");
    XmlReader reader(data);
    size_t tableDepth = 0;
    for (;;) {
        const XmlEvent event = reader.Next();
        if (event == XmlEvent::EndOfDocument) break;
        if (event == XmlEvent::StartElement) {
            const std::string_view name = LocalName(reader.Name());
            if (tableDepth == 0) {
                if (name == "sst") tableDepth = reader.Depth();
            } else if (reader.Depth() == tableDepth + 1 && (name == "si" || name == "sstItem")) {
                // A string without text still takes its index.
                if (SharedStrings.Count() >= kMaxSharedStrings) break;
                SharedStrings.Add(ReadStringItem(reader));
            }
        } else if (event == XmlEvent::EndElement && tableDepth != 0 && reader.Depth() + 1 == tableDepth) {
            break;
        }
    }
}

void TMSExcelX::ReadStyles(const PackageParts& parts) {
    TLVXMLEngine engine;
    engine.LoadFromBytes(parts.Get("xl/styles.xml"));
    const auto upper = [](std::string_view s) {
        std::string out(LocalName(s));
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    };
    const auto integerOf = [&](TLVXMLItem* node, std::string_view name) {
        TLVXMLItem* item = engine.FindItem(node, name);
        return item ? IntegerOr(item->Value, 0) : 0;
    };
    // Each frame: the parent's upper-cased name and the item.
    std::vector<std::pair<std::string, TLVXMLItem*>> pending{{std::string(), &engine.RootItem()}};
    while (!pending.empty()) {
        auto [parent, node] = std::move(pending.back());
        pending.pop_back();
        const std::string name = upper(node->TagName);
        if (parent == "FONTS" && name == "FONT") {
            TSheetFont font;
            if (TLVXMLItem* n = engine.FindItem(node, "name"))
                if (TLVXMLItem* v = engine.FindItem(n, "val")) font.Name = platform::WideToAnsi(v->Value);
            if (TLVXMLItem* sz = engine.FindItem(node, "sz"))
                if (TLVXMLItem* v = engine.FindItem(sz, "val")) font.Size = IntegerOr(v->Value, font.Size);
            if (engine.FindItem(node, "b")) font.Style |= fsBold;
            if (engine.FindItem(node, "i")) font.Style |= fsItalic;
            if (engine.FindItem(node, "underline")) font.Style |= fsUnderline;
            if (engine.FindItem(node, "strike")) font.Style |= fsStrikeOut;
            if (TLVXMLItem* color = engine.FindItem(node, "color"))
                if (TLVXMLItem* v = engine.FindItem(color, "indexed"))
                    font.Color = ColorFromIndex(IntegerOr(v->Value, 0));
            Fonts.push_back(std::move(font));
        } else if ((parent == "FILLS" && name == "FILL") || (parent == "CELLSTYLEXFS" && name == "XF")) {
        } else if (parent == "CELLXFS" && name == "XF") {
            AddFormat(false, std::string(), -1, integerOf(node, "fontId"), integerOf(node, "numFmtId"));
        } else if (parent == "NUMFMTS" && name == "NUMFMT") {
            TLVXMLItem* code = engine.FindItem(node, "formatCode");
            AddFormat(true, code ? platform::WideToAnsi(code->Value) : std::string(), -1, -1,
                      integerOf(node, "numFmtId"));
        } else {
            for (auto it = node->Items.rbegin(); it != node->Items.rend(); ++it) pending.emplace_back(name, *it);
        }
    }
}

std::map<std::string, std::string> TMSExcelX::ReadRelationships(const PackageParts& parts) {
    std::map<std::string, std::string> relations;
    TLVXMLEngine engine;
    engine.LoadFromBytes(parts.Get("xl/_rels/workbook.xml.rels"));
    WalkItems(engine.RootItem(), [&](TLVXMLItem& item) {
        if (item.IsElement() && LocalName(item.TagName) == "Relationship") {
            const TLVXMLItem* id = item.Attribute("Id");
            const TLVXMLItem* target = item.Attribute("Target");
            if (id && target)
                relations.emplace(platform::WideToUtf8(id->Value), ResolvePartName(platform::WideToUtf8(target->Value)));
            return false;
        }
        return true;
    });
    return relations;
}

void TMSExcelX::ReadSheet(int sheetNo, const std::string& data) {
    XmlReader reader(data);
    size_t dataDepth = 0;  // depth of sheetData, 0 until it is met
    int rowIndex = -1;     // zero-based row of the current row element
    int nextColumn = 0;    // where a cell without a reference goes
    // The current cell.
    bool inCell = false, hasValue = false, hasInline = false, hasRef = false;
    std::u16string ref, type, style, value, inlineText;
    size_t valueDepth = 0;

    for (;;) {
        const XmlEvent event = reader.Next();
        if (event == XmlEvent::EndOfDocument) break;
        if (event == XmlEvent::StartElement) {
            const std::string_view name = LocalName(reader.Name());
            if (dataDepth == 0) {
                if (name == "sheetData") dataDepth = reader.Depth();
                continue;
            }
            const size_t level = reader.Depth() - dataDepth;
            if (level == 1) {  // a row
                int64_t r = 0;
                rowIndex = ParseInteger(AttributeOf(reader, "r"), r) && r >= 1 && r <= kXlsxRowLimit
                               ? static_cast<int>(r - 1)
                               : rowIndex + 1;
                nextColumn = 0;
            } else if (level == 2 && name == "c") {
                inCell = true;
                hasValue = hasInline = false;
                ref = AttributeOf(reader, "r", &hasRef);
                type = AttributeOf(reader, "t");
                style = AttributeOf(reader, "s");
                value.clear();
                inlineText.clear();
            } else if (level == 3 && inCell && name == "v") {
                hasValue = true;
                valueDepth = reader.Depth();
            } else if (level == 3 && inCell && name == "is") {
                hasInline = true;
                inlineText = ReadStringItem(reader);
            }
        } else if (event == XmlEvent::Text) {
            if (valueDepth != 0 && reader.Depth() == valueDepth) reader.AppendText(value);
        } else if (event == XmlEvent::EndElement) {
            if (dataDepth == 0) continue;
            const size_t depth = reader.Depth() + 1;
            if (depth == valueDepth) valueDepth = 0;
            if (depth == dataDepth) break;  // only the first sheetData holds cells
            if (depth != dataDepth + 2 || !inCell) continue;
            inCell = false;
            int row = rowIndex, column = nextColumn;
            if (hasRef) ParseCellRef(ref, row, column);
            if (column >= 0) nextColumn = column + 1;
            const bool isInline = Trimmed(type) == u"inlineStr" && hasInline;
            if (!hasValue && !isInline) continue;
            if (isInline) {
                type = u"inlineStr";
                value = std::move(inlineText);
            }
            EmitCell(sheetNo, row, column, type, style.empty() ? -1 : IntegerOr(style, -1), value);
        }
    }
}

void TMSExcelX::EmitCell(int sheetNo, int row, int column, const std::u16string& type, int formatIndex,
                         std::u16string& value) {
    if (row < 0 || column < 0) return;
    const std::u16string_view t = Trimmed(type);
    if (t == u"s") {
        int64_t index = 0;
        if (!ParseInteger(value, index)) return;  // a damaged reference loses its cell only
        if (index < 0 || index >= SharedStrings.Count()) {
            OnCellValue(*this, sheetNo, row, column, formatIndex, Variant::Wide(std::u16string()),
                        TAlignment::taLeftJustify, TLVICellType::ictString);
            return;
        }
        Variant& shared = sharedValues_[static_cast<int>(index)];
        if (shared.IsNull()) shared = Variant::Wide(SharedStrings.Get(static_cast<int>(index))).MarkReused();
        OnCellValue(*this, sheetNo, row, column, formatIndex, shared, TAlignment::taLeftJustify,
                    TLVICellType::ictString);
        return;
    }
    if (t == u"inlineStr") {
        OnCellValue(*this, sheetNo, row, column, formatIndex, Variant::Wide(std::move(value)),
                    TAlignment::taLeftJustify, TLVICellType::ictString);
        return;
    }
    double number = 0;
    if ((t.empty() || t == u"n") && formatIndex >= 0 && IsDateFormat(formatIndex) && ParseNumber(value, number)) {
        OnCellValue(*this, sheetNo, row, column, formatIndex, Variant::DateTime(number + DateBase),
                    TAlignment::taLeftJustify, TLVICellType::ictDateTime);
        return;
    }
    OnCellValue(*this, sheetNo, row, column, formatIndex, Variant::Wide(std::move(value)), TAlignment::taLeftJustify,
                TLVICellType::ictUnknown);
}

}  // namespace sheets
