/*
 * Generates .xlsx workbooks as zip archives for the sheet benchmarks. One builder returns a
 * complete package in memory. Two writers stream their worksheet, and one of them also its shared
 * strings, through Deflater in pieces of about 1 MiB, then give testzip::Build the packed bytes
 * with their CRC and uncompressed size. A last builder makes a tiny sheet under a very large
 * styles part. Numbers come from a fixed-seed linear congruential step, so each call writes the
 * same file.
 */
#include "bench/sheets/bigxlsx.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tests/support/testzip.h"

namespace lorvane::sheetbench {
namespace {

// Writes one column letter and a 1-based row, so Ref(4, 12) gives E12. Callers here go no further
// than column 9, which is J.
std::string Ref(int column, int row) { return std::string(1, static_cast<char>('A' + column)) + std::to_string(row); }

const char* const kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A minimal workbook part: one sheet and no relationship id. The three builders that write no
// content types or rels parts use it.
std::string OneSheetWorkbook() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook ") + kNs +
           "><sheets><sheet name=\"Data\" sheetId=\"1\"/></sheets></workbook>";
}

// Raw deflate of data given piece by piece, with its CRC and size.
class Deflater {
public:
    // Raw deflate has negative window bits, so it writes no zlib header or trailer, as a zip entry
    // stores data. Level 6 and memory level 8 are used. A failed init throws, so a constructed
    // Deflater always holds a live stream.
    Deflater() {
        if (deflateInit2(&z_, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2");
    }
    // Frees zlib's state. Copying is deleted because two copies would free the same stream.
    ~Deflater() { deflateEnd(&z_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Feeds one piece of input. last must be true on the final call only, which finishes the
    // stream. The CRC and size are taken over the uncompressed input.
    void Add(const std::string& data, bool last = false) {
        crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        size_ += data.size();
        // zlib only reads through next_in, so const is cast away only to fit the API's signature.
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
        // A 64 KiB stack buffer, appended to packed_ after each deflate call.
        char buffer[1 << 16];
        // Repeats while the buffer came back full, since deflate may hold more output. On the last
        // piece it also repeats while input is left.
        do {
            z_.next_out = reinterpret_cast<Bytef*>(buffer);
            z_.avail_out = sizeof buffer;
            deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            packed_.append(buffer, sizeof buffer - z_.avail_out);
        } while (z_.avail_out == 0 || (last && z_.avail_in > 0));
    }
    const std::string& Packed() const { return packed_; }
    uint32_t Crc() const { return static_cast<uint32_t>(crc_); }
    size_t Size() const { return size_; }

private:
    z_stream z_{};
    // Starts from crc32's initial value, which it returns when given a null buffer.
    uLong crc_ = crc32(0L, Z_NULL, 0);
    // Counts the uncompressed bytes fed so far; this becomes the entry's stated size.
    size_t size_ = 0;
    std::string packed_;
};

}  // namespace

// Builds the whole package in memory, with content types and both rels parts. Shared strings 0 to
// 9 are the ten words, and string 10 + (r - 1) is item-r, appended in row order so index and row
// stay in step. Row 1 points column C at 10, and row 3 at 12.
std::string BuildBigXlsx(int rows) {
    static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon",
                                         "zeta",  "eta",  "theta", "iota",  "kappa"};
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst " + ns + ">";
    for (const char* w : kWords) strings += std::string("<si><t>") + w + "</t></si>";
    // The dimension states A1:E and the row count, matching the five cells each row writes.
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet " + ns +
                        "><dimension ref=\"A1:E" + std::to_string(rows) + "\"/><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const int unique = 10 + (r - 1);
        strings += "<si><t>item-" + std::to_string(r) + "</t></si>";
        sheet += "<row r=\"" + std::to_string(r) + "\" spans=\"1:5\">";
        sheet += "<c r=\"" + Ref(0, r) + "\"><v>" + std::to_string(r) + "</v></c>";
        // Column B holds r, a dot, then r % 100, with the fraction not zero-padded: row 205 gives
        // 205.5 and row 7 gives 7.7.
        sheet += "<c r=\"" + Ref(1, r) + "\"><v>" + std::to_string(r) + "." + std::to_string(r % 100) + "</v></c>";
        sheet += "<c r=\"" + Ref(2, r) + "\" t=\"s\"><v>" + std::to_string(unique) + "</v></c>";
        // Column D cycles through the ten words by r % 10.
        sheet += "<c r=\"" + Ref(3, r) + "\" t=\"s\"><v>" + std::to_string(r % 10) + "</v></c>";
        // Column E is (r * 37) % 1000 plus .5, so row 30 gives 110.5.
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
    // The parts go in as name and content pairs. [Content_Types].xml comes first.
    return testzip::Build({{"[Content_Types].xml", types},
                           {"_rels/.rels", rootRels},
                           {"xl/workbook.xml", workbook},
                           {"xl/_rels/workbook.xml.rels", workbookRels},
                           {"xl/sharedStrings.xml", strings},
                           {"xl/worksheets/sheet1.xml", sheet}});
}

// Streams the worksheet through Deflater, flushing at just over 1 MiB, so the unpacked XML held at
// once stays near that size. Column A is r * 100 cents, so row 3 gives 3.00. Columns B to F stay
// below 10.00, and G to J below 1000.00.
size_t WriteNumbersXlsx(const std::string& path, int rows) {
    Deflater sheet;
    sheet.Add(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet ") + kNs +
              "><dimension ref=\"A1:J" + std::to_string(rows) + "\"/><sheetData>");
    // A fixed seed, so every call writes the same numbers. Only the high bits (>> 33) of each
    // 64-bit step are used, since the low bits of such a generator repeat with short periods.
    uint64_t seed = 12345;
    std::string chunk;
    for (int r = 1; r <= rows; ++r) {
        chunk += "<row r=\"" + std::to_string(r) + "\" spans=\"1:10\">";
        for (int c = 0; c < 10; ++c) {
            // Amounts with two decimals, some of them repeating, as exports
            // of accounts hold them.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const uint64_t cents = c == 0 ? static_cast<uint64_t>(r) * 100 : (seed >> 33) % (c < 6 ? 1000 : 100000);
            // %02llu keeps two decimals: 705 cents prints 7.05, and 5 cents prints 0.05.
            char number[32];
            std::snprintf(number, sizeof number, "%llu.%02llu", static_cast<unsigned long long>(cents / 100),
                          static_cast<unsigned long long>(cents % 100));
            // Every cell takes style 1, which is the numFmtId 2 (0.00) entry in the styles part
            // below.
            chunk += "<c r=\"" + Ref(c, r) + "\" s=\"1\"><v>" + number + "</v></c>";
        }
        chunk += "</row>";
        // Once the chunk passes 1 MiB it is deflated and cleared. What remains, with the closing
        // tags, becomes the last piece.
        if (chunk.size() > (1 << 20)) {
            sheet.Add(chunk);
            chunk.clear();
        }
    }
    chunk += "</sheetData></worksheet>";
    // Only this call finishes the stream, so Packed, Crc and Size are read after it.
    sheet.Add(chunk, true);
    const std::string styles = std::string("<styleSheet ") + kNs +
                               "><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/></cellXfs></styleSheet>";
    std::ofstream out(path, std::ios::binary);
    // The worksheet entry is passed as packed bytes with their CRC and uncompressed size, not as
    // content.
    out << testzip::Build({{.name = "xl/workbook.xml", .content = OneSheetWorkbook()},
                           {.name = "xl/styles.xml", .content = styles},
                           {.name = "xl/worksheets/sheet1.xml",
                            .packed = sheet.Packed(),
                            .crc = sheet.Crc(),
                            .statedSize = sheet.Size()}});
    // Returns the uncompressed worksheet XML size, not the size of the zip.
    return sheet.Size();
}

// Two Deflaters run side by side, one for the shared strings and one for the worksheet, each
// flushed on its own 1 MiB threshold. Strings 0 to 7 are the words. Each distinct cell appends a
// new string and takes the next index, so indices follow the order in which the strings are
// written.
size_t WriteSharedStringsXlsx(const std::string& path, int rows) {
    static const char* const kWords[] = {"north", "south", "east", "west", "open", "closed", "pending", "void"};
    Deflater strings;
    Deflater sheet;
    strings.Add(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst ") + kNs + ">");
    std::string stringChunk;
    // The words wait in stringChunk and go out with the first flush.
    for (const char* w : kWords) stringChunk += std::string("<si><t>") + w + "</t></si>";
    sheet.Add(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet ") + kNs +
              "><dimension ref=\"A1:J" + std::to_string(rows) + "\"/><sheetData>");
    uint64_t seed = 987654321;
    int nextString = 8;  // the words come first
    std::string chunk;
    const auto cell = [&chunk](int column, int row, const std::string& attributes, const std::string& value) {
        chunk += "<c r=\"" + Ref(column, row) + "\"" + attributes + "><v>" + value + "</v></c>";
    };
    for (int r = 1; r <= rows; ++r) {
        chunk += "<row r=\"" + std::to_string(r) + "\" spans=\"1:10\">";
        // Column A holds the row number as a plain number.
        cell(0, r, "", std::to_string(r));
        for (int c = 1; c < 5; ++c) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // Cents below 100000, so amounts run from 0.00 to 999.99.
            const uint64_t cents = (seed >> 33) % 100000;
            char number[32];
            std::snprintf(number, sizeof number, "%llu.%02llu", static_cast<unsigned long long>(cents / 100),
                          static_cast<unsigned long long>(cents % 100));
            cell(c, r, "", number);
        }
        // Odd rows add two distinct strings and even rows three, so two rows add five, which gives
        // 2.5 a row.
        for (int c = 5; c < 10; ++c) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // Columns F and G hold words, H and I distinct text, and J
            // distinct text on every other row (a word on the others).
            const bool distinct = c == 7 || c == 8 || (c == 9 && r % 2 == 0);
            if (!distinct) {
                // A word's index from the high bits, 0 to 7.
                cell(c, r, " t=\"s\"", std::to_string((seed >> 33) % 8));
                continue;
            }
            char text[64];
            // The word comes from other bits of the same step ((seed >> 40) % 8). The counter is
            // zero-padded to seven digits, so string 8 ends in 0000008.
            std::snprintf(text, sizeof text, "<si><t>%s %07d</t></si>", kWords[(seed >> 40) % 8], nextString);
            stringChunk += text;
            // The post-increment gives this cell the index just written and moves the counter on.
            cell(c, r, " t=\"s\"", std::to_string(nextString++));
        }
        chunk += "</row>";
        if (chunk.size() > (1 << 20)) {
            sheet.Add(chunk);
            chunk.clear();
        }
        // The strings flush on their own threshold, independent of the worksheet chunk.
        if (stringChunk.size() > (1 << 20)) {
            strings.Add(stringChunk);
            stringChunk.clear();
        }
    }
    chunk += "</sheetData></worksheet>";
    sheet.Add(chunk, true);
    stringChunk += "</sst>";
    // Both streams must be finished before their packed bytes are read below.
    strings.Add(stringChunk, true);
    std::ofstream out(path, std::ios::binary);
    out << testzip::Build({{.name = "xl/workbook.xml", .content = OneSheetWorkbook()},
                           {.name = "xl/sharedStrings.xml",
                            .packed = strings.Packed(),
                            .crc = strings.Crc(),
                            .statedSize = strings.Size()},
                           {.name = "xl/worksheets/sheet1.xml",
                            .packed = sheet.Packed(),
                            .crc = sheet.Crc(),
                            .statedSize = sheet.Size()}});
    // Returns only the worksheet XML size; the size of the shared strings is not reported.
    return sheet.Size();
}

// Writes one font, fill and border and a custom date format 164. Then come 40,000 cellStyleXfs,
// 64,000 cellXfs whose xfId is i % 40000, and 40,000 named cell styles. Every entry whose index is
// a multiple of 7 uses format 164.
std::string BuildStyleBloatXlsx() {
    constexpr int kCellFormats = 64000;
    constexpr int kCellStyles = 40000;
    std::string styles = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet ") +
                         kNs +
                         "><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
                         "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/>"
                         "<family val=\"2\"/><scheme val=\"minor\"/></font></fonts>"
                         "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>";
    // cellFormat adds the xfId link to a cell style; the cellStyleXfs entries have none.
    const auto xf = [](int i, bool cellFormat) {
        return "<xf numFmtId=\"" + std::string(i % 7 == 0 ? "164" : "0") +
               "\" fontId=\"0\" fillId=\"0\" borderId=\"0\"" +
               (cellFormat ? " xfId=\"" + std::to_string(i % kCellStyles) + "\"" : "") +
               " applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"0\" applyBorder=\"0\" applyAlignment=\"1\""
               " applyProtection=\"0\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>";
    };
    styles += "<cellStyleXfs count=\"" + std::to_string(kCellStyles) + "\">";
    for (int i = 0; i < kCellStyles; ++i) styles += xf(i, false);
    styles += "</cellStyleXfs><cellXfs count=\"" + std::to_string(kCellFormats) + "\">";
    for (int i = 0; i < kCellFormats; ++i) styles += xf(i, true);
    styles += "</cellXfs><cellStyles count=\"" + std::to_string(kCellStyles) + "\">";
    for (int i = 0; i < kCellStyles; ++i)
        styles += "<cellStyle name=\"Style " + std::to_string(i) + "\" xfId=\"" + std::to_string(i) + "\"" +
                  (i == 0 ? " builtinId=\"0\"" : " customBuiltin=\"1\"") + "/>";
    styles += "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
    // A1 names format 63994 = 7 x 9142, so it carries date format 164 and its value 40179 is
    // styled as a date. B1 names format 1, not a multiple of 7, so it stays a plain number.
    const std::string sheet = std::string("<worksheet ") + kNs +
                              "><sheetData><row r=\"1\"><c r=\"A1\" s=\"63994\"><v>40179</v></c>"
                              "<c r=\"B1\" s=\"1\"><v>2</v></c></row></sheetData></worksheet>";
    // The three parts go in as plain content, with no content types or rels parts.
    return testzip::Build({{.name = "xl/workbook.xml", .content = OneSheetWorkbook()},
                           {.name = "xl/styles.xml", .content = styles},
                           {.name = "xl/worksheets/sheet1.xml", .content = sheet}});
}

}  // namespace lorvane::sheetbench
