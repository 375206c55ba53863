/*
 * Loads an OpenDocument spreadsheet by opening its ZIP, reading "content.xml" whole, collecting
 * its automatic styles and then walking the same content's events once. ReadOdsContent finds
 * office:body and office:spreadsheet and numbers each table:table directly under it. It reports
 * each table through OnSheet, then feeds the table's inner events to a fresh TableWalker unless
 * the handler set skip. The walker tracks the open row, cell, comment and paragraph by the depth
 * each started at and builds the cell's text. At each row's end it emits the held text cells once
 * per repeated row and column through OnCellValue. The workbook cell count and the reuse key
 * counter live in ReadOdsContent and are shared by every walker of the load by reference.
 */
#include "spreadsheets/ods/odsreader.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "documents/xml/xmlreader.h"
#include "documents/zip/ziparchive.h"
#include "platform/files/regularfile.h"
#include "platform/text/cp1252.h"
#include "spreadsheets/model/sheeterror.h"

namespace lorvane::spreadsheets {
namespace {

using documents::XmlEvent;
using documents::XmlReader;

// A repetition count: a positive decimal number, 1 when absent or not one;
// large values saturate (the callers clip them to the sheet's limits).
int64_t RepeatCount(const XmlReader& reader, std::string_view attribute) {
    // Examples: "3" gives 3; "0", "" or "12a" give 1; "99999999999" saturates at INT32_MAX.
    bool found = false;
    const std::u16string text = reader.AttributeValue(attribute, &found);
    if (!found || text.empty()) return 1;
    int64_t n = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return 1;
        // Clipping at every digit keeps n at most INT32_MAX, so n * 10 + 9 can never overflow
        // int64_t.
        n = std::min<int64_t>(n * 10 + (c - u'0'), INT32_MAX);
    }
    return n < 1 ? 1 : n;
}

// Headings are read exactly like paragraphs.
bool IsParagraph(std::string_view name) { return name == "text:p" || name == "text:h"; }

// Appends up to the cell's text limit; false when some of `more` was left
// out.
bool Append(std::u16string& text, std::u16string_view more) {
    // room is the limit minus the current size, and 0 once the text has reached the limit; with
    // the text 6 units short of kMaxCellText and 10 units offered, 6 are appended and false is
    // returned.
    const size_t room =
        TLVIOpenOfficeSpreadsheet::kMaxCellText - std::min(text.size(), TLVIOpenOfficeSpreadsheet::kMaxCellText);
    text.append(more.substr(0, room));
    return more.size() <= room;
}

// One table read from the content's events: rows and cells advance the
// position, each row's cells with text are held until the row ends and
// then stored once for every row it repeats.
class TableWalker {
public:
    // `workbookStored` counts the cells stored by every table of the load;
    // `reuseKeys` gives out the keys of repeated texts, unique in the load.
    TableWalker(TLVIOpenOfficeSpreadsheet& reader, const TLVIOOStyles& styles, int sheetNo, size_t& workbookStored,
                uint32_t& reuseKeys)
        : reader_(reader),
          styles_(styles),
          sheetNo_(sheetNo),
          maxCells_(std::min(reader.MaxCellsPerSheet,
                             reader.MaxCellsPerWorkbook - std::min(workbookStored, reader.MaxCellsPerWorkbook))),
          workbookStored_(workbookStored),
          reuseKeys_(reuseKeys) {}

    // Handles one event inside the table (not the table's own start or end).
    void Handle(XmlEvent event, XmlReader& xml);

private:
    // One text cell of the open row: column is its first position, and count is its repeat already
    // clipped to the sheet's width.
    struct HeldCell {
        int32_t column;
        int32_t count;
        Variant value;
        TAlignment alignment;
        TLVICellType cellType;
    };

    void StartCell(const XmlReader& xml);
    void FinishCell();
    void FinishRow();
    void Emit(int row, const HeldCell& cell);
    // Appends to the open paragraph, noting a cut.
    void AppendToParagraph(std::u16string_view more);

    TLVIOpenOfficeSpreadsheet& reader_;
    const TLVIOOStyles& styles_;
    const int sheetNo_;
    // The smaller of the per-sheet limit and what earlier tables left of the workbook limit; the
    // inner min keeps the unsigned subtraction from wrapping.
    const size_t maxCells_;
    // Points at ReadOdsContent's counter, which Emit advances together with stored_.
    size_t& workbookStored_;
    uint32_t& reuseKeys_;

    // Saturates at kMaxRows, so rows past the sheet's height are never emitted.
    int64_t nextRow_ = 0;
    size_t rowDepth_ = 0;  // depth of the open row, 0 when none
    int64_t rowRepeat_ = 1;
    // Reset at each row start and saturated at kMaxCols.
    int64_t nextColumn_ = 0;
    std::vector<HeldCell> held_;

    size_t cellDepth_ = 0;  // depth of the open cell, 0 when none
    int64_t cellColumn_ = 0;
    int64_t cellRepeat_ = 1;
    TAlignment cellAlignment_ = TAlignment::taLeftJustify;
    TLVICellType cellType_ = TLVICellType::ictString;
    // The cell's own paragraphs, joined as they come, and the last paragraph
    // of its comments.
    std::u16string text_;
    // Set even for an empty paragraph, so such a cell is still stored (with empty text) and its
    // comment is not used instead.
    bool hasParagraph_ = false;
    std::u16string note_;
    bool hasNote_ = false;
    size_t noteDepth_ = 0;
    size_t paragraphDepth_ = 0;
    // Points at text_ or note_ while a paragraph is open and is null otherwise; Text events and
    // AppendToParagraph reach it only while paragraphDepth_ is nonzero.
    std::u16string* paragraph_ = nullptr;
    // Whether the cell's text, or the comment's, lost text at the limit.
    bool textCut_ = false;
    bool noteCut_ = false;
    bool* paragraphCut_ = nullptr;

    size_t stored_ = 0;
};

// Each start records the reader's Depth(); an end event reports one less, so Depth() + 1 on an end
// is compared with the recorded start depths.
void TableWalker::Handle(XmlEvent event, XmlReader& xml) {
    if (event == XmlEvent::StartElement) {
        const std::string_view name = xml.Name();
        // Outside a cell, only a row start (when no row is open) and a cell start inside a row
        // matter; every other element is ignored.
        if (cellDepth_ == 0) {
            if (name == "table:table-row" && rowDepth_ == 0) {
                rowDepth_ = xml.Depth();
                rowRepeat_ = RepeatCount(xml, "table:number-rows-repeated");
                nextColumn_ = 0;
                held_.clear();
            } else if (rowDepth_ != 0 && (name == "table:table-cell" || name == "table:covered-table-cell")) {
                StartCell(xml);
            }
            return;
        }
        // Only the outermost annotation of the cell is tracked; a nested one leaves noteDepth_ as
        // it is.
        if (noteDepth_ == 0 && name == "office:annotation") {
            noteDepth_ = xml.Depth();
            return;
        }
        // Each comment paragraph replaces note_, so the comment's last paragraph is kept; the
        // cell's own paragraphs are joined instead, so "a" then "b" give "a\nb".
        if (paragraphDepth_ == 0 && IsParagraph(name)) {
            if (noteDepth_ != 0) {
                note_.clear();
                noteCut_ = false;
                hasNote_ = true;
                paragraph_ = &note_;
                paragraphCut_ = &noteCut_;
            } else {
                paragraph_ = &text_;
                paragraphCut_ = &textCut_;
                if (hasParagraph_) AppendToParagraph(u"\n");
                hasParagraph_ = true;
            }
            paragraphDepth_ = xml.Depth();
            return;
        }
        // Other elements inside a paragraph, such as spans and links, add nothing themselves;
        // their text arrives through Text events.
        if (paragraphDepth_ == 0) return;
        if (name == "text:s") {
            // For example, text:c="100000" gives 32767 blanks, and Append then cuts these at the
            // cell's text limit.
            const int64_t blanks = std::min<int64_t>(RepeatCount(xml, "text:c"), TLVIOpenOfficeSpreadsheet::kMaxBlanks);
            AppendToParagraph(std::u16string(static_cast<size_t>(blanks), u' '));
        } else if (name == "text:tab") {
            AppendToParagraph(u"\t");
        } else if (name == "text:line-break") {
            AppendToParagraph(u"\n");
        }
        return;
    }
    if (event == XmlEvent::Text) {
        if (paragraphDepth_ == 0) return;
        // AppendText may overshoot the limit, so the result is trimmed back and marked cut; once
        // the text is full, only non-empty raw text counts as lost.
        if (paragraph_->size() < TLVIOpenOfficeSpreadsheet::kMaxCellText) {
            xml.AppendText(*paragraph_);
            if (paragraph_->size() > TLVIOpenOfficeSpreadsheet::kMaxCellText) {
                paragraph_->resize(TLVIOpenOfficeSpreadsheet::kMaxCellText);
                *paragraphCut_ = true;
            }
        } else if (!xml.RawText().empty()) {
            *paragraphCut_ = true;
        }
        return;
    }
    if (event != XmlEvent::EndElement) return;
    const size_t depth = xml.Depth() + 1;
    // The depths are compared separately, so a cell's end finishes the cell before the row's end
    // can finish the row.
    if (depth == paragraphDepth_) {
        paragraphDepth_ = 0;
        paragraph_ = nullptr;
        paragraphCut_ = nullptr;
    }
    if (depth == noteDepth_) noteDepth_ = 0;
    if (depth == cellDepth_) FinishCell();
    if (depth == rowDepth_) FinishRow();
}

// Covered cells start here too, so they take up columns like any other cell; for example,
// nextColumn_ 5 with a repeat of 3 puts the cell at 5 and the next one at 8.
void TableWalker::StartCell(const XmlReader& xml) {
    cellDepth_ = xml.Depth();
    cellColumn_ = nextColumn_;
    cellRepeat_ = RepeatCount(xml, "table:number-columns-repeated");
    nextColumn_ = std::min<int64_t>(nextColumn_ + cellRepeat_, TSpreadSheetCells::kMaxCols);
    cellAlignment_ = TAlignment::taLeftJustify;
    bool found = false;
    const std::u16string styleName = xml.AttributeValue("table:style-name", &found);
    if (found) {
        // A style that is missing, or that is not a text style, leaves the cell left-justified.
        const auto* text = dynamic_cast<const TLVIOOStyleText*>(styles_.FindStyle(platform::WideToUtf8(styleName)));
        if (text) cellAlignment_ = text->Alignment;
    }
    const std::u16string valueType = xml.AttributeValue("office:value-type");
    // Only the type is recorded; the stored value is the cell's text whatever the type.
    cellType_ = valueType == u"float"  ? TLVICellType::ictDecimal
                : valueType == u"date" ? TLVICellType::ictDateTime
                                       : TLVICellType::ictString;
    text_.clear();
    note_.clear();
    hasParagraph_ = hasNote_ = false;
    textCut_ = noteCut_ = false;
    noteDepth_ = paragraphDepth_ = 0;
    paragraph_ = nullptr;
    paragraphCut_ = nullptr;
}

void TableWalker::FinishCell() {
    cellDepth_ = 0;
    // A cell starting beyond the sheet's width only moves the position.
    if (cellColumn_ >= TSpreadSheetCells::kMaxCols) return;
    std::u16string text;
    // The cell's own paragraphs win even when empty; the comment is used only when the cell has
    // none.
    if (hasParagraph_) {
        text = std::move(text_);
        if (textCut_) reader_.CutAtBound = true;
    } else if (hasNote_) {
        text = std::move(note_);  // a cell with nothing but a comment
        if (noteCut_) reader_.CutAtBound = true;
    } else {
        return;  // an empty cell only moves the position
    }
    // Columns past the sheet's width are dropped; a cell two columns short of kMaxCols with a
    // repeat of 5 keeps 2.
    const int64_t count = std::min<int64_t>(cellRepeat_, TSpreadSheetCells::kMaxCols - cellColumn_);
    Variant value = Variant::Wide(std::move(text));
    // A value stored at more than one position gets a key from the shared counter, unique within
    // the whole load.
    if (count > 1 || rowRepeat_ > 1) value.MarkReused(reuseKeys_++);
    held_.push_back(HeldCell{static_cast<int32_t>(cellColumn_), static_cast<int32_t>(count), std::move(value),
                             cellAlignment_, cellType_});
}

void TableWalker::FinishRow() {
    rowDepth_ = 0;
    const int64_t first = nextRow_;
    // Once nextRow_ reaches kMaxRows, rows is 0; a row at kMaxRows - 1 repeated 1000 times emits
    // only one row.
    const int64_t rows = std::min<int64_t>(rowRepeat_, TSpreadSheetCells::kMaxRows - first);
    nextRow_ = std::min<int64_t>(nextRow_ + rowRepeat_, TSpreadSheetCells::kMaxRows);
    // An empty row skips the loop, so a large row repeat without text costs nothing.
    for (int64_t r = 0; r < rows && !held_.empty(); ++r)
        for (const HeldCell& cell : held_) {
            // Stops as soon as the limit is reached; any held cells left over are cleared at the
            // next row's start.
            if (stored_ >= maxCells_) return;
            Emit(static_cast<int>(first + r), cell);
        }
    held_.clear();
}

void TableWalker::AppendToParagraph(std::u16string_view more) {
    if (!Append(*paragraph_, more)) *paragraphCut_ = true;
}

void TableWalker::Emit(int row, const HeldCell& cell) {
    // One OnCellValue per repeated column, each counted against both this sheet's and the
    // workbook's stored cells; it can stop partway through a cell.
    for (int32_t c = 0; c < cell.count && stored_ < maxCells_; ++c, ++stored_, ++workbookStored_)
        reader_.OnCellValue(reader_, sheetNo_, row, cell.column + c, -1, cell.value, cell.alignment, cell.cellType);
}

}  // namespace

TLVIOpenOfficeSpreadsheet::TLVIOpenOfficeSpreadsheet() : MaxPartSize(documents::TZipArchive::kMaxMemberSize) {}

// SheetIndex returns to -1, so the next load reads every table.
void TLVIOpenOfficeSpreadsheet::Reset() {
    TSpreadSheetFile::Reset();
    SummaryInformation.Clear();
    styles_.Clear();
    SheetIndex = -1;
}

void TLVIOpenOfficeSpreadsheet::LoadFromFile(const std::string& fileName) {
    TSpreadSheetFile::LoadFromFile(fileName);
    std::ifstream in;
    if (!platform::OpenRegularFileStream(fileName, in))
        throw ESpreadSheetError("Cannot open file \"" + fileName + "\".");
    LoadFromStream(in);
}

void TLVIOpenOfficeSpreadsheet::LoadFromStream(std::istream& stream) {
    // The styles are read before the content because StartCell looks up each cell's style name in
    // styles_.
    LoadScope scope(*this);
    TSpreadSheetFile::LoadFromStream(stream);
    SummaryInformation.Clear();
    documents::TZipArchive zip;
    zip.MaxMemberSize = MaxPartSize;
    zip.LoadFromStream(stream);
    const std::string content = zip.GetDataByName("content.xml");
    ReadOdsStyles(content, styles_);
    ReadOdsContent(content);
}

void TLVIOpenOfficeSpreadsheet::ReadOdsContent(std::string_view content) {
    XmlReader xml(content);
    size_t bodyDepth = 0, spreadsheetDepth = 0;
    int tableNo = -1;
    size_t workbookStored = 0;
    uint32_t reuseKeys = 0;
    for (;;) {
        XmlEvent event = xml.Next();
        if (event == XmlEvent::EndOfDocument) return;
        if (event == XmlEvent::EndElement) {
            const size_t depth = xml.Depth() + 1;
            // Reading ends with the spreadsheet or body element; anything after them is not looked
            // at.
            if (depth == spreadsheetDepth || depth == bodyDepth) return;
            continue;
        }
        if (event != XmlEvent::StartElement) continue;
        const std::string_view name = xml.Name();
        if (bodyDepth == 0) {
            if (name == "office:body") bodyDepth = xml.Depth();
            continue;
        }
        if (spreadsheetDepth == 0) {
            if (name == "office:spreadsheet") spreadsheetDepth = xml.Depth();
            continue;
        }
        const size_t tableDepth = xml.Depth();
        // Only tables directly under office:spreadsheet count; deeper elements outside a table are
        // passed over.
        if (tableDepth != spreadsheetDepth + 1 || name != "table:table") continue;
        ++tableNo;
        // Tables up to and including SheetIndex are still walked; for example, SheetIndex 1 reads
        // tables 0 and 1 and returns when table 2 starts.
        if (SheetIndex >= 0 && SheetIndex < tableNo) return;
        if (tableNo >= TSpreadSheets::kMaxSheets) {
            CutAtBound = true;
            return;
        }
        bool found = false;
        std::u16string caption = xml.AttributeValue("table:name", &found);
        // The default caption is zero-based, so an unnamed third table is "Sheet2".
        if (!found) caption = platform::AnsiToWide("Sheet" + std::to_string(tableNo));
        bool skip = false;
        // The handler may set skip; the table's events are then still read, so that its end can be
        // found.
        OnSheet(*this, caption, tableNo, skip);
        TableWalker walker(*this, styles_, tableNo, workbookStored, reuseKeys);
        // The table's content, up to its end.
        for (;;) {
            event = xml.Next();
            if (event == XmlEvent::EndOfDocument) return;
            // The walker never sees the table's own end event; the depth test ends the loop at it
            // instead.
            if (event == XmlEvent::EndElement && xml.Depth() + 1 == tableDepth) break;
            if (!skip) walker.Handle(event, xml);
        }
    }
}

}  // namespace lorvane::spreadsheets
