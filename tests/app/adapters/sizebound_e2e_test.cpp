// Documents and workbooks stopped by a reader's own size bound (one XML
// token, or one part of the container read whole), through the whole
// search: what came before the bound is searched and the file is told as
// cut, or as not searched when nothing came before; a file that fails for
// any other reason stays as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/adapters/documentreader.h"
#include "app/adapters/documenttext.h"
#include "app/adapters/sheetreader.h"
#include "app/adapters/sheetsearch.h"
#include "app/search/searchengine.h"
#include "platform/files/runfolder.h"
#include "spreadsheets/ods/odsreader.h"
#include "spreadsheets/xlsx/msexcelx.h"
#include "tests/spreadsheets/zipbuilder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::app::search;
using lorvane::sheettest::ZipBuilder;

namespace {

// The bound of one token and of one part read whole, lowered for the
// test. A streamed part is read in pieces of 256 KiB, so the long token
// must outgrow a piece before the bound is looked at.
constexpr uint64_t kBound = 4096;
// 600000 bytes is more than kBound and more than one 256 KiB piece (262144 bytes), so the token
// outgrows a piece before the bound is looked at.
const std::string kLong(600000, 'x');

// Collects the text of any message instead of showing it.
class QuietHost : public SearchHost {
public:
    std::vector<std::string> messages;
    void ShowMessage(MessageKind, const std::string&, const std::string& text) override { messages.push_back(text); }
};

// Each call makes a fresh reader for the file and lowers its MaxPartSize to kBound before reading.
SearchServices BoundedServices() {
    SearchServices services;
    services.readDocument = [](const std::string& path, DocumentKind kind, std::string& text, BoundStop* stop) {
        const std::unique_ptr<lorvane::documents::TMSWBaseDocument> reader =
            lorvane::app::adapters::MakeDocumentReader(kind);
        reader->MaxPartSize = kBound;
        return lorvane::app::adapters::ReadDocumentText(*reader, path, text, stop);
    };
    services.searchSpreadsheet = [](const std::string& path, SpreadsheetKind kind, TPcreRegEx& pattern,
                                    TMatchRows* rows, BoundStop* stop) {
        const std::unique_ptr<lorvane::spreadsheets::TSpreadSheetFile> reader =
            lorvane::app::adapters::MakeSpreadsheetReader(kind);
        // Only the two reader types that have MaxPartSize get the lowered bound; a reader of any
        // other type keeps its own.
        if (auto* xlsx = dynamic_cast<lorvane::spreadsheets::TMSExcelX*>(reader.get())) xlsx->MaxPartSize = kBound;
        if (auto* ods = dynamic_cast<lorvane::spreadsheets::TLVIOpenOfficeSpreadsheet*>(reader.get()))
            ods->MaxPartSize = kBound;
        return lorvane::app::adapters::SearchSpreadsheet(*reader, path, pattern, rows, stop);
    };
    return services;
}

// For example, Cell(2, "x") gives a row r="2" holding cell A2 as an inline string "x".
std::string Cell(int row, const std::string& text) {
    const std::string r = std::to_string(row);
    return "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
}

std::string Ods(const std::string& cells) {
    return ZipBuilder()
        .Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
        .Add("content.xml", "<office:document-content><office:body><office:spreadsheet><table:table>" + cells +
                                "</table:table></office:spreadsheet></office:body></office:document-content>")
        .Build();
}

std::string OdsCell(const std::string& text) {
    return "<table:table-row><table:table-cell><text:p>" + text + "</text:p></table:table-cell></table:table-row>";
}

std::string Docx(const std::string& body) {
    return ZipBuilder()
        .Add("word/document.xml",
             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + body +
                 "</w:body></w:document>")
        .Build();
}

std::string Odt(const std::string& text) {
    return ZipBuilder()
        .Add("content.xml", "<office:document-content xmlns:office=\"o\" xmlns:text=\"t\"><office:body><office:text>" +
                                text + "</office:text></office:body></office:document-content>")
        .Build();
}

// Both chapters are listed in the manifest. Which one holds kLong decides whether text came before
// the bound, in which case the file is cut, or not, in which case it is not searched.
std::string Epub(const std::string& first, const std::string& second) {
    const auto chapter = [](const std::string& body) {
        return "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + body + "</body></html>";
    };
    return ZipBuilder()
        .Add("META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"a.opf\"/></rootfiles></container>")
        .Add("a.opf",
             "<package><manifest><item href=\"1.xhtml\" media-type=\"application/xhtml+xml\"/>"
             "<item href=\"2.xhtml\" media-type=\"application/xhtml+xml\"/></manifest></package>")
        .Add("1.xhtml", chapter(first))
        .Add("2.xhtml", chapter(second))
        .Build();
}

}  // namespace

TEST(SizeBoundSearch, AFileStoppedAtItsReadersBoundIsTold) {
    using lorvane::sheettest::MinimalXlsx;
    // Corrupts one byte near the workbook part's name, so this file fails to load for a reason
    // other than a bound.
    std::string damaged = MinimalXlsx({Cell(1, "needle")});
    damaged[damaged.find("xl/workbook.xml") + 20] ^= 0x55;
    struct Case {
        const char* name;
        std::string data;
        int64_t filesSearched;
        // Only a match before the bound can make a row.
        size_t rows;  // files with a match
        const char* notice;
    };
    const char* const cut = "Cut at the size limit: 1 workbook";
    const char* const notSearched = "Not searched: 1 file (over the size limit)";
    // In .xlsx the sheets are streamed, so cells or sheets before the long token are searched, and
    // the result is cut. When the token comes first, or lies in the shared strings, nothing is
    // searched. The .ods, .docx and .odt cases each hold one part that is over the bound, so even
    // the "needle" before it is not searched. An .epub with a readable first chapter is cut.
    const Case cases[] = {
        {"text after a cell.xlsx", MinimalXlsx({Cell(1, "needle") + Cell(2, kLong + "needle")}), 1, 1, cut},
        {"attribute after a cell.xlsx",
         MinimalXlsx({Cell(1, "a needle") + "<row r=\"2\"><c r=\"A2\" x=\"" + kLong + "\"><v>needle</v></c></row>"}), 1,
         1, cut},
        {"cells in a sheet before.xlsx", MinimalXlsx({Cell(1, "hay"), Cell(1, kLong + "needle")}), 1, 0, cut},
        {"text first.xlsx", MinimalXlsx({Cell(1, kLong) + Cell(2, "needle")}), 1, 0, notSearched},
        {"shared string.xlsx",
         MinimalXlsx({"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"},
                     "<si><t>needle</t></si><si><t>" + kLong + "</t></si>"),
         1, 0, notSearched},
        {"content.ods", Ods(OdsCell("needle") + OdsCell(kLong)), 1, 0, notSearched},
        {"document.docx", Docx("<w:p><w:r><w:t>needle " + kLong + "</w:t></w:r></w:p>"), 1, 0, notSearched},
        {"content.odt", Odt("<text:p>needle " + kLong + "</text:p>"), 1, 0, notSearched},
        {"second chapter.epub", Epub("<p>needle</p>", "<p>" + kLong + "</p>"), 1, 1,
         "Cut at the size limit: 1 document"},
        {"first chapter.epub", Epub("<p>" + kLong + "</p>", "<p>needle</p>"), 1, 0, notSearched},
        // Not a bound: a workbook that does not load is not counted, and
        // nothing is said.
        {"damaged.xlsx", damaged, 0, 0, ""},
    };
    // A fresh folder and run folder for each case, so the counts and the notice belong to that one
    // file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lorvane::testsupport::TempDir tree;
        lorvane::testsupport::TempDir tempParent;
        lorvane::platform::RunFolder run(tempParent.path());
        tree.Write(c.name, c.data);
        SearchEngine engine(run, lorvane::testsupport::BinDir(), BoundedServices());
        QuietHost host;
        SearchRequest request;
        request.folder = tree.path();
        request.searchText = "needle";
        // The outcome is not checked, because cases without a row do not end as Found.
        engine.Search(request, host);
        // A file stopped by the bound is still counted as searched, even where the notice calls it
        // not searched; only the damaged workbook counts 0.
        EXPECT_EQ(engine.FilesSearched(), c.filesSearched);
        EXPECT_EQ(engine.Rows().size(), c.rows);
        EXPECT_EQ(engine.PassedOver().Text(), c.notice);
    }
}
