#include "spreadsheets/xlsx/msexcelx.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>

#include "documents/xml/xmlreader.h"
#include "documents/zip/ziparchive.h"
#include "platform/files/regularfile.h"
#include "platform/text/cp1252.h"
#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/sheetxml/sheetxmltree.h"
#include "spreadsheets/xlsx/cellref.h"
#include "spreadsheets/xlsx/packageparts.h"
#include "spreadsheets/xlsx/stringescapes.h"

namespace lorvane::spreadsheets {
namespace {

using documents::XmlEvent;
using documents::XmlReader;

// Feeds a part to the XML reader as it is inflated; a missing part is empty.
documents::XmlInput PartInput(documents::ZipMemberReader* member) {
    return [member](char* buffer, size_t count) { return member ? member->Read(buffer, count) : 0; };
}

// Cell texts are read with their line ends as XML has them: a cell of two
// lines holds one LF between them, whatever the writer's line ends.
XmlReader CellTextReader(documents::ZipMemberReader* member, size_t maxToken) {
    return XmlReader(PartInput(member), maxToken, documents::XmlEntitySet::Xml, documents::XmlLineEnds::Normalized);
}

// A part whose reading ended early at its closing element is read on to the
// member's end, where its size and CRC are checked: its cells are not
// taken from a damaged member. (A part cut by a bound is not: the rest was
// not wanted.)
void ReadToEnd(documents::ZipMemberReader* member) {
    if (member == nullptr) return;
    char sink[16 * 1024];
    while (member->Read(sink, sizeof sink) > 0) {
    }
}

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
// text of every "t" below the element just started, phonetic runs left out,
// escapes decoded run by run. Returns at the element's end.
std::u16string ReadStringItem(XmlReader& reader) {
    std::u16string text;
    std::u16string run;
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
            if (depth == textDepth) {
                textDepth = 0;
                AppendUnescaped(text, run);
                run.clear();
            }
            if (depth == phoneticDepth) phoneticDepth = 0;
            if (depth == itemDepth) break;
        } else if (event == XmlEvent::Text && textDepth != 0) {
            reader.AppendText(run);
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

TMSExcelX::TMSExcelX() : MaxPartSize(documents::TZipArchive::kMaxMemberSize) { Version = TExcelVersion::evExcel12; }

void TMSExcelX::LoadFromFile(const std::string& fileName) {
    TSpreadSheetFile::LoadFromFile(fileName);
    Version = TExcelVersion::evExcel12;
    std::ifstream in;
    if (!platform::OpenRegularFileStream(fileName, in))
        throw ESpreadSheetError("Cannot open file \"" + fileName + "\".");
    LoadFromStream(in);
}

void TMSExcelX::LoadFromStream(std::istream& stream) {
    LoadScope scope(*this);
    TSpreadSheetFile::LoadFromStream(stream);
    SummaryInformation.Clear();
    DateBase = 0;
    AddBuiltInFormats();

    documents::TZipArchive zip;
    zip.MaxMemberSize = MaxPartSize;
    zip.MaxTotalSize = MaxWorkbookSize;
    zip.LoadFromStream(stream);
    const PackageParts parts(zip);
    try {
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
            ReadSheet(i, parts, partName);
        }
    } catch (const documents::EZipError&) {
        // The bound of all parts together ends the load with what was read
        // before it, like the other bounds; any other fault still fails it.
        if (!zip.TotalExceeded()) throw;
        CutAtBound = true;
    }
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
        if (!child->IsElement() || LocalName(child->TagName) != "sheet") continue;
        const TLVXMLItem* name = child->Attribute("name");
        if (!name) continue;  // a sheet without a name is not listed
        if (SheetNames.Count() >= TSpreadSheets::kMaxSheets) {
            CutAtBound = true;
            break;
        }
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
        if (child->TagName != "vt:vector") continue;
        TLVXMLItem* title = engine.FindItem(child, "vt:lpstr");
        if (!title) continue;
        if (SheetNames.Count() >= TSpreadSheets::kMaxSheets) {
            CutAtBound = true;
            break;
        }
        SheetNames.Add(title->Value);
    }
}

void TMSExcelX::ReadSharedStrings(const PackageParts& parts) {
    const auto member = parts.Open("xl/sharedStrings.xml");
    XmlReader reader = CellTextReader(member.get(), MaxPartSize);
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
                if (SharedStrings.Count() >= MaxSharedStrings) {
                    CutAtBound = true;
                    break;
                }
                SharedStrings.Add(ReadStringItem(reader));
            }
        } else if (event == XmlEvent::EndElement && tableDepth != 0 && reader.Depth() + 1 == tableDepth) {
            ReadToEnd(member.get());
            break;
        }
    }
}

void TMSExcelX::ReadStyles(const PackageParts& parts) {
    // Only the fonts, the number formats and the cell formats are kept:
    // each of those elements is read into a small tree of its own, and the
    // rest of the part (cell styles, fills, differential formats ...) passes
    // by as a stream, however many of them there are.
    const auto upper = [](std::string_view s) {
        std::string out(LocalName(s));
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    };
    const auto integerOf = [](TLVXMLItem& node, std::string_view name) {
        TLVXMLItem* item = node.FindChild(name);
        return item ? IntegerOr(item->Value, 0) : 0;
    };
    enum class Kind { None, Skipped, Font, CellFormat, NumberFormat };
    const auto kindOf = [](const std::string& parent, const std::string& name) {
        if (parent == "FONTS" && name == "FONT") return Kind::Font;
        if ((parent == "FILLS" && name == "FILL") || (parent == "CELLSTYLEXFS" && name == "XF")) return Kind::Skipped;
        if (parent == "CELLXFS" && name == "XF") return Kind::CellFormat;
        if (parent == "NUMFMTS" && name == "NUMFMT") return Kind::NumberFormat;
        return Kind::None;
    };
    const auto read = [&](Kind kind, TLVXMLItem& node) {
        if (kind == Kind::Font) {
            TSheetFont font;
            if (TLVXMLItem* n = node.FindChild("name"))
                if (TLVXMLItem* v = n->FindChild("val")) font.Name = platform::WideToAnsi(v->Value);
            if (TLVXMLItem* sz = node.FindChild("sz"))
                if (TLVXMLItem* v = sz->FindChild("val")) font.Size = IntegerOr(v->Value, font.Size);
            if (node.FindChild("b")) font.Style |= fsBold;
            if (node.FindChild("i")) font.Style |= fsItalic;
            if (node.FindChild("underline")) font.Style |= fsUnderline;
            if (node.FindChild("strike")) font.Style |= fsStrikeOut;
            if (TLVXMLItem* color = node.FindChild("color"))
                if (TLVXMLItem* v = color->FindChild("indexed")) font.Color = ColorFromIndex(IntegerOr(v->Value, 0));
            Fonts.push_back(std::move(font));
        } else if (kind == Kind::CellFormat) {
            AddFormat(false, std::string(), -1, integerOf(node, "fontId"), integerOf(node, "numFmtId"));
        } else if (kind == Kind::NumberFormat) {
            TLVXMLItem* code = node.FindChild("formatCode");
            AddFormat(true, code ? platform::WideToAnsi(code->Value) : std::string(), -1, -1,
                      integerOf(node, "numFmtId"));
        }
    };

    const auto member = parts.Open("xl/styles.xml");
    XmlReader reader(PartInput(member.get()), MaxPartSize);
    TLVXMLEngine element;
    std::vector<std::string> open{std::string()};  // upper-cased names, the part's root first
    for (;;) {
        const XmlEvent event = reader.Next();
        if (event == XmlEvent::EndOfDocument) break;
        if (event == XmlEvent::EndElement) {
            open.pop_back();
            continue;
        }
        if (event != XmlEvent::StartElement) continue;
        std::string name = upper(reader.Name());
        const Kind kind = kindOf(open.back(), name);
        if (kind == Kind::Skipped) {
            const size_t depth = reader.Depth();
            for (XmlEvent e = reader.Next(); e != XmlEvent::EndOfDocument; e = reader.Next())
                if (e == XmlEvent::EndElement && reader.Depth() < depth) break;
            continue;
        }
        if (kind != Kind::None) {
            element.LoadElement(reader);
            read(kind, *element.RootItem().Items.front());
            continue;
        }
        // An element's attributes are items below it, met before its
        // children.
        for (const documents::XmlAttribute& a : reader.Attributes()) {
            const Kind attributeKind = kindOf(name, upper(a.name));
            if (attributeKind == Kind::None || attributeKind == Kind::Skipped) continue;
            TLVXMLItem attribute;
            attribute.Kind = TLVXMLItemKind::ikAttribute;
            attribute.TagName = std::string(a.name);
            reader.Tokenizer().AppendValue(a, attribute.Value);
            read(attributeKind, attribute);
        }
        open.push_back(std::move(name));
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
                relations.emplace(platform::WideToUtf8(id->Value),
                                  ResolvePartName(platform::WideToUtf8(target->Value)));
            return false;
        }
        return true;
    });
    return relations;
}

void TMSExcelX::ReadSheet(int sheetNo, const PackageParts& parts, const std::string& partName) {
    const auto member = parts.Open(partName);
    XmlReader reader = CellTextReader(member.get(), MaxPartSize);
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
            if (depth == dataDepth) {  // only the first sheetData holds cells
                ReadToEnd(member.get());
                break;
            }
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
        // Keyed by its index, the model keeps one copy however many cells
        // show it; the value itself is made for the cell and let go.
        OnCellValue(*this, sheetNo, row, column, formatIndex,
                    Variant::Wide(SharedStrings.Get(static_cast<int>(index))).MarkReused(static_cast<uint32_t>(index)),
                    TAlignment::taLeftJustify, TLVICellType::ictString);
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

}  // namespace lorvane::spreadsheets
