#include "bigxlsx.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace sheetbench {
namespace {

void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string RawDeflate(const std::string& data) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string Zip(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out, central;
    for (const auto& [name, data] : members) {
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        const std::string body = RawDeflate(data);
        const auto offset = static_cast<uint32_t>(out.size());
        for (std::string* h : {&out, &central}) {
            const bool local = h == &out;
            Put32(*h, local ? 0x04034b50 : 0x02014b50);
            if (!local) Put16(*h, 20);
            Put16(*h, 20);
            Put16(*h, 0);
            Put16(*h, 8);
            Put16(*h, 0);
            Put16(*h, 0x21);
            Put32(*h, crc);
            Put32(*h, static_cast<uint32_t>(body.size()));
            Put32(*h, static_cast<uint32_t>(data.size()));
            Put16(*h, static_cast<uint32_t>(name.size()));
            Put16(*h, 0);
            if (!local) {
                Put16(*h, 0);
                Put16(*h, 0);
                Put16(*h, 0);
                Put32(*h, 0);
                Put32(*h, offset);
            }
            *h += name;
            if (local) *h += body;
        }
    }
    const auto centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(members.size()));
    Put16(out, static_cast<uint32_t>(members.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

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
    return Zip({{"[Content_Types].xml", types},
                {"_rels/.rels", rootRels},
                {"xl/workbook.xml", workbook},
                {"xl/_rels/workbook.xml.rels", workbookRels},
                {"xl/sharedStrings.xml", strings},
                {"xl/worksheets/sheet1.xml", sheet}});
}

}  // namespace sheetbench
