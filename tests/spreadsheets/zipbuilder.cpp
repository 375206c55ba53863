#include "zipbuilder.h"

#include <zlib.h>

#include <cstdint>

namespace sheettest {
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
    std::string out(deflateBound(&zs, data.size()) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

std::string ZipBuilder::Build() const {
    std::string out, central;
    for (const Member& m : members_) {
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        const std::string body = m.deflate ? RawDeflate(m.data) : m.data;
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint16_t method = m.deflate ? 8 : 0;
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, method);
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, crc);
        Put32(out, static_cast<uint32_t>(body.size()));
        Put32(out, static_cast<uint32_t>(m.data.size()));
        Put16(out, static_cast<uint32_t>(m.name.size()));
        Put16(out, 0);
        out += m.name;
        out += body;

        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, method);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(body.size()));
        Put32(central, static_cast<uint32_t>(m.data.size()));
        Put16(central, static_cast<uint32_t>(m.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += m.name;
    }
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(members_.size()));
    Put16(out, static_cast<uint32_t>(members_.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

std::string MinimalXlsx(const std::vector<std::string>& sheetData, const std::string& sharedStrings,
                        const std::string& styles, const std::string& workbookPr) {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    std::string sheets;
    for (size_t i = 0; i < sheetData.size(); ++i)
        sheets += "<sheet name=\"Sheet" + std::to_string(i + 1) + "\" sheetId=\"" + std::to_string(i + 1) + "\"/>";
    ZipBuilder zip;
    zip.Add("xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + ">" + workbookPr +
                                   "<sheets>" + sheets + "</sheets></workbook>");
    for (size_t i = 0; i < sheetData.size(); ++i)
        zip.Add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                "<worksheet " + ns + "><sheetData>" + sheetData[i] + "</sheetData></worksheet>");
    if (!sharedStrings.empty()) zip.Add("xl/sharedStrings.xml", "<sst " + ns + ">" + sharedStrings + "</sst>");
    if (!styles.empty()) zip.Add("xl/styles.xml", "<styleSheet " + ns + ">" + styles + "</styleSheet>");
    return zip.Build();
}

}  // namespace sheettest
