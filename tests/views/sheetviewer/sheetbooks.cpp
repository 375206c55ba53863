/*
 * Builds in-memory spreadsheet files for the sheet viewer tests: an .xlsx from named sheets of
 * inline-string cells, an .ods whose single row is filled across 16384 columns, and a bare BIFF2
 * record stream. The two zip formats pass their members to testzip::Build, which returns the
 * archive bytes. The BIFF2 stream is assembled record by record with Record, and CellHead supplies
 * each cell's row, column and attribute prefix.
 */
#include "tests/views/sheetviewer/sheetbooks.h"

#include <cstring>
#include <map>

#include "tests/support/testzip.h"

namespace lorvane::sheetviewtest {

// The workbook part lists the sheets in the order given, and the i-th sheet gets sheetId i+1 and
// the member xl/worksheets/sheet{i+1}.xml, so the first sheet pairs with sheet1.xml.
std::string Xlsx(const std::vector<Sheet>& sheets) {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    std::vector<testzip::Member> members;
    std::string list;
    for (size_t i = 0; i < sheets.size(); ++i) {
        list += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + std::to_string(i + 1) + "\"/>";
    }
    members.push_back({.name = "xl/workbook.xml",
                       .content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + "><sheets>" + list +
                                  "</sheets></workbook>"});
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Keyed by row number, so rows come out in ascending order whatever order the cells were
        // given in, while cells within one row keep their given order.
        std::map<int, std::string> rows;
        for (const auto& [ref, text] : sheets[i].cells) {
            // The row is everything from the first digit on: for "B12", find_first_of gives 1 and
            // stoi("12") gives 12. A reference with no digit makes substr throw std::out_of_range.
            const int row = std::stoi(ref.substr(ref.find_first_of("0123456789")));
            rows[row] += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
        }
        std::string data;
        for (const auto& [row, cells] : rows) data += "<row r=\"" + std::to_string(row) + "\">" + cells + "</row>";
        members.push_back({.name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                           .content = "<worksheet " + ns + "><sheetData>" + data + "</sheetData></worksheet>"});
    }
    return testzip::Build(members);
}

std::string WideOds(const std::string& text) {
    // A single cell element repeated 16384 times fills the whole row without writing each column
    // out.
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
        "<office:body><office:spreadsheet><table:table table:name=\"Wide\"><table:table-row>"
        "<table:table-cell table:number-columns-repeated=\"16384\" office:value-type=\"string\"><text:p>" +
        text +
        "</text:p></table:table-cell>"
        "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
    // The mimetype member goes first and with method 0, stored rather than compressed, as
    // OpenDocument requires of that member.
    return testzip::Build(
        {{.name = "mimetype", .content = "application/vnd.oasis.opendocument.spreadsheet", .method = 0},
         {.name = "content.xml", .content = content}});
}

namespace {

// Each record is its 16-bit type id, then the 16-bit length of its data, then the data itself.
void Record(std::string& out, uint16_t id, const std::string& data) {
    testzip::Put16(out, id);
    testzip::Put16(out, static_cast<uint32_t>(data.size()));
    out += data;
}

// Row 0, the column, and three attribute bytes.
std::string CellHead(uint16_t column) {
    std::string s;
    testzip::Put16(s, 0);
    testzip::Put16(s, column);
    s.append(3, '\0');
    return s;
}

}  // namespace

// Every cell header uses row 0, so all four cells land in one row, in columns 0 to 3.
std::string Biff2Row() {
    std::string out;
    Record(out, 0x0009, std::string("\x02\x00\x10\x00", 4));  // BOF, BIFF2 worksheet
    const double pi = 3.14159;
    // The cell header is followed by the eight bytes of the double.
    std::string number = CellHead(0);
    char bytes[8];
    std::memcpy(bytes, &pi, 8);  // little-endian, as the format has it
    number.append(bytes, 8);
    Record(out, 0x0003, number);
    Record(out, 0x0005, CellHead(1) + std::string("\x01\x00", 2));  // BOOLERR TRUE
    Record(out, 0x0005, CellHead(2) + std::string("\x00\x00", 2));  // BOOLERR FALSE
    // A one-byte length, 3, comes before the three characters of the label.
    Record(out, 0x0004, CellHead(3) + "\x03" + "1E5");              // LABEL
    Record(out, 0x000A, "");                                        // EOF
    return out;
}

}  // namespace lorvane::sheetviewtest
