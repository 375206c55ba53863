#include "bigxlsx.h"

#include "testzip.h"

namespace sheetbench {
namespace {

std::string Ref(int column, int row) { return std::string(1, static_cast<char>('A' + column)) + std::to_string(row); }

}  // namespace

std::string BuildBigXlsx(int rows) {
    static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon",
                                         "zeta",  "eta",  "theta", "iota",  "kappa"};
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst " + ns + ">";
    for (const char* w : kWords) strings += std::string("<si><t>") + w + "</t></si>";
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet " + ns +
                        "><dimension ref=\"A1:E" + std::to_string(rows) + "\"/><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const int unique = 10 + (r - 1);
        strings += "<si><t>item-" + std::to_string(r) + "</t></si>";
        sheet += "<row r=\"" + std::to_string(r) + "\" spans=\"1:5\">";
        sheet += "<c r=\"" + Ref(0, r) + "\"><v>" + std::to_string(r) + "</v></c>";
        sheet += "<c r=\"" + Ref(1, r) + "\"><v>" + std::to_string(r) + "." + std::to_string(r % 100) + "</v></c>";
        sheet += "<c r=\"" + Ref(2, r) + "\" t=\"s\"><v>" + std::to_string(unique) + "</v></c>";
        sheet += "<c r=\"" + Ref(3, r) + "\" t=\"s\"><v>" + std::to_string(r % 10) + "</v></c>";
        sheet += "<c r=\"" + Ref(4, r) + "\"><v>" + std::to_string((r * 37) % 1000) + ".5</v></c>";
        sheet += "</row>";
    }
    strings += "</sst>";
    sheet += "</sheetData></worksheet>";
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>";
    const std::string rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    const std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook " + ns +
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    return testzip::Build({{"[Content_Types].xml", types},
                           {"_rels/.rels", rootRels},
                           {"xl/workbook.xml", workbook},
                           {"xl/_rels/workbook.xml.rels", workbookRels},
                           {"xl/sharedStrings.xml", strings},
                           {"xl/worksheets/sheet1.xml", sheet}});
}

}  // namespace sheetbench
